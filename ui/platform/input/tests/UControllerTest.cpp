/*
 * Runs the UI controller against the real Win32 system: its windows, window classes, folders and
 * services, the frame placement kept in the registry, and the command line handed over by a second
 * start. Tests on ControllerFixture reach a running controller with controller(), and the
 * fixture's app collects received command lines in startedTwice. The other lifetime and placement
 * tests build a TestApplication in an inner block, so that leaving the block tears the controller
 * down and the checks after it see what remains. Placement tests write the registry value before a
 * start and read it back after teardown. The second-start test launches this same program again,
 * filtered to SecondInstance.Child, and passes the first application's name in an environment
 * variable.
 */
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "persistence/registry/FRegistry.h"
#include "platform/components/FHostClassRegistry.h"
#include "platform/files/FNPath.h"
#include "platform/files/FPath.h"
#include "ui/platform/drawing/UColorSpace.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/tests/UControllerTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

using uctest::ControllerFixture;
using uctest::TestApplication;

namespace {

// The value is named Framewindow and lies under Software, the vendor name and the application
// name, so each application name has a placement of its own. The key part ends with a backslash
// and kFile marks the path as naming a value rather than a key.
FPath placementPath(const char* appName)
{
    std::string key = std::string("Software\\") + UController::getVendorName().text() + "\\" + appName + "\\";
    return FPath("Framewindow", key.c_str(), FPath::kFile);
}

// The value is five 32-bit integers in the order maximized, left, top, width, height: 5 * 4 = 20
// bytes, which the write must report. A failing ASSERT_EQ leaves this helper but not the test that
// called it.
void writePlacement(const char* appName, int32 maximized, int32 left, int32 top, int32 width, int32 height)
{
    FPath path = placementPath(appName);
    int32 words[5] = {maximized, left, top, width, height};
    ASSERT_EQ(FRegistry::writeBinary(FRegistry::kCurrentUser, &path, words, sizeof words), 20);
}

// The result is not checked, so a test may call this before its first start, when there may be no
// value yet.
void removePlacement(const char* appName)
{
    FPath path = placementPath(appName);
    FRegistry::removeValue(FRegistry::kCurrentUser, &path);
}

// An application called "Demo" gets the class "DemoFrameWindowClass". Passing this name to
// FindWindowA tells whether that application's frame exists.
std::string frameClass(const char* appName) { return std::string(appName) + "FrameWindowClass"; }

// At the end of the run the registry keys of this process's application names go.
class ProcessAppKeys : public ::testing::Environment
{
public:
    // GoogleTest calls this once after the last test. The path is built with kFolder because the
    // whole key goes here, while removePlacement takes out just the one value inside it.
    void TearDown() override
    {
        for (const auto& entry : uctest::processAppNames()) {
            std::string key = std::string("Software\\") + UController::getVendorName().text() + "\\" + entry.second + "\\";
            FPath path(key.c_str(), FPath::kFolder);
            FRegistry::removeKey(FRegistry::kCurrentUser, &path);
        }
    }
};

::testing::Environment* const processAppKeys = ::testing::AddGlobalTestEnvironment(new ProcessAppKeys);

} // namespace

