// Document windows and panels in the frame window the UI controller makes, on a real display: native
// styles, the desktop planes, their window procedures reaching the shared message handling, captioned
// panels, and MDI children in the MDI frame mode.
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UDocWindow.h"
#include "ui/platform/windows/UPanel.h"
#include "ui/platform/windows/UWindowPlane.h"
#include "ui/platform/tests/UControllerTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace udocwindowtest {

// Logs the names of the controller messages; answers -1 to "MsgCloseRequest" while refusing.
class DocController : public CmObject
{
    // Takes the place of a window's own handling in these tests; the log is not cleared by this
    // class, so it covers the object's whole life.
    CM_CLASS_UNREGISTERED(DocController, CmObject)
public:
    // The name is logged before the answer is chosen, so a refused close request can still be
    // found in the log.
    int32 handleMessage(FMessage& message) override
    {
        log.push_back(message.getName());
        return refuse && message.isNamed("MsgCloseRequest") ? -1 : 0;
    }
    bool refuse = false;
    std::vector<std::string> log;

    // A linear search of the log: true means the message came at least once since the controller
    // was made, and says nothing of how often or in which order.
    bool got(const char* name) const
    {
        for (const std::string& entry : log)
            if (entry == name)
                return true;
        return false;
    }
};

class OnScreenDocWindow : public uctest::ControllerFixture
{
protected:
    void TearDown() override
    {
        // The window references go before the base tear-down, so no window is still held by this
        // fixture while the base class takes its own state down.
        windows.clear();
        uctest::ControllerFixture::TearDown();
    }
    // The reference that new gives is adopted into the windows list, so the returned raw pointer
    // stays usable until TearDown, also after the test has closed the window. Tests rely on that
    // when they ask a closed window for its handle or look for it in a plane.
    template <class Kind>
    Kind* make(const URect& frame, uint32 style, const char* title)
    {
        Kind* window = new Kind(frame, style, title);
        windows.push_back(CmRef<UWindow>::adopt(window));
        return window;
    }
    // GetWindowLongA returns a signed LONG; the cast makes the bits comparable with the unsigned
    // style masks, where WS_POPUP is the top bit.
    static uint32 nativeStyle(UWindow* window) { return uint32(GetWindowLongA(window->getWindowHandle(), GWL_STYLE)); }
    static uint32 nativeExStyle(UWindow* window)
    {
        return uint32(GetWindowLongA(window->getWindowHandle(), GWL_EXSTYLE));
    }
    static UPoint clientSize(UWindow* window)
    {
        // GetClientRect sets left and top to 0, so right and bottom are already the width and the
        // height.
        RECT r;
        GetClientRect(window->getWindowHandle(), &r);
        return UPoint(r.right, r.bottom);
    }

    std::vector<CmRef<UWindow>> windows;
};

// The same in the MDI frame mode.
class OnScreenMdiDocWindow : public OnScreenDocWindow
{
protected:
    // Replaces the inherited SetUp and does not call it, because the frame mode is an argument of
    // the application's constructor and cannot be added to one already made.
    void SetUp() override { app = new uctest::TestApplication(UController::kMdiFrame); }
};

} // namespace udocwindowtest

using namespace udocwindowtest;

