/*
 * Checks how UIWizard turns a skin file, archive, module resource or text into its UIDescription.
 * The fixture gives a test its own folder, fixed skin options and a captured alert list; tests
 * write skin files there, load them and read back template names, error text and context text. One
 * rule runs through them: a load that fails leaves the description and the default UScheme as they
 * were. UIWizardSchemeTest adds a default scheme with a known button height, so that a scheme
 * applied or reset shows as a number. Tests that change the description of the shared instance
 * save it first and put it back at the end.
 */
#include "ui/skin/builder/UIWizard.h"

#include "core/CmRef.h"
#include "core/FMessage.h"
#include "persistence/archive/FResourceArchive.h"
#include "platform/UAlert.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"
#include "ui/platform/bitmaps/UResourceRef.h"
#include "ui/skin/files/FSkinManager.h"
#include "ui/skin/files/UICompiledSkin.h"
#include "ui/skin/files/UIDescriptionReader.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UIDescriptionOptions.h"
#include "ui/skin/model/UIElement.h"
#include "ui/skin/model/UISkinElement.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/skin/tests/SkinFolderTestSupport.h"
#include "ui/skin/tests/UISkinTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The names of the description's templates, in section order.
std::string uiTemplateNames(UIDescription* description)
{
    // Commas stand only between names, so order and duplicates show in one string, as in
    // "inner,packed". A description without templates gives an empty string.
    std::string names;
    UIElement* templates = description->getRoot()->getTemplates();
    for (int32 i = 0; i < templates->countChildren(); ++i)
        names += (names.empty() ? "" : ",") + std::string(templates->getChild(i)->getName().text());
    return names;
}

std::string uiSkinWithTemplate(const std::string& header, const char* templateName)
{
    return "<skin>\r\n<header>" + header + "</header>\r\n<templates><template name=\"" + templateName +
           "\" size=\"0,0,10,10\"/></templates>\r\n</skin>\r\n";
}

// Without a condition the attribute is left out altogether, not written empty.
std::string uiInclude(const char* file, const char* condition = nullptr)
{
    return std::string("<include file=\"") + file + "\"" + (condition ? std::string(" condition=\"") + condition + "\"" : "") +
           "/>";
}

// Static, since the hook is a lambda without captures and has no other way to reach the list.
std::vector<std::string>& uiAlerts()
{
    static std::vector<std::string> shown;
    return shown;
}

class UIWizardLoadingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        uiAlerts().clear();
        previousHook = UAlert::setShowHook([](const char* text) { uiAlerts().push_back(text); });
    }
    void TearDown() override { UAlert::setShowHook(previousHook); }

    SkinTestFolder folder{"skinload"};
    // kUIResetDefaultScheme is left out here; tests that need it open a second scope of their own.
    UIOptionsScope options{kUIProcessIncludes | kUISortedSections};
    UAlert::ShowHook previousHook = nullptr;
};

} // namespace

TEST_F(UIWizardLoadingTest, ASkinFolderLoadsWithItsIncludesInHeaderOrder)
{
    // absent.xml is not written anywhere. Its condition is false on Windows, so the include is
    // skipped; if it were taken, the load would fail as it does for any missing include.
    folder.write("skin.xml", uiSkinWithTemplate(uiInclude("first.xml") + uiInclude("second.xml") +
                                                    uiInclude("absent.xml", "NOT WINDOWS"),
                                                "top"));
    folder.makeFolder("parts");
    folder.write("first.xml", uiSkinWithTemplate(uiInclude("parts\\nested.xml"), "one"));
    folder.write("parts\\nested.xml", uiSkinWithTemplate("", "nested"));
    // The info stands in an included file, yet the merged description answers for it below, so
    // includes bring more than their templates.
    folder.write("second.xml", uiSkinWithTemplate("<info name=\"Author\" value=\"me\"/>", "two"));

    UIWizard wizard;
    ASSERT_TRUE(wizard.loadSkin(folder.path("skin.xml"))) << wizard.getErrorText().text();
    UIDescription* description = wizard.peekDescription();
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(uiTemplateNames(description), "nested,one,top,two") << "merged, sorted by name";
    CmCString author;
    EXPECT_TRUE(description->getInfo("Author", author));
    EXPECT_STREQ(author.text(), "me");
    EXPECT_NE(description->getFileSystem(), nullptr);
    EXPECT_STREQ(description->getPath().getName().text(), "skin.xml");
    EXPECT_EQ(wizard.getErrorText().length(), 0);
    EXPECT_STREQ(wizard.getContextText().text(), "Line 5") << "the top file's reader stopped at its end";

    // Without the include option only the top file is read.
    UIOptionsScope noIncludes(kUISortedSections);
    ASSERT_TRUE(wizard.loadSkin(folder.path("skin.xml")));
    EXPECT_EQ(uiTemplateNames(wizard.peekDescription()), "top");
}