TEST_F(ControllerFixture, StartUpMakesTheFrameWindowClassesAndFolders)
{
    UController* c = controller();
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(UController::hasStartupFailed());
    EXPECT_TRUE(UController::isUIThread());
    HWND frame = c->getFrameWindow();
    ASSERT_TRUE(IsWindow(frame));
    ASSERT_TRUE(IsWindow(c->getClientWindow()));
    EXPECT_EQ(GetParent(c->getClientWindow()), frame);
    char name[64] = {};
    GetClassNameA(c->getClientWindow(), name, sizeof name);
    // Window class names are not case sensitive, so the comparison ignores case too.
    EXPECT_EQ(lstrcmpiA(name, "MDICLIENT"), 0) << name;
    EXPECT_EQ(FindWindowA(frameClass(uctest::testAppName()).c_str(), nullptr), frame);
    // The hidden frame mode never shows the frame.
    EXPECT_FALSE(IsWindowVisible(frame));
    // WS_OVERLAPPEDWINDOW is a group of several bits. Masking and comparing with the full set
    // makes sure that no bit of it is missing, which a plain non-zero test would not.
    EXPECT_EQ(GetWindowLongA(frame, GWL_STYLE) & (WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN),
              LONG(WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN));

    WNDCLASSA info;
    for (const char* cls : {UController::kDocWindowClass, UController::kFullScreenWindowClass,
                            UController::kPanelWindowClass, UController::kPopupWindowClass,
                            UController::kModalWindowClass})
        EXPECT_TRUE(GetClassInfoA(UController::getInstanceHandle(), cls, &info)) << cls;

    ASSERT_NE(UController::getModuleFolder(), nullptr);
    ASSERT_NE(UController::getSystemFolder(), nullptr);
    ASSERT_NE(UController::getTempFolder(), nullptr);
    ASSERT_NE(UController::getSettingsFolder(), nullptr);
    CmCString module;
    UController::getModuleFolder()->getFullPath(module);
    char path[1024];
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string folder(path);
    // Cutting at the last backslash leaves the folder without a trailing one. For "C:\bin\t.exe"
    // the folder is "C:\bin", 6 characters, and path + 6 + 1 below points at "t.exe", the expected
    // module name.
    folder.resize(folder.find_last_of('\\'));
    EXPECT_EQ(lstrcmpiA(module.text(), folder.c_str()), 0) << module.text();
    EXPECT_STREQ(UController::getModuleName().text(), path + folder.size() + 1);
    // The valid kinds are 1 to 4, and the neighbours 0 and 5 must give null. newFolderPath hands
    // its caller a reference, which adopt takes over so that the copy is released at the end of
    // each pass.
    for (int32 kind = 1; kind <= 4; ++kind) {
        CmRef<FNPath> copy = CmRef<FNPath>::adopt(UController::newFolderPath(kind));
        EXPECT_TRUE(copy) << kind;
    }
    EXPECT_EQ(UController::newFolderPath(0), nullptr);
    EXPECT_EQ(UController::newFolderPath(5), nullptr);

    // The common controls are ready: a tool tip window can be made.
    HWND tip = CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP, 0, 0, 0, 0, frame, nullptr,
                               UController::getInstanceHandle(), nullptr);
    EXPECT_TRUE(tip);
    if (tip)
        DestroyWindow(tip);

    EXPECT_NE(c->getDesktop(), nullptr);
    EXPECT_EQ(c->getDesktop(), UDesktop::getInstance());
    CmCString user, computer;
    EXPECT_TRUE(UController::getUserName(user));
    EXPECT_TRUE(UController::getComputerName(computer));
    EXPECT_GE(UController::getSystemVersion(), 0);
    // The bounds 0 and 8 are the smallest and largest results in the table of SystemVersionNumbers
    // below.
    EXPECT_LE(UController::getSystemVersion(), 8);
}

TEST_F(ControllerFixture, ServicesByBothIdentifiersAndThroughTheHostClasses)
{
    UController* c = controller();
    // Both identifiers must lead to the same services object, whether asked for through the
    // controller's queryInterface or through the host class lookup.
    for (const FUID* id : {&UControllerServices::iid, &UControllerServices::iid2}) {
        void* out = nullptr;
        EXPECT_EQ(c->queryInterface(id->bytes(), &out), kResultOk);
        EXPECT_EQ(out, c->getServices());
        EXPECT_EQ(getHostClassInstance(id->bytes()), c->getServices());
    }
    // The pointer starts out non-null on purpose: finding null afterwards proves that a refused
    // queryInterface clears the output instead of leaving it alone.
    void* nothing = reinterpret_cast<void*>(1);
    EXPECT_EQ(c->queryInterface(FUID(1, 2, 3, 4).bytes(), &nothing), kNoInterface);
    EXPECT_EQ(nothing, nullptr);
    // No counting on either interface.
    EXPECT_EQ(c->addRef(), 1u);
    // addRef and release both answer 1, so an unbalanced call by a client can neither free the
    // services nor keep them alive.
    EXPECT_EQ(c->getServices()->addRef(), 1u);
    EXPECT_EQ(c->getServices()->release(), 1u);
    EXPECT_EQ(c->getRefCount(), 1);
    EXPECT_STREQ(c->getClassName(), "UController");
    EXPECT_TRUE(c->isTypeOf("UController"));
    EXPECT_TRUE(c->isTypeOf("CmObject"));
    EXPECT_FALSE(c->isTypeOf("UView"));

    UControllerServices* s = c->getServices();
    EXPECT_FALSE(s->isQuitRequested());
    EXPECT_TRUE(s->isApplicationActive());
    EXPECT_TRUE(s->isUIThread());
    EXPECT_FALSE(s->isBusy());
    // Comes last because the flag must still be clear for the isQuitRequested check above. The
    // request is visible through the services at once, without a message loop running.
    c->quit();
    EXPECT_TRUE(s->isQuitRequested());
}

