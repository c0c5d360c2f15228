/*
 * Drives the controller's message loop with real Win32 messages, framework messages posted through
 * the messenger, timers and idle passes, and checks the outcome mostly by comparing a log of
 * strings with the expected order. A typical test creates a hidden window, stores a lambda for its
 * procedure, posts WM_APP and runs the loop until a handler asks it to quit. Hooks stand in for
 * the alert and crash boxes, and scripted ticks for the clock. The window action, the alert list
 * and the crash box counter are static and outlive a test, so they are reset around each use.
 */
#include "core/CmRef.h"
#include "core/tests/CmTestWaitUntil.h"
#include "core/FDependencies.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "core/containers/CmNodeSteps.h"
#include "core/tests/CmWorkGrowth.h"
#include "core/threads/CmGuard.h"
#include "platform/UAlert.h"
#include "platform/crashlog/FCrashLog.h"
#include "platform/crashlog/FException.h"
#include "platform/crashlog/tests/FCrashLogTestFile.h"
#include "platform/crashlog/tests/FTestFaults.h"
#include "ui/platform/input/UController.h"
#include "app/menus/UMenuBar.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/input/UTimer.h"
#include "ui/platform/tests/UControllerTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

using uctest::ControllerFixture;
using uctest::LogReceiver;
using uctest::ScriptedInput;