TEST_F(UIWizardLoadingTest, IncludesNestTwoLevelsAndAFailingIncludeFailsTheLoad)
{
    folder.write("skin.xml", uiSkinWithTemplate(uiInclude("a.xml"), "top"));
    folder.write("a.xml", uiSkinWithTemplate(uiInclude("b.xml"), "a"));
    folder.write("b.xml", uiSkinWithTemplate("", "b"));
    UIWizard wizard;
    ASSERT_TRUE(wizard.loadSkin(folder.path("skin.xml")));
    // Only compared by address in the loop. It stays valid because the wizard keeps holding this
    // description as long as no later load succeeds.
    UIDescription* loaded = wizard.peekDescription();

    // A failed load tells why and names the include that failed.
    struct Case
    {
        // The text written to b.xml, which is the second include level below skin.xml and a.xml.
        // The other fields say what the failed load must report.
        const char* b;
        const char* error;
        const char* context;
        const char* why;
    };
    // The context is a bare file name where an include cannot be taken, and file name plus line
    // where its text was read but is malformed. In the last case skin.xml would be the third level
    // under b.xml, just like c.xml in the first.
    const Case cases[] = {
        {"<skin><header><include file=\"c.xml\"/></header></skin>", "Invalid Skin File!", "c.xml", "a third level"},
        {"<skin><header></skin>", "Xml data malformed!", "b.xml, Line 1", "a malformed include"},
        {"<skin><header><include file=\"missing.xml\"/></header></skin>", "Invalid Skin File!", "missing.xml",
         "a missing include"},
        {"<skin><header><include file=\"skin.xml\"/></header></skin>", "Invalid Skin File!", "skin.xml",
         "a circle of includes"},
    };
    // c.xml exists and is well formed, so the first case fails for its depth and not for a missing
    // file.
    folder.write("c.xml", uiSkinWithTemplate("", "c"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        folder.write("b.xml", c.b);
        EXPECT_FALSE(wizard.loadSkin(folder.path("skin.xml")));
        EXPECT_EQ(wizard.peekDescription(), loaded) << "a failed load keeps the description";
        EXPECT_STREQ(wizard.getErrorText().text(), c.error);
        EXPECT_STREQ(wizard.getContextText().text(), c.context);
    }
}

TEST_F(UIWizardLoadingTest, FailedLoadsLeaveTheReadersTextsOrInvalidSkinFile)
{
    UIWizard wizard;
    folder.write("skin.xml", "<skin>\n<templates>\n<template name=\"a\">\n</skin>\n");
    EXPECT_FALSE(wizard.loadSkin(folder.path("skin.xml")));
    EXPECT_STREQ(wizard.getErrorText().text(), "Xml data malformed!");
    EXPECT_STREQ(wizard.getContextText().text(), "Line 4");
    EXPECT_EQ(wizard.peekDescription(), nullptr);

    wizard.showValidationError();
    ASSERT_EQ(uiAlerts().size(), 1u);
    EXPECT_EQ(uiAlerts()[0], "Skin validation failed: Xml data malformed!\nLine 4");

    // The text is a complete skin; the .txt name is what gets it refused. No reader runs, so the
    // error text changes but the line of the load before remains.
    folder.write("skin.txt", uiSkinWithTemplate("", "a"));
    EXPECT_FALSE(wizard.loadSkin(folder.path("skin.txt")));
    EXPECT_STREQ(wizard.getErrorText().text(), "Invalid Skin File!");
    EXPECT_STREQ(wizard.getContextText().text(), "Line 4") << "the context stays";

    // A missing file reads nothing and records nothing.
    wizard.showValidationError();
    EXPECT_FALSE(wizard.loadSkin(folder.path("none.xml")));
    EXPECT_STREQ(wizard.getErrorText().text(), "Invalid Skin File!");
}

TEST_F(UIWizardLoadingTest, AResourceArchiveLoadsItsSkinXml)
{
    folder.makeFolder("src");
    // inner.xml lies under src and in the archive, not beside skin.rrf, so the include has to be
    // answered from within the archive.
    folder.write("src\\skin.xml", uiSkinWithTemplate(uiInclude("inner.xml"), "packed"));
    folder.write("src\\inner.xml", uiSkinWithTemplate("", "inner"));
    {
        // The inner scope lets go of the archive object before the wizard opens the file it wrote.
        FNPath archivePath = folder.path("skin.rrf");
        auto archive = CmRef<FResourceArchive>::adopt(new FResourceArchive(&archivePath));
        FNPath source = folder.path("src", FPath::kFolder);
        ASSERT_TRUE(archive->writeDirectory(&source, FResourceArchive::kRecurse, nullptr, nullptr));
        archive->closeArchive();
    }
    UIWizard wizard;
    ASSERT_TRUE(wizard.loadSkin(folder.path("skin.rrf"))) << wizard.getErrorText().text();
    EXPECT_EQ(uiTemplateNames(wizard.peekDescription()), "inner,packed");
}

namespace {

// Counts how often it is told. Making one is enough to be told by the instance: the tests register
// nothing by hand.
class UIWizardLoadingListener : public UIWizardListener
{
public:
    int32 told = 0;
    void descriptionChanged() override { ++told; }
};

// Notes its name in a shared log; it can make another listener leave when told.
class UIWizardOrderListener : public UIWizardListener
{
public:
    // Both pointers are kept as they are, so the log and the name must outlive the listener; the
    // tests pass string literals for the name.
    UIWizardOrderListener(std::string* log, const char* name) : log(log), name(name) {}
    void descriptionChanged() override
    {
        *log += name;
        // The listener set here must come from new, as it is deleted in this call. The pointer is
        // cleared afterwards, so the next round does not delete it again.
        if (leaving) {
            delete leaving;
            leaving = nullptr;
        }
    }
    std::string* log;
    const char* name;
    UIWizardOrderListener* leaving = nullptr;
};

} // namespace

TEST_F(UIWizardLoadingTest, ReloadDescriptionReadsTheFileAgainAndTellsTheListeners)
{
    UIWizard* wizard = UIWizard::getInstance();
    // The instance is shared by the whole process. This reference keeps its description alive
    // while the test puts others in its place.
    CmRef<UIDescription> saved(wizard->peekDescription());
    UIWizardLoadingListener listener;

    // A description made from text has no file: no reload, but the message counts as handled.
    FMessage reload("ReloadDescription");
    // loadDescriptionText adds to a description that is already there. Clearing it first makes
    // sure the result has no file behind it, which the failed reload below depends on.
    wizard->setDescription(nullptr);
    ASSERT_TRUE(wizard->loadDescriptionText("<skin><templates><template name=\"text\"/></templates></skin>"));
    EXPECT_FALSE(wizard->reloadDescription());
    EXPECT_EQ(wizard->handleMessage(reload), 1);
    EXPECT_EQ(listener.told, 0);

    folder.write("skin.xml", uiSkinWithTemplate("", "before"));
    ASSERT_TRUE(wizard->loadSkin(folder.path("skin.xml")));
    EXPECT_EQ(listener.told, 0) << "a load is no reload";
    folder.write("skin.xml", uiSkinWithTemplate("", "after"));
    EXPECT_EQ(wizard->handleMessage(reload), 1);
    EXPECT_EQ(uiTemplateNames(wizard->peekDescription()), "after");
    EXPECT_EQ(listener.told, 1);

    // This covers the reload without a file as well: it failed, but showed no alert.
    EXPECT_TRUE(uiAlerts().empty());

    // A file that no longer reads keeps the description and is told; the message is still handled.
    folder.write("skin.xml", "<skin><templates>");
    UIDescription* before = wizard->peekDescription();
    EXPECT_EQ(wizard->handleMessage(reload), 1);
    EXPECT_EQ(wizard->peekDescription(), before);
    EXPECT_EQ(listener.told, 1);
    ASSERT_EQ(uiAlerts().size(), 1u);
    // rfind with position 0 can match only at the very start, so an answer of 0 means the alert
    // begins with this text. What follows it is left open.
    EXPECT_EQ(uiAlerts()[0].rfind("Skin validation failed: ", 0), 0u) << uiAlerts()[0];
    FMessage other("Other");
    EXPECT_EQ(wizard->handleMessage(other), 0);

    wizard->setDescription(saved.get());
}

TEST_F(UIWizardLoadingTest, ListenersAreToldInTheirOrderUntilTheyGo)
{
    UIWizard* wizard = UIWizard::getInstance();
    CmRef<UIDescription> saved(wizard->peekDescription());
    folder.write("skin.xml", uiSkinWithTemplate("", "first"));
    ASSERT_TRUE(wizard->loadSkin(folder.path("skin.xml")));
    std::string log;
    UIWizardOrderListener a(&log, "a");
    // b and d are made with new so that the test can end them at a chosen moment; a and c live
    // until the test returns.
    auto b = new UIWizardOrderListener(&log, "b");
    UIWizardOrderListener c(&log, "c");
    auto d = new UIWizardOrderListener(&log, "d");
    ASSERT_TRUE(wizard->reloadDescription());
    EXPECT_EQ("abcd", log) << "registration order, once each";

    log.clear();
    delete b;
    // d comes after c in the order, so it is deleted in the middle of the round, before its turn.
    // The round must not go on to the freed listener: with b already gone, the log reads "ac".
    c.leaving = d; // one that leaves while the others are told is not told
    ASSERT_TRUE(wizard->reloadDescription());
    EXPECT_EQ("ac", log);

    log.clear();
    folder.write("skin.xml", "<skin><templates>");
    EXPECT_FALSE(wizard->reloadDescription());
    EXPECT_EQ("", log) << "a failed reload tells no one";
    wizard->setDescription(saved.get());
}

TEST_F(UIWizardLoadingTest, TheCurrentSkinManagerIsTheFirstOneMade)
{
    UIWizard* instance = UIWizard::getInstance();
    // setCurrent returns the one it replaces, which the last line puts back. While there is none,
    // the next skin manager made takes the place, and a second one does not push it out.
    UIWizard* saved = UIWizard::setCurrent(nullptr);
    {
        UIWizard first;
        UIWizard second;
        EXPECT_EQ(UIWizard::peekCurrent(), &first);
        EXPECT_EQ(UIWizard::getCurrent(), &first);
    }
    // Locals go in reverse order, so second is destroyed before first. When first goes it has to
    // clear the place, or the pointer would dangle. peekCurrent shows the empty place, while
    // getCurrent falls back on the instance.
    EXPECT_EQ(UIWizard::peekCurrent(), nullptr) << "the current one went";
    EXPECT_EQ(UIWizard::getCurrent(), instance) << "the instance stands in";
    UIWizard::setCurrent(saved);
}

TEST_F(UIWizardLoadingTest, DescriptionsAndSkinArchivesLoadFromModuleResources)
{
    UIWizard wizard;
    UResourceRef text(UResourceRef::kData, "UISKINTEXT");
    UResourceRef broken(UResourceRef::kData, "UISKINBROKEN");
    UResourceRef package(UResourceRef::kData, "UISKINPACKAGE");
    UResourceRef missing(UResourceRef::kData, "UISKINNONE");

    // Merging into a skin manager without description: the read becomes the description.
    ASSERT_TRUE(wizard.loadDescriptionResource(text, true)) << wizard.getErrorText().text();
    EXPECT_EQ(uiTemplateNames(wizard.peekDescription()), "fromResource");
    ASSERT_TRUE(wizard.loadDescriptionText("<skin><templates><template name=\"more\"/></templates></skin>"));
    ASSERT_TRUE(wizard.loadDescriptionResource(text, true));
    // The resource was merged twice and the text between them was added too, which makes three
    // templates. Equal names stay side by side; merging does not fold them into one.
    EXPECT_EQ(uiTemplateNames(wizard.peekDescription()), "fromResource,fromResource,more");

    // Replacing: a new description; a broken or missing resource keeps it.
    ASSERT_TRUE(wizard.loadDescriptionResource(text, false));
    UIDescription* replaced = wizard.peekDescription();
    EXPECT_EQ(uiTemplateNames(replaced), "fromResource");
    EXPECT_FALSE(wizard.loadDescriptionResource(broken, false));
    EXPECT_STREQ(wizard.getErrorText().text(), "Xml data malformed!");
    EXPECT_STREQ(wizard.getContextText().text(), "Line 3");
    EXPECT_FALSE(wizard.loadDescriptionResource(missing, true));
    // The same address shows that neither failed call, replacing or merging, put a new description
    // in place.
    EXPECT_EQ(wizard.peekDescription(), replaced);

    // A skin archive stored as a resource: its "skin.xml" with its include.
    ASSERT_TRUE(wizard.loadSkinPackageResource(package)) << wizard.getErrorText().text();
    EXPECT_EQ(uiTemplateNames(wizard.peekDescription()), "inner,packaged");
    CmCString name;
    EXPECT_TRUE(wizard.peekDescription()->getInfo("Skin-Name", name));
    EXPECT_STREQ(name.text(), "Packaged");
    EXPECT_FALSE(wizard.loadSkinPackageResource(missing));
    EXPECT_FALSE(wizard.loadSkinPackageResource(text)) << "a description is no archive";
    EXPECT_EQ(uiTemplateNames(wizard.peekDescription()), "inner,packaged");
}

TEST_F(UIWizardLoadingTest, AWizardTakesACurrentCompiledCopyWhereTheFolderExists)
{
    folder.write("skin.xml", uiSkinWithTemplate(uiInclude("part.xml"), "top"));
    folder.write("part.xml", uiSkinWithTemplate("", "part"));
    // Both files are dated back so that the copy compiled by the next load is clearly newer than
    // everything it was made from.
    folder.shiftTime("skin.xml", -60);
    folder.shiftTime("part.xml", -60);
    const FNPath skin = folder.path("skin.xml");
    CompiledSkinCache compiled(skin);
    // A reference to a member of compiled, so it is valid only as long as that object.
    const CmRef<FNPath>& cache = compiled.file;
    // Runs only where the folder for compiled copies does not exist yet. There the load must work
    // without leaving a copy; then the folder is made, because the rest of the test needs it.
    if (compiled.folderMissing) {
        UIWizard without;
        ASSERT_TRUE(without.loadSkin(skin));
        EXPECT_FALSE(FNFileSystem::instance()->exists(cache.get())) << "no folder, no compiled copy";
        ASSERT_TRUE(compiled.makeFolder());
    }
    UIWizard wizard;
    ASSERT_TRUE(wizard.loadSkin(skin));
    ASSERT_TRUE(FNFileSystem::instance()->exists(cache.get())) << "read from its text, the skin is compiled";

    // The text is broken but older than the compiled copy: the copy is taken, with the skin's files.
    folder.write("skin.xml", "<skin><templates>");
    folder.shiftTime("skin.xml", -60);
    UIWizard again;
    ASSERT_TRUE(again.loadSkin(skin));
    EXPECT_EQ(uiTemplateNames(again.peekDescription()), "part,top");
    EXPECT_NE(again.peekDescription()->getFileSystem(), nullptr);

    // Once the text is newer, it is read again.
    folder.shiftTime("skin.xml", 120);
    // The failure is the proof: now the broken text is read and the copy is passed over.
    EXPECT_FALSE(again.loadSkin(skin));
}

namespace {

// A default scheme of the test's own; "buttonheight" tells which scheme reached it.
class UIWizardSchemeTest : public UIWizardLoadingTest
{
protected:
    // gtest calls only the most derived SetUp, so the base version is called by hand: first here,
    // and last in TearDown.
    void SetUp() override
    {
        UIWizardLoadingTest::SetUp();
        saved = UScheme::getDefault();
        // assignAdopt takes over the reference that comes with new, without adding one.
        scheme.assignAdopt(new UScheme());
        UScheme::setDefault(scheme.get());
        scheme->setMetric(height, kBefore);
    }
    void TearDown() override
    {
        // The old default returns while the member still holds the test's scheme; that reference
        // is dropped later, when the fixture is destroyed.
        UScheme::setDefault(saved.get());
        UIWizardLoadingTest::TearDown();
    }
    static std::string schemeSection(int32 value)
    {
        return "<scheme><size name=\"buttonheight\" value=\"" + std::to_string(value) + "\"/></scheme>";
    }
    // A skin file with its header, a scheme setting the height (none for 0) and a template.
    static std::string skinFile(const std::string& header, int32 value, const char* templateName)
    {
        return "<skin><header>" + header + "</header>" + (value ? schemeSection(value) : std::string()) +
               "<templates><template name=\"" + templateName + "\"/></templates></skin>";
    }
    int32 current() const { return scheme->getMetric(height); }

    // The skins in these tests use heights from 31 to 41, so 20 means that the scheme was not
    // touched.
    enum : int32 { kBefore = 20 };
    const int32 height = UScheme::metricIndexOf("buttonheight");
    CmRef<UScheme> saved;
    CmRef<UScheme> scheme;
};

} // namespace

TEST_F(UIWizardSchemeTest, ASkinThatFailsToLoadLeavesTheSchemeAsItWas)
{
    // With the reset option on, a load that reset the scheme before it knew its own outcome would
    // lose the height of 20.
    UIOptionsScope withReset(kUIProcessIncludes | kUISortedSections | kUIResetDefaultScheme);
    struct Case
    {
        const char* why;
        std::string top;
        std::string a;
        std::string b;
    };
    // Each case has a height of its own, so a wrong value tells which skin got through. In the
    // second and third case the scheme comes from a.xml, which stands before the failing b.xml in
    // the header.
    const Case cases[] = {
        {"the top file's include is missing", skinFile(uiInclude("missing.xml"), 31, "top"), "", ""},
        {"an include with a scheme, then a malformed include",
         skinFile(uiInclude("a.xml") + uiInclude("b.xml"), 0, "top"), skinFile("", 32, "a"), "<skin><header></skin>"},
        {"an include with a scheme, then one nesting too deep",
         skinFile(uiInclude("a.xml") + uiInclude("b.xml"), 0, "top"), skinFile("", 33, "a"),
         skinFile(uiInclude("c.xml"), 0, "b")},
        {"a file that includes itself", skinFile(uiInclude("skin.xml"), 34, "top"), "", ""},
    };
    // Included from b.xml, c.xml is the second level and d.xml would be the third. Both exist, so
    // the third case fails for its depth alone.
    folder.write("c.xml", skinFile(uiInclude("d.xml"), 0, "c"));
    folder.write("d.xml", skinFile("", 0, "d"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        folder.write("skin.xml", c.top);
        folder.write("a.xml", c.a);
        folder.write("b.xml", c.b);
        UIWizard wizard;
        EXPECT_FALSE(wizard.loadSkin(folder.path("skin.xml")));
        EXPECT_EQ(current(), kBefore) << "neither applied nor reset";
        EXPECT_FALSE(scheme->isSkinDefined());
    }

    // A skin that loads whole: the top file's scheme, then its includes' in header order.
    folder.write("skin.xml", skinFile(uiInclude("a.xml") + uiInclude("b.xml"), 31, "top"));
    folder.write("a.xml", skinFile("", 32, "a"));
    folder.write("b.xml", skinFile("", 0, "b"));
    UIWizard wizard;
    ASSERT_TRUE(wizard.loadSkin(folder.path("skin.xml"))) << wizard.getErrorText().text();
    // The top file sets 31, then a.xml sets 32 and wins because it is applied later; b.xml has no
    // scheme.
    EXPECT_EQ(current(), 32);
    EXPECT_TRUE(scheme->isSkinDefined());

    // "ReloadDescription" takes the same road: a reload that fails changes nothing.
    folder.write("skin.xml", skinFile(uiInclude("missing.xml"), 40, "top"));
    FMessage reload("ReloadDescription");
    // The answer is 1 although this reload fails, so the height is what tells that nothing was
    // applied.
    EXPECT_EQ(wizard.handleMessage(reload), 1);
    EXPECT_EQ(current(), 32);
    folder.write("skin.xml", skinFile("", 41, "top"));
    EXPECT_EQ(wizard.handleMessage(reload), 1);
    EXPECT_EQ(current(), 41);
}

TEST_F(UIWizardSchemeTest, DescriptionTextsAndResourcesApplyTheirSchemeOnlyWhenReadWhole)
{
    UIWizard wizard;
    // The reader alone never changes the scheme; a text the reader refuses changes nothing.
    {
        const std::string text = "<skin>" + schemeSection(35) + "</skin>";
        // The reader gets a pointer and a length, so the text must outlive it. Parsing succeeds
        // and the height is still 20: applying the scheme is the part of the wizard's own load
        // calls.
        UIDescriptionReader reader(text.c_str(), int32(text.size()));
        EXPECT_TRUE(reader.parse(&wizard));
        EXPECT_EQ(current(), kBefore);
    }
    // The scheme section is whole in all three texts and the fault comes after it: one closing tag
    // too many, an element left open, a second root element. Applying the section as soon as it
    // was read would leave 36.
    for (const std::string& failing :
         {"<skin>" + schemeSection(36) + "</skin></skin>", "<skin>" + schemeSection(36) + "<templates>",
          schemeSection(36) + "<skin/>"}) {
        SCOPED_TRACE(failing);
        EXPECT_FALSE(wizard.loadDescriptionText(failing.c_str()));
        EXPECT_EQ(current(), kBefore);
    }
    EXPECT_TRUE(wizard.loadDescriptionText("<skin><scheme></scheme></skin>"));
    EXPECT_FALSE(scheme->isSkinDefined()) << "an empty scheme section is not applied";
    EXPECT_TRUE(wizard.loadDescriptionText(("<skin>" + schemeSection(37) + "</skin>").c_str()));
    EXPECT_EQ(current(), 37);
    EXPECT_TRUE(scheme->isSkinDefined());
}

TEST_F(UIWizardSchemeTest, OneLoadReadsABoundedNumberOfFiles)
{
    // Each level includes the next one many times: far more files than the nesting alone allows.
    std::string many;
    // Twelve includes of a.xml, each with twelve of b.xml, come to 12 + 12 * 12 = 156 includes.
    // They are only two levels deep, so the depth limit does not stop them.
    for (int32 i = 0; i < 12; ++i)
        many += uiInclude("a.xml");
    folder.write("skin.xml", skinFile(many, 31, "top"));
    std::string twice;
    for (int32 i = 0; i < 12; ++i)
        twice += uiInclude("b.xml");
    folder.write("a.xml", skinFile(twice, 0, "a"));
    folder.write("b.xml", skinFile("", 0, "b"));
    UIWizard wizard;
    EXPECT_FALSE(wizard.loadSkin(folder.path("skin.xml")));
    EXPECT_STREQ(wizard.getErrorText().text(), "Too many include files!");
    // The test does not fix which file meets the bound, only that the context names one.
    EXPECT_NE(std::string(wizard.getContextText().text()).find(".xml"), std::string::npos);
    EXPECT_EQ(current(), kBefore);

    // Fewer files than the bound load; the count starts anew with each load.
    folder.write("a.xml", skinFile(uiInclude("b.xml"), 0, "a"));
    EXPECT_TRUE(wizard.loadSkin(folder.path("skin.xml"))) << wizard.getErrorText().text();
    EXPECT_TRUE(wizard.loadSkin(folder.path("skin.xml"))) << wizard.getErrorText().text();
    EXPECT_EQ(current(), 31);
}

TEST_F(UIWizardSchemeTest, CheckingAndListingSkinPacksLeavesTheScheme)
{
    // The reset option is on, so a check or a scan that applied or reset a scheme would show in
    // the height.
    UIOptionsScope withReset(kUIProcessIncludes | kUISortedSections | kUIResetDefaultScheme);
    folder.makeFolder("good");
    folder.write("good\\skin.xml", skinFile("<info name=\"Skin-Name\" value=\"Good\"/>", 31, "good"));
    folder.makeFolder("refused");
    // The scheme section is complete but the templates element stays open, so this pack is refused
    // only after its scheme was read.
    folder.write("refused\\skin.xml", "<skin>" + schemeSection(32) + "<templates>");
    FSkinManager manager;
    EXPECT_TRUE(manager.checkPack(folder.path("good\\skin.xml"), false));
    EXPECT_FALSE(manager.checkPack(folder.path("refused\\skin.xml"), false));
    EXPECT_EQ(current(), kBefore);
    // Two subfolders hold a skin.xml; the count of 1 shows that the unreadable one is not listed.
    EXPECT_EQ(manager.scanFolder(folder.path("", FPath::kFolder), nullptr), 1);
    EXPECT_STREQ(manager.getPack(0)->getTitle().text(), "Good - good");
    EXPECT_EQ(current(), kBefore);
    EXPECT_FALSE(scheme->isSkinDefined());
}
