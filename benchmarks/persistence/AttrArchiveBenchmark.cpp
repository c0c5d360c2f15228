// Loads and saves a large attribute archive in both forms (XML and binary) through the native file system,
// on the file stream itself, through a buffered stream of 64 KiB blocks and in memory, and prints each throughput
// next to a plain read of the same file's bytes, as a ratio.
// Usage: attr_archive_benchmark [groups] [repeats]
#include "benchmarks/BenchmarkClock.h"
#include "core/CmBuffer.h"
#include "core/CmRef.h"
#include "persistence/attributes/FAttrBinaryArchive.h"
#include "persistence/attributes/FAttrXmlArchive.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FBufferedStream.h"
#include "persistence/streams/FMemoryStream.h"
#include "persistence/streams/FStream.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Groups of integers, a double, a text with markup and high bytes, an integer list and a byte block.
CmRef<FAttributes> largeTree(int groups)
{
    // The root gets one member per group and nothing else; load() relies on this when it compares
    // the member count with the number of groups.
    auto root = cmNew<FAttributes>();
    char name[32];
    for (int g = 0; g < groups; ++g) {
        FAttributes* group = new FAttributes();
        for (int i = 0; i < 20; ++i) {
            std::snprintf(name, sizeof name, "value%d", i);
            // The cast comes before the multiplication, so a large group number can't overflow
            // int. Group 3, value 7 stores 3007.
            group->setInt(name, (int64)g * 1000 + i);
        }
        group->setFloat("scale", g * 0.25);
        group->setCString("label", "A label with <markup> & \xE9 accents", true);
        for (int i = 0; i < 10; ++i)
            group->addToIntList("ints", i * g);
        // Exactly the 32 characters, without the literal's closing zero.
        group->setMemberObject("bytes", new CmBuffer("0123456789abcdef0123456789abcdef", 32), 1);
        std::snprintf(name, sizeof name, "group%d", g);
        root->setMemberObject(name, group, 1);
    }
    return root;
}

// The stream holds the path with a reference until it is closed, so the path lives on the heap.
FStream* openFile(const std::string& path, bool writing)
{
    auto file = cmNew<FNPath>(path.c_str(), FPath::kFile);
    int32 error = 0;
    FNFileSystem* files = FNFileSystem::instance();
    // The error code is only there for the call; callers test the returned stream for null.
    return writing ? files->createStream(file, kStreamWrite, &error) : files->openStream(file, kStreamRead, &error);
}

int64 fileSize(const std::string& path)
{
    auto file = cmNew<FNPath>(path.c_str(), FPath::kFile);
    return FNFileSystem::instance()->getFileSize(file);
}

const uint32 kBlockSize = 65536;

// Where an archive is written to and read from.
enum Medium { kOnFile, kBuffered, kInMemory, kMedia };
// Indexed by Medium, so the order must follow the enum; kMedia is the count, not a medium. The 64
// KiB in the second title repeats kBlockSize by hand.
const char* const kMediumTitles[kMedia] = {"On the file stream:", "Through a buffered stream (64 KiB blocks):",
                                           "In memory (the archive's own cost, no file system):"};

// One path for both forms and directions. The XML form names its root object, and reading must ask
// for the same name that writing used. The archive is a local, so it is gone before the caller
// flushes or closes the stream.
bool runArchive(FStream* stream, FAttributes* tree, bool xml, bool writing)
{
    if (xml) {
        FAttrXmlArchive archive(stream, writing);
        return writing ? archive.writeObject("Benchmark", tree) : archive.readObject("Benchmark", tree);
    }
    FAttrBinaryArchive archive(stream, writing);
    return writing ? archive.write(tree) : archive.read(tree);
}

bool save(const std::string& path, FAttributes* tree, bool xml, Medium medium)
{
    if (medium == kInMemory) {
        // A new stream for each run, so its growth is part of the measured time. The path isn't
        // touched.
        auto memory = cmNew<FMemoryStream>();
        return runArchive(memory, tree, xml, true) && memory->getSize() > 0;
    }
    FStream* file = openFile(path, true);
    if (!file)
        return false;
    CmRef<FStream> stream(file);
    // The wrapper replaces the file in `stream`; `file` is kept apart because the file system has
    // to close that one.
    if (medium == kBuffered)
        stream = CmRef<FStream>::adopt(new FBufferedStream(file, kBlockSize, true));
    bool ok = runArchive(stream, tree, xml, true);
    // Flushing comes before the validity checks, so that an error while the last buffered block is
    // written still counts. Both streams are asked because they are different objects when
    // buffered.
    stream->flush();
    ok = stream->isValid() && file->isValid() && ok;
    // Lets go of the buffered stream while its file is still open; closing the file first would
    // leave the wrapper on a closed stream.
    stream = nullptr;
    // The close stands on the left of &&, so it happens even when the save has failed.
    return FNFileSystem::instance()->closeStream(file) && ok;
}

// The file's bytes in a memory stream (not timed).
CmRef<FMemoryStream> fileBytes(const std::string& path)
{
    auto memory = cmNew<FMemoryStream>();
    FStream* file = openFile(path, false);
    if (!file)
        return memory;
    static char buffer[65536];
    int64 n;
    while ((n = file->read(buffer, sizeof buffer)) > 0)
        memory->write(buffer, n);
    FNFileSystem::instance()->closeStream(file);
    return memory;
}