namespace {

// A static list, because the show hook is a plain function pointer and cannot carry a capture to a
// list owned by the test.
std::vector<std::string>& shownAlerts()
{
    static std::vector<std::string> alerts;
    return alerts;
}

// A null text is stored as an empty string, since building a std::string from a null pointer is
// undefined.
void recordAlert(const char* text) { shownAlerts().push_back(text ? text : ""); }

// Routes the alerts into shownAlerts for the scope.
struct AlertCapture
{
    AlertCapture()
    {
        // The list keeps what an earlier test recorded, so it is emptied before the hook can add
        // to it.
        shownAlerts().clear();
        previous = UAlert::setShowHook(&recordAlert);
    }
    ~AlertCapture() { UAlert::setShowHook(previous); }
    // The hook that was set before this scope. The destructor puts it back, so nested captures
    // must end in reverse order.
    UAlert::ShowHook previous;
};

// A window of the test's own class whose procedure runs the test's action for WM_APP.
std::function<void(HWND)>& windowAction()
{
    // The stored lambdas capture locals of a test by reference. A test must therefore set this
    // back to nullptr before those locals go out of scope.
    static std::function<void(HWND)> action;
    return action;
}

// Runs inside the loop's own dispatch, so whatever the action does, a fault included, happens
// while the controller is handling a message. With no action set, WM_APP falls through to the
// default procedure.
LRESULT CALLBACK loopTestProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_APP && windowAction()) {
        windowAction()(window);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Returns a window that is never shown, as WS_POPUP is given without WS_VISIBLE. The caller owns
// it and must call DestroyWindow.
HWND makeTestWindow()
{
    // A window class can be registered only once per process under one name, and several tests
    // call this. The flag stays false after a failed registration, so the next call tries again.
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = &loopTestProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "UiLoopTestWindow";
        registered = RegisterClassA(&wc) != 0;
    }
    return CreateWindowExA(0, "UiLoopTestWindow", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

// Lives on the stack of a test, so the reference counts are constants and release() deletes
// nothing. It must be taken off the controller's listeners before its scope ends.
class CountingIdleListener : public UIdleListener
{
public:
    tresult CM_COMCALL queryInterface(const FUIDBytes, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 CM_COMCALL addRef() override { return 1; }
    uint32 CM_COMCALL release() override { return 1; }
    void CM_COMCALL onIdle() override
    {
        // Counted before the action runs, so a listener that removes itself in its action still
        // shows the call.
        ++calls;
        if (action)
            action();
    }
    int calls = 0;
    std::function<void()> action;
};

// Answers the crash box with OK, so no dialog waits for a user during the run.
int32 answerOk(const char*) { return IDOK; }

} // namespace

// One window message starts everything. Its action defers signal 5 and posts First and Second; the
// signal goes out before both posted messages, which keep their order. First defers signal 7,
// which has to wait for the next delivery and so lands behind Second.
TEST_F(ControllerFixture, LoopDeliversDeferredSignalsAndPostedMessagesInOrder)
{
    std::vector<std::string> log;
    CmRef<LogReceiver> subjectA = cmNew<LogReceiver>();
    CmRef<LogReceiver> subjectB = cmNew<LogReceiver>();
    CmRef<LogReceiver> watcherA = cmNew<LogReceiver>(&log, "A.");
    CmRef<LogReceiver> watcherB = cmNew<LogReceiver>(&log, "B.");
    subjectA->addDependent(watcherA.get());
    subjectB->addDependent(watcherB.get());
    CmRef<LogReceiver> receiver = cmNew<LogReceiver>(&log, "posted.");
    receiver->action = [&](FMessage& message) {
        if (message.isNamed("First"))
            subjectB->deferSignal(7); // delivered by the pass after the posted messages
        else
            controller()->quit();
    };

    HWND window = makeTestWindow();
    // The work starts from a window message, so that the signal and both posts are made while the
    // loop is already running.
    windowAction() = [&](HWND) {
        log.push_back("window");
        subjectA->deferSignal(5);
        FMessenger::instance()->post(receiver.get(), new FMessage("First"));
        FMessenger::instance()->post(receiver.get(), new FMessage("Second"));
    };
    PostMessageA(window, WM_APP, 0, 0);
    app->run();
    windowAction() = nullptr;
    DestroyWindow(window);

    // Second asks for the quit, yet B.update:7 is expected behind it: a signal deferred before the
    // quit must still be delivered before the loop ends.
    const std::vector<std::string> expected = {"window", "A.update:5", "posted.First", "posted.Second",
                                               "B.update:7"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(app->startups, 1);
    EXPECT_EQ(app->quitQuestions, 1);
    char title[64] = {};
    GetWindowTextA(controller()->getFrameWindow(), title, sizeof title);
    EXPECT_STREQ(title, uctest::testAppName());
    // The dependents are taken off while subjects and watchers are both still alive.
    subjectA->removeDependent(watcherA.get());
    subjectB->removeDependent(watcherB.get());
}

TEST_F(ControllerFixture, RefusedQuitKeepsTheLoopRunning)
{
    // Only the first quit question is answered with a refusal; the second one lets the loop end,
    // which makes two questions in total.
    app->refuseQuit = 1;
    CmRef<LogReceiver> receiver = cmNew<LogReceiver>();
    receiver->action = [&](FMessage&) { controller()->quit(); };
    // The first quit is refused; the receiver asks again from the idle pass.
    controller()->addIdleReceiver(receiver.get());
    app->run();
    controller()->removeIdleReceiver(receiver.get());
    EXPECT_EQ(app->quitQuestions, 2);
    // A lower bound, because two quit requests need two idle calls, while further passes in
    // between do no harm.
    EXPECT_GE(receiver->count, 2);
    EXPECT_TRUE(controller()->isQuitFlagSet());
}

TEST_F(ControllerFixture, StartUpFailureDispatchesNothing)
{
    // The quit is requested before the loop starts, so run() must return without delivering the
    // posted message and without asking the quit question.
    controller()->quit();
    CmRef<LogReceiver> receiver = cmNew<LogReceiver>();
    FMessenger::instance()->post(receiver.get(), new FMessage("Never"));
    controller()->run(app);
    EXPECT_EQ(receiver->count, 0);
    EXPECT_EQ(app->quitQuestions, 0);
    // The message is still queued in the messenger, which is shared by all tests. Cancelling it
    // keeps it from being delivered to this receiver later.
    FMessenger::instance()->cancelPosted(receiver.get());
}

// Covers two ways into a fault: a window procedure called by the loop's dispatch, and a receiver
// called by the messenger's delivery. After both, the loop must still deliver AfterCrash and then
// Ping, whose handler ends it.
TEST_F(ControllerFixture, CrashInAHandlerIsLoggedAndTheLoopGoesOn)
{
    FCrashLogTestFile crashLog;
    const char* logPath = getCrashLogPath();
    {
        // Text is put into the log beforehand to show that crash reports are appended and do not
        // replace the file. Binary mode keeps the line end exactly as written.
        FILE* f = fopen(logPath, "ab");
        ASSERT_TRUE(f);
        fputs("earlier report\r\n", f);
        fclose(f);
    }
    // With silence off, the crash box is asked for, and the hook set next answers it.
    FCrashLogDetail::setSilenced(false);
    FCrashAnswerFunction previous = setCrashMessageHook(&answerOk);

    std::vector<std::string> log;
    CmRef<LogReceiver> receiver = cmNew<LogReceiver>(&log);
    receiver->action = [&](FMessage& message) {
        if (message.isNamed("Crash")) {
            // The pointer is volatile so that the compiler cannot reason about the null write and
            // drop it.
            volatile int* nowhere = nullptr;
            *nowhere = 1;
        } else if (message.isNamed("Ping")) {
            controller()->quit();
        }
    };
    // Once the crash happened, the idle pass posts one more message (the messages that waited behind
    // the faulting one go out with the next delivery).
    CmRef<LogReceiver> pinger = cmNew<LogReceiver>();
    bool pinged = false;
    pinger->action = [&](FMessage&) {
        // The log gets its first entry when Crash arrives, so a non-empty log means that the
        // receiver's fault has happened. Without the pinged flag, every later idle pass would post
        // another Ping.
        if (!pinged && !log.empty()) {
            pinged = true;
            FMessenger::instance()->post(receiver.get(), new FMessage("Ping"));
        }
    };
    controller()->addIdleReceiver(pinger.get());
    HWND window = makeTestWindow();
    windowAction() = [&](HWND) {
        // Address 16 lies in the lowest 64 KB of the address space, which Windows keeps unmapped,
        // so the write raises an access violation without being a plain null pointer.
        volatile uintptr_t nowhere = 16;
        *reinterpret_cast<volatile int*>(nowhere) = 2;
    };
    PostMessageA(window, WM_APP, 0, 0);
    FMessenger::instance()->post(receiver.get(), new FMessage("Crash"));
    FMessenger::instance()->post(receiver.get(), new FMessage("AfterCrash"));
    // Set before the run so that the check afterwards can show that recovering from a fault ends
    // the suspension.
    controller()->setMouseTrackingSuspended(true);
    app->run();
    controller()->removeIdleReceiver(pinger.get());
    windowAction() = nullptr;
    DestroyWindow(window);
    // The hook and the window are put back before the ASSERT below, which would leave the test at
    // once on failure.
    setCrashMessageHook(previous);

    const std::vector<std::string> expected = {"Crash", "AfterCrash", "Ping"};
    EXPECT_EQ(log, expected); // the loop went on after the crash
    EXPECT_FALSE(controller()->isMouseTrackingSuspended());
    FILE* f = fopen(logPath, "rb");
    ASSERT_TRUE(f);
    std::string content;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        content.append(buffer, n);
    fclose(f);
    size_t earlier = content.find("earlier report");
    ASSERT_NE(earlier, std::string::npos);
    // Reports of both faults follow the earlier text.
    std::string after = content.substr(earlier);
    // One report comes from the window procedure and one from the receiver. The start of the text
    // is printed if the count differs.
    EXPECT_EQ(testfaults::countAccessFaultReports(after), 2u) << after.substr(0, 400);
}

// An FException that leaves a receiver must not end the loop: its text is shown as an alert and
// the next delivery goes on with Quit. The notification was posted last, behind Quit, and still
// has to be shown before the loop ends.
TEST_F(ControllerFixture, FrameworkExceptionBecomesAnAlert)
{
    AlertCapture alerts;
    CmRef<LogReceiver> receiver = cmNew<LogReceiver>();
    receiver->action = [&](FMessage& message) {
        if (message.isNamed("Throw"))
            throw FException(3, "Disk full");
        controller()->quit();
    };
    FMessenger::instance()->post(receiver.get(), new FMessage("Throw"));
    FMessenger::instance()->post(receiver.get(), new FMessage("Quit"));
    controller()->postNotification("Plain words");
    app->run();
    ASSERT_EQ(shownAlerts().size(), 2u);
    EXPECT_EQ(shownAlerts()[0], "Disk full");
    EXPECT_EQ(shownAlerts()[1], "Plain words");
}

TEST_F(ControllerFixture, NotificationAndTrackingMessages)
{
    AlertCapture alerts;
    // A new message starts with one reference, which adopt takes over without adding another.
    CmRef<FMessage> withText = CmRef<FMessage>::adopt(new FMessage("Notification"));
    withText->setString("Text", "Saved");
    EXPECT_EQ(controller()->handleMessage(*withText), 1);
    CmRef<FMessage> empty = CmRef<FMessage>::adopt(new FMessage("Notification"));
    // A notification without a Text entry counts as handled but shows nothing, which is why only
    // one alert is expected at the end.
    EXPECT_EQ(controller()->handleMessage(*empty), 1);
    CmRef<FMessage> track = CmRef<FMessage>::adopt(new FMessage("triggerMouseMove"));
    EXPECT_EQ(controller()->handleMessage(*track), 1);
    CmRef<FMessage> other = CmRef<FMessage>::adopt(new FMessage("Other"));
    // The result 0 tells the caller that the controller does not know this message.
    EXPECT_EQ(controller()->handleMessage(*other), 0);
    ASSERT_EQ(shownAlerts().size(), 1u);
    EXPECT_EQ(shownAlerts()[0], "Saved");
}

TEST_F(ControllerFixture, IdlePassFeedsReceiversAndListenersThatChangeDuringThePass)
{
    ScriptedInput input;
    // As an int32 this value is -2147483643, so the receivers must log that negative number and
    // not 2147483653.
    input.ticks = 0x80000005u; // sign-extended into "CurrentTicks"
    std::vector<std::string> log;
    CmRef<LogReceiver> first = cmNew<LogReceiver>(&log, "1.");
    CmRef<LogReceiver> second = cmNew<LogReceiver>(&log, "2.");
    CmRef<LogReceiver> late = cmNew<LogReceiver>(&log, "3.");
    // The first leaves and brings in a third; the count is read again after each call.
    first->action = [&](FMessage&) {
        controller()->removeIdleReceiver(first.get());
        controller()->addIdleReceiver(late.get());
    };
    controller()->addIdleReceiver(first.get());
    controller()->addIdleReceiver(second.get());
    // Adding a null receiver must have no effect; the expected log holds entries of the real
    // receivers only.
    controller()->addIdleReceiver(nullptr);

    CountingIdleListener a, b;
    // The listener removes itself from inside its own call, which changes the list while the pass
    // is going over it.
    a.action = [&] { controller()->getServices()->removeIdleListener(&a); };
    UControllerServices* services = controller()->getServices();
    EXPECT_EQ(services->addIdleListener(&a), kResultOk);
    EXPECT_EQ(services->addIdleListener(&b), kResultOk);

    EXPECT_TRUE(controller()->idle(false));
    std::string ticks = std::to_string(int64(int32(0x80000005u)));
    // The pass walks what it started with: first's removal skips nobody, and late joins the next pass.
    const std::vector<std::string> expected = {"1.Idle:" + ticks, "2.Idle:" + ticks};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 1); // a's removal does not make the pass pass over b
    // The listener has already removed itself during the pass, so a second removal finds nothing
    // and reports an invalid argument.
    EXPECT_EQ(services->removeIdleListener(&a), kInvalidArgument);

    log.clear();
    controller()->idle(false);
    const std::vector<std::string> next = {"2.Idle:" + ticks, "3.Idle:" + ticks};
    EXPECT_EQ(log, next);
    EXPECT_EQ(b.calls, 2);

    // While suspended, no pass runs (and passes do not nest).
    EXPECT_FALSE(controller()->setIdleSuspended(true));
    log.clear();
    controller()->idle(false);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(controller()->setIdleSuspended(false));

    controller()->removeIdleReceiver(second.get());
    controller()->removeIdleReceiver(late.get());
    EXPECT_EQ(services->removeIdleListener(&b), kResultOk);
}

// Passes that come from the timer are spaced 10 ms apart, and one that comes too early sleeps for
// part of the gap. The scripted input supplies the ticks and records each sleep, so the test takes
// no real time.
TEST_F(ControllerFixture, TimerDrivenPassesKeepTheirPace)
{
    ScriptedInput input;
    input.ticks = 5000;
    controller()->idle(true); // sets the next due tick to 5010
    EXPECT_TRUE(input.sleeps.empty());
    input.ticks = 5002; // 8 ms early: sleeps 5
    controller()->idle(true);
    ASSERT_EQ(input.sleeps.size(), 1u);
    EXPECT_EQ(input.sleeps[0], 5u);
    // The due tick counts from the end of the sleep: 5002 plus 5 plus 10 gives 5017. At 5013 only
    // 4 ms are missing, which is too little to sleep for.
    input.ticks = 5013; // due at 5017; 4 ms early: no sleep
    controller()->idle(true);
    EXPECT_EQ(input.sleeps.size(), 1u);
    controller()->idle(false); // not from the timer: never sleeps
    EXPECT_EQ(input.sleeps.size(), 1u);
}

TEST_F(ControllerFixture, TimersSendTimerMessagesUntilRemoved)
{
    std::vector<std::string> log;
    CmRef<LogReceiver> target = cmNew<LogReceiver>(&log);
    UTimer* timer = nullptr;
    UTimer* seen = nullptr;
    int32 argument = 0;
    // The message carries the timer itself as an object, and the argument given to addTimer is
    // read back from it. The first tick ends the loop.
    target->action = [&](FMessage& message) {
        seen = static_cast<UTimer*>(message.getObject("Timer"));
        argument = seen ? seen->getArgument() : 0;
        controller()->quit();
    };
    timer = controller()->addTimer(target.get(), 42, 15);
    ASSERT_NE(timer, nullptr);
    EXPECT_NE(timer->getTimerId(), 0u);
    app->run();
    EXPECT_EQ(seen, timer);
    EXPECT_EQ(argument, 42);
    EXPECT_EQ(log[0], "Timer");

    timer->incRef(); // keep it readable after the removal
    controller()->removeTimer(timer);
    // An id of 0 marks a timer that no longer runs; while it runs, the id is not 0.
    EXPECT_EQ(timer->getTimerId(), 0u);
    int before = target->count;
    // A timer message for a removed timer is ignored.
    controller()->dispatchTimer(timer);
    // WM_TIMER carries the timer's pointer in wParam, as a late message in the queue would. The
    // controller must recognise it as one of its current timers before telling the target.
    SendMessageA(controller()->getFrameWindow(), WM_TIMER, reinterpret_cast<WPARAM>(timer), 0);
    EXPECT_EQ(target->count, before);
    timer->decRef();
}

TEST_F(ControllerFixture, TheControllersEndStopsAndForgetsItsTimers)
{
    CmRef<LogReceiver> target = cmNew<LogReceiver>();
    UTimer* running = controller()->addTimer(target.get(), 2, 10);
    ASSERT_NE(running->getTimerId(), 0u);
    running->incRef(); // the owner's release comes after the controller's end
    // The application is destroyed while the timer still runs, without a removeTimer call, so
    // stopping it is up to the controller's end.
    app->destroy(1);
    app = new uctest::TestApplication(UController::kHiddenFrame);
    EXPECT_EQ(running->getTimerId(), 0u);
    // The next controller knows nothing of it.
    controller()->dispatchTimer(running);
    EXPECT_EQ(target->count, 0);
    running->decRef();
}

// Many timers (a skin of many scrolling displays): each tick, each removal and each message for a timer
// already gone finds its timer without a walk over the others.
TEST_F(ControllerFixture, EachTimerIsFoundWithoutAWalkOverTheOthers)
{
    // Does the whole life of n timers and returns how many container elements were visited. All n
    // are added, the even ones removed, all dispatched, then the odd ones removed and all
    // dispatched again.
    auto work = [this](int32_t n) {
        std::vector<int32> told;
        CmRef<LogReceiver> target = cmNew<LogReceiver>();
        target->action = [&told](FMessage& message) {
            told.push_back(static_cast<UTimer*>(message.getObject("Timer"))->getArgument());
        };
        std::vector<UTimer*> timers;
        const int64_t before = cmElementVisits();
        // The interval is about 24.8 days, so no timer fires by itself; ticks come only from the
        // dispatchTimer calls below.
        for (int32 i = 0; i < n; ++i)
            timers.push_back(controller()->addTimer(target.get(), i, 0x7FFFFFFF));
        for (UTimer* timer : timers)
            timer->incRef(); // readable after removal
        for (int32 i = 0; i < n; i += 2)
            controller()->removeTimer(timers[size_t(i)]);
        for (UTimer* timer : timers)
            controller()->dispatchTimer(timer);
        for (int32 i = 1; i < n; i += 2)
            controller()->removeTimer(timers[size_t(i)]);
        for (UTimer* timer : timers)
            controller()->dispatchTimer(timer);
        // The difference is taken before the timers are released, so that only adding, removing
        // and dispatching are measured.
        const int64_t visits = cmElementVisits() - before;
        for (UTimer* timer : timers)
            timer->decRef();
        // Only the odd timers were alive in the first dispatch round, and none in the second. With
        // n = 200 that gives 1, 3 and so on up to 199, each told once.
        std::vector<int32> expected;
        for (int32 i = 1; i < n; i += 2)
            expected.push_back(i);
        EXPECT_EQ(told, expected);
        return visits;
    };
    std::string shown;
    // A walk over all timers for each lookup would make the visits grow with the square of n and
    // break this bound.
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 200, 10, shown)) << shown;
}

