// The stored-file mutation run over skins: the full test skin's text, its include, a pack made of it and
// its compiled cache, changed by the run's deterministic mutations and by the cases that once stalled the
// program or changed it from a refused skin (loops nested deep, long variables repeated, a class changed to
// another registered class, numbers beyond 32 bits). For each: the load and every build of what loads
// return within their budgets (the work counted, never timed); a skin that does not load says why; and
// nothing of a refused skin reaches the program: no translation text, no scheme value, the skin manager's
// description as it was. Checking a pack changes nothing and shows nothing.
#include "ui/skin/builder/UIWizard.h"

#include "core/CmRef.h"
#include "persistence/archive/FResourceArchive.h"
#include "persistence/tests/StoredFileMutations.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"
#include "ui/controls/handlers/UHandler.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/skin/files/FSkinManager.h"
#include "ui/skin/files/UICompiledSkin.h"
#include "ui/skin/files/UIDescriptionReader.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UIDescriptionOptions.h"
#include "ui/skin/model/UIElement.h"
#include "ui/skin/model/UISkinBudget.h"
#include "ui/skin/model/UISkinElement.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/skin/tests/FullSkinTestSupport.h"
#include "ui/skin/tests/SkinFolderTestSupport.h"
#include "ui/skin/tests/SkinWorkCounter.h"
#include "ui/skin/tests/UISkinTestSupport.h"
#include "ui/views/layout/UView.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const kUIMutationTranslations =
    "<LanguageTable><language key=\"de\">Deutsch</language></LanguageTable>\n"
    "<StringTable>\n<String Key=\"Full\"><de>Voll</de></String>\n</StringTable>\n";

// The registered control classes a changed skin may name instead of its own.
const std::vector<std::string>& uiControlClassNames()
{
    static const std::vector<std::string> names = {"combobox", "colorcell", "uoffsetview", "ustretchview",
                                                   "ExpansionBox", "alternative"};
    return names;
}

// The full skin with `views` put at the end of its main template.
std::string uiInMainTemplate(const std::string& views)
{
    std::string text = fullskin::skinText();
    const size_t end = text.rfind("</template>");
    return text.substr(0, end) + views + text.substr(end);
}

// The full skin with every value of the attribute set to the number.
std::string uiWithEveryValue(const char* attribute, const char* number)
{
    std::string text = fullskin::skinText();
    const std::vector<size_t> at = storedfiles::valuesOf(text, attribute);
    for (size_t i = at.size(); i-- > 0;)
        text = storedfiles::withValue(text, at[i], number);
    return text;
}

// The cases that found the faults of small skins that stall the program and of classes and numbers a
// reader took as they stood.
std::vector<storedfiles::Mutation> uiFoundCases()
{
    std::vector<storedfiles::Mutation> cases;
    cases.push_back({"three nested loops of 10000 passes",
                     uiInMainTemplate("<for variable=\"$i\" range=\"1,10000\"><for variable=\"$j\" range=\"1,10000\">"
                                      "<for variable=\"$k\" range=\"1,10000\" condition=\"c$k\" style=\"failskip\"/>"
                                      "</for></for>")});
    std::string variable, close;
    for (int32 level = 0; level < 6; ++level) {
        std::string setting = level == 0 ? "xxxxxxxx" : "";
        for (int32 i = 0; level > 0 && i < 12; ++i)
            setting += "$v" + std::to_string(level - 1);
        variable += "<mutable variable=\"$v" + std::to_string(level) + "\" setting=\"" + setting + "\">";
        close += "</mutable>";
    }
    cases.push_back({"a long variable repeated by a loop",
                     uiInMainTemplate(variable + "<for variable=\"$i\" range=\"1,10000\"><label name=\"$v5\" "
                                                 "title=\"$v5\" size=\"0,0,1,1\"/></for>" + close)});
    for (const std::string& name : uiControlClassNames())
        cases.push_back({"every control class changed to " + name, [&name] {
                             std::string text = fullskin::skinText();
                             const std::vector<size_t> at = storedfiles::valuesOf(text, "class");
                             for (size_t i = at.size(); i-- > 0;)
                                 text = storedfiles::withValue(text, at[i], name);
                             return text;
                         }()});
    for (const char* tag : {"slider", "radiogroup", "template", "for", "variant", "customview", "columns"})
        cases.push_back({std::string("every button changed to ") + tag, [tag] {
                             std::string text = fullskin::skinText();
                             for (size_t at = text.find("<button "); at != std::string::npos; at = text.find("<button "))
                                 text.replace(at + 1, 6, tag);
                             return text;
                         }()});
    for (const char* attribute : {"range", "size", "step", "offset", "width", "height", "margin", "value", "framecount"})
        for (const char* number : {"4294967296", "99999999999999999999", "-2147483649", "2147483647,2147483647",
                                   "-2147483648,2147483647,-1,4294967297", "nan", "1e308", "#123456789"})
            cases.push_back({std::string("every ") + attribute + " " + number, uiWithEveryValue(attribute, number)});
    return cases;
}

