// The application's skin loading and the skin packs: a skin file put in use with its alerts, the last
// skin remembered and loaded again (also in the background), and the packs of a skins folder.
#include "app/UApplication.h"
#include "core/tests/CmTestWaitUntil.h"

#include "app/UTranslationReader.h"
#include "app/UTranslator.h"
#include "app/menus/UMenu.h"
#include "app/menus/UMenuItem.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "persistence/archive/FResourceArchive.h"
#include "persistence/settings/FDefaultPool.h"
#include "platform/UAlert.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"
#include "ui/controls/values/UStringListValue.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/files/FSkinManager.h"
#include "ui/skin/files/UICompiledSkin.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/schemes/UColorTheme.h"
#include "ui/skin/schemes/UColorThemeManager.h"
#include "ui/skin/tests/SkinFolderTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <string>
#include <vector>

namespace uapplicationskintest {

std::vector<std::string>& alerts()
{
    static std::vector<std::string> shown;
    return shown;
}

// Counts the skins it puts in use (by their "Skin-Name"), and refuses those named in `refused`.
class SkinApplication : public UApplication
{
    CM_CLASS_UNREGISTERED(SkinApplication, UApplication)
public:
    SkinApplication() : UApplication(UController::kHiddenFrame, uctest::processAppName("SkinTestApp"), false) {}

    bool hookReturningTrue() override
    {
        CmCString name;
        UIWizard::getInstance()->getDescription()->getInfo("Skin-Name", name);
        applied.push_back(name.text());
        return refused.count(name.text()) == 0;
    }

    std::vector<std::string> applied;
    std::set<std::string> refused;
};

class Listener : public UIWizardListener
{
public:
    int32 told = 0;
    void descriptionChanged() override { ++told; }
};

// A skin naming itself, made for the application of that name (none: any).
std::string skinText(const char* skinName, const char* application = nullptr)
{
    std::string header = std::string("<info name=\"Skin-Name\" value=\"") + skinName + "\"/>";
    if (application)
        header += std::string("<info name=\"Application\" value=\"") + application + "\"/>";
    return "<skin><header>" + header + "</header><templates><template name=\"" + skinName +
           "\" size=\"0,0,20,20\"/></templates></skin>";
}

class UApplicationSkinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        alerts().clear();
        previousHook = UAlert::setShowHook([](const char* text) { alerts().push_back(text); });
        app = new SkinApplication();
        FDefaultPool::instance()->setObject("UApplication", "LastSkinfile", nullptr, 0);
    }
    void TearDown() override
    {
        // The compiled copies the loads left in the settings folder.
        for (const char* name : {"skin.xml", "b.xml", "Alpha\\skin.xml", "Beta\\skin.xml", "gamma.rrf", "Delta\\skin.xml",
                                 "Zeta\\skin.xml"})
            FNFileSystem::instance()->deleteFile(CmRef<FNPath>::adopt(compiledSkinPath(skins.path(name))).get());
        FSkinManager::setInstance(nullptr);
        FDefaultPool::instance()->setObject("UApplication", "LastSkinfile", nullptr, 0);
        app->destroy(1);
        UAlert::setShowHook(previousHook);
    }

    std::string lastSkin()
    {
        CmObject* stored = FDefaultPool::instance()->getObject("UApplication", "LastSkinfile", "FNPath", 0);
        return stored ? static_cast<FPath*>(stored)->getFullPathText().text() : "";
    }
    std::string currentTemplates()
    {
        UIDescription* description = UIWizard::getInstance()->peekDescription();
        return description && description->findTemplate("A") ? "A" : description && description->findTemplate("B") ? "B" : "";
    }
    // A skins folder: pack folders "Alpha" (skin A, this application) and "Beta" (B), an archive "gamma.rrf"
    // (G), a skin for another application, a malformed one and a file that is no skin.
    FSkinManager* installPacks()
    {
        skins.makeFolder("Alpha");
        const std::string application = "for " + std::string(app->getName().text()) + " only";
        skins.write("Alpha\\skin.xml", skinText("A", application.c_str()));
        skins.makeFolder("Beta");
        skins.write("Beta\\skin.xml", skinText("B"));
        sources.write("skin.xml", skinText("G"));
        {
            FNPath archivePath = skins.path("gamma.rrf");
            auto archive = CmRef<FResourceArchive>::adopt(new FResourceArchive(&archivePath));
            FNPath source = sources.path("", FPath::kFolder);
            EXPECT_TRUE(archive->writeDirectory(&source, FResourceArchive::kRecurse, nullptr, nullptr));
            archive->closeArchive();
        }
        skins.write("other.xml", skinText("O", "Another Program"));
        skins.write("broken.xml", "<skin><header>");
        skins.write("notes.txt", "no skin");
        FSkinManager* manager = new FSkinManager();
        FSkinManager::setInstance(manager);
        manager->scanFolder(skins.path("", FPath::kFolder), "Beta");
        return manager;
    }

    SkinApplication* app = nullptr;
    SkinTestFolder skins{"appskins"};
    SkinTestFolder sources{"appskinsrc"};
    UAlert::ShowHook previousHook = nullptr;
};