TEST(UControllerLifetime, ServicesAnswerFalseWithoutController)
{
    // A controller left over from an earlier test would spoil the checks after the block, so the
    // test stops here if there is one.
    ASSERT_EQ(UController::getInstance(), nullptr);
    UControllerServices* services = nullptr;
    UController* c = nullptr;
    {
        TestApplication app(UController::kHiddenFrame);
        c = UController::getInstance();
        services = c->getServices();
        EXPECT_TRUE(services->isApplicationActive());
        EXPECT_NE(UColorSpace::getCurrent(), nullptr); // the display's colour space lives with the controller
    }
    // TestApplication has been destroyed at this point. The colour space, the controller instance
    // and the host class lookup must all answer null rather than hand out objects that went with
    // it.
    EXPECT_EQ(UColorSpace::getCurrent(), nullptr);
    EXPECT_EQ(UController::getInstance(), nullptr);
    EXPECT_EQ(getHostClassInstance(UControllerServices::iid.bytes()), nullptr);
    // The classes are gone with the controller.
    WNDCLASSA info;
    EXPECT_FALSE(GetClassInfoA(GetModuleHandleA(nullptr), UController::kPanelWindowClass, &info));
    EXPECT_FALSE(FindWindowA(frameClass(uctest::testAppName()).c_str(), nullptr));
}

// A message posted to the controller, its desktop or a window and not yet delivered when they go must never
// be delivered to the freed objects (a later loop would run it).
TEST(UControllerLifetime, MessagesPostedToTheControllerDesktopAndWindowsGoWithThem)
{
    FMessenger* messenger = FMessenger::instance();
    ASSERT_NE(messenger, nullptr);
    // These pointers are declared outside the block so that they can serve as keys for hasPosted
    // after it. The objects behind them are gone by then, so nothing may be called through them.
    FInterface* controllerReceiver = nullptr;
    FInterface* desktopReceiver = nullptr;
    {
        TestApplication app(UController::kHiddenFrame);
        UController* c = UController::getInstance();
        controllerReceiver = c;
        desktopReceiver = c->getDesktop();
        messenger->post(controllerReceiver, new FMessage("triggerMouseMove"), true);
        messenger->post(desktopReceiver, new FMessage("redrawWindow"), true);
        // Proves that the messages really are waiting. Without this the checks after the block
        // would also pass if nothing had ever been queued.
        ASSERT_TRUE(messenger->hasPosted(controllerReceiver));
        ASSERT_TRUE(messenger->hasPosted(desktopReceiver));

        // A window released without being closed.
        UWindow* window = new UWindow(URect(0, 0, 50, 50), 0, "Posted");
        FInterface* windowReceiver = window;
        window->postClose();
        ASSERT_TRUE(messenger->hasPosted(windowReceiver));
        // Gives up the creator's reference while the close message is still queued. The message
        // has to be withdrawn as the window goes, not later when the controller is torn down,
        // which is why the next check stands inside the block.
        window->decRef();
        EXPECT_FALSE(messenger->hasPosted(windowReceiver));
    }
    EXPECT_FALSE(messenger->hasPosted(controllerReceiver));
    EXPECT_FALSE(messenger->hasPosted(desktopReceiver));
}

