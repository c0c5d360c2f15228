// The full-screen, dialog and child windows as far as they work without a display, and the scheme a
// document window leaves current.
#include "core/CmRef.h"
#include "ui/platform/windows/UChildWindow.h"
#include "ui/platform/dialogs/UDialog.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UDocWindow.h"
#include "ui/platform/windows/UFullScreenWindow.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/windows/UWindowPlane.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/skin/schemes/UScheme.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

// Tests three window kinds against native windows that are created but, apart from what their
// constructors do, not shown. The plain tests need no controller: one compares computed native
// styles with a table, the other puts a child window into a bare STATIC host. The WindowKindsTest
// cases run under the controller fixture and ask its desktop and frame window where a window is
// registered or the focus went. The embedded case starts its own application instead. Windows made
// with new are released with decRef, after which the handle saved beforehand must be dead.
TEST(UDialog, NativeStylesFollowTheStyleWord)
{
    // The bit 0x10000000 changes what the others mean: with it 0x20 gives WS_POPUP and WS_SYSMENU
    // but no caption, and the mdi flag no longer yields WS_EX_MDICHILD. Without it 0x20 alone is
    // enough for a caption.
    struct Case
    {
        uint32 style;
        bool mdi;
        uint32 native, extended;
    } cases[] = {
        {0x20, false, WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU,
         WS_EX_APPWINDOW | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE},
        {0x20, true, WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU, WS_EX_MDICHILD},
        {0x10000020, false, WS_POPUP | WS_SYSMENU, WS_EX_APPWINDOW},
        {0x10000000 | 0x4 | 0x8, true, WS_POPUP | WS_MAXIMIZEBOX | WS_MINIMIZEBOX, WS_EX_TOOLWINDOW},
        {0x40 | 0x1, true, WS_CLIPCHILDREN | WS_CAPTION | WS_THICKFRAME, WS_EX_MDICHILD},
        {0x10 | 0x4, false, WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MAXIMIZEBOX,
         WS_EX_APPWINDOW | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE},
        {0, false, WS_CLIPCHILDREN, WS_EX_APPWINDOW | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE},
    };
    for (const Case& c : cases) {
        uint32 native = 0, extended = 0;
        UDialog::nativeStylesFor(c.style, c.mdi, native, extended);
        EXPECT_EQ(native, c.native) << std::hex << c.style;
        EXPECT_EQ(extended, c.extended) << std::hex << c.style;
        // The mask keeps the popup bit and the sizable bit, so a sizing border is due only when
        // 0x1 is set and the popup bit is not. 0x41 masks to 0x1 and has the border; 0x1000000C
        // masks to 0x10000000 and has none.
        EXPECT_EQ((native & WS_THICKFRAME) != 0, (c.style & 0x10000001) == 0x1) << std::hex << c.style;
    }
}