TEST_F(ControllerFixture, PendingInputAndFlushing)
{
    std::vector<std::string> log;
    CmRef<LogReceiver> receiver = cmNew<LogReceiver>(&log);
    MSG msg;
    // Messages left in the thread's queue are dropped without dispatch, so that the next call
    // really finds nothing waiting.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        ;
    FMessenger::instance()->post(receiver.get(), new FMessage("Posted"));
    // Nothing waits: delivers the posted messages and returns without blocking.
    EXPECT_TRUE(controller()->dispatchOrDeliver());
    EXPECT_EQ(log.size(), 1u);

    HWND window = makeTestWindow();
    int handled = 0;
    windowAction() = [&](HWND) { ++handled; };
    PostMessageA(window, WM_APP, 0, 0);
    EXPECT_TRUE(controller()->hasPendingInput());
    // While flushing is suppressed, the message stays in the queue. The second flush can therefore
    // still handle it, which brings the count to 1.
    controller()->setFlushSuppressed(true);
    controller()->flushMessages();
    EXPECT_EQ(handled, 0);
    controller()->setFlushSuppressed(false);
    controller()->flushMessages();
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(controller()->processPendingMessages(), 1);
    windowAction() = nullptr;
    DestroyWindow(window);
}

//------------------------------------------------------------------------------------------------------------
// Frame messages, activation, menus, scheduled activation and idle views
//------------------------------------------------------------------------------------------------------------

