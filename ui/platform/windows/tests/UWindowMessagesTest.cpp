// The shared window message handling, driven with messages handed to it directly.
#include "app/menus/UMenuBar.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/windows/UWindowMessages.h"
#include "ui/platform/tests/UControllerTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace uwindowmessagestest {

// Hands messages straight to handleWindowMessage through send() and checks its answers, where -1
// means that the message is left to the default procedure. make() ties a StateWindow to a hidden
// STATIC window; as that has the system's own procedure, the shared handling sees only what a test
// sends. The window, view and menu bar classes record the calls that reach them in vectors, which
// the tests compare with the expected sequence. make() has to come before send(), and TearDown
// unties the two windows again.
class StateWindow : public UWindow
{
    CM_CLASS_UNREGISTERED(StateWindow, UWindow)
public:
    StateWindow(uint32 style) : UWindow(URect(0, 0, 100, 80), style, "state") {}
    bool onMinimized(bool minimized) override
    {
        calls.push_back(minimized ? "minimized" : "unminimized");
        return UWindow::onMinimized(minimized);
    }
    // Logs after the base class has run, whereas onMinimized logs before it, and reports the width
    // and height the window then has.
    bool sizeChanged(const URect& oldSize) override
    {
        bool answer = UWindow::sizeChanged(oldSize);
        calls.push_back("size:" + std::to_string(getWidth()) + "x" + std::to_string(getHeight()));
        return answer;
    }
    // Refuses the close, so that a test can tell a close request from the destruction of the
    // native window.
    bool requestClose() override
    {
        calls.push_back("close");
        return false;
    }
    std::vector<std::string> calls;
};

class WheelView : public UView
{
    CM_CLASS_UNREGISTERED(WheelView, UView)
public:
    explicit WheelView(const URect& frame) : UView(frame) {}
    // 0 leaves any other message untaken, so just the wheel messages end up in the log.
    int32 handleMessage(FMessage& message) override
    {
        if (!message.isNamed("Wheel"))
            return 0;
        distances.push_back(int32(message.getInt("Distance")));
        return 1;
    }
    std::vector<int32> distances;
};

// Logs the submenus prepared and the commands executed.
class CommandMenuBar : public UMenuBar
{
    CM_CLASS_UNREGISTERED(CommandMenuBar, UMenuBar)
public:
    // HMENU is a pointer to HMENU__, so the logged pairs can be compared directly with the handles
    // a test created.
    bool prepareMenu(HMENU__* menu, HMENU__* submenu) override
    {
        prepared.push_back(std::make_pair(menu, submenu));
        return true;
    }
    bool handleCommand(int32, int32 command) override
    {
        commands.push_back(command);
        return true;
    }
    std::vector<std::pair<HMENU__*, HMENU__*>> prepared;
    std::vector<int32> commands;
};

// Takes the keys it is told to and logs their codes.
class AppKeyView : public UView
{
    CM_CLASS_UNREGISTERED(AppKeyView, UView)
public:
    explicit AppKeyView(const URect& frame) : UView(frame) { setFocusable(true); }
    bool onKeyDown(UKeyCode key) override
    {
        codes.push_back(key.keyCode);
        return takes;
    }
    std::vector<int32> codes;
    bool takes = true;
};

class WindowMessages : public uctest::ControllerFixture
{
protected:
    // Called by each test and not by SetUp, because the style is chosen per test. The borderless
    // popup of 100 x 80 has the same client size as the StateWindow, so the two agree from the
    // start.
    void make(uint32 style)
    {
        window = CmRef<StateWindow>::adopt(new StateWindow(style));
        native = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 100, 80, nullptr, nullptr, nullptr, nullptr);
        window->setWindowHandle(native);
    }
    void TearDown() override
    {
        // The handle is taken away before DestroyWindow, so the StateWindow does not hold a dead
        // one. The window is released before the base class ends the controller. Both checks allow
        // for a test that stopped before make() was through.
        if (window)
            window->setWindowHandle(nullptr);
        if (native)
            DestroyWindow(native);
        window = nullptr;
        uctest::ControllerFixture::TearDown();
    }
    int32 send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return handleWindowMessage(native, message, wParam, lParam);
    }
    CmRef<StateWindow> window;
    HWND native = nullptr;
};

} // namespace uwindowmessagestest