TEST_F(OnScreenDocWindow, NativeStylesFollowTheStyleFlags)
{
    // The table pins how flags interact. kSystemMenu brings WS_CAPTION with it in a framed window,
    // while kFrameless drops both caption and sizing border: system menu, sizable and caption
    // together leave only WS_SYSMENU beside the popup bits. In the MDI mode a framed window
    // becomes an MDI child, but a frameless one becomes a tool window.
    struct Row
    {
        uint32 style;
        int32 mode;
        uint32 native;
        uint32 extended;
    } rows[] = {
        {0, UController::kHiddenFrame, WS_CLIPCHILDREN, WS_EX_APPWINDOW | WS_EX_WINDOWEDGE},
        {UWindow::kSystemMenu | UWindow::kSizable | UWindow::kMaximizable | UWindow::kMinimizable,
         UController::kMdiFrame,
         WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX | WS_MINIMIZEBOX, WS_EX_MDICHILD},
        {UWindow::kCaption, UController::kMdiFrame, WS_CLIPCHILDREN | WS_CAPTION, WS_EX_MDICHILD},
        {UWindow::kFrameless | UWindow::kSystemMenu | UWindow::kSizable | UWindow::kCaption,
         UController::kHiddenFrame, WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU, WS_EX_APPWINDOW},
        {UWindow::kFrameless | UWindow::kMaximizable, UController::kMdiFrame,
         WS_POPUP | WS_CLIPCHILDREN | WS_MAXIMIZEBOX, WS_EX_TOOLWINDOW},
    };
    for (const Row& row : rows) {
        // Cleared for each row, so that a result left over from the row before cannot pass for
        // this one's.
        uint32 native = 0, extended = 0;
        UDocWindow::nativeStylesFor(row.style, row.mode, native, extended);
        EXPECT_EQ(native, row.native) << std::hex << row.style;
        EXPECT_EQ(extended, row.extended) << std::hex << row.style;
    }

    // Panels take no frame mode. Without flags they have a thin border, which kFrameless removes;
    // kSizable adds WS_THICKFRAME beside the border and does not replace it.
    struct PanelRow
    {
        uint32 style;
        uint32 native;
    } panelRows[] = {
        {0, WS_POPUP | WS_CLIPCHILDREN | WS_BORDER},
        {UWindow::kSystemMenu, 0x82C80000},
        {UWindow::kSizable | UWindow::kMinimizable, WS_POPUP | WS_CLIPCHILDREN | WS_BORDER | WS_THICKFRAME | WS_MINIMIZEBOX},
        {UWindow::kFrameless, WS_POPUP | WS_CLIPCHILDREN},
    };
    for (const PanelRow& row : panelRows)
        EXPECT_EQ(UPanel::nativeStyleFor(row.style), row.native) << std::hex << row.style;
}

TEST_F(OnScreenDocWindow, DocumentWindowIsATopLevelWindowAtTheFrontOfItsPlane)
{
    const uint32 style = UWindow::kSystemMenu | UWindow::kSizable;
    UDocWindow* first = make<UDocWindow>(URect(0, 0, 0, 0), style, "first");
    ASSERT_NE(first->getWindowHandle(), nullptr);
    EXPECT_EQ(UWindow::fromHandle(first->getWindowHandle()), first);
    char className[64] = {};
    GetClassNameA(first->getWindowHandle(), className, sizeof className);
    EXPECT_STREQ(className, "RavelmontDocWindowClass");
    // An empty frame becomes (50, 50, 500, 400) grown for the style.
    EXPECT_EQ(clientSize(first), UPoint(450, 350));
    // The frame describes the client area here: 500 - 50 = 450 wide and 400 - 50 = 350 high, with
    // its top-left corner at (50, 50) on the screen. Caption and borders lie outside it, which is
    // why the client origin is converted and not the window rectangle read.
    POINT origin = {0, 0};
    ClientToScreen(first->getWindowHandle(), &origin);
    EXPECT_EQ(origin.x, 50);
    EXPECT_EQ(origin.y, 50);
    EXPECT_TRUE(nativeExStyle(first) & WS_EX_APPWINDOW) << "a taskbar button in the hidden-frame mode";
    EXPECT_FALSE(nativeStyle(first) & WS_CHILD);
    EXPECT_FALSE(first->isVisible()) << "windows start hidden";

    UDocWindow* second = make<UDocWindow>(URect(100, 100, 400, 300), style, "second");
    UDesktop* desktop = controller()->getDesktop();
    // The second window has not been shown yet: being created is enough to put it in front of the
    // first one in the plane.
    EXPECT_EQ(desktop->getTopDocumentWindow(), second);
    first->show();
    EXPECT_TRUE(IsWindowVisible(first->getWindowHandle()));
    EXPECT_EQ(desktop->getTopDocumentWindow(), first) << "the first show activates the window";
    EXPECT_EQ(controller()->getActiveWindow(), first);

    // Closing takes the window out of its plane and destroys the native window.
    HWND native = second->getWindowHandle();
    // The handle was saved beforehand because close() clears the one in the object. The object
    // itself lives on through the fixture's reference, so the plane can still be asked about it.
    second->close();
    EXPECT_FALSE(desktop->getDocumentPlane()->containsWindow(second));
    EXPECT_FALSE(IsWindow(native));
}