class UISkinFileMutations : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedScheme = UScheme::getDefault();
        scheme.assignAdopt(new UScheme());
        scheme->initColors();
        UScheme::setDefault(scheme.get());
        fullskin::registerControlClasses();
        fullskin::writeFiles(folder);
        folder.write("lang.xml", kUIMutationTranslations);
    }
    void TearDown() override { UScheme::setDefault(savedScheme.get()); }

    // What of a skin reaches the program: the texts handed to the translator and scheme values.
    std::string programState() const
    {
        std::string state;
        for (const std::string& text : UISkinProgramWatch::texts())
            state += text + "|";
        for (const char* color : {"panelback", "extra"}) {
            UColor value;
            state += scheme->findColor(color, value) ? std::to_string(value.getRed()) + "," : "none,";
        }
        return state + std::to_string(scheme->getMetric(UScheme::metricIndexOf("buttonheight")));
    }

    // Loads the skin (text, pack or cache) with a fresh skin manager and builds every template of what
    // loads; answers whether it loaded. Checked: the work of the load and of each build stays within its
    // budget, a failure says why, and a refused skin changes nothing.
    bool loadAndBuild(const FNPath& path, const std::string& what)
    {
        SCOPED_TRACE(what);
        const std::string before = programState();
        UIWizard wizard;
        UIDescription* empty = wizard.getDescription();
        UISkinProgramWatch::alerts() = 0;
        bool loaded;
        {
            // The load's own work (the sizes its templates resolve) spends this budget.
            UISkinBudgetScope reading("load");
            loaded = wizard.loadSkin(path);
            EXPECT_LE(reading.budget().getSteps(), int64(UISkinBudget::kMaxSteps) + 1);
        }
        if (!loaded) {
            EXPECT_GT(wizard.getErrorText().length(), 0) << "a skin that does not load says why";
            EXPECT_EQ(wizard.peekDescription(), empty);
            EXPECT_EQ(programState(), before) << "nothing of a refused skin reaches the program";
        }
        FSkinManager packs;
        const std::string beforeCheck = programState();
        UISkinProgramWatch::alerts() = 0;
        packs.checkPack(path, false);
        EXPECT_EQ(UISkinProgramWatch::alerts(), 0) << "a check shows nothing";
        EXPECT_EQ(programState(), beforeCheck) << "a check changes nothing";
        if (!loaded)
            return false;
        UIElement* templates = wizard.peekDescription()->getRoot()->getTemplates();
        std::vector<std::string> names;
        for (int32 i = 0; i < templates->countChildren(); ++i)
            names.push_back(templates->getChild(i)->getName().getText());
        for (const std::string& name : names) {
            UISkinWorkCounter counter;
            UISkinProgramWatch::alerts() = 0;
            if (UView* view = wizard.createView(name.c_str(), &counter, nullptr)) {
                view->decRef();
            } else if (UISkinProgramWatch::alerts() > 0) {
                EXPECT_GT(wizard.getErrorText().length(), 0) << "a build that ran out says why";
            }
            EXPECT_LE(counter.tested, int64(UISkinBudget::kMaxSteps)) << name;
            EXPECT_LE(counter.askedBytes, int64(UISkinBudget::kMaxBytes)) << name;
            EXPECT_LE(counter.views, int64(UISkinBudget::kMaxViews)) << name;
        }
        return true;
    }

    // The folder's skin with its files packed into the archive "full.rrf" beside them.
    void writePack(const std::string& skinText)
    {
        SkinTestFolder source("skinmutpack");
        fullskin::writeFiles(source);
        source.write("skin.xml", skinText);
        source.write("lang.xml", kUIMutationTranslations);
        FNPath archivePath = folder.path("full.rrf");
        auto archive = CmRef<FResourceArchive>::adopt(new FResourceArchive(&archivePath));
        FNPath from = source.path("", FPath::kFolder);
        ASSERT_TRUE(archive->writeDirectory(&from, FResourceArchive::kRecurse | FResourceArchive::kPack, nullptr, nullptr));
        archive->closeArchive();
    }

    SkinTestFolder folder{"skinmutrun"};
    UIOptionsScope options{kUIResetDefaultScheme | kUIProcessIncludes | kUISortedSections};
    UISkinProgramWatch watch;
    CmRef<UScheme> savedScheme;
    CmRef<UScheme> scheme;
};

} // namespace

