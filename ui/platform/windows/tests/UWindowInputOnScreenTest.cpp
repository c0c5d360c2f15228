// Real input on a real display: synthetic mouse presses and keys go through the system's input queue,
// the document window's procedure and the shared message handling to the view under the pointer and to
// the focus view.
#include "core/CmRef.h"
#include "ui/platform/windows/UDocWindow.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/platform/tests/UScreenTestWindow.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace uwindowinputtest {

typedef std::vector<std::string> InputLog;

class InputView : public UView
{
    CM_CLASS_UNREGISTERED(InputView, UView)
public:
    InputView(const char* name, const URect& frame, InputLog* log) : UView(frame, name), log(log)
    {
        setFocusable(true);
    }
    bool onMouseDown(const UPoint& where) override
    {
        add("down", where);
        return true;
    }
    bool onMouseUp(const UPoint& where) override
    {
        add("up", where);
        return true;
    }
    bool onKeyDown(UKeyCode key) override
    {
        log->push_back(std::string(getTitle().text()) + ".key:" + std::to_string(key.keyCode));
        return true;
    }
    void add(const char* what, const UPoint& where)
    {
        log->push_back(std::string(getTitle().text()) + "." + what + ":" + std::to_string(where.h) + "," +
                       std::to_string(where.v));
    }
    InputLog* log;
};

class OnScreenWindowInput : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        window = CmRef<UDocWindow>::adopt(
            new UDocWindow(URect(100, 100, 400, 300), UWindow::kSystemMenu | UWindow::kSizable, "input"));
        left = new InputView("left", URect(10, 10, 110, 110), &log);
        right = new InputView("right", URect(150, 10, 250, 110), &log);
        window->addView(left);
        window->addView(right);
        window->show();
        SetForegroundWindow(window->getWindowHandle());
        pump();
        log.clear();
    }
    void TearDown() override
    {
        window = nullptr;
        uctest::ControllerFixture::TearDown();
    }
    // Delivers what is queued: five rounds.
    void pump() { uctest::pumpMessages(5); }
    // Delivers what comes until the log holds the wanted entries: input travels through the display server
    // of a loaded machine. False, failing the test, when only the hang guard ended the wait.
    [[nodiscard]] bool pumpUntilLogged(size_t wanted)
    {
        return uctest::pumpUntil(std::to_string(wanted) + " entries in the input log", [&] { return log.size() >= wanted; });
    }
    void click(UView* view, const UPoint& local)
    {
        UPoint screen(local);
        view->localToScreen(screen);
        SetCursorPos(screen.h, screen.v);
        INPUT inputs[2] = {};
        inputs[0].type = inputs[1].type = INPUT_MOUSE;
        inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
        inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
        SendInput(2, inputs, sizeof(INPUT));
    }
    void type(WORD virtualKey)
    {
        INPUT inputs[2] = {};
        inputs[0].type = inputs[1].type = INPUT_KEYBOARD;
        inputs[0].ki.wVk = inputs[1].ki.wVk = virtualKey;
        inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
        SendInput(2, inputs, sizeof(INPUT));
    }

    CmRef<UDocWindow> window;
    InputView* left = nullptr;
    InputView* right = nullptr;
    InputLog log;
};

} // namespace uwindowinputtest

using namespace uwindowinputtest;

TEST_F(OnScreenWindowInput, PressesReachTheViewUnderThePointer)
{
    click(right, UPoint(20, 30));
    ASSERT_TRUE(pumpUntilLogged(2));
    EXPECT_EQ(log, (InputLog{"right.down:20,30", "right.up:20,30"}));
    EXPECT_EQ(UController::getMouseDownButtons(), UController::kPrimaryButton);

    log.clear();
    click(left, UPoint(5, 6));
    ASSERT_TRUE(pumpUntilLogged(2));
    EXPECT_EQ(log, (InputLog{"left.down:5,6", "left.up:5,6"}));
    // The press made the focusable view the focus view.
    EXPECT_EQ(controller()->getFocusView(), left);
}

TEST_F(OnScreenWindowInput, KeysReachTheFocusView)
{
    controller()->setFocusView(right);
    type('K');
    ASSERT_TRUE(pumpUntilLogged(1));
    EXPECT_EQ(log, (InputLog{"right.key:" + std::to_string('K' + 0x50)}));
}