TEST_F(OnScreenDocWindow, WindowProcedureReachesTheSharedMessageHandling)
{
    UDocWindow* window = make<UDocWindow>(URect(100, 100, 400, 300),
                                          UWindow::kSystemMenu | UWindow::kSizable | UWindow::kSizeGrip, "doc");
    CmRef<DocController> controller = CmRef<DocController>::adopt(new DocController());
    // The test keeps its own reference, so the log can still be read after the window has closed.
    window->setController(controller);
    window->show();
    HWND native = window->getWindowHandle();

    // Sizing the native window: the size rectangle follows and the controller hears of it.
    SetWindowPos(native, nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // SetWindowPos delivers its size message before it returns, so no message pump is needed. The
    // 500 by 400 are the outer size, hence the comparison with the real client size and not with
    // fixed numbers.
    EXPECT_EQ(UPoint(window->getWidth(), window->getHeight()), clientSize(window));
    EXPECT_TRUE(controller->got("MsgWindowSized"));

    // The size grip sits in the bottom-right corner of the client area.
    HWND grip = window->getSizeGripWindow();
    ASSERT_NE(grip, nullptr);
    RECT gripRect;
    GetWindowRect(grip, &gripRect);
    // A RECT is passed as two POINTs, which is why the count is 2; the null source window means
    // screen coordinates.
    MapWindowPoints(nullptr, native, reinterpret_cast<POINT*>(&gripRect), 2);
    EXPECT_EQ(gripRect.right, clientSize(window).h);
    EXPECT_EQ(gripRect.bottom, clientSize(window).v);

    // WM_ERASEBKGND is the window's own; a refused close leaves the native window; an agreed one closes.
    EXPECT_EQ(SendMessageA(native, WM_ERASEBKGND, 0, 0), 1);
    // The refused close has to come first, as the agreed one destroys the native window both
    // checks need.
    controller->refuse = true;
    SendMessageA(native, WM_CLOSE, 0, 0);
    EXPECT_TRUE(controller->got("MsgCloseRequest"));
    EXPECT_TRUE(IsWindow(native));
    controller->refuse = false;
    SendMessageA(native, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(native));
    // The window object outlives its native window and must not keep the dead handle.
    EXPECT_EQ(window->getWindowHandle(), nullptr);
}

TEST_F(OnScreenDocWindow, PanelsFloatInTheirPlane)
{
    // The title is left empty on purpose: the default has to show up both in the object and in the
    // native caption.
    UPanel* panel = make<UPanel>(URect(20, 30, 220, 130), UWindow::kSystemMenu, "");
    EXPECT_STREQ(panel->getTitle().text(), "Panel");
    char text[32] = {};
    GetWindowTextA(panel->getWindowHandle(), text, sizeof text);
    EXPECT_STREQ(text, "Panel");
    EXPECT_EQ(controller()->getDesktop()->getTopPanel(), panel);
    EXPECT_TRUE(nativeExStyle(panel) & WS_EX_TOOLWINDOW);
    // An owned window stays above its owner, so the panel cannot slip behind the frame window.
    EXPECT_EQ(GetWindow(panel->getWindowHandle(), GW_OWNER), controller()->getFrameWindow());
    EXPECT_NE(panel->getToolTipWindow(), nullptr);

    // The frame's corner, in the MDI client's coordinates, is the window's outer corner.
    POINT clientOrigin = {0, 0};
    // The panel's frame counts from the MDI client's corner, so that corner's screen position is
    // added to the expected 20 and 30 below.
    ClientToScreen(controller()->getClientWindow(), &clientOrigin);
    RECT outer;
    GetWindowRect(panel->getWindowHandle(), &outer);
    EXPECT_EQ(outer.left, clientOrigin.x + 20);
    EXPECT_EQ(outer.top, clientOrigin.y + 30);

    // Panels are never maximised; their caption stays active.
    panel->show();
    // The command is sent straight to the window procedure, so it arrives even though this panel's
    // style has no maximize box.
    SendMessageA(panel->getWindowHandle(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_FALSE(IsZoomed(panel->getWindowHandle()));
    EXPECT_FALSE(panel->isMaximized());
    UPanel* other = make<UPanel>(URect(300, 30, 400, 130), UWindow::kSystemMenu, "other");
    EXPECT_EQ(controller()->getDesktop()->getTopPanel(), other);
    // The later panel is in front by now; activating the caption of the first one has to bring it
    // back to the top.
    SendMessageA(panel->getWindowHandle(), WM_NCACTIVATE, TRUE, 0);
    EXPECT_EQ(controller()->getDesktop()->getTopPanel(), panel);
}

TEST_F(OnScreenDocWindow, CaptionedPanelHasSideStrips)
{
    // Both panels have the same frame and are sizable, so only kCaptionedPanel can make their
    // title bars differ.
    UPanel* plain = make<UPanel>(URect(20, 30, 220, 130), UWindow::kSizable, "plain");
    UPanel* captioned = make<UPanel>(URect(20, 30, 220, 130), UWindow::kSizable | UWindow::kCaptionedPanel, "strips");
    // Half a caption in integer division plus one border: with a border of 1 and a caption of 23
    // this is 1 + 11 = 12.
    int32 strip = GetSystemMetrics(SM_CYBORDER) + GetSystemMetrics(SM_CYCAPTION) / 2;
    EXPECT_EQ(plain->getTitleBarHeight(), 20);
    EXPECT_EQ(captioned->getTitleBarHeight(), strip + GetSystemMetrics(SM_CYFRAME));
    // Position and size stay as they are; SWP_FRAMECHANGED alone makes Windows ask the window for
    // its non-client area again, so that the measurement below sees the strips.
    SetWindowPos(captioned->getWindowHandle(), nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT outer;
    GetWindowRect(captioned->getWindowHandle(), &outer);
    // The width lost between outer and client rectangle is one strip on the left and one on the
    // right, each as wide as the title bar is high.
    EXPECT_EQ((outer.right - outer.left) - clientSize(captioned).h, 2 * captioned->getTitleBarHeight());
}

TEST_F(OnScreenDocWindow, PanelLocationIsStoredRelativeToTheMdiClient)
{
    // The process id keeps the settings groups of test runs going on at the same time apart.
    std::string name = "PanelPlacement" + std::to_string(GetCurrentProcessId());
    const uint32 style = UWindow::kSystemMenu | UWindow::kStoreLocation;
    UPanel* panel = make<UPanel>(URect(40, 50, 240, 150), style, "stored");
    // The settings name is given before show(), since the second panel below has to stand at the
    // stored place as soon as it is shown.
    panel->setSettingsName(name.c_str());
    panel->show();
    panel->close();
    FDefaults* group = FDefaultPool::instance()->getDefaults(name.c_str(), 0, false);
    ASSERT_NE(group, nullptr);
    // The cast rests on the class name asked for in the call; the two have to be changed together.
    auto location = static_cast<UPoint*>(group->getObject("Location", "UPoint"));
    ASSERT_NE(location, nullptr);
    EXPECT_EQ(*location, UPoint(40, 50));

    // Made at a different place on purpose: only the stored location can bring this panel to (40,
    // 50).
    UPanel* again = make<UPanel>(URect(300, 300, 500, 400), style, "again");
    again->setSettingsName(name.c_str());
    again->show();
    POINT clientOrigin = {0, 0};
    ClientToScreen(controller()->getClientWindow(), &clientOrigin);
    RECT outer;
    GetWindowRect(again->getWindowHandle(), &outer);
    EXPECT_EQ(outer.left, clientOrigin.x + 40);
    EXPECT_EQ(outer.top, clientOrigin.y + 50);
}

TEST_F(OnScreenMdiDocWindow, DocumentWindowsAreMdiChildren)
{
    const uint32 style = UWindow::kSystemMenu | UWindow::kSizable | UWindow::kMaximizable;
    UDocWindow* first = make<UDocWindow>(URect(10, 20, 210, 170), style, "first");
    UDocWindow* second = make<UDocWindow>(URect(30, 40, 230, 190), style, "second");
    HWND client = controller()->getClientWindow();
    ASSERT_NE(first->getWindowHandle(), nullptr);
    EXPECT_EQ(GetParent(first->getWindowHandle()), client);
    EXPECT_TRUE(nativeExStyle(first) & WS_EX_MDICHILD);
    // The frame is in the MDI client's coordinates.
    RECT outer;
    GetWindowRect(first->getWindowHandle(), &outer);
    // Both corners are moved from the screen to the MDI client's coordinates, so that the native
    // rectangle can be compared with getFrame() directly.
    MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&outer), 2);
    EXPECT_EQ(first->getFrame(), URect(outer));
    first->show();
    second->show();

    // Activating an MDI child makes it the front window of the document plane and the active window.
    SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(first->getWindowHandle()), 0);
    EXPECT_EQ(controller()->getDesktop()->getTopDocumentWindow(), first);
    EXPECT_EQ(controller()->getActiveWindow(), first);
    SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(second->getWindowHandle()), 0);
    EXPECT_EQ(controller()->getDesktop()->getTopDocumentWindow(), second);
    EXPECT_EQ(controller()->getActiveWindow(), second);

    // The MDI client destroys a closed child.
    HWND native = first->getWindowHandle();
    first->close();
    EXPECT_FALSE(IsWindow(native));
}
