// Times each road that stored input or a skin can make long at an input n and at eight times n, and prints
// the time ratio against the input ratio: near 8 the work grows with the input, near 64 with its square.
// Then it times the build of small skins that ask for endless work to their told failure. It judges
// nothing; a road that fails at either size is marked FAILED.
// Usage: input_growth_benchmark [divisor]   (the sizes are divided by it; 1 by default)
#include "app/UTranslator.h"
#include "app/model/GApplication.h"
#include "benchmarks/BenchmarkClock.h"
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/containers/CmLinkedList.h"
#include "persistence/attributes/FAttrXmlArchive.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/attributes/FIntList.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/streams/FMemoryStream.h"
#include "persistence/xml/FXmlParser.h"
#include "platform/UAlert.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/values/UValue.h"
#include "ui/controls/values/UValueLinker.h"
#include "ui/platform/input/UController.h"
#include "ui/skin/builder/UINamedValueRegistry.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/files/UIDescriptionReader.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/tests/SkinVariableTestSupport.h"
#include "ui/views/layout/URowColumn.h"
#include "ui/views/layout/UView.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

CmRef<FMemoryStream> streamOf(const std::string& bytes)
{
    auto stream = cmNew<FMemoryStream>();
    stream->write(bytes.data(), int64(bytes.size()));
    stream->rewind();
    return stream;
}

// A road: prepares an input of size n outside the clock, then runs the timed part; false when it failed.
struct Road
{
    const char* what;
    int32 n;
    std::function<bool(int32 n, double& took)> run;
};

// Times the part after `prepare`.
template <class Timed> bool timed(double& took, Timed part)
{
    const double start = benchmarkSeconds();
    const bool ok = part();
    took = benchmarkSeconds() - start;
    return ok;
}

// Counts the attributes of the start tags it meets.
class AttributeCounter : public FXmlParser
{
public:
    explicit AttributeCounter(FStream* stream) : FXmlParser(stream, true) {}
    bool startElement(const char*, CmArray* attributes, bool, void*) override
    {
        count += attributes->getCount();
        return true;
    }
    int32 count = 0;
};

bool startTag(int32 n, double& took)
{
    std::string text = "<tag";
    char item[40];
    for (int32 i = 0; i < n; ++i) {
        std::snprintf(item, sizeof item, " v%07d='%d'", int(i), int(i));
        text += item;
    }
    text += "/>";
    auto stream = streamOf(text);
    AttributeCounter parser(stream);
    return timed(took, [&] { return parser.parse(nullptr) && parser.count == n; });
}

// Writes the attributes as the XML archive's document of the root name.
CmRef<FMemoryStream> archived(const char* root, FAttributes* attributes)
{
    auto stream = cmNew<FMemoryStream>();
    FAttrXmlArchive writer(stream, true);
    if (!writer.writeObject(root, attributes))
        return CmRef<FMemoryStream>();
    stream->rewind();
    return stream;
}

// Reads the archive's document of the root name from its start.
bool readArchived(FMemoryStream* stream, const char* root, FAttributes* read)
{
    stream->rewind();
    FAttrXmlArchive reader(stream, false);
    return reader.readObject(root, read);
}

bool storedNumberList(int32 n, double& took)
{
    auto tree = cmNew<FAttributes>();
    FIntList* list = new FIntList();
    for (int32 i = 0; i < n; ++i)
        list->append(i);
    tree->setObject("Numbers", list, true);
    CmRef<FMemoryStream> stream = archived("Stored", tree);
    if (!stream)
        return false;
    auto read = cmNew<FAttributes>();
    return timed(took, [&] { return readArchived(stream, "Stored", read); });
}

bool defaultsGroup(int32 n, double& took)
{
    FDefaultPool pool;
    char key[32];
    for (int32 i = 0; i < n; ++i) {
        std::snprintf(key, sizeof key, "Value %d", int(i));
        pool.setInt("Group", key, i);
    }
    auto tree = cmNew<FAttributes>();
    if (!pool.storeAttributes(*tree))
        return false;
    CmRef<FMemoryStream> stream = archived("Defaults", tree);
    if (!stream)
        return false;
    return timed(took, [&] {
        auto read = cmNew<FAttributes>();
        FDefaultPool restored;
        int32 last = -1;
        return readArchived(stream, "Defaults", read) && restored.restoreAttributes(*read) &&
               restored.getInt("Group", key, &last) && last == n - 1;
    });
}

