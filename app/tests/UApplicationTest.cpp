// The application object: the standard menus, the Quit and About items, a second start's command line,
// documents and keys, the start-up sequence with its splash hold on the scripted clock, failing start-up
// hooks, a second instance, the start-up notice and the component notice.
#include "app/UApplication.h"
#include "core/tests/CmTestWaitUntil.h"
#include "app/menus/UMenu.h"
#include "app/menus/UMenuBar.h"
#include "core/CmApplicationTexts.h"
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/CmTranslation.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "core/CmClassRecord.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmLinkedList.h"
#include "core/threads/FMainThread.h"
#include "platform/UAlert.h"
#include "platform/components/FComponentDescription.h"
#include "platform/components/FComponentRegistry.h"
#include "platform/files/FNPath.h"
#include "platform/startup/FFrameworkStartup.h"
#include "platform/startup/FInitializer.h"
#include "platform/startup/FPostInitializer.h"
#include "platform/startup/FPreInitializer.h"
#include "platform/startup/FStartupLists.h"
#include "platform/startup/FStartupNotice.h"
#include "platform/startup/FTerminator.h"
#include "platform/tests/FStartupHooksAside.h"
#include "ui/platform/dialogs/UAboutDialog.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/platform/input/UClipboard.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/scripts/UIScriptContext.h"
#include "ui/views/text/ULabel.h"
#include "ui/views/layout/UWindowMover.h"

#include <gtest/gtest.h>

#include <functional>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace uapplicationtest {

// Records what the framework asks of the application; shows a splash when told to.
class RecordingApplication : public UApplication
{
    CM_CLASS_UNREGISTERED(RecordingApplication, UApplication)
public:
    // The default name comes from uctest::processAppName, and the frame is hidden, so no test puts
    // a main window on the screen. The second-instance test passes its own name, which has to
    // match the window it made beforehand.
    explicit RecordingApplication(const char* name = uctest::processAppName("UApplicationTestApp"))
        : UApplication(UController::kHiddenFrame, name, false)
    {
    }

    // Hooks that the test program itself carries are set aside for the length of the run, so the
    // logs hold only what the test put there. A test that wants its own hooks to run must call
    // UApplication::run() by its qualified name, which goes past this override.
    void run() override
    {
        fstartup_test::StartupHooksAside aside;
        UApplication::run();
    }
    // The entry is logged first, then onStartup runs, and the base class comes last. The base
    // startup is what closes the splash, so input that onStartup queues is already waiting when
    // that happens.
    void startup() override
    {
        log.push_back("startup");
        if (onStartup)
            onStartup();
        UApplication::startup();
    }
    // Every request is logged, but a window is made only for a splash with withSplash set. Without
    // it the call goes to the base class, which shows an alert with the application's name for a
    // plain About.
    void showAbout(bool asSplash) override
    {
        log.push_back(asSplash ? "splash" : "about");
        if (asSplash && withSplash) {
            UAboutDialog* box = new UAboutDialog(true, "Starting", static_cast<UBitmap*>(nullptr), false);
            UFont font;
            // The status view is the label that FStartupNotice::show writes to later, so it has to
            // be set before the box becomes the splash window.
            box->setStatusView(box->addLabel(URect(4, 170, 296, 190), "", font, ULabel::kAlignLeft));
            // This takes a second reference to the box, while the one from new goes to
            // setSplashWindow. Once the splash is closed, a count of 1 therefore shows that the
            // application gave its reference back.
            splash = CmRef<UAboutDialog>(box);
            setSplashWindow(box);
            return;
        }
        UApplication::showAbout(asSplash);
    }
    // The window is looked up before the base call, because that call clears it. A close with no
    // splash up leaves no entry, which is why a run without a splash logs just "splash" and
    // "startup".
    void closeSplash() override
    {
        if (getSplashWindow())
            log.push_back("closeSplash");
        UApplication::closeSplash();
    }
    // Records each path asked for, with a null path as an empty string, and succeeds only for the
    // path equal to openable and without a project folder. Tests can so make some paths fail and
    // others open.
    bool openDocument(FPath* path, FPath* projectFolder) override
    {
        opened.push_back(path ? path->getFullPathText().text() : "");
        log.push_back("open");
        return projectFolder == nullptr && opened.back() == openable;
    }
    bool canQuit() override { return allowQuit; }
    // The run shows the splash before it gets here, so onInitialize may already use the splash
    // member when withSplash is set. It runs ahead of the base initialization and ahead of the
    // hold.
    bool initialize() override
    {
        if (onInitialize)
            onInitialize();
        return UApplication::initialize();
    }
    // Keeps the bare pointer and takes no reference, so the entries may be read only as long as
    // the registry keeps its descriptions.
    void componentClassAdded(CmObject* description) override { classesAdded.push_back(description); }

    bool withSplash = false;
    bool allowQuit = true;
    std::function<void()> onInitialize;
    std::function<void()> onStartup;
    std::string openable = "C:\\open me.txt";
    // The test's own reference. It keeps the box alive after closeSplash, so that its reference
    // count can still be read.
    CmRef<UAboutDialog> splash;
    std::vector<std::string> log;
    std::vector<std::string> opened;
    // Filled by componentClassAdded in the order in which the classes were registered.
    std::vector<CmObject*> classesAdded;
};

class UApplicationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The command line and the splash time belong to the class and outlive a test, so both are
        // saved here and put back in TearDown. The line is emptied before the application exists,
        // so that a run opens no document from the test program's own arguments.
        commandLine = UController::getCommandLine();
        UController::setCommandLine("");
        previousSplashTime = UApplication::getSplashTime();
        app = new RecordingApplication();
    }
    void TearDown() override
    {
        // A test that destroys the application itself must set app to null, or it would be
        // destroyed a second time here.
        if (app)
            app->destroy(1);
        UApplication::setSplashTime(previousSplashTime);
        UController::setCommandLine(commandLine.c_str());
    }

    UController* controller() { return UController::getInstance(); }

    // The start-up with the loop ended at once (the controller's loop still calls startup).
    // Start-up without the message loop. The controller's idle pass stays off meanwhile: its timer runs in
    // real time, so a loaded machine lets it fire during start-up, and its pause would join the sleeps
    // the scripted input counts for start-up's own waits.
    void runWithoutLoop()
    {
        UController* ui = controller();
        // The quit flag is set before the run, so the message loop ends as soon as it is reached,
        // while everything before it still happens. This is the controller's flag; the
        // application's own flag stays clear unless start-up fails.
        ui->quit();
        const bool idleWasSuspended = ui->setIdleSuspended(true);
        app->run();
        // The controller is still there after the run, since it goes only when the application is
        // destroyed. The earlier idle state is put back rather than simply switched on.
        ui->setIdleSuspended(idleWasSuspended);
    }

    // Sends one message carrying a menu tag straight to the application and returns its answer: 1
    // when it was taken, 0 when not. The adopted reference frees the message on return.
    static int64 answer(UApplication* application, const char* name, int32 tag)
    {
        CmRef<FMessage> message = CmRef<FMessage>::adopt(new FMessage(name));
        message->setInt("Tag", tag);
        return application->handleMessage(*message);
    }

    RecordingApplication* app = nullptr;
    std::string commandLine;
    int32 previousSplashTime = 0;
};

//------------------------------------------------------------------------------------------------------------
// Menus
//------------------------------------------------------------------------------------------------------------

TEST_F(UApplicationTest, TheStandardMenusHoldTheFileAndEditTables)
{
    struct Row
    {
        int32 tag;
        const char* title;
        UKeyCode key;
        bool enabled;
        uint32 flags;
    };
    // Builds the key of a Ctrl shortcut from a capital letter: ctrl('N') has the character 'N',
    // the key code 'N' plus kCharacterBase, and the Ctrl modifier. The sum has to fit in the 8
    // bits it is cast to.
    auto ctrl = [](char letter) { return UKeyCode(letter, uint8(letter + UKeyCode::kCharacterBase), UKeyCode::kCtrl); };
    const UKeyCode none;
    // A row with tag 0 is a separator, whose title is "~-~" and which has no target. The commands
    // are numbered 1 to 7 here and go on from 8 in the Edit menu.
    const Row fileRows[] = {
        {1, "New", ctrl('N'), true, 0},      {2, "Open...", ctrl('O'), true, 0}, {3, "Close", ctrl('W'), true, 0},
        {0, "~-~", none, true, 0},           {4, "Save", ctrl('S'), true, 0},    {5, "Save As...", none, true, 0},
        {6, "Revert", none, true, 0},        {0, "~-~", none, true, 0},          {7, "Quit", ctrl('Q'), true, 0},
    };
    // Undo and Redo are the two items that begin disabled and carry kFixedState. Delete has a key
    // code but neither a character nor a modifier, so its key still counts as not empty.
    const Row editRows[] = {
        {8, "Undo", ctrl('Z'), false, UMenuItem::kFixedState},
        {9, "Redo", ctrl('Y'), false, UMenuItem::kFixedState},
        {0, "~-~", none, true, 0},
        {10, "Cut", ctrl('X'), true, 0},
        {11, "Copy", ctrl('C'), true, 0},
        {12, "Paste", ctrl('V'), true, 0},
        {13, "Delete", UKeyCode(0, UKeyCode::kKeyDelete, 0), true, 0},
        {0, "~-~", none, true, 0},
        {14, "Select All", ctrl('A'), true, 0},
        {15, "Select None", none, true, 0},
    };
    // Both menus come into being with createMenuBar; before that call the getter returns null.
    EXPECT_EQ(nullptr, app->getFileMenu());
    CmRef<UMenuBar> bar = CmRef<UMenuBar>::adopt(app->createMenuBar());
    ASSERT_EQ(2, bar->getMenuCount());
    EXPECT_EQ(app->getFileMenu(), bar->getMenuAt(0));
    EXPECT_EQ(app->getEditMenu(), bar->getMenuAt(1));
    EXPECT_STREQ("File", app->getFileMenu()->getTitle().text());
    EXPECT_STREQ("Edit", app->getEditMenu()->getTitle().text());
    EXPECT_EQ(0u, app->getFileMenu()->getFlags() & UMenuItem::kStaysEnabled);
    EXPECT_NE(0u, app->getEditMenu()->getFlags() & UMenuItem::kStaysEnabled);

    struct Table
    {
        UMenu* menu;
        const Row* rows;
        int32 count;
    };
    // The counts 9 and 10 must follow the number of rows in the two tables. The assertion on the
    // item count stops the test before a shorter menu could be read past its end.
    for (const Table& table : {Table{app->getFileMenu(), fileRows, 9}, Table{app->getEditMenu(), editRows, 10}}) {
        ASSERT_EQ(table.count, table.menu->getItemCount());
        for (int32 i = 0; i < table.count; ++i) {
            const Row& row = table.rows[i];
            SCOPED_TRACE(row.title);
            UMenuItem* item = table.menu->getItemAt(i);
            EXPECT_EQ(row.tag == 0, item->isSeparator());
            EXPECT_STREQ(row.title, item->getTitle().text());
            EXPECT_EQ(row.tag, item->getTag());
            EXPECT_EQ(row.tag == 0 ? nullptr : static_cast<CmObject*>(app), item->getTarget());
            EXPECT_EQ(row.enabled, item->isEnabled());
            // Just the kFixedState bit is compared, so other flags on an item do not disturb the
            // test.
            EXPECT_EQ(row.flags, item->getFlags() & UMenuItem::kFixedState);
            UKeyCode key;
            // getKey tells by its result whether the item has a shortcut. The parts of the key are
            // compared only when one is expected, as otherwise nothing useful has been filled in.
            EXPECT_EQ(!row.key.isEmpty(), item->getKey(key));
            if (!row.key.isEmpty()) {
                EXPECT_EQ(row.key.character, key.character);
                EXPECT_EQ(row.key.keyCode, key.keyCode);
                EXPECT_EQ(row.key.modifiers, key.modifiers);
            }
            // Quit, with tag 7, is the one standard item that has a name; the others must have an
            // empty one.
            EXPECT_STREQ(row.tag == 7 ? "quit item" : "", item->getName().text());
        }
    }
}