TEST(UControllerPlacement, StoredPlacementOffTheScreenOpensAtTheOrigin)
{
    const char* name = uctest::processAppName("UiLoopPlacementApp");
    // The position 20000, 20000 is meant to lie beyond any screen. The start must then move the
    // frame to 0, 0 but keep the stored size of 400 x 300.
    writePlacement(name, 0, 20000, 20000, 400, 300);
    {
        TestApplication app(UController::kHiddenFrame, name);
        RECT r;
        ASSERT_TRUE(GetWindowRect(UController::getInstance()->getFrameWindow(), &r));
        EXPECT_EQ(r.left, 0);
        EXPECT_EQ(r.top, 0);
        EXPECT_EQ(r.right - r.left, 400);
        EXPECT_EQ(r.bottom - r.top, 300);
        // Gives the frame a rectangle that differs from the stored one in all four numbers, so
        // that the values read back below can only come from teardown. They must be 0, 30, 40,
        // 500, 350: not maximized, then left, top, width and height.
        MoveWindow(UController::getInstance()->getFrameWindow(), 30, 40, 500, 350, FALSE);
    }
    // Teardown stored the frame's rectangle.
    FPath path = placementPath(name);
    int32 words[5] = {};
    ASSERT_EQ(FRegistry::readBinary(FRegistry::kCurrentUser, &path, words, sizeof words), 20);
    EXPECT_EQ(words[0], 0);
    EXPECT_EQ(words[1], 30);
    EXPECT_EQ(words[2], 40);
    EXPECT_EQ(words[3], 500);
    EXPECT_EQ(words[4], 350);

    // A value of another size is ignored: the default rectangle.
    {
        FPath bad = placementPath(name);
        // Four integers are 16 bytes instead of 20. The width of 100 would show in the frame if
        // the start used the value in spite of its size.
        int32 shorter[4] = {0, 5, 5, 100};
        ASSERT_EQ(FRegistry::writeBinary(FRegistry::kCurrentUser, &bad, shorter, sizeof shorter),
                  int64(sizeof shorter));
        TestApplication app(UController::kHiddenFrame, name);
        RECT r;
        GetWindowRect(UController::getInstance()->getFrameWindow(), &r);
        EXPECT_EQ(r.left, 0);
        // The default size is the largest track size less 20 in width and 50 in height. With a
        // track width of 1940, for example, the frame opens 1920 wide.
        EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXMAXTRACK) - 20);
        EXPECT_EQ(r.bottom - r.top, GetSystemMetrics(SM_CYMAXTRACK) - 50);
    }
    // Has to follow the block, because teardown of a hidden-frame application writes the placement
    // again.
    removePlacement(name);
}

TEST(UControllerPlacement, EmbeddedModeNeitherReadsNorWritesIt)
{
    const char* name = uctest::processAppName("UiLoopEmbeddedApp");
    // These numbers differ both from the default rectangle and from the one set by MoveWindow
    // below, so a read at the start or a write at teardown would each be noticed.
    writePlacement(name, 0, 10, 10, 300, 200);
    {
        TestApplication app(UController::kEmbedded, name);
        UController* c = UController::getInstance();
        ASSERT_TRUE(IsWindow(c->getFrameWindow()));
        RECT r;
        GetWindowRect(c->getFrameWindow(), &r);
        // The default width, not the stored 300, shows that the placement was not read.
        EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXMAXTRACK) - 20);
        MoveWindow(c->getFrameWindow(), 1, 2, 303, 204, FALSE);
        // Closing the frame does not ask for the end of the program.
        SendMessageA(c->getFrameWindow(), WM_CLOSE, 0, 0);
        EXPECT_FALSE(c->isQuitFlagSet());
    }
    FPath path = placementPath(name);
    int32 words[5] = {};
    ASSERT_EQ(FRegistry::readBinary(FRegistry::kCurrentUser, &path, words, sizeof words), 20);
    // Left is still 10 and width still 300, not the 1 and 303 the frame had at the end, so
    // teardown wrote nothing.
    EXPECT_EQ(words[1], 10);
    EXPECT_EQ(words[3], 300);
    removePlacement(name);
}

