// Helpers for the UI controller tests: an application that records what the controller tells it, a
// scripted input source, a receiver that logs what reaches it, and a fixture that builds the application
// (and so the controller) in the hidden frame mode.
#pragma once

#include "app/UApplication.h"
#include "core/CmObject.h"
#include "core/FMessage.h"
#include "core/tests/CmTestWaitUntil.h"
#include "platform/tests/FStartupHooksAside.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UInputSource.h"
#include "ui/views/layout/UView.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace uctest {

// An application name of the tests: the base with the process id, so that the frame placement stored
// under the name's registry key keeps two runs side by side apart. Each name is made once per process.
inline std::map<std::string, std::string>& processAppNames()
{
    static std::map<std::string, std::string> names;
    return names;
}

inline const char* processAppName(const char* base)
{
    std::string& name = processAppNames()[base];
    if (name.empty())
        name = std::string(base) + std::to_string(GetCurrentProcessId());
    return name.c_str();
}

// The application name of most tests: the frame class is this name + "FrameWindowClass".
inline const char* testAppName() { return processAppName("UiLoopTestApp"); }

class TestApplication : public UApplication
{
    CM_CLASS_UNREGISTERED(TestApplication, UApplication)
public:
    TestApplication(int32 mode, const char* name = testAppName(), int32 hidden = 0) : UApplication(mode, name, hidden != 0) {}

    // The start-up runs without the test program's start-up hooks, which stay for the tests after it.
    void run() override
    {
        fstartup_test::StartupHooksAside aside;
        UApplication::run();
    }

    void startup() override { ++startups; }
    void setActive(bool state) override
    {
        UApplication::setActive(state);
        activations.push_back(state);
    }
    bool canQuit() override
    {
        ++quitQuestions;
        if (refuseQuit > 0) {
            --refuseQuit;
            return false;
        }
        return true;
    }
    int32 handleMessage(FMessage& message) override
    {
        if (message.isNamed("AppStartedTwice")) {
            const char* line = message.getString("CommandLine");
            startedTwice.push_back(line ? line : "");
        }
        return UApplication::handleMessage(message);
    }

    int startups = 0;
    int quitQuestions = 0;
    int refuseQuit = 0;
    std::vector<bool> activations;
    std::vector<std::string> startedTwice;
};

// Input as the test says: keys and buttons held, the pointer, a clock that the test (and every sleep)
// moves forward, and an optional step run on every tick-count read.
class ScriptedInput : public UInputSource
{
public:
    ScriptedInput() { previous = UInputSource::install(this); }
    ~ScriptedInput() { UInputSource::install(previous); }

    bool isKeyDown(int32 virtualKey) override { return down[virtualKey]; }
    bool getKeyboardState(uint8 states[256]) override
    {
        for (int i = 0; i < 256; ++i)
            states[i] = down[i] ? 0x80 : 0;
        return true;
    }
    UPoint getCursorPosition() override { return cursor; }
    void setCursorPosition(const UPoint& where) override { cursor = where; }
    bool areButtonsSwapped() override { return swapped; }
    uint32 getTickCount() override
    {
        ++tickReads;
        if (onTick)
            onTick(*this);
        return ticks;
    }
    uint32 getMessageTime() override { return messageTime; }
    // The place of the message being processed: the pointer's, unless the test gives one.
    UPoint getMessagePosition() override { return messagePlaceGiven ? messagePlace : cursor; }
    uint32 getDoubleClickTime() override { return doubleClickTime; }
    void sleep(uint32 milliseconds) override
    {
        sleeps.push_back(milliseconds);
        ticks += milliseconds;
    }
    // The input messages of the scripted queue, oldest first.
    uint32 takeQueuedInput() override
    {
        if (queued.empty())
            return 0;
        const uint32 message = queued.front();
        queued.erase(queued.begin());
        return message;
    }
    // The mouse as a press loop takes it: the window that has it.
    bool captureMouse(UWindow* window) override
    {
        if (!window)
            return false;
        ++captures;
        captured = window;
        return true;
    }
    bool hasMouse(UWindow* window) override { return window && captured == window; }
    void releaseMouse(UWindow* window) override
    {
        if (captured == window)
            captured = nullptr;
    }
    // The mouse messages of the scripted queue, oldest first; a release stays there until the test takes
    // it away, as a release waits for its window.
    bool peekPointerInput(UPointerInput& out) override
    {
        if (pointerQueue.empty())
            return false;
        out = pointerQueue.front();
        return true;
    }
    void dropPointerInput() override
    {
        if (!pointerQueue.empty())
            pointerQueue.erase(pointerQueue.begin());
    }
    // A move to the screen point, and the primary button's release at the pointer's place now, queued.
    void queueMove(const UPoint& where, uint32 keys = MK_LBUTTON) { pointerQueue.push_back({WM_MOUSEMOVE, where, keys}); }
    void queueRelease() { pointerQueue.push_back({WM_LBUTTONUP, cursor, 0}); }