TEST_F(UApplicationTest, StandardItemsAreFoundByTagInTheirMenus)
{
    EXPECT_EQ(nullptr, app->getStandardMenuItem(1)) << "no menus yet";
    // The lookup goes through the menu bar the controller holds, so creating the bar is not enough
    // here: it is also handed to the controller.
    controller()->setMenuBar(app->createMenuBar());
    for (int32 tag = 1; tag <= 15; ++tag) {
        UMenuItem* item = app->getStandardMenuItem(tag);
        ASSERT_NE(nullptr, item) << tag;
        EXPECT_EQ(tag, item->getTag());
        // Tag 7 is the last one in the File menu and 8 the first in the Edit menu, so this also
        // checks the border between the two.
        EXPECT_EQ(tag <= 7 ? app->getFileMenu() : app->getEditMenu(), item->getParentMenu()) << tag;
    }
    // The separators have tag 0, yet a search for 0 must not return one of them. Tag 16 is About,
    // which is found only once there is a help menu.
    for (int32 tag : {0, 16, 17, -1})
        EXPECT_EQ(nullptr, app->getStandardMenuItem(tag)) << tag << " without a help menu";

    UMenu* help = new UMenu("Help");
    UCommandMenuItem* about = help->addItem("About", 16, app);
    // With a help menu set, tag 16 is found in it, while 17 still gives null because no item has
    // that tag.
    controller()->getMenuBar()->setHelpMenu(help);
    EXPECT_EQ(about, app->getStandardMenuItem(16));
    EXPECT_EQ(nullptr, app->getStandardMenuItem(17));
}

//------------------------------------------------------------------------------------------------------------
// Messages
//------------------------------------------------------------------------------------------------------------

TEST_F(UApplicationTest, OnlyQuitAndAboutAreSelectableHere)
{
    struct Case
    {
        int32 tag;
        int64 canSelect;
    };
    // Tags 1, 3 and 15 are real menu items, but the application itself answers 0 for them: it
    // takes only Quit (7) and About (16). Tag 0 stands for the separators.
    for (const Case& c : {Case{7, 1}, Case{16, 1}, Case{3, 0}, Case{1, 0}, Case{15, 0}, Case{0, 0}})
        EXPECT_EQ(c.canSelect, answer(app, "MenuCanSelect", c.tag)) << c.tag;
}

TEST_F(UApplicationTest, QuitAsksCanQuitAndAboutShowsTheNameInAnAlert)
{
    std::vector<std::string> alerts;
    // The hook is a plain function pointer, so the lambda cannot capture the local vector. It
    // reaches it through this static pointer, which is set again on each run of the test.
    static std::vector<std::string>* shown = nullptr;
    shown = &alerts;
    UAlert::ShowHook previous = UAlert::setShowHook([](const char* text) { shown->push_back(text); });

    app->allowQuit = false;
    // A refused quit still answers 1, because the message was handled. Whether the program ends
    // can be told only from the controller's quit flag.
    EXPECT_EQ(1, answer(app, "MenuSelect", 7));
    EXPECT_FALSE(controller()->isQuitFlagSet()) << "the application refused";
    app->allowQuit = true;
    EXPECT_EQ(1, answer(app, "MenuSelect", 7));
    EXPECT_TRUE(controller()->isQuitFlagSet());

    EXPECT_EQ(1, answer(app, "MenuSelect", 16));
    ASSERT_EQ(1u, alerts.size());
    EXPECT_EQ(std::string(app->getName().text()), alerts[0]);
    EXPECT_EQ(0, answer(app, "MenuSelect", 3));
    EXPECT_EQ(0, answer(app, "Unknown", 7));
    // The hook writes to a vector local to this test, so the earlier one must be back before the
    // vector goes.
    UAlert::setShowHook(previous);
}