using namespace uwindowmessagestest;

TEST_F(WindowMessages, SizeChanges)
{
    make(0);
    // Minimising a window that may not be minimised restores it at once.
    EXPECT_EQ(send(WM_SIZE, SIZE_MINIMIZED, 0), 0);
    // The answer 0 ends the message, and the window's onMinimized is not called for a state it may
    // not have.
    EXPECT_TRUE(window->calls.empty());

    // The same client size again changes nothing; a new one is passed on.
    EXPECT_EQ(send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(100, 80)), -1);
    EXPECT_TRUE(window->calls.empty());
    // Resizing the STATIC window alone tells the StateWindow nothing; the WM_SIZE sent next does.
    SetWindowPos(native, nullptr, 0, 0, 120, 90, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(120, 90)), -1);
    EXPECT_EQ(window->calls, (std::vector<std::string>{"size:120x90"}));
    EXPECT_EQ(window->getWidth(), 120);

    window->calls.clear();
    StateWindow* w = window.get();
    w->setStyle(UWindow::kMinimizable);
    EXPECT_EQ(send(WM_SIZE, SIZE_MINIMIZED, 0), -1);
    EXPECT_EQ(send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(120, 90)), -1);
    // The restore carries 120 x 90, the size already known, so no "size:" entry follows
    // "unminimized".
    EXPECT_EQ(window->calls, (std::vector<std::string>{"minimized", "unminimized"}));
}

TEST_F(WindowMessages, FixedAnswers)
{
    make(0);
    // 1 tells the system that the background is done, which stops it from erasing with the class
    // brush.
    EXPECT_EQ(send(WM_ERASEBKGND), 1);
    // 0 keeps the message from the default procedure, which would destroy the window although
    // requestClose refused.
    EXPECT_EQ(send(WM_CLOSE), 0);
    EXPECT_EQ(window->calls, (std::vector<std::string>{"close"}));
    EXPECT_TRUE(IsWindow(native));
    EXPECT_EQ(send(WM_TIMER), -1);
    EXPECT_EQ(send(WM_NCHITTEST), -1);

    // The opacity menu's commands.
    struct Row
    {
        WPARAM command;
        int32 answer;
        float opacity;
    } rows[] = {{100, 0, 1.0f}, {109, 0, 0.1f}, {110, -1, 0.1f}, {SC_CLOSE, -1, 0.1f}};
    // Each command from 100 to 109 takes off another tenth: 109 gives 1.0 - 0.9 = 0.1. The rows
    // depend on their order, as the last two are not opacity commands and must leave the 0.1 in
    // place.
    for (const Row& row : rows) {
        EXPECT_EQ(send(WM_SYSCOMMAND, row.command), row.answer) << row.command;
        EXPECT_FLOAT_EQ(window->getOpacity(), row.opacity) << row.command;
    }

    // Without a window object: paint requests are validated, other rows need the window.
    window->setWindowHandle(nullptr);
    // An update region that is not validated makes the system send WM_PAINT again and again, so
    // this message is answered even when no window object is there.
    InvalidateRect(native, nullptr, FALSE);
    EXPECT_EQ(send(WM_PAINT), 0);
    EXPECT_FALSE(GetUpdateRect(native, nullptr, FALSE));
    EXPECT_EQ(send(WM_SYSCOMMAND, 100), -1);
    EXPECT_EQ(send(WM_ACTIVATE, WA_ACTIVE), 0);
}

TEST_F(WindowMessages, WheelDistanceInNotches)
{
    make(0);
    WheelView* view = new WheelView(URect(0, 0, 100, 80));
    window->addView(view);
    controller()->setEditFocusView(view);
    // The distance is a signed value in the high word; going through uint16 keeps the bits of -240
    // while the word is packed.
    for (int16 delta : {int16(60), int16(-240), int16(120)})
        dispatchMouseWheel(MAKEWPARAM(0, uint16(delta)), 0);
    // Division by the notch size of 120 drops the remainder and does not carry it over: 60 gives
    // 0, and the -240 after it gives -2, where a carried sum of -180 would give -1.
    EXPECT_EQ(view->distances, (std::vector<int32>{0, -2, 1}));
    // The view belongs to the window that TearDown releases, so the controller must not keep it as
    // its edit focus.
    controller()->setEditFocusView(nullptr);
}