namespace {

// A window that logs its activation calls and may send the frame a message when it is closed.
class LoopWindow : public UWindow
{
    CM_CLASS_UNREGISTERED(LoopWindow, UWindow)
public:
    // The log is a raw pointer, so the vector must outlive the window. The tests declare the log
    // first for that reason.
    LoopWindow(const char* name, std::vector<std::string>* log) : UWindow(URect(0, 0, 50, 50), 0, name), log(log) {}
    bool setActiveState(bool active) override
    {
        log->push_back(std::string(getTitle().text()) + (active ? ".active" : ".inactive"));
        return UWindow::setActiveState(active);
    }
    // Only logs and reports success; the base class is not called.
    bool onActivated() override
    {
        log->push_back(std::string(getTitle().text()) + ".activated");
        return true;
    }
    void onIdle(uint32 ticks) override { log->push_back(std::string(getTitle().text()) + ".idle:" + std::to_string(ticks)); }
    void close() override
    {
        // Runs before the base class closes the window, so the callback acts while the window
        // still counts as open.
        if (onClose)
            onClose();
        UWindow::close();
    }
    std::vector<std::string>* log;
    std::function<void()> onClose;
};

// Counts the calls and passes them on to the base class, so the menu bar behaves as usual while
// being watched.
class CountingMenuBar : public UMenuBar
{
    CM_CLASS_UNREGISTERED(CountingMenuBar, UMenuBar)
public:
    void refresh() override
    {
        ++refreshes;
        UMenuBar::refresh();
    }
    void attach(UWindow* window) override
    {
        ++attaches;
        UMenuBar::attach(window);
    }
    int refreshes = 0;
    int attaches = 0;
};

} // namespace

