/*
 * Creates, styles and destroys the native window behind a document window, and supplies the window
 * procedure of its class. The controller's frame mode decides the styles, the way the window is
 * destroyed and the default procedure; without a controller the hidden frame mode is assumed.
 * Construction makes the native window before the controller is told of the document, and
 * destruction detaches the views before the handle is cleared and destroyed. Activation arriving
 * through the procedure ends in onActivated, which keeps the desktop's document plane in step with
 * the native order.
 */
#include "ui/platform/windows/UDocWindow.h"

#include "core/FMessenger.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UWindowMessages.h"
#include "ui/platform/windows/UWindowPlane.h"
#include "ui/skin/schemes/UScheme.h"

#include <windows.h>

namespace {

UController* docController() { return UController::getInstance(); }

int32 docFrameMode()
{
    UController* ui = docController();
    return ui ? ui->getFrameMode() : UController::kHiddenFrame;
}

HWND docClientWindow()
{
    UController* ui = docController();
    return ui ? ui->getClientWindow() : nullptr;
}

} // namespace

UDocWindow::UDocWindow() {}

UDocWindow::UDocWindow(const URect& requested, uint32 style, const char* title) : UWindow(requested, style, title)
{
    // One bad side replaces the whole rectangle: a frame 0 wide and 300 high becomes 450 by 350 at
    // (50, 50). The base class was built with the old frame, so the view's size has to be
    // synchronised again.
    if (frame.getWidth() < 1 || frame.getHeight() < 1) {
        frame.set(50, 50, 500, 400);
        UView::syncSize();
    }
    createWindow();
    syncFrame();
    UScheme::useWindowScheme();
    if (UController* ui = docController())
        ui->addDocumentWindow(this);
}

UDocWindow::~UDocWindow()
{
    if (isAttached())
        removed();
    if (HWND handle = nativeWindow) {
        // Destroying a window sends messages into its procedure before the call returns, so the
        // handle is cleared first and only the local copy is used from here on.
        setWindowHandle(nullptr);
        destroyNativeWindow(handle);
    }
}

void UDocWindow::destroyNativeWindow(HWND handle)
{
    HWND client = docClientWindow();
    toolTipWindow = nullptr;
    sizeGripWindow = nullptr;
    // An MDI child has to be destroyed by its MDI client, which keeps its own record of the
    // children; DestroyWindow serves the other modes.
    if (docFrameMode() == UController::kMdiFrame && client)
        SendMessageA(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(handle), 0);
    else
        DestroyWindow(handle);
    UController* ui = docController();
    if (!GetFocus() && ui && ui->getFrameWindow())
        SetFocus(ui->getFrameWindow());
}

void UDocWindow::nativeStylesFor(uint32 style, int32 frameMode, uint32& native, uint32& extended)
{
    // Of the frame flags, a frameless window passes on just the maximise and minimise ones. With
    // kFrameless and kSystemMenu in the MDI mode the result is a WS_POPUP window with WS_SYSMENU
    // and WS_EX_TOOLWINDOW, not an MDI child.
    if (style & kFrameless) {
        native = WS_POPUP | WS_CLIPCHILDREN | frameStyleBits(style & (kMaximizable | kMinimizable));
        if (style & kSystemMenu)
            native |= WS_SYSMENU;
        extended = frameMode == UController::kHiddenFrame ? WS_EX_APPWINDOW : WS_EX_TOOLWINDOW;
    } else {
        native = WS_CLIPCHILDREN | frameStyleBits(style);
        extended = frameMode == UController::kMdiFrame ? uint32(WS_EX_MDICHILD)
                                                       : uint32(WS_EX_APPWINDOW | WS_EX_WINDOWEDGE);
    }
}

bool UDocWindow::getFrameInsets(URect& out)
{
    // With 4-pixel frames and a 19-pixel caption the insets are (4, 23, 4, 4).
    int32 side = GetSystemMetrics(SM_CXFRAME);
    int32 edge = GetSystemMetrics(SM_CYFRAME);
    out.set(side, edge + GetSystemMetrics(SM_CYCAPTION), side, edge);
    return true;
}

bool UDocWindow::createWindow()
{
    uint32 native = 0, extended = 0;
    nativeStylesFor(style, docFrameMode(), native, extended);
    RECT r;
    frame.getRECT(r);
    // The frame describes the client area, so it is grown to the outer rectangle. With 4-pixel
    // borders and a 19-pixel caption, (50, 50, 500, 400) becomes (46, 27, 504, 404).
    AdjustWindowRectEx(&r, native, FALSE, extended);
    HWND handle = CreateWindowExA(extended, UController::kDocWindowClass, getTitle().text(), native, r.left, r.top,
                                  r.right - r.left, r.bottom - r.top, docClientWindow(), nullptr,
                                  UController::getInstanceHandle(), nullptr);
    if (!handle)
        return true;
    setWindowHandle(handle);
    createToolTipControl();
    // Both flags are needed for a grip. It is a square in the client's bottom right corner: for a
    // 450 by 350 client and a 17-pixel metric it starts at (433, 333).
    if ((style & (kSizable | kSizeGrip)) == (kSizable | kSizeGrip)) {
        RECT client;
        GetClientRect(handle, &client);
        int32 side = GetSystemMetrics(SM_CXHSCROLL);
        sizeGripWindow = CreateWindowExA(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_SIZEGRIP |
                                             SBS_SIZEBOXBOTTOMRIGHTALIGN,
                                         client.right - side, client.bottom - side, side, side, handle, nullptr,
                                         UController::getInstanceHandle(), nullptr);
    }
    addOpacityMenu();
    syncFrame();
    return true;
}

bool UDocWindow::onActivated()
{
    UController* ui = docController();
    UDesktop* desktop = ui ? ui->getDesktop() : nullptr;
    if (desktop && desktop->getTopDocumentWindow() != this) {
        desktop->getDocumentPlane()->bringToFront(this);
        ui->focusWindow(this);
    }
    return UWindow::onActivated();
}

//------------------------------------------------------------------------------------------------------------
// Window procedure
//------------------------------------------------------------------------------------------------------------

LRESULT CALLBACK docWindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Windows sends this message to the child losing activation (wParam) and to the one gaining it
    // (lParam). Only the gaining window acts, and it notifies both sides, the loser first; the
    // other copy just returns 0.
    if (message == WM_MDIACTIVATE) {
        UWindow* window = UWindow::fromHandle(handle);
        UController* ui = docController();
        if (reinterpret_cast<HWND>(lParam) == handle && window && ui && ui->getActiveWindow() != window) {
            FMessenger* messenger = FMessenger::instance();
            // The earlier state is kept and put back afterwards, so a suspension begun by a caller
            // outlasts this one.
            bool wasSuspended = messenger && messenger->suspendDelivery(true);
            UDesktop* desktop = ui->getDesktop();
            if (UWindow* losing = desktop ? desktop->findWindowByHandle(reinterpret_cast<HWND>(wParam)) : nullptr)
                losing->onDeactivated();
            window->onActivated();
            if (messenger)
                messenger->suspendDelivery(wasSuspended);
        }
        return 0;
    }
    int32 answer = handleWindowMessage(handle, message, wParam, lParam);
    // An answer of -1 means the message was not handled and goes on to the default procedure.
    if (answer != -1)
        return answer;
    if (docFrameMode() == UController::kMdiFrame)
        return DefMDIChildProcA(handle, message, wParam, lParam);
    return DefWindowProcA(handle, message, wParam, lParam);
}
