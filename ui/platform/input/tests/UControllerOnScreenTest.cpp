// What needs windows placed on a real display (run under a virtual X server by their own test entry):
// finding the window under a point, mouse-over tracking from the idle pass and after an application
// hold, and window activation.
#include "core/CmRef.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UWindowPlane.h"
#include "ui/platform/tests/UControllerTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

using uctest::ScriptedInput;

namespace {

typedef std::vector<std::string> ScreenLog;

std::vector<UINT>& screenMouseMessages()
{
    static std::vector<UINT> messages;
    return messages;
}

LRESULT CALLBACK screenWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK)
        screenMouseMessages().push_back(message);
    return DefWindowProcA(window, message, wParam, lParam);
}

class TrackedView : public UView
{
    CM_CLASS_UNREGISTERED(TrackedView, UView)
public:
    TrackedView(const char* name, const URect& frame, ScreenLog* log) : UView(frame, name), log(log) {}
    bool onMouseEnter(const UPoint&) override
    {
        log->push_back(std::string(getTitle().text()) + ".enter");
        return true;
    }
    bool onMouseMove(const UPoint&) override
    {
        log->push_back(std::string(getTitle().text()) + ".move");
        return true;
    }
    bool onMouseLeave(const UPoint&) override
    {
        log->push_back(std::string(getTitle().text()) + ".leave");
        return true;
    }
    bool onMouseDown(const UPoint& where) override
    {
        log->push_back(std::string(getTitle().text()) + ".down:" + std::to_string(where.h) + "," + std::to_string(where.v));
        return true;
    }
    bool onMouseUp(const UPoint&) override
    {
        log->push_back(std::string(getTitle().text()) + ".up");
        return true;
    }
    ScreenLog* log;
};

// A window on the screen at (200, 150), 300 x 200, with two tracked views and a child control.
class OnScreen : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        window = cmNew<UWindow>(URect(0, 0, 300, 200), 0u, "screen");
        // A class of its own: a static control would be transparent to hit tests.
        WNDCLASSA wc = {};
        wc.lpfnWndProc = &screenWindowProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "UiLoopScreenWindow";
        RegisterClassA(&wc);
        native = CreateWindowExA(WS_EX_TOPMOST, "UiLoopScreenWindow", "", WS_POPUP | WS_VISIBLE, 200, 150, 300, 200, nullptr,
                                 nullptr, nullptr, nullptr);
        child = CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE, 250, 150, 40, 40, native, nullptr, nullptr,
                                nullptr);
        window->setWindowHandle(native);
        window->setFlag(UView::kVisible, true); // shown natively above
        left = new TrackedView("left", URect(0, 0, 100, 100), &log);
        right = new TrackedView("right", URect(100, 0, 200, 100), &log);
        window->addView(left);
        window->addView(right);
        controller()->addDocumentWindow(window.get());
    }
    void TearDown() override
    {
        controller()->windowClosed(window.get());
        window->setWindowHandle(nullptr);
        DestroyWindow(native);
        window = nullptr;
        uctest::ControllerFixture::TearDown();
    }

    CmRef<UWindow> window;
    HWND native = nullptr;
    HWND child = nullptr;
    TrackedView* left = nullptr;
    TrackedView* right = nullptr;
    ScreenLog log;
};

} // namespace

TEST_F(OnScreen, WindowUnderAPoint)
{
    struct Case
    {
        UPoint where;
        bool inWindow;
    };
    const Case cases[] = {
        {UPoint(210, 160), true},  // the window itself
        {UPoint(470, 170), true},  // over the child control: its top-level window
        {UPoint(150, 100), false}, // outside
    };
    for (const Case& c : cases)
        EXPECT_EQ(controller()->getDesktop()->findWindowAt(c.where), c.inWindow ? window.get() : nullptr)
            << c.where.h << "," << c.where.v;
}