TEST_F(UApplicationTest, ASecondStartOpensItsCommandLineWithoutBlanksAndQuotes)
{
    struct Case
    {
        const char* name;
        int32 kind; // 0 none, 1 string object, 2 other object, 3 plain text
        const char* text;
        const char* opened; // null: nothing opened
    };
    // Blanks, tabs and line ends are cut from both ends, and quotes are removed wherever they
    // stand: C:\a"b".txt becomes C:\ab.txt. The blank inside "open me.txt" stays, as it belongs to
    // the path.
    const Case cases[] = {
        {"missing", 0, nullptr, nullptr},
        {"not a string", 2, nullptr, nullptr},
        {"blanks around a quoted path", 1, "  \t\"C:\\open me.txt\"  \r\n", "C:\\open me.txt"},
        {"quotes inside", 1, "C:\\a\"b\".txt", "C:\\ab.txt"},
        {"plain text attribute", 3, " \"C:\\open me.txt\" ", "C:\\open me.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->opened.clear();
        CmRef<FMessage> message = CmRef<FMessage>::adopt(new FMessage("AppStartedTwice"));
        if (c.kind == 1)
            message->setObject("CommandLine", new CmString(c.text), true);
        else if (c.kind == 2)
            message->setObject("CommandLine", new FNPath("C:\\x.txt", FPath::kFile), true);
        else if (c.kind == 3)
            message->setString("CommandLine", c.text);
        // The answer is 1 even when the command line is missing or is not a string, so the result
        // does not tell whether a document was opened.
        EXPECT_EQ(1, app->handleMessage(*message));
        if (c.opened) {
            ASSERT_EQ(1u, app->opened.size());
            EXPECT_EQ(c.opened, app->opened[0]);
        } else {
            EXPECT_TRUE(app->opened.empty());
        }
    }
}

//------------------------------------------------------------------------------------------------------------
// Documents and keys
//------------------------------------------------------------------------------------------------------------

TEST_F(UApplicationTest, OpenDocumentsTriesEachPathInOrder)
{
    CmArray paths;
    // The array owns the paths added below and frees them at the end of the test.
    paths.setOwnership(CmContainer::kOwnsElements);
    EXPECT_FALSE(app->openDocuments(&paths)) << "an empty container opens nothing";
    EXPECT_TRUE(app->opened.empty());

    paths.add(new FNPath("C:\\first.txt", FPath::kFile));
    paths.add(new FNPath("C:\\second.txt", FPath::kFile));
    EXPECT_FALSE(app->openDocuments(&paths)) << "none of them opened";
    paths.add(new FNPath(app->openable.c_str(), FPath::kFile));
    // The failed call above has already recorded two paths. Clearing them makes the comparison
    // below cover a single pass, in which two failures come before the path that opens.
    app->opened.clear();
    EXPECT_TRUE(app->openDocuments(&paths));
    EXPECT_EQ((std::vector<std::string>{"C:\\first.txt", "C:\\second.txt", app->openable}), app->opened);

    app->opened.clear();
    EXPECT_TRUE(app->openFile(app->openable.c_str()));
    EXPECT_FALSE(app->openFile("C:\\other.txt"));
    EXPECT_EQ((std::vector<std::string>{app->openable, "C:\\other.txt"}), app->opened);
}

TEST_F(UApplicationTest, KeysWithACharacterGoToTheMenuBarsShortcuts)
{
    RecordingApplication& application = *app;
    controller()->setMenuBar(application.createMenuBar());
    struct Case
    {
        const char* name;
        UKeyCode key;
        bool taken;
    };
    // The shortcut was defined with a capital 'Q' but is typed as 'q' with the same key code, and
    // must still match. Delete is a shortcut of the Edit menu, yet it is not taken here because
    // its character is 0.
    const Case cases[] = {
        {"Ctrl+Q as typed", UKeyCode('q', 'Q' + UKeyCode::kCharacterBase, UKeyCode::kCtrl), true},
        {"Delete has no character", UKeyCode(0, UKeyCode::kKeyDelete, 0), false},
        {"a character without shortcut", UKeyCode('k', 'K' + UKeyCode::kCharacterBase, UKeyCode::kCtrl), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.taken, application.handleKeyCommand(c.key));
    }
    EXPECT_TRUE(controller()->isQuitFlagSet()) << "Ctrl+Q chose Quit";
}

//------------------------------------------------------------------------------------------------------------
// Start-up
//------------------------------------------------------------------------------------------------------------

TEST_F(UApplicationTest, WithoutASplashStartUpGoesOnAtOnce)
{
    // The scripted input has to exist before the run, as it supplies the clock and records the
    // sleeps. An empty list therefore means that start-up never waited.
    uctest::ScriptedInput input;
    runWithoutLoop();
    EXPECT_TRUE(input.sleeps.empty()) << "no hold";
    // The splash is asked for even when none is shown; with no window to close, no "closeSplash"
    // follows.
    EXPECT_EQ((std::vector<std::string>{"splash", "startup"}), app->log);
    ASSERT_NE(nullptr, controller()->getMenuBar()) << "the standard menus are the controller's";
    EXPECT_EQ(app->getFileMenu(), controller()->getMenuBar()->getMenuAt(0));
    // The controller's flag was set to end the loop, but the application's own flag marks a failed
    // start-up, so it has to be clear here.
    EXPECT_FALSE(app->isQuitFlagSet());
    char current[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, current);
    EXPECT_STREQ(UController::getModuleFolder()->getFullPathText().text(), current) << "the program's folder";
}

TEST_F(UApplicationTest, AThreadAskingForAnAlertAfterTheLoopEndedIsAnsweredAtOnce)
{
    // The program's teardown waits for its threads before the application goes: one that asks for an
    // alert then must not wait for a loop that no longer runs.
    uctest::ScriptedInput input;
    runWithoutLoop();
    // The value -1 means not answered yet, so the wait below ends on the first result of 0 or
    // more.
    std::atomic<int32> answer(-1);
    std::thread asking([&answer] { answer = UAlert::ask("after the loop", "OK", nullptr, nullptr, nullptr); });
    // This is an expectation and not an assertion, so the test goes on to the join below even when
    // it fails. Leaving with a thread that can still be joined would end the whole program.
    EXPECT_TRUE(testwait::until("the alert of the thread to be answered", [&answer] { return answer.load() >= 0; }));
    EXPECT_EQ(0, answer.load());
    app->destroy(1);
    app = nullptr;
    asking.join();
}

TEST_F(UApplicationTest, TheSplashHoldEndsOnAPressAModifierOrTheSplashTimeAndTakesThePress)
{
    // Each check of the hold takes the input that waits in the queue and reads the buttons, the modifiers
    // and the clock, then sleeps 20 ms; a button that ended it is waited for until a check finds it let go
    // (the scripted buttons change as the clock is read, after the check of the buttons).
    struct Case
    {
        const char* name;
        int32 splashTime;
        uint32 pressAfter;          // milliseconds of the hold after which the button goes down; 0: never
        int32 heldKey;              // a button held from the start (0: none)
        uint32 releaseAfter;        // milliseconds of the hold after which every button is up; 0: never
        std::vector<uint32> queued; // input waiting in the queue from the start
        int32 modifiers;            // the mask the controller recorded
        size_t sleeps;
    };
    // A splash time of 100 takes 6 sleeps, 120 ms, as the check at 100 ms still sleeps once. A
    // press at 60 is seen at 80, is let go as the clock is read at 100 and is found up at 120,
    // again 6. A button held from the start and let go at 40 is found up at 60, after 3 sleeps.
    // One that is never let go is waited for only as long as the splash time, so a stuck button
    // cannot block start-up.
    const Case cases[] = {
        {"the splash time", 100, 0, 0, 0, {}, 0, 6},
        {"a button pressed during the hold and let go", 8000, 60, 0, 100, {}, 0, 6},
        {"the primary button held from the start", 8000, 0, VK_LBUTTON, 40, {}, 0, 3},
        {"the secondary button held from the start", 8000, 0, VK_RBUTTON, 40, {}, 0, 3},
        {"a button held past the splash time again", 100, 0, VK_LBUTTON, 0, {}, 0, 6},
        {"a click too short for any check", 8000, 0, 0, 0, {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}, 0, 0},
        {"a click on the frame", 8000, 0, 0, 0, {WM_NCLBUTTONDOWN, WM_NCLBUTTONUP}, 0, 0},
        {"a key", 8000, 0, 0, 0, {WM_KEYDOWN, WM_CHAR, WM_KEYUP}, 0, 0},
        {"moves alone", 100, 0, 0, 0, {WM_MOUSEMOVE, WM_MOUSEMOVE}, 0, 6},
        {"Shift recorded by the controller", 8000, 0, 0, 0, {}, UController::kShift, 0},
        {"Ctrl recorded by the controller", 8000, 0, 0, 0, {}, UController::kCtrl, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case destroys its application at the end, so all but the first need a new one; the
        // first uses the one from SetUp.
        if (!app)
            app = new RecordingApplication();
        app->withSplash = true;
        UApplication::setSplashTime(c.splashTime);
        uctest::ScriptedInput input;
        if (c.heldKey)
            input.down[c.heldKey] = true;
        input.queued = c.queued;
        // The scripted clock need not begin at 0, so the times in the table are measured from this
        // value.
        const uint32 start = input.ticks;
        // Called when the clock is read. It presses the button between pressAfter and
        // releaseAfter, and from releaseAfter on lets go of every button, including one held from
        // the start.
        input.onTick = [&c, start](uctest::ScriptedInput& in) {
            const uint32 elapsed = in.ticks - start;
            if (c.pressAfter && elapsed >= c.pressAfter && elapsed < c.releaseAfter)
                in.down[VK_LBUTTON] = true;
            if (c.releaseAfter && elapsed >= c.releaseAfter)
                in.down.clear();
        };
        controller()->setModifiers(c.modifiers);
        runWithoutLoop();
        controller()->setModifiers(0);
        EXPECT_EQ(c.sleeps, input.sleeps.size());
        for (uint32 pause : input.sleeps)
            EXPECT_EQ(20u, pause);
        // Mouse moves do not end the hold, but they are taken from the queue like the clicks and
        // keys.
        EXPECT_TRUE(input.queued.empty()) << "the hold took the waiting input";
        EXPECT_EQ((std::vector<std::string>{"splash", "startup", "closeSplash"}), app->log);
        EXPECT_EQ(nullptr, app->getSplashWindow()) << "startup closed it";
        // The one reference left is the test's own.
        EXPECT_EQ(1, app->splash->getRefCount()) << "and released it";
        app->destroy(1);
        app = nullptr;
    }
}

TEST_F(UApplicationTest, APressTheSplashTookBeforeTheHoldEndsIt)
{
    app->withSplash = true;
    // The splash time is long on purpose: with no sleep recorded, only the press can have ended
    // the hold.
    UApplication::setSplashTime(8000);
    uctest::ScriptedInput input;
    // A press that reached the splash while it was being drawn.
    app->onInitialize = [this] { app->splash->onMouseDown(UPoint(10, 10)); };
    runWithoutLoop();
    EXPECT_TRUE(input.sleeps.empty());
    EXPECT_EQ((std::vector<std::string>{"splash", "startup", "closeSplash"}), app->log);
}

TEST_F(UApplicationTest, InputThatWaitsWhenTheSplashClosesGoesWithIt)
{
    app->withSplash = true;
    // The hold is over before startup is called, so the input that onStartup queues can be taken
    // only when the splash closes.
    UApplication::setSplashTime(0);
    uctest::ScriptedInput input;
    // A click on the splash while start-up is busy after the hold.
    app->onStartup = [&input] { input.queued = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}; };
    runWithoutLoop();
    EXPECT_EQ((std::vector<std::string>{"splash", "startup", "closeSplash"}), app->log);
    EXPECT_TRUE(input.queued.empty());
}

TEST_F(UApplicationTest, TheSplashShowsTheInitializingTextsOfTheStartUpNotice)
{
    app->withSplash = true;
    // The splash is shown directly, without a run, so the texts can be checked with no start-up
    // around them.
    app->showAbout(true);
    ULabel* status = static_cast<ULabel*>(app->splash->getStatusView());
    FStartupNotice::show("MIDI Device");
    EXPECT_STREQ("Initializing: MIDI Device", status->getTitle().text());
    FStartupNotice::show("");
    EXPECT_STREQ("Initializing: ", status->getTitle().text()) << "the prefix alone";

    // An about box that is no splash shows only non-empty texts, as they are.
    CmRef<UAboutDialog> box = CmRef<UAboutDialog>::adopt(new UAboutDialog(false, "About", static_cast<UBitmap*>(nullptr), false));
    UFont font;
    ULabel* boxStatus = box->addLabel(URect(4, 170, 296, 190), "", font, ULabel::kAlignLeft);
    box->setStatusView(boxStatus);
    // The first splash is closed before another box takes its place as the splash window.
    app->closeSplash();
    // closeSplash releases the reference that was handed to setSplashWindow. The extra one keeps
    // the box alive, so that its label can still be read after the application is gone.
    box->incRef();
    app->setSplashWindow(box.get());
    FStartupNotice::show("Ports");
    EXPECT_STREQ("Ports", boxStatus->getTitle().text());
    // For a box that is no splash an empty text is ignored, so the earlier "Ports" stays.
    FStartupNotice::show("");
    EXPECT_STREQ("Ports", boxStatus->getTitle().text());
    app->closeSplash();

    app->destroy(1);
    app = nullptr;
    FStartupNotice::show("after the application"); // goes nowhere
    EXPECT_STREQ("Ports", boxStatus->getTitle().text());
}

namespace {

// The hooks are plain functions without an object to write to, so they share this pointer. A test
// sets it to a vector that is still alive and back to null before that vector goes; null means
// nothing is recorded.
std::vector<std::string>* hookLog = nullptr;
// Passes the given result through, and that result decides whether start-up goes on.
bool logHook(const char* name, bool result)
{
    if (hookLog)
        hookLog->push_back(name);
    return result;
}
bool preHook() { return logHook("pre", true); }
bool firstInitializer() { return logHook("init", true); }
bool secondInitializer() { return logHook("second", true); }
bool failingInitializer() { return logHook("failing", false); }
bool postHook() { return logHook("post", true); }
bool terminatorHook() { return logHook("terminator", true); }

// True when none of the hook kinds has a list any more.
bool noHookLists()
{
    for (int32 kind = 0; kind < fstartup_detail::kHookKinds; ++kind)
        if (fstartup_detail::listOf(fstartup_detail::HookKind(kind), false))
            return false;
    return true;
}

} // namespace

TEST_F(UApplicationTest, TheHooksRunInTheirPlacesAndAFailingInitializerEndsStartUp)
{
    struct Case
    {
        const char* name;
        bool fail;
        std::vector<std::string> log;
        int terminators;
    };
    // The second initializer is created before the first but names "TestFirst" as the one it
    // follows, so "init" must come before "second". When it fails, startup and the post hook are
    // left out, but the splash is still closed.
    const Case cases[] = {
        {"all pass", false, {"splash", "pre", "init", "second", "startup", "post", "closeSplash"}, 1},
        {"an initializer fails", true, {"splash", "pre", "init", "failing", "closeSplash"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!app)
            app = new RecordingApplication();
        app->withSplash = true;
        UApplication::setSplashTime(0);
        {
            // The test program's hooks must be out of the way before the five below are created,
            // so that only those five run.
            fstartup_test::StartupHooksAside aside;
            FPreInitializer pre(&preHook, "TestPre", 0);
            FInitializer second(c.fail ? &failingInitializer : &secondInitializer, "TestSecond", "TestFirst");
            FInitializer first(&firstInitializer, "TestFirst");
            FPostInitializer post(&postHook, "TestPost");
            FTerminator terminator(&terminatorHook, "TestTerminator");
            uctest::ScriptedInput input;
            // Hooks and application write to the same vector, so a single comparison proves their
            // order among each other.
            hookLog = &app->log;
            controller()->quit();
            // The qualified call goes past the override, which would set the hooks made above
            // aside as well.
            app->UApplication::run();
            EXPECT_EQ(c.log, app->log);
            EXPECT_EQ(c.fail, app->isQuitFlagSet());
            EXPECT_EQ(c.fail, controller()->getMenuBar() == nullptr) << "menus only after the initializers";
            if (c.fail) {
                EXPECT_TRUE(noHookLists()) << "every hook list is discarded";
            }
            std::vector<std::string> atExit;
            // The terminators run while the application is being destroyed, and its log goes with
            // it, so the hooks need another vector first. After a failed start-up the lists are
            // discarded, so the terminator is not called.
            hookLog = &atExit;
            app->destroy(1);
            app = nullptr;
            EXPECT_EQ(c.terminators, std::count(atExit.begin(), atExit.end(), std::string("terminator")));
        }
        // The vector atExit has just gone out of scope, so the pointer must not be kept.
        hookLog = nullptr;
    }
}

namespace {

int translatorLoads = 0;
void countTranslatorLoad() { ++translatorLoads; }
bool secondInstanceHook() { return logHook("hook", true); }

// Stands in for the window of a running program: 1 is the answer that says a WM_COPYDATA was
// processed, and the rest gets the default handling.
LRESULT CALLBACK firstInstanceProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return message == WM_COPYDATA ? 1 : DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

TEST_F(UApplicationTest, ASecondInstanceSetsTheQuitFlagAndRunsNothing)
{
    // The application from SetUp has to go first, because this test is about how a new one behaves
    // while it is being constructed.
    app->destroy(1);
    app = nullptr;
    const char* name = uctest::processAppName("UApplicationSecondApp");
    // A new application recognizes a running one by its frame window, so the class name must be
    // the application's name with this ending.
    std::string frameClass = std::string(name) + "FrameWindowClass";
    WNDCLASSA wc = {};
    wc.lpfnWndProc = &firstInstanceProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = frameClass.c_str();
    ASSERT_TRUE(RegisterClassA(&wc));
    // Without the visible style the window never appears on the screen, but it can be found and
    // can receive messages.
    HWND first = CreateWindowExA(0, frameClass.c_str(), name, 0, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_TRUE(first);

    // Only the load function is given, and it counts its calls, so a count of 0 proves that the
    // run did not get as far as the translation.
    static const CmTranslationFunctions counting = {nullptr, nullptr, nullptr, &countTranslatorLoad};
    const CmTranslationFunctions* previous = CmTranslation::install(&counting);
    translatorLoads = 0;
    std::vector<std::string> log;
    hookLog = &log;
    {
        fstartup_test::StartupHooksAside aside;
        FInitializer hook(&secondInstanceHook, "TestSecondInstance");
        app = new RecordingApplication(name);
        EXPECT_TRUE(UController::hasStartupFailed());
        EXPECT_TRUE(app->isQuitFlagSet());
        app->withSplash = true;
        // The qualified call leaves the test's hook in place. With the override the hook would be
        // set aside, and the empty log would prove nothing.
        app->UApplication::run();
        EXPECT_TRUE(app->isQuitFlagSet());
        EXPECT_TRUE(app->log.empty()) << "no splash, no start-up";
        EXPECT_EQ(0, translatorLoads) << "no translation";
        EXPECT_TRUE(log.empty()) << "no hooks";
        app->destroy(1);
        app = nullptr;
    }
    hookLog = nullptr;
    CmTranslation::install(previous);
    // The window goes before its class, as Windows does not unregister a class that still has
    // windows.
    DestroyWindow(first);
    UnregisterClassA(frameClass.c_str(), wc.hInstance);
}

TEST_F(UApplicationTest, TheCommandLineOpensItsFirstPathWithoutQuotesAndAtMost259Characters)
{
    // The path has 3 + 300 + 4 = 307 characters. Cut to 259 it keeps "C:\" and 256 letters and
    // loses its ending; 259 characters and the closing zero fill the 260 of MAX_PATH.
    std::string longPath = "C:\\" + std::string(300, 'a') + ".txt";
    struct Case
    {
        const char* name;
        std::string line;
        std::vector<std::string> opened;
    };
    const Case cases[] = {
        {"empty", "", {}},
        {"a quoted path with an option", "\"C:\\my docs\\song.txt\" -x", {"C:\\my docs\\song.txt"}},
        {"a plain path", "C:\\song.txt", {"C:\\song.txt"}},
        {"too long", longPath, {longPath.substr(0, 259)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!app)
            app = new RecordingApplication();
        // The line is read during the run, so it must be set before that. In the quoted case the
        // blank inside the quotes belongs to the path, and what follows the closing quote is
        // dropped.
        UController::setCommandLine(c.line.c_str());
        runWithoutLoop();
        EXPECT_EQ(c.opened, app->opened);
        app->destroy(1);
        app = nullptr;
    }
}

TEST_F(UApplicationTest, TheComponentRegistryReportsEveryClassItAdds)
{
    FComponentRegistry* registry = FComponentRegistry::instance();
    // Classes may have been reported to this application before, so the test counts from here
    // instead of from 0.
    int32 before = int32(app->classesAdded.size());
    const char* category = "UApplicationTestCategory";
    ASSERT_TRUE(registry->registerClass(category, "First", 0, nullptr, nullptr));
    ASSERT_TRUE(registry->registerClass(category, "Second", 0, nullptr, nullptr));
    // An assertion, because the loop below reads the two new entries by index.
    ASSERT_EQ(before + 2, int32(app->classesAdded.size()));
    for (int32 i = 0; i < 2; ++i) {
        CmObject* description = app->classesAdded[size_t(before + i)];
        // The type is checked by name first, as the static cast below would accept any object.
        ASSERT_TRUE(description->isTypeOf("FComponentDescription"));
        EXPECT_STREQ(i == 0 ? "First" : "Second",
                     static_cast<FComponentDescription*>(description)->getName().getText());
    }
    // The registry outlives the application, so registering must also work when nobody is left to
    // be told.
    app->destroy(1);
    app = nullptr;
    EXPECT_TRUE(registry->registerClass(category, "Third", 0, nullptr, nullptr)) << "no application: no notice";
}

TEST_F(UApplicationTest, ClassWideValues)
{
    // The copy lives on the stack and goes at the end of the test body, before TearDown destroys
    // the real application. Neither making it nor destroying it may change what getInstance
    // returns.
    RecordingApplication copy(*app);
    EXPECT_EQ(app, UApplication::getInstance()) << "a copy is not the application";
    // The qualified call asks the base class itself; a plain one would be answered by the derived
    // class.
    EXPECT_STREQ("UApplication", app->UApplication::getClassName());
    EXPECT_TRUE(app->isTypeOf("CmObject"));
    EXPECT_EQ(0x3F3F3F3Fu, app->getCreatorCode());
    app->setVersion("1.2", "345");
    EXPECT_STREQ("1.2", app->getVersion().text());
    EXPECT_STREQ("345", app->getBuild().text());
    app->setApplicationTag(7);
    EXPECT_EQ(7, app->getApplicationTag());
    EXPECT_EQ(UApplication::kSkinLoadNone, app->getSkinLoadState());
    // As long as no folder name has been set, the application's own name is used. The text set
    // next is shared by the whole process, so it is set back right after the check.
    EXPECT_STREQ(app->getName().text(), UApplication::getSettingsFolderName().text());
    CmApplicationTexts::settingsFolderName() = "Shared";
    EXPECT_STREQ("Shared", UApplication::getSettingsFolderName().text());
    CmApplicationTexts::settingsFolderName() = "";
    int64 stamp = UApplication::makeUniqueTimeStamp();
    // Two calls this close can fall within the same step of the clock, and the second stamp must
    // be larger even then.
    EXPECT_GT(UApplication::makeUniqueTimeStamp(), stamp) << "never the same stamp twice";
    EXPECT_NE(nullptr, app->getMainThread());
    // The main thread object stands for the thread that made the application, here the one running
    // the test.
    EXPECT_EQ(GetCurrentThreadId(), app->getMainThread()->getThreadId());
    EXPECT_TRUE(app->getMainThread()->isStarted());
    EXPECT_EQ(2, app->getMainThread()->getPriority());
}

TEST_F(UApplicationTest, ItsDestructionEmptiesTheClipboardAndLetsTheControllerAndTheMoverGo)
{
    UClipboard::getInstance()->addItem(new CmString("copied"));
    ASSERT_EQ(1, UClipboard::getInstance()->getCount());
    // The mover is created first, so that finding none after the destruction proves it was
    // removed.
    app->createWindowMover();
    app->destroy(1);
    app = nullptr;
    EXPECT_EQ(0, UClipboard::getInstance()->getCount());
    EXPECT_EQ(nullptr, UController::getInstance());
    EXPECT_EQ(nullptr, UWindowMover::getGlobal());
    EXPECT_EQ(nullptr, UApplication::getInstance());
    // The class registry stays because the singleton teardown is off in an ordinary test run; the
    // exit test below switches it on in its own process.
    EXPECT_NE(nullptr, CmClassRegistry::instance()) << "a test program keeps the process's singletons";
}

// In a process of its own, as at the program's exit: every singleton that exists goes, and those that
// never existed (the script context) are skipped.
TEST(UApplicationExit, TheApplicationTearsTheSingletonsDown)
{
    // In this style the child process starts the test program afresh and runs just this test, so
    // it inherits no threads or singletons from earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    {
        // The child counts what is gone and prints the sum to stderr, where it is matched. Seven
        // singletons and one list for each hook kind make the 11, so a new hook kind changes the
        // expected number.
        EXPECT_EXIT(
            {
                setSingletonTeardown(true);
                UApplication* app =
                    new UApplication(UController::kHiddenFrame, uctest::processAppName("UApplicationExitApp"), false);
                UIWizard::getInstance();
                FMessenger::instance();
                app->createWindowMover();
                app->destroy(1);
                int gone = 0;
                gone += FMessenger::instance() == nullptr;
                gone += CmClassRegistry::instance() == nullptr;
                gone += UIWizard::peekInstance() == nullptr;
                gone += UIScriptContext::getEngines() == nullptr;
                gone += UWindowMover::getGlobal() == nullptr;
                gone += UController::getInstance() == nullptr;
                gone += UApplication::getInstance() == nullptr;
                for (int32 kind = 0; kind < fstartup_detail::kHookKinds; ++kind)
                    gone += fstartup_detail::listOf(fstartup_detail::HookKind(kind), false) == nullptr;
                std::fprintf(stderr, "gone: %d\n", gone);
                std::fflush(stderr);
                ExitProcess(0);
            },
            ::testing::ExitedWithCode(0), "gone: 11");
    }
}

TEST(UApplicationName, ANullNameIsTheTranslatedApplication)
{
    fstartup_test::StartupHooksAside aside;
    // The name is a text shared by the whole process. This copy is put back after the application
    // is destroyed, so later tests find it unchanged.
    CmCString before = CmApplicationTexts::name();
    UApplication* app = new UApplication(UController::kHiddenFrame, nullptr, false);
    EXPECT_STREQ("Application", app->getName().text());
    app->destroy(1);
    CmApplicationTexts::name() = before;
}

} // namespace uapplicationtest