TEST(UControllerPlacement, MdiFrameIsShownAndCanBeShownMaximisedLater)
{
    const char* name = uctest::processAppName("UiLoopMdiApp");
    // Clears a placement an earlier run may have left, so that the first start uses the defaults.
    removePlacement(name);
    {
        TestApplication app(UController::kMdiFrame, name);
        HWND frame = UController::getInstance()->getFrameWindow();
        EXPECT_TRUE(IsWindowVisible(frame));
        // The client background can be set with the MDI frame, while the hidden frame mode in the
        // last block must answer false to the same call.
        EXPECT_TRUE(UController::getInstance()->setClientBackground(RGB(10, 20, 30)));
        UController::getInstance()->resetClientBackground();
    }
    {
        // With 1 as the last argument the MDI frame stays hidden after the start until
        // showFrameWindow is called. The first block leaves it out and gets a visible frame.
        TestApplication app(UController::kMdiFrame, name, 1);
        HWND frame = UController::getInstance()->getFrameWindow();
        EXPECT_FALSE(IsWindowVisible(frame));
        UController::getInstance()->showFrameWindow();
        EXPECT_TRUE(IsWindowVisible(frame));
    }
    {
        TestApplication app(UController::kHiddenFrame, name);
        EXPECT_FALSE(UController::getInstance()->setClientBackground(RGB(1, 2, 3)));
    }
    removePlacement(name);
}

TEST_F(ControllerFixture, FrameCloseAsksForTheEndWithoutDestroying)
{
    HWND frame = controller()->getFrameWindow();
    // The default handling of WM_CLOSE would destroy the window. The frame answers 1 instead,
    // stays alive and sets the quit flag, leaving the end to the message loop. In embedded mode,
    // tested above, the same message does not set the flag.
    EXPECT_EQ(SendMessageA(frame, WM_CLOSE, 0, 0), 1);
    EXPECT_TRUE(IsWindow(frame));
    EXPECT_TRUE(controller()->isQuitFlagSet());
}

//------------------------------------------------------------------------------------------------------------
// The hand-over of a second start's command line
//------------------------------------------------------------------------------------------------------------

namespace {

// The size is separate from the text so that a test can announce a block shorter than the string.
// SendMessageA returns only after the frame has handled the message, so the text need not outlive
// the call. The result is the frame's answer: 1 for accepted, 0 for refused.
LRESULT sendCommandLine(HWND frame, HWND sender, ULONG_PTR id, const std::string& text, DWORD size)
{
    COPYDATASTRUCT data = {};
    data.dwData = id;
    data.cbData = size;
    data.lpData = const_cast<char*>(text.c_str());
    return SendMessageA(frame, WM_COPYDATA, reinterpret_cast<WPARAM>(sender), reinterpret_cast<LPARAM>(&data));
}

} // namespace