TEST_F(OnScreen, IdlePassTracksTheMouseOverViews)
{
    ScriptedInput input;
    struct Step
    {
        UPoint where;
        ScreenLog expected;
        const char* over;
    };
    const Step steps[] = {
        {UPoint(210, 160), {"left.enter"}, "left"},
        {UPoint(220, 170), {"left.move"}, "left"},
        {UPoint(220, 170), {}, "left"}, // the pointer did not move: no tracking
        {UPoint(310, 160), {"left.leave", "right.enter"}, "right"},
        {UPoint(100, 100), {"right.leave"}, nullptr},
    };
    for (const Step& s : steps) {
        log.clear();
        input.cursor = s.where;
        controller()->idle(false);
        EXPECT_EQ(log, s.expected) << s.where.h << "," << s.where.v;
        UView* over = controller()->getMouseOverView();
        EXPECT_EQ(over ? std::string(over->getTitle().text()) : std::string("none"), s.over ? s.over : "none");
    }
}

TEST_F(OnScreen, TrackingRunsWhenTheHoldEnds)
{
    ScriptedInput input;
    input.cursor = UPoint(310, 160);
    CmRef<UWindow> holder = cmNew<UWindow>(URect(0, 0, 10, 10), 0u, "holder");
    UControllerServices* services = controller()->getServices();
    ASSERT_EQ(services->disableApplicationBehind(holder.get()), kResultOk);
    controller()->idle(false); // no tracking while held
    EXPECT_TRUE(log.empty());
    // Mouse messages for other windows are dropped meanwhile; double clicks are not filtered.
    screenMouseMessages().clear();
    PostMessageA(native, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    PostMessageA(native, WM_LBUTTONDBLCLK, MK_LBUTTON, 0);
    controller()->flushMessages();
    EXPECT_EQ(screenMouseMessages(), std::vector<UINT>{WM_LBUTTONDBLCLK});
    ASSERT_EQ(services->enableApplication(), kResultOk);
    // The view under the pointer hears of it without the pointer moving.
    EXPECT_EQ(log, ScreenLog{"right.enter"});
}

TEST_F(OnScreen, ActivationFocusesTheWindow)
{
    TrackedView* focusable = left;
    focusable->setFocusable(true);
    window->setFocusView(focusable);
    controller()->activateWindow(window.get());
    EXPECT_EQ(GetForegroundWindow(), native);
    EXPECT_EQ(controller()->getFocusView(), focusable);

    // A window with the no-focus style is brought forward without taking the focus.
    controller()->setFocusView(reinterpret_cast<UView*>(intptr_t(-1)));
    window->setStyle(UWindow::kNoFocusOnFirstRedraw);
    controller()->activateWindow(window.get());
    EXPECT_EQ(controller()->getFocusView(), nullptr);
}

TEST_F(OnScreen, PressesGoToTheWindowUnderThePoint)
{
    EXPECT_TRUE(controller()->mouseDownAt(UPoint(310, 160)));
    EXPECT_EQ(UController::getMouseDownPosition(), UPoint(310, 160));
    EXPECT_TRUE(controller()->mouseUpAt(UPoint(310, 160)));
    EXPECT_EQ(log, (ScreenLog{"right.down:10,10", "right.up"}));
    EXPECT_EQ(GetForegroundWindow(), native); // the press activated the window

    // While another window holds the application, a release elsewhere is not delivered.
    log.clear();
    CmRef<UWindow> holder = cmNew<UWindow>(URect(0, 0, 10, 10), 0u, "holder");
    ASSERT_EQ(controller()->getServices()->disableApplicationBehind(holder.get()), kResultOk);
    controller()->mouseUpAt(UPoint(310, 160));
    EXPECT_TRUE(log.empty());
    ASSERT_EQ(controller()->getServices()->enableApplication(), kResultOk);
    // While tracking is suspended nothing is delivered, but the press position is kept.
    log.clear();
    controller()->setMouseTrackingSuspended(true);
    controller()->mouseDownAt(UPoint(220, 170));
    EXPECT_EQ(UController::getMouseDownPosition(), UPoint(220, 170));
    EXPECT_TRUE(log.empty());
    controller()->setMouseTrackingSuspended(false);
}