// Builds the template "t" of the templates' text; true when a view was built, or with `refused` when the
// build stopped with its failure.
bool buildSkin(const std::string& templates, double& took, bool refused = false)
{
    const std::string text = "<skin><templates>" + templates + "</templates></skin>";
    UIDescriptionReader reader(text.c_str(), int32(text.size()));
    if (!reader.parse(nullptr))
        return false;
    auto description = CmRef<UIDescription>::adopt(reader.take(true));
    UIWizard wizard;
    wizard.setDescription(description.get());
    return timed(took, [&] {
        auto view = CmRef<UView>::adopt(wizard.createView("t", nullptr, nullptr));
        return refused ? !view && wizard.getErrorText().length() > 0 : bool(view);
    });
}

bool skinVariables(int32 n, double& took)
{
    std::string names, settings;
    for (int32 i = 0; i < n; ++i) {
        names += (i ? "|$v" : "$v") + std::to_string(i);
        settings += (i ? "|" : "") + std::to_string(i);
    }
    return buildSkin("<template name='t'><mutable variable='" + names + "' setting='" + settings +
                         "'><for variable='$i' range='1,10'><label title='t$i'/></for></mutable></template>",
                     took);
}

bool templateTitles(int32 n, double& took)
{
    return buildSkin("<template name='big' title='" + std::string(1000, 'x') + "' size='0,0,5,5'/>"
                     "<template name='t'><for variable='$i' range='1," + std::to_string(n) +
                         "'><view name='big'/></for></template>",
                     took);
}

bool rowOfViews(int32 n, double& took)
{
    auto row = CmRef<URowColumn>::adopt(
        new URowColumn(URect(), int32(URowColumnLayout::kHorizontal | URowColumnLayout::kSuspendAttach)));
    return timed(took, [&] {
        for (int32 i = 0; i < n; ++i)
            row->addView(new UView(URect(0, 0, 5 + i % 11, 4 + i % 7)));
        return row->countChildren() == n;
    });
}

bool namedValues(int32 n, double& took)
{
    UINamedValueRegistry registry;
    return timed(took, [&] {
        bool ok = true;
        for (int32 i = 0; i < n; ++i) {
            const std::string descriptor = "glob:int:0:" + std::to_string(i + 1) + ":0";
            auto value = CmRef<UValue>::adopt(registry.find(descriptor.c_str(), nullptr));
            ok = ok && value;
        }
        return ok && registry.countGlobalValues() == n;
    });
}

bool translationKeys(int32 n, double& took)
{
    UTranslator translator;
    const std::string shared(40, 'k');
    return timed(took, [&] {
        bool ok = true;
        for (int32 i = 0; i < n; ++i)
            ok = translator.addString((shared + std::to_string(i)).c_str(), "us", "text") && ok;
        return ok;
    });
}

bool usageProfile(int32 n, double& took)
{
    GApplication application(UController::kHiddenFrame, "InputGrowthBenchmark", false);
    application.setUsageProfiling(true);
    for (int32 i = 0; i < n; ++i)
        application.profileAction("GCommandFire-File", ("Command " + std::to_string(i)).c_str(), 1);
    // The fired commands are the last stored ones: each is found among all the counts.
    const std::string last = "Command " + std::to_string(n - 1);
    return timed(took, [&] {
        for (int32 i = 0; i < 5000; ++i)
            application.profileAction("GCommandFire-File", last.c_str(), 1);
        return true;
    });
}

// A linked list read by index: a loop forward, then one backward.
bool linkedListByIndex(int32 n, double& took)
{
    CmLinkedList list;
    list.setOwnership(CmContainer::kOwnsElements);
    for (int32 i = 0; i < n; ++i)
        list.append(new CmString("item"));
    return timed(took, [&] {
        bool ok = true;
        for (int32 i = 0; i < n; ++i)
            ok = list.at(i) != nullptr && ok;
        for (int32 i = n - 1; i >= 0; --i)
            ok = list.at(i) != nullptr && ok;
        return ok;
    });
}