TEST_F(UApplicationSkinTest, ASkinFileIsPutInUseAndRemembered)
{
    UColorThemeManager* themes = UColorThemeManager::createInstance();
    Listener listener;
    skins.write("skin.xml", skinText("A"));
    ASSERT_TRUE(app->loadSkin(skins.path("skin.xml"), true)) << (alerts().empty() ? "" : alerts()[0]);
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(currentTemplates(), "A");
    EXPECT_EQ(listener.told, 1);
    EXPECT_EQ(app->applied, std::vector<std::string>{"A"});
    EXPECT_EQ(lastSkin(), skins.at("skin.xml"));
    ASSERT_NE(themes->getCurrentTheme(), nullptr);
    EXPECT_STREQ(themes->getCurrentTheme()->getName().text(), "A") << "the skin's colour theme is selected";
    // The program keeps a compiled copy of the skin in its settings folder.
    EXPECT_TRUE(FNFileSystem::instance()->exists(CmRef<FNPath>::adopt(compiledSkinPath(skins.path("skin.xml"))).get()));

    // The hook refusing the skin makes the load fail; nothing is remembered then.
    app->refused.insert("B");
    skins.write("b.xml", skinText("B"));
    EXPECT_FALSE(app->loadSkin(skins.path("b.xml"), true));
    EXPECT_EQ(lastSkin(), skins.at("skin.xml"));
}

TEST_F(UApplicationSkinTest, SkinErrorsAreToldOnlyWhenAsked)
{
    skins.write("broken.xml", "<skin>\r\n<templates>\r\n</skin>");
    skins.write("skin.txt", skinText("A"));
    struct Case
    {
        const char* file;
        std::string alert;
    };
    const Case cases[] = {
        {"absent.xml", "Skin file '" + skins.at("absent.xml") + "' not found!"},
        {"broken.xml", "Skin parsing failed: Xml data malformed!\nContext: Line 3"},
        {"skin.txt", "Skin parsing failed: Invalid Skin File!\nContext: Line 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        alerts().clear();
        EXPECT_FALSE(app->loadSkin(skins.path(c.file), false));
        EXPECT_TRUE(alerts().empty());
        EXPECT_FALSE(app->loadSkin(skins.path(c.file), true));
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(alerts()[0], c.alert);
    }
    EXPECT_EQ(lastSkin(), "");
    EXPECT_TRUE(app->applied.empty());
}

TEST_F(UApplicationSkinTest, TheSkinPacksAreTheValidSkinsOfTheSkinsFolder)
{
    FSkinManager* manager = installPacks();
    std::set<std::string> titles;
    for (int32 i = 0; i < manager->countPacks(); ++i)
        titles.insert(manager->getPack(i)->getTitle().text());
    EXPECT_EQ(titles, (std::set<std::string>{"A - Alpha", "B - Beta", "G - gamma.rrf"}));
    EXPECT_EQ(manager->getDefaultSkinPath().getFullPathText(), skins.at("Beta\\skin.xml").c_str());
    EXPECT_TRUE(FSkinManager::isSkin(skins.path("Alpha", FPath::kFolder)));
    EXPECT_FALSE(FSkinManager::isSkin(skins.path("notes.txt")));

    // A pack of another application, or a skin outside the packs, is refused with its alert.
    alerts().clear();
    EXPECT_FALSE(app->loadSkin(skins.path("other.xml"), true));
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0], "'other.xml' is no valid skin file for this application!");
    skins.write("outside.xml", skinText("A"));
    alerts().clear();
    EXPECT_FALSE(app->loadSkin(skins.path("outside.xml"), true));
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0], "'outside.xml' is not a valid skin file for this application!");
    alerts().clear();
    EXPECT_FALSE(app->loadSkin(skins.path("broken.xml"), true));
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0], "Skin validation failed: Unexpected end of file!\nLine 1");
    EXPECT_TRUE(app->applied.empty());

    // A listed pack loads and becomes the current one; the list value and the menu show it.
    ASSERT_TRUE(app->loadSkin(skins.path("Alpha\\skin.xml"), true));
    ASSERT_NE(manager->getCurrentPack(), nullptr);
    EXPECT_EQ(manager->getCurrentPack()->getSkinName(), "A");
    auto list = CmRef<UStringListValue>::adopt(manager->createSkinListValue());
    EXPECT_EQ(list->getCount(), 3);
    EXPECT_STREQ(list->getStringAt(list->getValue()), "A - Alpha");
    auto menu = CmRef<UMenu>::adopt(manager->createSkinMenu());
    EXPECT_STREQ(menu->getTitle().text(), "Skins");
    EXPECT_EQ(menu->getItemCount(), 3);
}