TEST_F(ControllerFixture, QuitCheckRunsOnceEvenWhenAWindowClosesTheFrame)
{
    std::vector<std::string> log;
    CmRef<LoopWindow> window = cmNew<LoopWindow>("doc", &log);
    controller()->addDocumentWindow(window.get());
    // Closing the window for the quit sends the frame another WM_CLOSE.
    window->onClose = [&] { SendMessageA(controller()->getFrameWindow(), WM_CLOSE, 0, 0); };
    PostMessageA(controller()->getFrameWindow(), WM_CLOSE, 0, 0);
    app->run();
    EXPECT_EQ(app->quitQuestions, 1);
    EXPECT_EQ(controller()->getDesktop()->countWindows(), 0);
    EXPECT_TRUE(IsWindow(controller()->getFrameWindow()));
}

TEST_F(ControllerFixture, EndOfSessionClosesAllWindows)
{
    struct Case
    {
        bool modalLoop; // a running modal loop keeps the windows open
        LRESULT answer;
        bool quit;
    };
    // The refused case comes first, because the other one sets the quit flag and nothing in this
    // test clears it again.
    const Case cases[] = {{true, FALSE, false}, {false, TRUE, true}};
    for (const Case& c : cases) {
        std::vector<std::string> log;
        CmRef<LoopWindow> window = cmNew<LoopWindow>("doc", &log);
        controller()->addDocumentWindow(window.get());
        controller()->setModalRunning(c.modalLoop);
        EXPECT_EQ(SendMessageA(controller()->getFrameWindow(), WM_QUERYENDSESSION, 0, 0), c.answer);
        controller()->setModalRunning(false);
        EXPECT_EQ(controller()->isQuitFlagSet(), c.quit);
        EXPECT_EQ(controller()->isQuitCheckRunning(), c.quit);
        EXPECT_EQ(controller()->getDesktop()->countWindows(), c.quit ? 0 : 1);
        // In the modal case the window is still open here and has to leave the controller before
        // its log goes away.
        controller()->windowClosed(window.get());
    }
}

