// The application model: a whole run with its preference manager, stored preferences, help map and key
// commands; construction and destruction; the settings group; the start-up action; the File and Edit
// commands and the messages the model answers; auto save.
#include "app/commands/GCommandManager.h"
#include "app/help/UOnlineHelp.h"
#include "app/model/GApplication.h"
#include "app/model/GRecentDocumentPaths.h"
#include "app/preferences/GPreferenceManager.h"
#include "app/preferences/GPreferenceValue.h"
#include "app/tests/CommandTestSupport.h"
#include "app/tests/ModelTestSupport.h"
#include "app/tests/PreferenceTestSupport.h"
#include "app/UTranslator.h"
#include "app/windows/UWindowManager.h"
#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/CmTranslation.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "persistence/settings/FSettingsFile.h"
#include "platform/files/FNPath.h"
#include "platform/startup/FInitializer.h"
#include "platform/tests/FStartupHooksAside.h"
#include "platform/tests/OwnProgramFolder.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "core/tests/CmTestFiles.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace modeltest {
// Stands in the namespace of TextDocument because the macro names the class without qualification.
CM_REGISTER_CLASS(TextDocument, 0);
}

namespace gapplicationtest {

using modeltest::ModelApp;
using modeltest::ModelFixture;
using preftest::Owner;

// Adds nothing to ModelFixture; it gives the tests their suite name and is the base of the fixture
// for runs beside the program.
class GApplicationTest : public ModelFixture
{
};

// A run that reads what the test writes beside the program: in a copy of the test program in a folder of
// its own (app_tests_own_folder), since every program started beside those files would read them too.
class GApplicationBesideTheProgram : public GApplicationTest
{
protected:
    void SetUp() override
    {
        GApplicationTest::SetUp();
        // An empty text means the program runs in its own folder. Otherwise the assertion fails
        // here with the reason, and a fatal failure in SetUp keeps the test body from running and
        // writing beside the program.
        const std::string refused = ownfolder::refusal("app_tests_own_folder");
        ASSERT_TRUE(refused.empty()) << refused;
    }
};

//------------------------------------------------------------------------------------------------------------
// A whole run
//------------------------------------------------------------------------------------------------------------

std::string* preferenceGroup = nullptr;

// A start-up initializer of the test: one remembered number on the page "Test".
bool registerRememberedNumber()
{
    // Having no manager is not a failure for an initializer: there is nothing to add to, so it
    // reports success.
    GPreferenceManager* manager = GPreferenceManager::getInstance();
    if (!manager)
        return true;
    auto item = new GPreferenceValue(GPreferenceValue::kValueBox, "Remembered", &Owner::callback, 1, nullptr);
    // preferenceGroup must point to the test's group before the initializer runs. An initializer
    // takes no arguments, so the name can only reach it through this global.
    item->setLocation(preferenceGroup->c_str(), "Remembered");
    const char* page[] = {"Test", nullptr};
    manager->addPreference(item, page);
    return true;
}

TEST_F(GApplicationBesideTheProgram, ARunRestoresAndSavesThePreferencesLoadsTheHelpMapAndHandsKeysToTheCommands)
{
    // What the last run stored.
    settings()->setInt("Remembered", 7);
    ASSERT_TRUE(pool()->save(false));
    pool()->removeDefaults(group.c_str(), 0);
    preferenceGroup = &group;
    // The owner starts at 0, which keeps a restored 7 apart from a leftover.
    Owner::reset(0);

    cmdtest::ManagerScope commands;
    std::vector<std::string> heard;
    auto handler = CmRef<cmdtest::ScriptedHandler>::adopt(new cmdtest::ScriptedHandler(&heard, "handler", 1, 1));
    commands.addHandler(handler);
    // The same key code object is registered with the command and later dispatched, so character,
    // key and modifier are bound to match.
    const UKeyCode ctrlK('k', uint8('K' + UKeyCode::kCharacterBase), UKeyCode::kCtrl);
    ASSERT_NE(nullptr, commands.manager()->addCommandWithKey("Test", "Keyed", ctrlK));
    // Drops any help an earlier test left behind; an instance found after the run must then come
    // from this run.
    UOnlineHelp::releaseInstance();
    ModelApp& model = make();
    ASSERT_NE(nullptr, GPreferenceManager::getInstance()) << "the model made the preference manager";
    // A help map in the program's "Help" folder.
    const std::string helpFolder = std::string(UController::getModuleFolder()->getFullPathText().text()) + "\\Help";
    const std::string helpMap = helpFolder + "\\help map.txt";
    // The result is not checked because a folder that already exists will do. If the folder cannot
    // be used, the assertion on the file below fails.
    CreateDirectoryA(helpFolder.c_str(), nullptr);
    {
        HANDLE file = CreateFileA(helpMap.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        const char text[] = "<manual>\r\nModel Test: test.htm\r\n";
        DWORD wrote = 0;
        // sizeof counts the terminating zero of the array, so one byte is left off and the map
        // ends with its line break.
        WriteFile(file, text, sizeof text - 1, &wrote, nullptr);
        // The file was opened without sharing, so it has to be closed before the run can read it.
        CloseHandle(file);
    }

    int32 restored = -1;
    bool languageListed = false;
    // Runs inside model.run(), after the stored preferences were loaded. It only collects results
    // in locals, which are checked once the run is over.
    model.onStartup = [&] {
        restored = Owner::setting();
        const char* language[] = {"General", "Language", nullptr};
        languageListed = GPreferenceManager::getInstance()->findPreference(language) != nullptr;
        // Changes the setting after it was restored, so the save at exit has something new to
        // write: 7 was read, 9 must be stored.
        Owner::setting() = 9;
        // Whatever the handler heard during start-up is dropped, leaving just the calls caused by
        // the key.
        heard.clear();
        controller()->dispatchKeyDown(ctrlK);
    };
    {
        fstartup_test::StartupHooksAside aside;
        // These initializers are local objects and have to live until run() returns. The first
        // registers the application's own defaults, the other two add preferences to the model's
        // manager.
        FInitializer defaults(&GApplication::registerDefaults, "GApplication");
        FInitializer language(&UTranslator::createLanguagePreference, "UTranslator");
        FInitializer remembered(&registerRememberedNumber, "GApplicationTest");
        // The quit flag is set before the run, so the run goes through start-up and exit without
        // waiting for input.
        controller()->quit();
        model.run();
    }
    EXPECT_EQ(7, restored) << "the stored setting reached the owner at start";
    EXPECT_TRUE(languageListed) << "the translator registered its preference with the model's manager";
    EXPECT_EQ((std::vector<std::string>{"handler:Interpret Test/Keyed"}), heard) << "the key fired its command";
    UOnlineHelp* help = UOnlineHelp::getInstance();
    ASSERT_NE(nullptr, help) << "the help map was loaded";
    EXPECT_STREQ(helpFolder.c_str(), help->getHelpFolder().getFullPathText().text());
    EXPECT_NE(nullptr, help->findTopic("Model Test"));
    // The help instance goes first, then the file, then the folder: RemoveDirectory removes only
    // an empty folder.
    UOnlineHelp::releaseInstance();
    DeleteFileA(helpMap.c_str());
    RemoveDirectoryA(helpFolder.c_str());

    // Memory is emptied and the file read again, so the 9 below comes from disk and not from the
    // group the run left in memory.
    pool()->removeDefaults(group.c_str(), 0);
    ASSERT_TRUE(pool()->load());
    EXPECT_EQ(9, settings()->getIntValue("Remembered")) << "saved at exit";
    app->destroy(1);
    app = nullptr;
    EXPECT_EQ(nullptr, GPreferenceManager::getInstance()) << "released with the model";
    // The global points at a member of this fixture, which is gone after the test.
    preferenceGroup = nullptr;
}

//------------------------------------------------------------------------------------------------------------
// Construction and destruction
//------------------------------------------------------------------------------------------------------------


TEST_F(GApplicationTest, SettingsThatCannotBeWrittenAtTheEndAreToldOnce)
{
    preftest::AlertsSeen alerts;
    ModelApp& model = make();
    // Held through a pointer because the block begins inside the start-up callback and must
    // outlast it, until it is lifted further down.
    std::unique_ptr<preftest::SettingsFolderBlocked> blocked;
    model.onStartup = [&] {
        model.setUsageProfiling(true); // its file cannot be written either: still told once
        // The folder is blocked only once start-up is under way, so start-up itself finds its
        // settings folder and just the writing at the end fails.
        blocked.reset(new preftest::SettingsFolderBlocked(userFolder));
    };
    {
        fstartup_test::StartupHooksAside aside;
        controller()->quit();
        model.run();
    }
    // Confirms that the callback ran and that the block took hold; without both, the number of
    // alerts would prove nothing.
    ASSERT_TRUE(blocked && blocked->blocked);
    EXPECT_EQ(1u, alerts.seen().size()) << "told at the end of the run";
    // The program's own end writes once more: the person is not told twice.
    model.storeSettingsAtQuit();
    EXPECT_EQ(1u, alerts.seen().size());
    // With the folder free again the same call must succeed. The list is cleared first so that
    // only an alert from this last call would count.
    blocked.reset();
    alerts.seen().clear();
    model.storeSettingsAtQuit();
    EXPECT_TRUE(alerts.seen().empty()) << "a written file is not told";
}

TEST_F(GApplicationTest, AWindowLayoutsFileThatCannotBeWrittenAtTheEndIsToldWithTheSettings)
{
    ModelApp& model = make();
    UWindowManager::initialize();
    // From here on storing the settings writes the window layouts too, which is what lets a
    // failure in one file show up in the other's message.
    ASSERT_TRUE(UWindowManager::installSettingsCallbacks());
    // Writes the layouts file once, so there is a file on disk to hold open below.
    ASSERT_EQ(FSettingsResult::kDone, UWindowManager::saveLayouts());
    preftest::AlertsSeen alerts;
    model.storeSettingsAtQuit();
    EXPECT_TRUE(alerts.seen().empty()) << "both files written";

    // Another program holds the layouts file open: it cannot be replaced.
    {
        testfiles::HeldOpen held(userFolder + "\\Window Layouts.xml");
        ASSERT_TRUE(held.held());
        // Gives the settings file a new number, read back at the end to show that the failure of
        // the layouts file did not stop it.
        settings()->setInt("Remembered", 5);
        model.storeSettingsAtQuit();
    }
    // A fatal check, because the next statement reads the first alert.
    ASSERT_EQ(1u, alerts.seen().size());
    // The alert is shown translated, so the expected text goes through the same translation
    // instead of being compared as plain English.
    EXPECT_EQ(CmTranslation::translate(
                  "Your settings could not be saved. The changes you made to them will be lost when the program ends."),
              alerts.seen()[0]);
    pool()->removeDefaults(group.c_str(), 0);
    ASSERT_TRUE(pool()->load());
    EXPECT_EQ(5, settings()->getIntValue("Remembered")) << "the settings file itself was written";
}

TEST_F(GApplicationTest, TheModelTiesTheRecentListAndThePreferenceManagerToItsLife)
{
    EXPECT_EQ(nullptr, GPreferenceManager::getInstance());
    ModelApp& model = make();
    EXPECT_EQ(&model, GRecentDocumentPaths::instance().getApplication());
    GPreferenceManager* manager = GPreferenceManager::getInstance();
    ASSERT_NE(nullptr, manager);
    // A second call hands back the manager that exists instead of replacing it, so the items
    // already registered stay.
    EXPECT_EQ(manager, GApplication::createPreferenceManager()) << "made once";
    EXPECT_TRUE(model.isTypeOf("GApplication"));
    EXPECT_TRUE(model.isTypeOf("UApplication"));
    EXPECT_EQ(nullptr, model.getHostExtension());

    auto extension = CmRef<CmString>::adopt(new CmString("host"));
    model.setHostExtension(extension);
    // One reference belongs to the test's CmRef, the other to the model.
    EXPECT_EQ(2, extension->getRefCount());
    auto other = CmRef<CmString>::adopt(new CmString("other"));
    model.setHostExtension(other);
    EXPECT_EQ(1, extension->getRefCount()) << "the previous one is released";

    {
        // A copy must not take over the shared parts. Building it leaves the recent list with the
        // original, and destroying it neither removes the manager nor upsets the count of the
        // extension, which stays at 2.
        GApplication* copy = static_cast<GApplication*>(model.clone());
        EXPECT_EQ(&model, GRecentDocumentPaths::instance().getApplication());
        copy->destroy(1);
        EXPECT_EQ(manager, GPreferenceManager::getInstance()) << "a copy owns nothing";
        EXPECT_EQ(2, other->getRefCount());
    }
    app->destroy(1);
    // The pointer is dead after destroy, so it is cleared at once.
    app = nullptr;
    // The model gave up its reference; the one left is the test's own.
    EXPECT_EQ(1, other->getRefCount());
    EXPECT_EQ(nullptr, GRecentDocumentPaths::instance().getApplication());
    EXPECT_EQ(nullptr, GPreferenceManager::getInstance());
}

TEST_F(GApplicationTest, AManagerMadeByOthersStaysTheirs)
{
    // The manager exists before the model is made, so the model finds one and does not become its
    // owner.
    preftest::PreferenceManagerScope scope;
    make();
    EXPECT_EQ(scope.manager, GPreferenceManager::getInstance());
    app->destroy(1);
    app = nullptr;
    EXPECT_EQ(scope.manager, GPreferenceManager::getInstance());
    // The count is back at one: the model leaves no reference behind and takes none that is not
    // its own.
    EXPECT_EQ(1, scope.manager->getRefCount());
}

//------------------------------------------------------------------------------------------------------------
// Settings
//------------------------------------------------------------------------------------------------------------

TEST_F(GApplicationTest, TheSettingsGroupGetsItsFirstRunValuesAndTheFieldsAtEverySave)
{
    struct Case
    {
        int32 mode;
        int32 startupAction;
    };
    // The first-run action depends on the mode: 0 does nothing in frame mode, and 5 brings up the
    // options in window mode.
    for (const Case& c : {Case{UController::kMdiFrame, 0}, Case{UController::kHiddenFrame, 5}}) {
        SCOPED_TRACE(c.mode);
        // Each pass has to look like a first run. Without this the second pass would find the
        // numbers stored by the first, such as the start-up action 2.
        pool()->removeDefaults(GApplication::kSettingsGroup, 0);
        ModelApp& model = make(c.mode);
        EXPECT_TRUE(GApplication::registerDefaults());
        FDefaults* stored = pool()->getDefaults(GApplication::kSettingsGroup, 0, false);
        ASSERT_NE(nullptr, stored);
        EXPECT_EQ(0, stored->getIntValue("Auto Save State"));
        // In milliseconds: 600000 / 60000 = 10 minutes.
        EXPECT_EQ(600000, stored->getIntValue("Auto Save Interval"));
        EXPECT_EQ(c.startupAction, stored->getIntValue("Startup Action"));
        EXPECT_EQ(0, stored->getIntValue("Usage Profile"));
        EXPECT_EQ(nullptr, stored->getValues().find("Auto Save Files")) << "no first-run value";

        // A second registration must fill only what is missing. A 3 replaced by the first-run
        // value would lose the person's choice at every start.
        stored->setInt("Startup Action", 3);
        EXPECT_TRUE(GApplication::registerDefaults());
        EXPECT_EQ(3, stored->getIntValue("Startup Action")) << "a stored value stays";

        model.setAutoSave(true);
        model.setAutoSaveInterval(90000);
        model.setAutoSaveFiles(4);
        model.setStartupAction(2);
        model.setUsageProfiling(true);
        // Writes the model's fields into the group. It also creates "Auto Save Files", which had
        // no entry until now.
        GApplication::storeDefaults();
        EXPECT_EQ(1, stored->getIntValue("Auto Save State"));
        EXPECT_EQ(90000, stored->getIntValue("Auto Save Interval"));
        EXPECT_EQ(4, stored->getIntValue("Auto Save Files"));
        EXPECT_EQ(2, stored->getIntValue("Startup Action"));
        EXPECT_EQ(1, stored->getIntValue("Usage Profile"));
        // Both are switched off again before the next pass makes a new model.
        model.setUsageProfiling(false);
        model.setAutoSave(false);
    }
}

TEST_F(GApplicationTest, AutoSaveJoinsTheIdleReceiversOnceAndLeavesThem)
{
    ModelApp& model = make();
    model.setAutoSave(true);
    // The repeat is the point: had the model joined twice, the one idle call below would count 2.
    model.setAutoSave(true);
    controller()->idle(false);
    EXPECT_EQ(1, model.idles);
    model.setAutoSave(false);
    controller()->idle(false);
    // Still 1, so the second idle call no longer reached the model.
    EXPECT_EQ(1, model.idles);
}

//------------------------------------------------------------------------------------------------------------
// Start-up
//------------------------------------------------------------------------------------------------------------

TEST_F(GApplicationTest, WithoutAnOpenDocumentStartUpCarriesOutTheStoredAction)
{
    struct Case
    {
        const char* name;
        int32 mode;
        int32 stored;
        bool ctrl;
        bool withRecent;
        std::vector<std::string> calls;
    };
    std::string recent = fileOf("recent.txt");
    // In frame mode the stored number is the action itself: 0 nothing, 1 last project, 2 default
    // template, 3 open dialog, 4 template dialog, and the options for the rest. In window mode the
    // numbers sit one lower, as that list has no "Do Nothing": 0 is the last project, -1 nothing,
    // 4 the options. INT32_MAX is there because one more does not fit an int32.
    const Case cases[] = {
        {"frame mode: nothing", UController::kMdiFrame, 0, false, true, {}},
        {"frame mode: the last project", UController::kMdiFrame, 1, false, true, {"load " + recent}},
        {"frame mode: no last project", UController::kMdiFrame, 1, false, false, {}},
        {"frame mode: the default template", UController::kMdiFrame, 2, false, false, {"load <dialog> reload"}},
        {"frame mode: the open dialog", UController::kMdiFrame, 3, false, false, {"load <dialog>"}},
        {"frame mode: the template dialog", UController::kMdiFrame, 4, false, false, {"new"}},
        {"frame mode: the options", UController::kMdiFrame, 5, false, false, {"options"}},
        {"frame mode: -1", UController::kMdiFrame, -1, false, false, {"options"}},
        {"frame mode: 17", UController::kMdiFrame, 17, false, false, {"options"}},
        {"frame mode: the smallest number", UController::kMdiFrame, INT32_MIN, false, false, {"options"}},
        {"window mode: the largest number", UController::kHiddenFrame, INT32_MAX, false, false, {"options"}},
        {"frame mode: Ctrl held", UController::kMdiFrame, 0, true, false, {"options"}},
        {"window mode: stored 0 is the last project", UController::kHiddenFrame, 0, false, true, {"load " + recent}},
        {"window mode: stored -1 does nothing", UController::kHiddenFrame, -1, false, false, {}},
        {"window mode: stored 4 is the options", UController::kHiddenFrame, 4, false, false, {"options"}},
        {"window mode: the first-run 5", UController::kHiddenFrame, 5, false, false, {"options"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelApp& model = make(c.mode);
        // The recent list is a single instance shared by all models, so a path added by an earlier
        // row would turn "no last project" into a load.
        GRecentDocumentPaths::instance().getPaths().removeAll();
        if (c.withRecent) {
            FNPath path(recent.c_str(), FPath::kFile);
            GRecentDocumentPaths::instance().add(&path);
        }
        // Written into the group and not into the model, because startup() is expected to fetch
        // the number from there.
        pool()->getDefaults(GApplication::kSettingsGroup)->setInt("Startup Action", c.stored);
        uctest::ScriptedInput input;
        // The scripted key state has to last through startup(), which looks at Ctrl. Held down, it
        // asks for the options even where the stored 0 would do nothing.
        input.down[VK_CONTROL] = c.ctrl;
        {
            fstartup_test::StartupHooksAside aside;
            model.startup();
        }
        // The model keeps the number as stored, even when it is shifted or outside the list: 17
        // stays 17 although it leads to the options. A later save therefore does not alter it.
        EXPECT_EQ(c.stored, model.getStartupAction());
        EXPECT_EQ(c.calls, model.calls);
    }
}

TEST_F(GApplicationTest, AnOpenDocumentAtStartUpSkipsTheAction)
{
    ModelApp& model = make();
    auto document = CmRef<modeltest::TextDocument>::adopt(new modeltest::TextDocument("open"));
    model.addDocument(document);
    // Without the open document 4 would lead to a recorded call in either mode, so an empty list
    // shows that the action was skipped.
    pool()->getDefaults(GApplication::kSettingsGroup)->setInt("Startup Action", 4);
    {
        fstartup_test::StartupHooksAside aside;
        model.startup();
    }
    EXPECT_TRUE(model.calls.empty());
    model.removeDocument(document);
    // The model took a reference with addDocument and returned it on removal, leaving the test's
    // own.
    EXPECT_EQ(1, document->getRefCount());
}

TEST_F(GApplicationTest, StartUpReadsTheStoredSettings)
{
    ModelApp& model = make();
    FDefaults* stored = pool()->getDefaults(GApplication::kSettingsGroup);
    // Numbers that differ from the first-run values 0 and 600000, so a setting that is not read is
    // noticed.
    stored->setInt("Auto Save State", 1);
    stored->setInt("Auto Save Interval", 120000);
    stored->setInt("Auto Save Files", 3);
    stored->setInt("Startup Action", -1);
    {
        fstartup_test::StartupHooksAside aside;
        model.startup();
    }
    EXPECT_TRUE(model.isAutoSave());
    EXPECT_EQ(120000, model.getAutoSaveInterval());
    EXPECT_EQ(3, model.getAutoSaveFiles());
    EXPECT_FALSE(model.isUsageProfiling()) << "missing: off";
    controller()->idle(false);
    EXPECT_EQ(1, model.idles) << "auto save made it an idle receiver";
    // Takes the model off the idle receivers before the fixture ends it.
    model.setAutoSave(false);
}

//------------------------------------------------------------------------------------------------------------
// Messages
//------------------------------------------------------------------------------------------------------------

int32 ask(GApplication& model, const char* message, const char* category, const char* name)
{
    // Sends one command to the model as a message. The answer is 1 for available or carried out,
    // -1 for a command that is the model's but cannot be done now, and 0 for one it leaves to
    // others.
    CmRef<FMessage> m = CmRef<FMessage>::adopt(new FMessage(message));
    // The last argument is true here, where nothing else releases the new GAction. It is false for
    // the file in the service test, which its own CmRef releases.
    m->setObject("Action", new GAction(category, name), true);
    return model.handleMessage(*m);
}

TEST_F(GApplicationTest, TheFileAndEditCommandsAreAvailableAsTheirDocumentsAllow)
{
    ModelApp& model = make();
    auto unsaved = CmRef<modeltest::TextDocument>::adopt(new modeltest::TextDocument("text"));
    auto saved = CmRef<modeltest::TextDocument>::adopt(new modeltest::TextDocument("text"));
    saved->setPath(pathOf("saved.txt"));
    auto locked = CmRef<modeltest::TextDocument>::adopt(new modeltest::TextDocument("text"));
    locked->savable = false;
    struct Case
    {
        const char* name;
        CmObject* active;
        int32 save, saveAs, revert;
    };
    // Revert needs a path to read from, so only the saved document offers it. A document that
    // cannot save still offers Save As, and Save New Version follows Save throughout.
    const Case cases[] = {
        {"no document", nullptr, -1, -1, -1},
        {"a document never saved", unsaved.get(), 1, 1, -1},
        {"a saved document", saved.get(), 1, 1, 1},
        {"a document that cannot save", locked.get(), -1, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model.active = c.active;
        EXPECT_EQ(c.save, ask(model, "CanInterpret", "File", "Save"));
        EXPECT_EQ(c.save, ask(model, "CanInterpret", "File", "Save New Version"));
        EXPECT_EQ(c.saveAs, ask(model, "CanInterpret", "File", "Save As"));
        EXPECT_EQ(c.revert, ask(model, "CanInterpret", "File", "Revert"));
    }
    model.active = nullptr;
    for (const char* always : {"New", "Open", "Preferences", "Key Commands", "Quit"})
        EXPECT_EQ(1, ask(model, "CanInterpret", "File", always)) << always;
    EXPECT_EQ(-1, ask(model, "CanInterpret", "File", "Close")) << "no document window";
    for (const char* edit : {"Undo", "Redo"})
        EXPECT_EQ(1, ask(model, "CanInterpret", "Edit", edit)) << edit;
    // 0 and not -1: the model does not claim the command, so another handler may still answer it.
    // The same goes for "New" in a category that is not its own.
    EXPECT_EQ(0, ask(model, "CanInterpret", "Edit", "Cut")) << "left to others";
    EXPECT_EQ(0, ask(model, "CanInterpret", "View", "New"));

    // A command can arrive without having been asked about first, so Interpret has to refuse by
    // itself what CanInterpret would deny.
    for (const char* missing : {"Save", "Save New Version", "Save As", "Revert", "Close"})
        EXPECT_EQ(-1, ask(model, "Interpret", "File", missing)) << missing << " without a document changes nothing";
    EXPECT_TRUE(model.calls.empty());
    EXPECT_EQ(1, ask(model, "Interpret", "File", "New"));
    EXPECT_EQ((std::vector<std::string>{"new"}), model.calls);

    model.allowQuit = false;
    // The answer is 1 even when quitting is refused: the command was dealt with, and only the quit
    // flag tells whether the program will end. The refusal is tried first because the flag stays
    // set afterwards.
    EXPECT_EQ(1, ask(model, "Interpret", "File", "Quit"));
    EXPECT_FALSE(controller()->isQuitFlagSet()) << "refused";
    model.allowQuit = true;
    EXPECT_EQ(1, ask(model, "Interpret", "File", "Quit"));
    EXPECT_TRUE(controller()->isQuitFlagSet());
}

TEST_F(GApplicationTest, StartupAndServiceActionsOpenDocumentsAndComeBack)
{
    ModelApp& model = make();
    CmRef<FNPath> file = writeDocument("service.txt", "served");
    // Forgets anything recorded while the file was prepared.
    model.calls.clear();

    // Type 1 without a path: the open dialog (cancelled here), then type 2 is posted.
    CmRef<FMessage> startup = CmRef<FMessage>::adopt(new FMessage("StartupAction"));
    startup->setInt("Type", 1);
    EXPECT_EQ(1, model.handleMessage(*startup));
    EXPECT_EQ((std::vector<std::string>{"load <dialog>"}), model.calls);
    // Cleared after the direct message of type 1, so only what is delivered from the queue is
    // counted.
    model.startupMessages.clear();
    // Type 2 is posted and not handled on the spot, so nothing more happens until the queue is
    // delivered. The calls are not cleared in between, which is why "options" follows the dialog
    // in the same list.
    UController::deliverPosted();
    EXPECT_EQ((std::vector<int64>{2}), model.startupMessages) << "type 2 came back";
    EXPECT_EQ((std::vector<std::string>{"load <dialog>", "options"}), model.calls)
        << "type 2 in window mode without a document shows the options";

    model.calls.clear();
    // The same message object serves again; setting "Type" replaces the earlier number.
    startup->setInt("Type", 0);
    EXPECT_EQ(1, model.handleMessage(*startup));
    EXPECT_EQ((std::vector<std::string>{"new"}), model.calls);

    // "OpenFile" goes to the application's openDocument: a path of no document type is not opened.
    model.calls.clear();
    CmRef<FMessage> service = CmRef<FMessage>::adopt(new FMessage("ServiceAction"));
    service->setString("Command", "OpenFile");
    service->setObject("Path", file.get(), false);
    // Answered with 1 although no document opens: the command was recognised, and whether the path
    // suits a document type is a separate matter. An unknown command such as "Print" gets 0.
    EXPECT_EQ(1, model.handleMessage(*service));
    EXPECT_TRUE(model.calls.empty()) << "the base model's document type matches nothing";
    service->setString("Command", "Print");
    EXPECT_EQ(0, model.handleMessage(*service));
}

} // namespace gapplicationtest