TEST(UChildWindow, LivesInItsParentAndGrowsTheWindowsThatHoldIt)
{
    // A WS_POPUP window has no border, so its window rectangle equals its client area. At 110 x 60
    // around a child of 100 x 50 it leaves a margin of 10 each way, which the resize checks count
    // on.
    HWND host = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 110, 60, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(host, nullptr);
    auto child = new UChildWindow(host, URect(0, 0, 100, 50), 0, "editor");
    HWND native = child->getWindowHandle();
    ASSERT_NE(native, nullptr);
    EXPECT_TRUE(child->isClass("UChildWindow"));
    EXPECT_EQ(child->getParentHandle(), host);
    // The host was created with WS_POPUP alone, so this bit was added while the child was made. It
    // keeps the host from painting over its child.
    EXPECT_TRUE(GetWindowLongPtrA(host, GWL_STYLE) & WS_CLIPCHILDREN);
    EXPECT_TRUE(child->hasFlag(UView::kVisible));
    EXPECT_EQ(child->getLastSize(), UPoint(100, 50));
    char className[64] = "";
    GetClassNameA(native, className, sizeof className);
    EXPECT_STREQ(className, "RavelmontChildWindowClass");
    // This answer tells a dialog's keyboard handling to leave keys such as Tab, Enter and the
    // arrows to the child.
    EXPECT_EQ(SendMessageA(native, WM_GETDLGCODE, 0, 0), DLGC_WANTALLKEYS);

    // The host is 10 pixels larger each way: it grows with the child.
    EXPECT_TRUE(child->resizeNativeChain(150, 80));
    RECT r;
    GetWindowRect(native, &r);
    EXPECT_EQ(r.right - r.left, 150);
    EXPECT_EQ(r.bottom - r.top, 80);
    // The host takes over the child's growth, not its size: 50 more in width and 30 more in height
    // turn 110 x 60 into 160 x 90, so the margin of 10 stays.
    GetWindowRect(host, &r);
    EXPECT_EQ(r.right - r.left, 160);
    EXPECT_EQ(r.bottom - r.top, 90);
    EXPECT_EQ(child->getLastSize(), UPoint(150, 80));
    EXPECT_EQ(child->getFrame().getWidth(), 150);

    // A host far larger than its child has more than a frame around it: it keeps its size.
    SetWindowPos(host, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The child shrinks from 150 x 80 to 120 x 70 inside a host that is now 250 and 220 pixels
    // larger than it, so the change must stop at the child.
    EXPECT_TRUE(child->resizeNativeChain(120, 70));
    GetWindowRect(native, &r);
    EXPECT_EQ(r.right - r.left, 120);
    GetWindowRect(host, &r);
    EXPECT_EQ(r.right - r.left, 400);
    EXPECT_EQ(r.bottom - r.top, 300);

    // The last size again changes nothing.
    SetWindowPos(native, nullptr, 0, 0, 10, 10, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The native window was shrunk behind the object's back. That it stays 10 wide shows that the
    // request is compared with the recorded last size, 120 x 70, and not with the native one; a
    // request that changes nothing still succeeds.
    EXPECT_TRUE(child->resizeNativeChain(120, 70));
    GetWindowRect(native, &r);
    EXPECT_EQ(r.right - r.left, 10);

    // This drops the test's reference, the last one, and the native window goes with the object.
    // The host belongs to the test and is destroyed afterwards, since destroying it first would
    // take the child's native window along.
    child->decRef();
    EXPECT_FALSE(IsWindow(native));
    DestroyWindow(host);
}

class WindowKindsTest : public uctest::ControllerFixture
{
};

TEST_F(WindowKindsTest, FullScreenWindowsCoverTheScreenWithoutBorder)
{
    auto window = new UFullScreenWindow(UFullScreenWindow::kHideCursor);
    HWND native = window->getWindowHandle();
    ASSERT_NE(native, nullptr);
    EXPECT_TRUE(window->isClass("UFullScreenWindow"));
    EXPECT_EQ(window->getStyle(), uint32(UFullScreenWindow::kHideCursor));
    EXPECT_STREQ(window->getTitle().text(), "FullScreen");
    EXPECT_TRUE(controller()->getDesktop()->getFullScreenPlane()->containsWindow(window));
    // Masking leaves just the bits that decide about a border; others, such as WS_VISIBLE, may be
    // set without failing the test.
    EXPECT_EQ(uint32(GetWindowLongPtrA(native, GWL_STYLE)) & (WS_POPUP | WS_CAPTION | WS_THICKFRAME), uint32(WS_POPUP));
    RECT r;
    GetWindowRect(native, &r);
    EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(r.bottom - r.top, GetSystemMetrics(SM_CYSCREEN));
    // Zeroed, so the sizes checked below can only come from the window procedure.
    MINMAXINFO info = {};
    EXPECT_EQ(UFullScreenWindow::windowProc(native, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info)), 0);
    EXPECT_EQ(info.ptMaxSize.x, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(info.ptMaxTrackSize.y, GetSystemMetrics(SM_CYSCREEN));
    // TRUE ends the system's cursor handling; otherwise the default procedure could put the class
    // cursor back over a window made with kHideCursor.
    EXPECT_EQ(UFullScreenWindow::windowProc(native, WM_SETCURSOR, WPARAM(native), HTCLIENT), TRUE);
    window->decRef();
    EXPECT_FALSE(IsWindow(native));
}

TEST_F(WindowKindsTest, DialogsLiveAmongTheDocumentWindows)
{
    auto dialog = new UDialog(URect(20, 20, 220, 120), 0x20, "tool");
    HWND native = dialog->getWindowHandle();
    ASSERT_NE(native, nullptr);
    EXPECT_TRUE(dialog->isClass("UDialog"));
    // The constructor adds kDialogStyle to the style word it is given, so getStyle does not return
    // the bare 0x20.
    EXPECT_EQ(dialog->getStyle(), 0x20u | UDialog::kDialogStyle);
    EXPECT_TRUE(controller()->getDesktop()->getDocumentPlane()->containsWindow(dialog));
    LONG_PTR native_style = GetWindowLongPtrA(native, GWL_STYLE);
    EXPECT_TRUE(native_style & WS_SYSMENU);
    EXPECT_FALSE(native_style & WS_THICKFRAME);
    EXPECT_NE(dialog->getToolTipWindow(), nullptr);
    char className[64] = "";
    GetClassNameA(native, className, sizeof className);
    // A dialog has no window class of its own but uses the one of the document windows.
    EXPECT_STREQ(className, "RavelmontDocWindowClass");
    dialog->decRef();
    EXPECT_FALSE(IsWindow(native));
    EXPECT_FALSE(controller()->getDesktop()->getDocumentPlane()->containsWindow(dialog));
}

TEST_F(WindowKindsTest, TheFocusGoesBackToTheFrameWhenTheLastDialogCloses)
{
    HWND frame = controller()->getFrameWindow();
    ASSERT_NE(frame, nullptr);
    auto first = new UDialog(URect(20, 20, 220, 120), 0x20, "first");
    auto second = new UDialog(URect(40, 40, 240, 140), 0x20, "second");
    HWND firstNative = first->getWindowHandle();
    // Closing the second dialog first, with the focus in the first, separates the two cases: a
    // dialog that closes without the focus, and the last one closing while it has it.
    SetFocus(firstNative);
    ASSERT_EQ(GetFocus(), firstNative);
    second->decRef();
    EXPECT_EQ(GetFocus(), firstNative) << "a dialog without the focus leaves it where it is";
    first->decRef();
    HWND focus = GetFocus();
    EXPECT_TRUE(focus == frame || IsChild(frame, focus)) << "the frame (or its client area) has the focus";
}

TEST_F(WindowKindsTest, ADocumentWindowMakesTheWindowSchemeCurrentAgain)
{
    // The three schemes are global state. The references keep them alive while the test puts its
    // own in their place.
    CmRef<UScheme> savedDefault(UScheme::getDefault()), savedCurrent(UScheme::getCurrent()),
        savedDialog(UScheme::getDialogScheme());
    auto windowLook = CmRef<UScheme>::adopt(new UScheme());
    auto templateLook = CmRef<UScheme>::adopt(new UScheme());
    auto dialogLook = CmRef<UScheme>::adopt(new UScheme());
    // Different margins make it visible which scheme a view ended up with: 5 from the window
    // scheme, 17 from the template's.
    windowLook->setMetric(UScheme::kMetricMargin, 5);
    templateLook->setMetric(UScheme::kMetricMargin, 17);
    UScheme::setDefault(windowLook);
    UScheme::setDialogScheme(dialogLook);
    // A template's scheme stays current after its build; a document window made next ends that.
    UScheme::setCurrent(templateLook);
    auto window = CmRef<UDocWindow>::adopt(new UDocWindow(URect(20, 20, 220, 120), UWindow::kCaption, "document"));
    EXPECT_EQ(windowLook.get(), UScheme::getCurrent()) << "the template's scheme is no longer current";
    EXPECT_EQ(dialogLook.get(), UScheme::getDialogScheme()) << "the dialog scheme stays";
    UView* view = new UView(URect(0, 0, 50, 20));
    window->addView(view);
    EXPECT_EQ(windowLook.get(), view->getScheme());
    EXPECT_EQ(5, view->getScheme()->getMetric(UScheme::kMetricMargin)) << "views in the window take its look";

    // The window scheme follows the default one: a skin that replaces it is current from then on.
    auto skinLook = CmRef<UScheme>::adopt(new UScheme());
    UScheme::setDefault(skinLook);
    EXPECT_EQ(skinLook.get(), UScheme::getCurrent());
    window = nullptr;

    UScheme::setDefault(savedDefault);
    UScheme::setDialogScheme(savedDialog);
    // When the saved current scheme was the default itself, null is passed, so that no scheme is
    // set apart from the default; otherwise the separate one is put back.
    UScheme::setCurrent(savedCurrent != savedDefault ? savedCurrent.get() : nullptr);
}

namespace {

// A child window that notes the key codes that reach onKeyDown.
class KeyNotingChild : public UChildWindow
{
    CM_CLASS_UNREGISTERED(KeyNotingChild, UChildWindow)
public:
    explicit KeyNotingChild(HWND host) : UChildWindow(host, URect(0, 0, 100, 50), 0, "keys") {}
    // Returning true takes the key, which the window procedure then reports with the answer 0.
    bool onKeyDown(UKeyCode key) override
    {
        codes.push_back(key.keyCode);
        return true;
    }
    std::vector<int32> codes;
};

// Creates the application itself, in embedded mode, for each test and ends it with destroy, so the
// controller fixture is not used here.
class EmbeddedWindowsTest : public ::testing::Test
{
protected:
    void SetUp() override { app = new uctest::TestApplication(UController::kEmbedded, uctest::processAppName("UiEmbeddedKeys")); }
    void TearDown() override { app->destroy(1); }
    uctest::TestApplication* app = nullptr;
};

} // namespace

TEST_F(EmbeddedWindowsTest, AModifierKeyAloneDoesNotReachAChildWindow)
{
    HWND host = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 110, 60, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(host, nullptr);
    auto child = new KeyNotingChild(host);
    HWND native = child->getWindowHandle();
    // Another document window in front: keys reach the child only through its own procedure.
    auto front = new UDialog(URect(20, 20, 220, 120), 0x20, "front");
    UController::getInstance()->getDesktop()->getDocumentPlane()->bringToFront(front);
    struct Case
    {
        const char* name;
        UINT message;
        WPARAM key;
        bool reaches;
    } const cases[] = {
        {"Shift", WM_KEYDOWN, VK_SHIFT, false},
        {"Ctrl", WM_KEYDOWN, VK_CONTROL, false},
        {"Alt", WM_SYSKEYDOWN, VK_MENU, false},
        {"a letter", WM_KEYDOWN, 'K', true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        child->codes.clear();
        // Laid out as the system does it: the repeat count 1 in the low word, the scan code from
        // bit 16 up. With scan code 0x25 for K the value is 0x250001.
        const LPARAM lParam = LPARAM(MapVirtualKeyA(UINT(c.key), 0)) << 16 | 1;
        // The child's procedure is called directly, so neither the native focus nor the message
        // queue decides whether the key arrives. Alt comes as WM_SYSKEYDOWN, as the system sends
        // it.
        LRESULT answer = UChildWindow::windowProc(native, c.message, c.key, lParam);
        EXPECT_EQ(c.reaches ? 1u : 0u, child->codes.size());
        if (c.reaches) {
            EXPECT_EQ(0, answer) << "a key the window takes is answered";
            // The code that arrives is not the virtual key: 'K' is 75, and 75 + 80 gives 155.
            EXPECT_EQ(int32('K') + 80, child->codes[0]);
        }
    }
    front->decRef();
    child->decRef();
    DestroyWindow(host);
}