TEST_F(ControllerFixture, EndOfSessionEndsTheLoopWithoutTheQuitQuestion)
{
    HWND window = makeTestWindow();
    // Nobody calls quit() in this test: the loop ends only because the session query, sent from
    // inside it, sets the quit flag.
    windowAction() = [&](HWND) { SendMessageA(controller()->getFrameWindow(), WM_QUERYENDSESSION, 0, 0); };
    PostMessageA(window, WM_APP, 0, 0);
    app->run();
    windowAction() = nullptr;
    DestroyWindow(window);
    EXPECT_EQ(app->quitQuestions, 0);
    EXPECT_TRUE(controller()->isQuitFlagSet());
}

TEST_F(ControllerFixture, ApplicationActivationFollowsTheFrame)
{
    std::vector<std::string> log;
    HWND window = makeTestWindow();
    // The sends return only after the frame has handled them, so the state can be read on the next
    // line.
    windowAction() = [&](HWND) {
        HWND frame = controller()->getFrameWindow();
        SendMessageA(frame, WM_ACTIVATEAPP, FALSE, 0);
        log.push_back(controller()->getServices()->isApplicationActive() ? "active" : "inactive");
        SendMessageA(frame, WM_ACTIVATEAPP, TRUE, 0);
        log.push_back(controller()->getServices()->isApplicationActive() ? "active" : "inactive");
        SendMessageA(frame, WM_ACTIVATEAPP, TRUE, 0); // no change: the application is not told again
        controller()->quit();
    };
    PostMessageA(window, WM_APP, 0, 0);
    app->run();
    windowAction() = nullptr;
    DestroyWindow(window);
    // The extra parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    EXPECT_EQ(log, (std::vector<std::string>{"inactive", "active"}));
    EXPECT_EQ(app->activations, (std::vector<bool>{false, true}));
}