TEST_F(UISkinFileMutations, SkinTextsAndPacks)
{
    std::vector<storedfiles::Mutation> cases = uiFoundCases();
    const int32 found = int32(cases.size());
    for (const storedfiles::Mutation& m : storedfiles::mutationsOf(fullskin::skinText(), 8601u, 60, uiControlClassNames()))
        cases.push_back(m);
    int32 loaded = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const storedfiles::Mutation& m = cases[i];
        folder.write("skin.xml", m.text);
        loaded += loadAndBuild(folder.path("skin.xml"), "skin.xml #" + std::to_string(i) + ": " + m.what);
        // Every fourth case, and every case that found a fault, also as a pack.
        if (int32(i) < found || i % 4 == 0) {
            writePack(m.text);
            loadAndBuild(folder.path("full.rrf"), "pack #" + std::to_string(i) + ": " + m.what);
        }
        if (::testing::Test::HasFatalFailure())
            break;
    }
    EXPECT_GT(loaded, 0);
    EXPECT_LT(loaded, int32(cases.size()));
}

TEST_F(UISkinFileMutations, IncludesAndTranslationFiles)
{
    const std::vector<storedfiles::Mutation> includes =
        storedfiles::mutationsOf(fullskin::includedText(), 8602u, 30, uiControlClassNames());
    for (size_t i = 0; i < includes.size(); ++i) {
        folder.write("included.xml", includes[i].text);
        loadAndBuild(folder.path("skin.xml"), "included.xml #" + std::to_string(i) + ": " + includes[i].what);
    }
    folder.write("included.xml", fullskin::includedText());
    // A translation file of the skin is handed to the translator only with the skin put in use, whatever
    // it holds: the translator takes it whole or not at all.
    const std::vector<storedfiles::Mutation> translations =
        storedfiles::mutationsOf(kUIMutationTranslations, 8603u, 30, {});
    for (size_t i = 0; i < translations.size(); ++i) {
        SCOPED_TRACE("lang.xml #" + std::to_string(i) + ": " + translations[i].what);
        folder.write("lang.xml", translations[i].text);
        UISkinProgramWatch::texts().clear();
        FSkinManager packs;
        EXPECT_TRUE(packs.checkPack(folder.path("skin.xml"), false));
        EXPECT_TRUE(UISkinProgramWatch::texts().empty());
        UIWizard wizard;
        ASSERT_TRUE(wizard.loadSkin(folder.path("skin.xml")));
        EXPECT_EQ(UISkinProgramWatch::texts(), std::vector<std::string>{translations[i].text});
    }
}

