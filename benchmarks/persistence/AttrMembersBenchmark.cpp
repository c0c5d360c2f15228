// Reads flat attribute containers of growing member counts (a bloated settings file has thousands of
// members in one container) in both archive forms from memory, and sets the members directly, and prints
// the cost per member at each count as a ratio to the cost per member at the smallest count. Costs that
// grow in proportion to the count keep the ratios near 1; a lookup that walks the members makes them grow
// with the count.
// Usage: attr_members_benchmark [largest count] [repeats]
#include "benchmarks/BenchmarkClock.h"
#include "core/CmRef.h"
#include "persistence/attributes/FAttrBinaryArchive.h"
#include "persistence/attributes/FAttrXmlArchive.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FMemoryStream.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void memberName(char* out, size_t size, int i) { std::snprintf(out, size, "Setting.%d", i); }

CmRef<FAttributes> flatTree(int members)
{
    auto root = cmNew<FAttributes>();
    char name[32];
    for (int i = 0; i < members; ++i) {
        memberName(name, sizeof name, i);
        root->setInt(name, i);
    }
    return root;
}

// Seconds per run, the best of the repeats; negative when a run failed.
template <class Run> double best(int repeats, Run run)
{
    double fastest = -1;
    for (int r = 0; r < repeats; ++r) {
        double start = benchmarkSeconds();
        if (!run())
            return -1;
        double time = benchmarkSeconds() - start;
        if (fastest < 0 || time < fastest)
            fastest = time;
    }
    return fastest;
}

struct Figures
{
    int members;
    double set, xmlRead, binaryRead; // seconds per member
};

} // namespace

int main(int argc, char** argv)
{
    int largest = argc > 1 ? std::atoi(argv[1]) : 64000;
    int repeats = argc > 2 ? std::atoi(argv[2]) : 3;
    if (largest < 1000 || repeats < 1) {
        std::printf("usage: attr_members_benchmark [largest count, at least 1000] [repeats]\n");
        return 2;
    }
    std::vector<int> counts;
    for (int n = 1000; n <= largest; n *= 4)
        counts.push_back(n);

    std::vector<Figures> figures;
    bool ok = true;
    for (int n : counts) {
        CmRef<FAttributes> tree = flatTree(n);
        auto xml = cmNew<FMemoryStream>();
        auto binary = cmNew<FMemoryStream>();
        {
            FAttrXmlArchive writer(xml, true);
            FAttrBinaryArchive binaryWriter(binary, true);
            ok = writer.writeObject("Defaults", tree) && binaryWriter.write(tree) && ok;
        }
        Figures f = {n, 0, 0, 0};
        f.set = best(repeats, [&] { return flatTree(n)->countMembers() == n; });
        f.xmlRead = best(repeats, [&] {
            auto read = cmNew<FAttributes>();
            xml->rewind();
            FAttrXmlArchive reader(xml, false);
            return reader.readObject("Defaults", read) && read->countMembers() == n;
        });
        f.binaryRead = best(repeats, [&] {
            auto read = cmNew<FAttributes>();
            binary->rewind();
            FAttrBinaryArchive reader(binary, false);
            return reader.read(read) && read->countMembers() == n;
        });
        ok = ok && f.set >= 0 && f.xmlRead >= 0 && f.binaryRead >= 0;
        f.set /= n;
        f.xmlRead /= n;
        f.binaryRead /= n;
        figures.push_back(f);
    }
    if (!ok) {
        std::printf("FAILED\n");
        return 1;
    }
    const Figures& base = figures.front();
    std::printf("Cost per member against %d members (best of %d runs); near 1 is linear\n", base.members, repeats);
    std::printf("%10s %14s %8s %14s %8s %14s %8s\n", "members", "set us", "ratio", "XML read us", "ratio",
                "binary us", "ratio");
    for (const Figures& f : figures)
        std::printf("%10d %14.3f %8.2f %14.3f %8.2f %14.3f %8.2f\n", f.members, f.set * 1e6, f.set / base.set,
                    f.xmlRead * 1e6, f.xmlRead / base.xmlRead, f.binaryRead * 1e6, f.binaryRead / base.binaryRead);
    return 0;
}