TEST_F(ControllerFixture, MenuBarsAreRefreshedAfterTheMessage)
{
    CmRef<CountingMenuBar> bar = cmNew<CountingMenuBar>();
    bar->incRef(); // the controller keeps the reference it is given
    EXPECT_TRUE(controller()->setMenuBar(bar.get()));
    EXPECT_EQ(controller()->getMenuBar(), bar.get());
    EXPECT_EQ(bar->attaches, 0); // a first menu bar waits for the loop
    controller()->requestMenuRefresh(nullptr); // the main menu bar
    controller()->requestMenuRefresh(bar.get()); // already pending: not queued twice
    EXPECT_TRUE(bar->getFlags() & UMenuBar::kRefreshPending);
    EXPECT_EQ(bar->refreshes, 0);
    // WM_NULL does nothing by itself. It gives dispatchNextMessage a message to take, after which
    // the pending refresh is carried out.
    PostMessageA(controller()->getFrameWindow(), WM_NULL, 0, 0);
    controller()->dispatchNextMessage();
    EXPECT_EQ(bar->refreshes, 1);
    EXPECT_FALSE(bar->getFlags() & UMenuBar::kRefreshPending);
    // The loop attaches the first menu bar when it starts and detaches it at its end.
    controller()->quit();
    controller()->run(app);
    EXPECT_EQ(bar->attaches, 1);
    EXPECT_FALSE(bar->isAttached());
}

TEST_F(ControllerFixture, ClosedWindowHandsTheActivationToTheNextOne)
{
    ScriptedInput input;
    std::vector<std::string> log;
    CmRef<LoopWindow> back = cmNew<LoopWindow>("back", &log);
    CmRef<LoopWindow> front = cmNew<LoopWindow>("front", &log);
    controller()->addDocumentWindow(back.get());
    controller()->addDocumentWindow(front.get());
    controller()->setActiveWindow(front.get(), true);
    EXPECT_TRUE(controller()->isActiveWindow(front.get()));
    EXPECT_FALSE(controller()->isActiveWindow(back.get()));
    log.clear();
    // Closing the active window leaves no active window for the moment. The window behind it is
    // only scheduled, and the next idle pass calls setActiveState and then onActivated on it.
    front->close();
    EXPECT_EQ(controller()->getActiveWindow(), nullptr);
    EXPECT_TRUE(log.empty()); // the activation waits for the idle pass
    controller()->idle(false);
    EXPECT_EQ(log, (std::vector<std::string>{"back.active", "back.activated"}));
    log.clear();
    controller()->idle(false); // scheduled once
    EXPECT_TRUE(log.empty());
    controller()->windowClosed(back.get());
}

TEST_F(ControllerFixture, IdleViewsGetTheTicks)
{
    ScriptedInput input;
    input.ticks = 4242;
    std::vector<std::string> log;
    CmRef<LoopWindow> first = cmNew<LoopWindow>("first", &log);
    CmRef<LoopWindow> second = cmNew<LoopWindow>("second", &log);
    controller()->setIdleView(first.get(), true);
    controller()->setIdleView(second.get(), true);
    // Adding a view a second time must neither give it two calls per pass nor change its place in
    // the order.
    controller()->setIdleView(first.get(), true); // once only
    controller()->idle(false);
    EXPECT_EQ(log, (std::vector<std::string>{"first.idle:4242", "second.idle:4242"}));
    log.clear();
    controller()->viewRemoved(first.get()); // a view that leaves the tree leaves the idle views
    controller()->idle(false);
    EXPECT_EQ(log, (std::vector<std::string>{"second.idle:4242"}));
    controller()->setIdleView(second.get(), false);
}

TEST_F(ControllerFixture, CurrentTicksComeFromTheMessage)
{
    ScriptedInput input;
    HWND window = makeTestWindow();
    uint32 seen = 0;
    windowAction() = [&](HWND) { seen = controller()->getCurrentTicks(); };
    PostMessageA(window, WM_APP, 0, 0);
    // Other messages may wait in front of the test's own, so messages are dispatched until the
    // action has stored a tick or nothing is left.
    while (controller()->hasPendingInput() && !seen)
        controller()->dispatchNextMessage();
    EXPECT_EQ(seen, UController::getCurrentMessage().time);
    // During a menu loop the clock is read.
    input.ticks = 123456;
    SendMessageA(controller()->getFrameWindow(), WM_ENTERMENULOOP, 0, 0);
    EXPECT_EQ(controller()->getCurrentTicks(), 123456u);
    SendMessageA(controller()->getFrameWindow(), WM_EXITMENULOOP, 0, 0);
    input.ticks = 999;
    // The scripted clock now says 999, but outside the menu loop it is not read. The value stored
    // during the menu loop stays until another message brings its own time.
    EXPECT_EQ(controller()->getCurrentTicks(), 123456u); // the last message time, stored from the clock
    windowAction() = nullptr;
    DestroyWindow(window);
}

namespace {

int loopCrashBoxes = 0;

// Cancel is the answer that silences the crash box for the rest of the run, and the counter shows
// how often the box was asked for.
int32 answerCancel(const char*)
{
    ++loopCrashBoxes;
    return IDCANCEL;
}

} // namespace