// Values linked to one linker: the first half taken out (last first), the other half leaving while the
// linker watches them.
bool valueLinker(int32 n, double& took)
{
    std::vector<UIntValue*> values;
    for (int32 i = 0; i < n; ++i)
        values.push_back(new UIntValue(0, 100));
    const int32 half = n / 2;
    bool ok = timed(took, [&] {
        UValueLinker linker;
        for (UIntValue* value : values)
            linker.addLinkedValue(value);
        for (int32 i = half - 1; i >= 0; --i)
            linker.removeLinkedValue(values[size_t(i)]);
        for (int32 i = half; i < n; ++i)
            values[size_t(i)]->release();
        return linker.countLinkedValues() == 0;
    });
    for (int32 i = 0; i < half; ++i)
        values[size_t(i)]->release();
    return ok;
}

// Six nested variables, each set to twelve copies of the one outside it, around a label titled with the
// last, in a loop of 2500 passes.
std::string longVariableSkin()
{
    std::string close;
    const std::string open = nestedSkinVariables(6, close);
    return "<template name='t'><for variable='$i' range='1,2500'>" + open + "<label title='$5'/>" + close +
           "</for></template>";
}

// Small skins that ask for endless work: the time to their told failure.
bool endlessSkins()
{
    const struct
    {
        const char* what;
        std::string templates;
    } skins[] = {
        {"three nested loops of 10000 passes, a variant that makes nothing",
         "<template name='t'><for variable='$a' range='1,10000'><for variable='$b' range='1,10000'>"
         "<for variable='$c' range='1,10000'><variant condition='NOT WINDOWS'><view/></variant></for></for></for>"
         "</template>"},
        {"six nested variables titling a label, a loop of 2500", longVariableSkin()},
    };
    std::printf("\nSkins that ask for endless work: time to their told failure\n");
    bool ok = true;
    for (const auto& skin : skins) {
        double took = 0;
        const bool refused = buildSkin(skin.templates, took, true);
        ok = ok && refused;
        if (refused)
            std::printf("%-70s %11.4f\n", skin.what, took);
        else
            std::printf("%-70s FAILED\n", skin.what);
    }
    return ok;
}

// The best of three runs of the road at n.
bool best(const Road& road, int32 n, double& took)
{
    for (int32 run = 0; run < 3; ++run) {
        double time = 0;
        if (!road.run(n, time))
            return false;
        if (run == 0 || time < took)
            took = time;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const int32 divisor = argc > 1 ? std::atoi(argv[1]) : 1;
    if (divisor < 1) {
        std::printf("usage: input_growth_benchmark [divisor, at least 1]\n");
        return 2;
    }
    UAlert::setShowHook([](const char*) {});
    const Road roads[] = {
        {"one start tag, attributes", 12500, startTag},
        {"a stored number list, items", 12500, storedNumberList},
        {"a \"Defaults\" group read, values", 12500, defaultsGroup},
        {"a skin's variables over a loop of 10 labels", 1000, skinVariables},
        {"a 1000-byte template title, views", 500, templateTitles},
        {"views added to a row from code", 1000, rowOfViews},
        {"global named values", 2000, namedValues},
        {"translation keys sharing 40 bytes", 2000, translationKeys},
        {"usage profile counts, 5000 commands fired", 3000, usageProfile},
        {"a linked list read by index, both ways", 20000, linkedListByIndex},
        {"a value linker's values linked and let go", 20000, valueLinker},
    };
    const int32 factor = 8;
    std::printf("Time at 8 n against time at n (best of 3); near 8 is linear, near 64 quadratic\n");
    std::printf("%-46s %9s %11s %11s %8s\n", "road", "n", "n s", "8 n s", "ratio");
    bool failed = false;
    for (const Road& road : roads) {
        const int32 n = road.n / divisor > 0 ? road.n / divisor : 1;
        double small = 0, large = 0;
        const bool ok = best(road, n, small) && best(road, factor * n, large);
        failed = failed || !ok;
        if (!ok) {
            std::printf("%-46s %9d FAILED\n", road.what, int(n));
            continue;
        }
        std::printf("%-46s %9d %11.4f %11.4f %8.1f\n", road.what, int(n), small, large,
                    small > 0 ? large / small : 0.0);
    }
    failed = !endlessSkins() || failed;
    return failed ? 1 : 0;
}