TEST_F(WindowMessages, OwnMenusAndApplicationCommands)
{
    make(0);
    window->show();
    CmRef<CommandMenuBar> bar = CmRef<CommandMenuBar>::adopt(new CommandMenuBar());

    // Without a menu bar of its own the window leaves menus alone.
    HMENU menu = CreateMenu();
    HMENU submenu = CreatePopupMenu();
    AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(submenu), "File");
    // With MF_POPUP the low word is the position of the item in the menu, here 0, from which the
    // handler has to find the submenu itself.
    EXPECT_EQ(send(WM_MENUSELECT, MAKEWPARAM(0, MF_POPUP), reinterpret_cast<LPARAM>(menu)), -1);
    EXPECT_EQ(send(WM_COMMAND, MAKEWPARAM(42, 0), 0), 0);
    EXPECT_TRUE(bar->prepared.empty());

    window->setMenuBar(bar.get());
    EXPECT_EQ(send(WM_MENUSELECT, MAKEWPARAM(0, MF_POPUP), reinterpret_cast<LPARAM>(menu)), -1);
    ASSERT_EQ(bar->prepared.size(), 1u);
    EXPECT_EQ(bar->prepared[0].first, menu);
    EXPECT_EQ(bar->prepared[0].second, submenu);
    EXPECT_EQ(send(WM_COMMAND, MAKEWPARAM(42, 0), 0), 0);
    EXPECT_EQ(bar->commands, (std::vector<int32>{42}));
    EXPECT_EQ(controller()->getActiveWindow(), window.get()) << "the window was activated first";
    // The bar is a local reference while the window lives on until TearDown, so they are parted
    // here.
    window->setMenuBar(nullptr);
    // This destroys the attached submenu as well.
    DestroyMenu(menu);

    // An application command reaches the focus view as its key; one nobody takes is left to the system.
    AppKeyView* view = new AppKeyView(URect(0, 0, 50, 50));
    window->addView(view);
    controller()->setFocusView(view);
    const int32 playPause = 14, playKey = 59;
    // The command travels in the high word of lParam. 1 reports it as processed.
    EXPECT_EQ(send(WM_APPCOMMAND, 0, MAKELPARAM(0, playPause)), 1);
    view->takes = false;
    EXPECT_EQ(send(WM_APPCOMMAND, 0, MAKELPARAM(0, playPause)), -1);
    // The view was asked both times; its refusal the second time changed the answer, not the
    // delivery.
    EXPECT_EQ(view->codes, (std::vector<int32>{playKey, playKey}));
    EXPECT_EQ(send(WM_APPCOMMAND, 0, MAKELPARAM(0, 999)), -1) << "no key for the command";
    controller()->setFocusView(reinterpret_cast<UView*>(intptr_t(-1)));
}

TEST_F(WindowMessages, ActiveStateIsPostedToTheNativeWindow)
{
    make(0);
    MSG pending;
    // Removes what creation may have queued, so that the next message found comes from
    // setActiveState.
    while (PeekMessageA(&pending, native, WM_NCACTIVATE, WM_NCACTIVATE, PM_REMOVE)) {
    }
    EXPECT_TRUE(window->setActiveState(true));
    ASSERT_TRUE(PeekMessageA(&pending, native, WM_NCACTIVATE, WM_NCACTIVATE, PM_REMOVE));
    EXPECT_EQ(pending.wParam, WPARAM(TRUE));
    EXPECT_FALSE(window->setActiveState(false));
    ASSERT_TRUE(PeekMessageA(&pending, native, WM_NCACTIVATE, WM_NCACTIVATE, PM_REMOVE));
    EXPECT_EQ(pending.wParam, WPARAM(FALSE));

    // Without native window nothing is posted.
    window->setWindowHandle(nullptr);
    // Activation fails without a native window, though the same call gave true above. The STATIC
    // window still exists, so a message posted to it would be found below.
    EXPECT_FALSE(window->setActiveState(true));
    EXPECT_FALSE(PeekMessageA(&pending, native, WM_NCACTIVATE, WM_NCACTIVATE, PM_REMOVE));
}