TEST_F(ControllerFixture, CommandLineIsAcceptedFromTheSameUserAndSessionOnly)
{
    HWND frame = controller()->getFrameWindow();
    // A message-only window of this process gives a genuine sender handle without anything
    // appearing on the screen.
    HWND sender = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_TRUE(sender);
    // Makes 16 + 400 + 13 = 429 characters, well beyond 255, with quotes and a space that must
    // arrive unchanged.
    std::string longLine = "\"C:\\some folder\\" + std::string(400, 'x') + ".xml\" -option";
    EXPECT_EQ(sendCommandLine(frame, sender, UController::kCommandLineData, longLine, DWORD(longLine.size() + 1)), 1);
    ASSERT_EQ(app->startedTwice.size(), 1u);
    EXPECT_EQ(app->startedTwice[0], longLine); // no 255-character limit

    // Refused: no sender window, another identifier, an empty text, a block beyond the limit.
    EXPECT_EQ(sendCommandLine(frame, nullptr, UController::kCommandLineData, "a", 2), 0);
    EXPECT_EQ(sendCommandLine(frame, HWND(0x12345), UController::kCommandLineData, "a", 2), 0);
    EXPECT_EQ(sendCommandLine(frame, sender, 7, "a", 2), 0);
    // One character over the limit, and the terminator adds another byte. Sender and identifier
    // are valid here, so the size alone must cause the refusal.
    std::string big(UController::kMaxCommandLineData + 1, 'y');
    EXPECT_EQ(sendCommandLine(frame, sender, UController::kCommandLineData, big, DWORD(big.size() + 1)), 0);
    EXPECT_EQ(app->startedTwice.size(), 1u);
    // An empty text is accepted but tells the application nothing.
    sendCommandLine(frame, sender, UController::kCommandLineData, "", 1);
    EXPECT_EQ(app->startedTwice.size(), 1u);
    // A text without its terminator in the block ends at the block.
    std::string unterminated = "abcdef";
    // The block covers 3 of the 6 characters and no terminator, so the receiver has to stop at the
    // block's size and report "abc" instead of reading on to the "def" behind it.
    sendCommandLine(frame, sender, UController::kCommandLineData, unterminated, 3);
    ASSERT_EQ(app->startedTwice.size(), 2u);
    EXPECT_EQ(app->startedTwice[1], "abc");

    // The posted form with a global atom is not a way in any more.
    ATOM atom = GlobalAddAtomA("C:\\evil.xml");
    PostMessageA(frame, WM_USER + 42, atom, 0);
    MSG msg;
    // A posted message does nothing until it is dispatched. Emptying the frame's queue first makes
    // the unchanged count below meaningful.
    while (PeekMessageA(&msg, frame, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
    EXPECT_EQ(app->startedTwice.size(), 2u);
    GlobalDeleteAtom(atom);
    DestroyWindow(sender);
}

TEST_F(ControllerFixture, ShortPathInTheCommandLineBecomesLong)
{
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    // The name is too long for the 8.3 form and contains spaces, so its short form differs
    // wherever the volume keeps short names. The process id keeps runs at the same time apart.
    std::string longName =
        std::string(temp) + "uiloop long file name test " + std::to_string(GetCurrentProcessId()) + ".txt";
    HANDLE file = CreateFileA(longName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The path functions below need an existing file but not its contents, so the handle can go at
    // once.
    CloseHandle(file);
    char shortName[MAX_PATH] = {};
    GetShortPathNameA(longName.c_str(), shortName, sizeof shortName);
    char expected[MAX_PATH] = {};
    // The expected text is derived from the short path rather than taken from longName, because
    // the temporary folder may itself be given in short form and would then differ from the fully
    // expanded path.
    GetLongPathNameA(shortName, expected, sizeof expected);
    HWND sender = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    sendCommandLine(controller()->getFrameWindow(), sender, UController::kCommandLineData, shortName,
                    DWORD(strlen(shortName) + 1));
    ASSERT_EQ(app->startedTwice.size(), 1u);
    EXPECT_EQ(app->startedTwice[0], expected);
    DestroyWindow(sender);
    DeleteFileA(longName.c_str());
}

//------------------------------------------------------------------------------------------------------------
// A second start, as two real processes
//------------------------------------------------------------------------------------------------------------

namespace {

const char* const kSecondInstanceVariable = "UILOOP_SECOND_INSTANCE";

// Quits the loop once the second process has ended.
class SecondStartWatcher : public CmObject
{
    CM_CLASS_UNREGISTERED(SecondStartWatcher, CmObject)
public:
    // The handle is borrowed: the test closes it after the loop has ended and the exit code has
    // been read.
    explicit SecondStartWatcher(HANDLE process) : process(process) {}
    int32 handleMessage(FMessage& message) override
    {
        // A timeout of 0 only asks whether the process has ended. Waiting here would block the
        // loop, and the first process must go on handling messages to receive the hand-over.
        if (message.isNamed("Idle") && WaitForSingleObject(process, 0) == WAIT_OBJECT_0)
            UController::getInstance()->quit();
        return 1;
    }
    HANDLE process;
};

} // namespace

// Runs only as the second process of the test below: its start-up must fail after handing over its
// command line. The exit code tells the first process.
TEST(SecondInstance, Child)
{
    // The variable names the first process's application.
    char firstName[64] = {};
    // The call returns 0 when the variable is not set, which is the case in an ordinary run, so
    // the test is skipped there.
    if (!GetEnvironmentVariableA(kSecondInstanceVariable, firstName, sizeof firstName))
        GTEST_SKIP() << "only as the second process of SecondStartHandsItsCommandLineToTheFirst";
    bool failed = false;
    {
        TestApplication app(UController::kHiddenFrame, firstName);
        // All three must hold while the application object still exists: the start-up failed, the
        // end is requested, and no frame window was made.
        failed = UController::hasStartupFailed() && app.getController()->getServices()->isQuitRequested() &&
                 !app.getController()->getFrameWindow();
    }
    // Leaves at once, so GoogleTest's own result and the environments' TearDown play no part in
    // the child. The first process sees 0 for the expected refusal and 3 for anything else.
    ExitProcess(failed ? 0 : 3);
}

TEST_F(ControllerFixture, SecondStartHandsItsCommandLineToTheFirst)
{
    char program[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, program, sizeof program);
    // Longer than a global atom could carry.
    std::string argument = "\"C:\\Documents\\" + std::string(300, 'k') + ".fxb\"";
    std::string commandLine = std::string("\"") + program + "\" --gtest_filter=SecondInstance.Child " + argument;
    // CreateProcessA takes the command line as a pointer to writable characters, so the string is
    // copied into a buffer with its own terminator.
    std::vector<char> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back(0);
    // The child inherits the environment as it is when CreateProcessA runs, so the variable must
    // be set before that call.
    SetEnvironmentVariableA(kSecondInstanceVariable, uctest::testAppName());
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    BOOL started = CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                  &process);
    // Cleared as soon as the child has its copy. If it stayed set, SecondInstance.Child would no
    // longer be skipped in this process and would end it through ExitProcess.
    SetEnvironmentVariableA(kSecondInstanceVariable, nullptr);
    ASSERT_TRUE(started);
    CloseHandle(process.hThread);

    CmRef<SecondStartWatcher> watcher = cmNew<SecondStartWatcher>(process.hProcess);
    // The watcher must be registered before run(), since its quit() is what ends the loop. It is
    // removed again before the reference held here goes.
    controller()->addIdleReceiver(watcher.get());
    app->run();
    controller()->removeIdleReceiver(watcher.get());
    // Neither of the child's own codes, so a failed query cannot pass for a result. The loop ends
    // after the process has, so the code read is final.
    DWORD exitCode = 99;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hProcess);

    EXPECT_EQ(exitCode, 0u) << "the second start must end without a frame window";
    ASSERT_EQ(app->startedTwice.size(), 1u);
    const std::string& received = app->startedTwice[0];
    EXPECT_NE(received.find("--gtest_filter=SecondInstance.Child"), std::string::npos) << received;
    // Guards the subtraction below: the sizes are unsigned, and a shorter text would wrap to a
    // huge start position.
    ASSERT_GE(received.size(), argument.size());
    EXPECT_EQ(received.substr(received.size() - argument.size()), argument);
}

TEST(UControllerFacts, SystemVersionNumbers)
{
    struct Case
    {
        uint32 platform, major, minor;
        int32 expected;
    };
    // The results do not rise with the version: NT 5.2 gives 8 but NT 6.0 gives 7. Several systems
    // share 8, among them NT 6.1, NT 10.0 and Win32s, so callers cannot read the number as an
    // ordered version.
    const Case cases[] = {
        {VER_PLATFORM_WIN32_WINDOWS, 4, 0, 0},  {VER_PLATFORM_WIN32_WINDOWS, 4, 10, 3},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 90, 4}, {VER_PLATFORM_WIN32_NT, 3, 51, 1},
        {VER_PLATFORM_WIN32_NT, 4, 0, 2},       {VER_PLATFORM_WIN32_NT, 5, 0, 5},
        {VER_PLATFORM_WIN32_NT, 5, 1, 6},       {VER_PLATFORM_WIN32_NT, 5, 2, 8},
        {VER_PLATFORM_WIN32_NT, 6, 0, 7},       {VER_PLATFORM_WIN32_NT, 6, 1, 8},
        {VER_PLATFORM_WIN32_NT, 10, 0, 8},      {VER_PLATFORM_WIN32s, 3, 1, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UController::systemVersionOf(c.platform, c.major, c.minor), c.expected)
            << c.platform << " " << c.major << "." << c.minor;
}