// The compiled cache with the type of an element changed to another registered element class, and with
// numbers beyond what they count: a cache is taken only when every element stands where the skin reader
// would put it, else the skin's text is read; either way the skin loads as it is.
TEST_F(UISkinFileMutations, CompiledCaches)
{
    folder.shiftTime("skin.xml", -120);
    folder.shiftTime("included.xml", -120);
    const FNPath skin = folder.path("skin.xml");
    CompiledSkinCache compiled(skin);
    if (compiled.folderMissing) {
        ASSERT_TRUE(compiled.makeFolder());
    }
    std::string fromText;
    {
        UIWizard wizard;
        ASSERT_TRUE(wizard.loadSkin(skin)) << wizard.getErrorText().text();
        ASSERT_TRUE(saveCompiledSkin(wizard.peekDescription(), skin));
        fromText = fullskin::describeSections(wizard.peekDescription(), true);
    }
    CmCString cacheFolder;
    compiled.file->getFolder(cacheFolder);
    const std::string cacheFile = std::string(cacheFolder.text()) + "\\" + compiled.file->getName().getText();
    std::string good;
    ASSERT_TRUE(storedfiles::readBytes(cacheFile, good));
    std::vector<size_t> nodes;
    for (size_t at = good.find("NODE"); at != std::string::npos; at = good.find("NODE", at + 4))
        nodes.push_back(at + 4);
    ASSERT_GT(nodes.size(), 50u);

    std::vector<storedfiles::Mutation> cases;
    storedfiles::Random random(8604u);
    auto withWord = [&good](size_t at, uint32 word) {
        std::string bytes = good;
        for (int32 b = 0; b < 4; ++b)
            bytes[at + size_t(b)] = char(word >> (8 * b));
        return bytes;
    };
    for (int32 n = 0; n < 80; ++n) {
        const size_t node = nodes[random.below(uint32(nodes.size()))];
        const uint32 type = 1 + random.below(UIDescription::kTagCount - 1);
        cases.push_back({"a node's class changed to " + std::to_string(type), withWord(node, type)});
    }
    for (uint32 number : {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 100001u})
        for (int32 n = 0; n < 6; ++n) {
            const size_t node = nodes[random.below(uint32(nodes.size()))];
            cases.push_back({"a count after a node's class of " + std::to_string(number), withWord(node + 4, number)});
        }
    int32 taken = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("compiled #" + std::to_string(i) + ": " + cases[i].what);
        ASSERT_TRUE(storedfiles::writeBytes(cacheFile, cases[i].text));
        CmRef<UIDescription> cached = CmRef<UIDescription>::adopt(loadCompiledSkin(skin, false));
        if (cached) {
            ++taken;
            UISkinElement* root = cached->getRoot();
            for (UIElement* section : {root->getHeader(), root->getResources(), root->getScheme(), root->getTemplates(),
                                       root->getScripts(), root->getDefinitions()})
                for (int32 c = 0; c < section->countChildren(); ++c)
                    EXPECT_TRUE(UIDescriptionReader::holds(section->getType(), section->getType(),
                                                           section->getChild(c)->getType()));
        }
        UIWizard wizard;
        ASSERT_TRUE(wizard.loadSkin(skin)) << wizard.getErrorText().text();
        if (!cached) {
            EXPECT_EQ(fullskin::describeSections(wizard.peekDescription(), true), fromText)
                << "a refused cache leaves the skin's text to be read";
        }
    }
    EXPECT_GT(taken, 0);
    EXPECT_LT(taken, int32(cases.size()));
}