TEST_F(UApplicationSkinTest, ThePackMenuLoadsThroughThePostedMessage)
{
    FSkinManager* manager = installPacks();
    int32 beta = -1;
    for (int32 i = 0; i < manager->countPacks(); ++i)
        if (manager->getPack(i)->getSkinName() == "B")
            beta = i;
    ASSERT_GE(beta, 0);
    FMessage select("MenuSelect");
    select.setInt("Tag", beta);
    EXPECT_EQ(manager->handleMessage(select), 1);
    EXPECT_TRUE(app->applied.empty()) << "the load waits for the posted message";
    FMessenger::instance()->dispatchPosted();
    EXPECT_EQ(app->applied, std::vector<std::string>{"B"});
    EXPECT_EQ(currentTemplates(), "B");

    // A "loadSkin" naming a file outside the packs loads nothing.
    skins.write("outside.xml", skinText("A"));
    FMessage load("loadSkin");
    load.setObject("path", new FNPath(skins.at("outside.xml").c_str(), FPath::kFile), true);
    EXPECT_EQ(manager->handleMessage(load), 1);
    EXPECT_EQ(app->applied.size(), 1u);
    select.setInt("Tag", 99);
    EXPECT_EQ(manager->handleMessage(select), 1);
    FMessenger::instance()->dispatchPosted();
    EXPECT_EQ(app->applied.size(), 1u);
}

TEST_F(UApplicationSkinTest, TheLastSkinIsTriedThenTheDefaultThenTheFirstPackEachOnce)
{
    EXPECT_FALSE(app->loadLastSkin(false)) << "no skin-pack manager";
    FSkinManager* manager = installPacks();
    std::string first = manager->getPack(0)->getPath()->getFullPathText().text();

    // The remembered pack.
    ASSERT_TRUE(app->loadSkin(skins.path("gamma.rrf"), false));
    app->applied.clear();
    EXPECT_TRUE(app->loadLastSkin(false));
    EXPECT_EQ(app->applied, std::vector<std::string>{"G"});

    // A remembered skin that fails: the default skin (B).
    app->applied.clear();
    app->refused = {"G"};
    EXPECT_TRUE(app->loadLastSkin(false));
    EXPECT_EQ(app->applied, (std::vector<std::string>{"G", "B"}));

    // Nothing loads: each candidate is tried once.
    app->applied.clear();
    app->refused = {"A", "B", "G"};
    FDefaultPool::instance()->setObject("UApplication", "LastSkinfile", new FNPath(first.c_str(), FPath::kFile), 0);
    EXPECT_FALSE(app->loadLastSkin(false));
    EXPECT_EQ(app->applied.size(), 2u) << "the first pack was the remembered one";
    EXPECT_TRUE(alerts().empty());
}