TEST_F(ControllerFixture, CancelSilencesTheCrashBoxForTheRun)
{
    FCrashLogTestFile crashLog;
    FCrashLogDetail::setSilenced(false);
    loopCrashBoxes = 0;
    FCrashAnswerFunction previous = setCrashMessageHook(&answerCancel);
    std::vector<std::string> log;
    CmRef<LogReceiver> receiver = cmNew<LogReceiver>(&log);
    receiver->action = [&](FMessage& message) {
        if (message.isNamed("Crash")) {
            volatile int* nowhere = nullptr;
            *nowhere = 1;
        } else if (message.isNamed("Quit")) {
            controller()->quit();
        }
    };
    // Each fault leaves the message behind it for the next delivery.
    for (const char* name : {"Crash", "Between", "Crash", "Quit"})
        FMessenger::instance()->post(receiver.get(), new FMessage(name));
    app->run();
    setCrashMessageHook(previous);
    // Read before the flag is reset, because the reset keeps the silence from reaching later
    // tests.
    bool silenced = FCrashLogDetail::isSilenced();
    FCrashLogDetail::setSilenced(false);
    EXPECT_EQ(loopCrashBoxes, 1); // the second fault shows no box
    EXPECT_TRUE(silenced);
    EXPECT_EQ(log, (std::vector<std::string>{"Crash", "Between", "Crash", "Quit"}));
}

namespace {

// Carries two pointers through the single parameter of a thread function. It lives on the test's
// stack and does not own what it points to.
struct IdleThreadWork
{
    UController* controller;
    CmObject* receiver;
};

DWORD WINAPI addAndRemoveIdleReceiver(LPVOID p)
{
    IdleThreadWork* work = static_cast<IdleThreadWork*>(p);
    work->controller->addIdleReceiver(work->receiver);
    work->controller->removeIdleReceiver(work->receiver);
    return 0;
}

} // namespace

TEST_F(ControllerFixture, FaultsInIdleReceiversAndTimersLeaveNoFlagSetAndNoLockHeld)
{
    bool previousSilence = FCrashLogDetail::isSilenced();
    // With silence on, the faults below show no crash box, so no answer hook is needed.
    FCrashLogDetail::setSilenced(true);
    std::vector<std::string> log;
    CmRef<LogReceiver> faulty = cmNew<LogReceiver>(&log, "F.");
    CmRef<LogReceiver> plugin = cmNew<LogReceiver>(&log, "P.");
    faulty->action = [&](FMessage&) {
        volatile uintptr_t nowhere = 20;
        *reinterpret_cast<volatile int*>(nowhere) = 1;
    };
    controller()->addIdleReceiver(faulty.get());
    // Added behind the faulty receiver on purpose: its count shows whether a pass goes on after
    // the fault.
    controller()->addIdleReceiver(plugin.get());
    CountingIdleListener listener;
    controller()->getServices()->addIdleListener(&listener);

    // As inside the loop: the pass runs under an outer guard of its own.
    for (int pass = 0; pass < 2; ++pass)
        EXPECT_TRUE(cmGuarded([&] { controller()->idle(false); }, &cmFilterExecuteHandler)) << pass;
    EXPECT_EQ(plugin->count, 2) << "the receivers behind the fault get every pass";
    EXPECT_EQ(listener.calls, 2);
    // The call returns the former state. A flag left set by the faulting pass would come back as
    // true and would stop every later pass.
    EXPECT_FALSE(controller()->setIdleSuspended(false)) << "the pass gave its flag back";

    // Another thread adds and removes idle receivers: the idle lock is free.
    CmRef<LogReceiver> other = cmNew<LogReceiver>();
    IdleThreadWork work{controller(), other.get()};
    // A lock that its owner may enter again would look free from this thread even if it were still
    // held, so a second thread has to try it.
    HANDLE thread = CreateThread(nullptr, 0, &addAndRemoveIdleReceiver, &work, 0, nullptr);
    EXPECT_TRUE(testwait::signalled(thread, "the other thread to add and remove its idle receiver")) << "the idle lock was left held";
    CloseHandle(thread);
    controller()->removeIdleReceiver(faulty.get());
    controller()->removeIdleReceiver(plugin.get());
    controller()->getServices()->removeIdleListener(&listener);

    // A timer whose target faults: the timer message is released and the timer keeps working.
    FMessage* kept = nullptr;
    CmRef<LogReceiver> target = cmNew<LogReceiver>();
    target->action = [&](FMessage& message) {
        if (!kept) {
            kept = &message;
            // The extra reference keeps the message readable after the fault. If the dispatch
            // releases its own, exactly one is left.
            message.incRef();
            volatile uintptr_t nowhere = 24;
            *reinterpret_cast<volatile int*>(nowhere) = 1;
        }
    };
    UTimer* timer = controller()->addTimer(target.get(), 1, 1000);
    EXPECT_TRUE(cmGuarded([&] { controller()->dispatchTimer(timer); }, &cmFilterExecuteHandler));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->getRefCount(), 1) << "only the test's own hold on the timer message is left";
    kept->decRef();
    // kept is still not null, so the action takes the path without a fault. The count of 2 shows
    // that the timer reached its target again.
    controller()->dispatchTimer(timer);
    EXPECT_EQ(target->count, 2);
    controller()->removeTimer(timer);
    FCrashLogDetail::setSilenced(previousSilence);
}