bool load(const std::string& path, FMemoryStream* bytes, int expectedMembers, bool xml, Medium medium)
{
    // Built and released within the call, so the time of a load includes creating and freeing the
    // tree.
    auto tree = cmNew<FAttributes>();
    bool ok;
    if (medium == kInMemory) {
        // The repeats share this stream, and the previous run left its position behind the data it
        // read.
        bytes->rewind();
        ok = runArchive(bytes, tree, xml, false);
    } else {
        FStream* file = openFile(path, false);
        if (!file)
            return false;
        CmRef<FStream> stream(file);
        if (medium == kBuffered)
            stream = CmRef<FStream>::adopt(new FBufferedStream(file, kBlockSize, false));
        ok = runArchive(stream, tree, xml, false);
        stream = nullptr;
        FNFileSystem::instance()->closeStream(file);
    }
    // The count catches an archive that reads without error but brings back too few or too many
    // groups; the values inside the groups aren't compared.
    return ok && tree->countMembers() == expectedMembers;
}

bool plainRead(const std::string& path)
{
    FStream* stream = openFile(path, false);
    if (!stream)
        return false;
    static char buffer[65536];
    // The bytes are dropped: only the reading counts. The blocks are as large as those of the
    // buffered stream, and opening and closing are timed as in load().
    while (stream->read(buffer, sizeof buffer) > 0) {
    }
    return FNFileSystem::instance()->closeStream(stream);
}

// Seconds per run, the best of the repeats; a negative answer when a run failed.
template <class Run> double best(int repeats, Run run)
{
    // Negative means that no run has been timed yet. As main() asks for at least one repeat, a
    // negative answer can only come from a failed run, and one failure discards the times of the
    // others.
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

void report(const char* what, double bytes, double time, double plain)
{
    if (time < 0) {
        std::printf("%-24s FAILED\n", what);
        return;
    }
    // In units of 10^6 bytes. Example: 3,000,000 bytes in 0.02 s are 150 MB/s; a plain read in
    // 0.002 s gives 1500 MB/s, so the ratio is 0.1.
    double rate = bytes / time / 1e6;
    double plainRate = bytes / plain / 1e6;
    std::printf("%-24s %9.2f MB/s   plain read %9.2f MB/s   ratio %.4f\n", what, rate, plainRate, rate / plainRate);
}

} // namespace

int main(int argc, char** argv)
{
    int groups = argc > 1 ? std::atoi(argv[1]) : 2000;
    int repeats = argc > 2 ? std::atoi(argv[2]) : 3;
    // atoi answers 0 for text that isn't a number, so such arguments end here too.
    if (groups < 1 || repeats < 1) {
        std::printf("usage: attr_archive_benchmark [groups] [repeats]\n");
        return 2;
    }
    char temp[MAX_PATH];
    // The path comes back with a trailing backslash, so the file names can be appended directly.
    GetTempPathA(MAX_PATH, temp);
    char unique[64];
    // The process id keeps two benchmarks running at once from using the same files.
    std::snprintf(unique, sizeof unique, "attr-benchmark-%lu", (unsigned long)GetCurrentProcessId());
    std::string xmlPath = std::string(temp) + unique + ".xml";
    std::string binPath = std::string(temp) + unique + ".bin";

    CmRef<FAttributes> tree = largeTree(groups);
    bool ok = true;
    // The order matters: the file media come first, since the in-memory pass writes no files but
    // still needs them for the sizes, the plain reads and fileBytes().
    for (int m = 0; m < kMedia; ++m) {
        const Medium medium = Medium(m);
        double xmlSave = best(repeats, [&] { return save(xmlPath, tree, true, medium); });
        double binSave = best(repeats, [&] { return save(binPath, tree, false, medium); });
        // Saving in memory leaves the files of the previous medium for the loads.
        double xmlBytes = double(fileSize(xmlPath)), binBytes = double(fileSize(binPath));
        double xmlPlain = best(repeats, [&] { return plainRead(xmlPath); });
        double binPlain = best(repeats, [&] { return plainRead(binPath); });
        CmRef<FMemoryStream> xmlData = fileBytes(xmlPath), binData = fileBytes(binPath);
        double xmlLoad = best(repeats, [&] { return load(xmlPath, xmlData, groups, true, medium); });
        double binLoad = best(repeats, [&] { return load(binPath, binData, groups, false, medium); });
        if (m == 0)
            std::printf("%d groups, best of %d runs; XML form %.0f bytes, binary form %.0f bytes\n", groups,
                        repeats, xmlBytes, binBytes);
        std::printf("%s\n", kMediumTitles[m]);
        report("XML form, load", xmlBytes, xmlLoad, xmlPlain);
        // Saves are set against the plain read as well, so all four ratios of a medium share one
        // kind of base.
        report("XML form, save", xmlBytes, xmlSave, xmlPlain);
        report("binary form, load", binBytes, binLoad, binPlain);
        report("binary form, save", binBytes, binSave, binPlain);
        // A failure doesn't stop the remaining media; it only turns the exit code into 1.
        ok = ok && xmlSave >= 0 && binSave >= 0 && xmlLoad >= 0 && binLoad >= 0 && xmlPlain >= 0 && binPlain >= 0;
    }
    DeleteFileA(xmlPath.c_str());
    DeleteFileA(binPath.c_str());
    return ok ? 0 : 1;
}