    std::map<int32, bool> down;
    UPoint cursor;
    bool swapped = false;
    uint32 ticks = 1000;
    uint32 messageTime = 1000;
    bool messagePlaceGiven = false;
    UPoint messagePlace;
    uint32 doubleClickTime = 500;
    int tickReads = 0;
    std::vector<uint32> sleeps;
    std::vector<uint32> queued;
    UWindow* captured = nullptr;
    int captures = 0;
    std::vector<UPointerInput> pointerQueue;
    std::function<void(ScriptedInput&)> onTick;

private:
    UInputSource* previous;
};

// The input that was in use (the system's, unless a test installed another) passed through, installed
// while it lives: tests derive from it to count or hold what the program asks of its input.
class ForwardingInput : public UInputSource
{
public:
    ForwardingInput() : next(UInputSource::get()) { previous = UInputSource::install(this); }
    ~ForwardingInput() { UInputSource::install(previous); }

    bool isKeyDown(int32 virtualKey) override { return next.isKeyDown(virtualKey); }
    bool getKeyboardState(uint8 states[256]) override { return next.getKeyboardState(states); }
    UPoint getCursorPosition() override { return next.getCursorPosition(); }
    void setCursorPosition(const UPoint& where) override { next.setCursorPosition(where); }
    bool areButtonsSwapped() override { return next.areButtonsSwapped(); }
    uint32 getTickCount() override { return next.getTickCount(); }
    uint32 getMessageTime() override { return next.getMessageTime(); }
    UPoint getMessagePosition() override { return next.getMessagePosition(); }
    uint32 getDoubleClickTime() override { return next.getDoubleClickTime(); }
    void sleep(uint32 milliseconds) override { next.sleep(milliseconds); }
    uint32 takeQueuedInput() override { return next.takeQueuedInput(); }
    bool captureMouse(UWindow* window) override { return next.captureMouse(window); }
    bool hasMouse(UWindow* window) override { return next.hasMouse(window); }
    void releaseMouse(UWindow* window) override { next.releaseMouse(window); }
    bool peekPointerInput(UPointerInput& out) override { return next.peekPointerInput(out); }
    void dropPointerInput() override { next.dropPointerInput(); }

protected:
    UInputSource& next;

private:
    ForwardingInput(const ForwardingInput&) = delete;
    ForwardingInput& operator=(const ForwardingInput&) = delete;
    UInputSource* previous;
};

// Input for tracking loops, which ask once a turn whether Esc is held: every turn runs the step and then
// moves the clock one millisecond, and nothing else moves it (sleeps are only noted); the primary button
// goes up at the end of the last turn.
class TrackingInput : public ScriptedInput
{
public:
    void sleep(uint32 milliseconds) override { sleeps.push_back(milliseconds); }
    bool isKeyDown(int32 virtualKey) override
    {
        if (virtualKey == VK_ESCAPE && turnsLeft > 0) {
            if (eachTurn)
                eachTurn(*this);
            ticks += 1;
            if (--turnsLeft == 0)
                down[VK_LBUTTON] = false;
        }
        return ScriptedInput::isKeyDown(virtualKey);
    }