// Listing and checking packs reads them but hands nothing to the program: no translation of any pack is
// taken and the translator shows no box, not even for a pack whose translation file does not read. Only a
// skin put in use hands over its translations, and a file that does not read is told and gives nothing.
TEST_F(UApplicationSkinTest, ScansAndChecksChangeNoTextAndShowNothing)
{
    static int32 translationBoxes = 0;
    translationBoxes = 0;
    UTranslationReader::ErrorHook previousBox = UTranslationReader::setErrorHook([](const char*) { ++translationBoxes; });
    UTranslator::getInstance()->setLanguageCode("de");
    auto pack = [this](const char* name, const std::string& skin, const std::string& strings) {
        skins.makeFolder(name);
        skins.write(std::string(name) + "\\skin.xml", skin);
        skins.write(std::string(name) + "\\lang.xml", strings);
    };
    auto translation = [](const char* key) {
        return "<StringTable><String Key=\"" + std::string(key) + "\"><de>" + key + " (de)</de></String></StringTable>";
    };
    const std::string header = "<header><translations file=\"lang.xml\"/></header>";
    pack("Delta", "<skin>" + header + "</skin>", "<StringTable><String Key=\"Delta text\"><de>D</de></Strin>");
    pack("Epsilon", "<skin>" + header + "<templates><oops", translation("Epsilon text"));
    pack("Zeta", "<skin>" + header + "</skin>", translation("Zeta text"));
    FSkinManager* manager = new FSkinManager();
    FSkinManager::setInstance(manager);
    EXPECT_EQ(manager->scanFolder(skins.path("", FPath::kFolder), nullptr), 2);
    EXPECT_FALSE(manager->checkPack(skins.path("Epsilon\\skin.xml"), false));
    EXPECT_TRUE(manager->checkPack(skins.path("Delta\\skin.xml"), true));
    EXPECT_EQ(translationBoxes, 0);
    EXPECT_TRUE(alerts().empty());
    for (const char* key : {"Delta text", "Epsilon text", "Zeta text"})
        EXPECT_STREQ(CmTranslation::translate(key), key);

    // Put in use, a pack hands over its translations; one that does not read is told and gives nothing.
    EXPECT_FALSE(app->loadSkin(skins.path("Epsilon\\skin.xml"), false));
    EXPECT_TRUE(app->loadSkin(skins.path("Delta\\skin.xml"), false));
    EXPECT_EQ(translationBoxes, 1);
    EXPECT_STREQ(CmTranslation::translate("Delta text"), "Delta text");
    EXPECT_TRUE(app->loadSkin(skins.path("Zeta\\skin.xml"), false));
    EXPECT_STREQ(CmTranslation::translate("Zeta text"), "Zeta text (de)");
    EXPECT_STREQ(CmTranslation::translate("Epsilon text"), "Epsilon text");
    UTranslationReader::setErrorHook(previousBox);
}

TEST_F(UApplicationSkinTest, TheBackgroundLoadTellsItsStateToStartUp)
{
    EXPECT_EQ(app->getSkinLoadState(), UApplication::kSkinLoadNone);
    auto waitForLoader = [this]() -> int32 {
        if (!testwait::until("the background skin load to end",
                             [this] { return app->getSkinLoadState() != UApplication::kSkinLoading; }))
            return UApplication::kSkinLoading;
        return app->getSkinLoadState();
    };
    app->loadLastSkinInBackground();
    EXPECT_EQ(waitForLoader(), UApplication::kSkinLoadFailed) << "without packs nothing loads";

    installPacks();
    app->loadLastSkinInBackground();
    EXPECT_EQ(waitForLoader(), UApplication::kSkinLoaded);
    EXPECT_EQ(app->applied, std::vector<std::string>{"B"}) << "the default skin";
}

} // namespace uapplicationskintest