    int32 turnsLeft = 0;
    std::function<void(TrackingInput&)> eachTurn;
};

// Logs the names of the messages it gets (with "Idle" its ticks) and runs an optional action.
class LogReceiver : public CmObject
{
    CM_CLASS_UNREGISTERED(LogReceiver, CmObject)
public:
    explicit LogReceiver(std::vector<std::string>* log = nullptr, const char* tag = "") : log(log), tag(tag) {}

    int32 handleMessage(FMessage& message) override
    {
        std::string entry = tag + std::string(message.getName() ? message.getName() : "");
        if (message.isNamed("Idle"))
            entry += ":" + std::to_string(message.getInt("CurrentTicks"));
        if (log)
            log->push_back(entry);
        ++count;
        if (action)
            action(message);
        return 1;
    }
    void update(CmObject*, int32 code) override
    {
        if (log)
            log->push_back(tag + "update:" + std::to_string(code));
    }

    std::vector<std::string>* log;
    std::string tag;
    int count = 0;
    std::function<void(FMessage&)> action;
};

// Installs a responder for every modal run of the scope (the previous one comes back at its end).
class ModalResponderScope
{
public:
    explicit ModalResponderScope(UController::ModalResponder responder)
    {
        previous = UController::setModalResponder(responder);
    }
    ~ModalResponderScope() { UController::setModalResponder(previous); }

private:
    UController::ModalResponder previous;
};

// A modal responder's wait for the input it sent: until a message other than a timer's waits in the
// queue (the modal loop dispatches it next), as long as that takes. False, failing the test with `what`,
// when only the hang guard ended the wait (the responder then gives up).
[[nodiscard]] inline bool awaitInput(const std::string& what)
{
    return testwait::until(what, [] {
        MSG message;
        return PeekMessageA(&message, nullptr, 0, WM_TIMER - 1, PM_NOREMOVE) ||
               PeekMessageA(&message, nullptr, WM_TIMER + 1, 0x117, PM_NOREMOVE) ||
               PeekMessageA(&message, nullptr, 0x119, 0xFFFFFFFF, PM_NOREMOVE);
    }, [] { MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT); });
}

// Builds the test application in the hidden frame mode; the controller is torn down with it.
class ControllerFixture : public ::testing::Test
{
protected:
    void SetUp() override { app = new TestApplication(UController::kHiddenFrame); }
    void TearDown() override
    {
        if (app)
            app->destroy(1);
        app = nullptr;
    }

    UController* controller() { return UController::getInstance(); }

    TestApplication* app = nullptr;
};

// The first view of the class below the view, depth first; null when none.
inline UView* findViewOfClass(UView* view, const char* className)
{
    for (int32 i = 0; view && i < view->countChildren(); ++i) {
        UView* child = view->getChild(i);
        if (child->isTypeOf(className))
            return child;
        if (UView* found = findViewOfClass(child, className))
            return found;
    }
    return nullptr;
}

// A mouse event at the screen point (absolute coordinates of the primary screen), as synthetic input for
// SendInput.
inline INPUT mouseInput(const POINT& where, DWORD flags, DWORD data = 0)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = LONG((where.x * 65535 + GetSystemMetrics(SM_CXSCREEN) / 2) / (GetSystemMetrics(SM_CXSCREEN) - 1));
    input.mi.dy = LONG((where.y * 65535 + GetSystemMetrics(SM_CYSCREEN) / 2) / (GetSystemMetrics(SM_CYSCREEN) - 1));
    input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    input.mi.mouseData = data;
    return input;
}

// A key going down or up, as synthetic input for SendInput.
inline INPUT keyInput(WORD virtualKey, bool up)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = WORD(MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

// A left click at the screen point, as synthetic input for SendInput.
inline void pushClick(std::vector<INPUT>& inputs, const POINT& where)
{
    inputs.push_back(mouseInput(where, 0));
    inputs.push_back(mouseInput(where, MOUSEEVENTF_LEFTDOWN));
    inputs.push_back(mouseInput(where, MOUSEEVENTF_LEFTUP));
}

} // namespace uctest
