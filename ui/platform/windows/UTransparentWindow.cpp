/*
 * Keeps a window placed over the visible part of a view and gives subclasses a surface for
 * temporary feedback. A size change reaches update, which runs checkSize at once and again through
 * a posted message; checkSize compares the view's visible frame on the screen with its own and
 * moves only on a difference. openLayeredWindow optionally adds a native window, for which
 * drawBackground first fills the area with the key colour.
 */
#include "ui/platform/windows/UTransparentWindow.h"

#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/windows/UWindowMessages.h"

#include <windows.h>

const char* const UTransparentWindow::kSizeCheckMessage = "TransparentWindow needs size check";

namespace {

const char* const kLayeredClass = "TransparentWindow";

LRESULT CALLBACK layeredWindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Hit tests pass on to the window below in the same thread, so the overlay takes no mouse
    // input.
    if (message == WM_NCHITTEST)
        return HTTRANSPARENT;
    if (message != WM_SETCURSOR) {
        int32 answer = handleWindowMessage(handle, message, wParam, lParam);
        if (answer != -1)
            return answer;
    }
    return DefWindowProcA(handle, message, wParam, lParam);
}

} // namespace

UTransparentWindow::UTransparentWindow(const URect& frame, int32 style, bool flag)
    : UWindow(frame, uint32(style), nullptr), coveredView(nullptr), flag(flag), layered(false)
{
}

UTransparentWindow::UTransparentWindow(UView* view, int32 style, int32)
    : UWindow(view->getSize(), uint32(style), nullptr), coveredView(view), flag(true), layered(false)
{
    // For a plain view the start is the corner of its visible part, in its own coordinates. A view
    // at screen (300, 50) with its left 20 pixels clipped gives (20, 0), which becomes (320, 50).
    UPoint corner(0, 0);
    URect visible;
    if (!view->isTypeOf("UWindow") && view->getVisibleRect(visible))
        corner.set(visible.left, visible.top);
    view->localToScreen(corner);
    URect placed = frame;
    placed.offset(corner);
    URect visibleFrame;
    view->getVisibleFrame(visibleFrame);
    placed.right = placed.left + visibleFrame.getWidth();
    placed.bottom = placed.top + visibleFrame.getHeight();
    frame = placed;
}

UTransparentWindow::UTransparentWindow(const UTransparentWindow& other)
    : UWindow(other.getFrame(), other.getStyle(), nullptr), coveredView(other.coveredView), flag(other.flag),
      layered(false)
{
}

UTransparentWindow::~UTransparentWindow()
{
    // Messages posted by update name this object as receiver and must not be delivered after it is
    // gone.
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(this);
    if (HWND handle = getWindowHandle()) {
        setWindowHandle(nullptr);
        DestroyWindow(handle);
    }
}

void UTransparentWindow::update(CmObject*, int32 changeCode)
{
    if (changeCode != UView::kChangeSize)
        return;
    // The posted check catches a frame that changes after this call; if nothing moved, checkSize
    // finds equal frames and returns.
    if (FMessenger* messenger = FMessenger::instance())
        messenger->post(this, new FMessage(kSizeCheckMessage));
    checkSize(true);
}

int32 UTransparentWindow::handleMessage(FMessage& message)
{
    if (message.isNamed("Idle"))
        return 1;
    if (message.isNamed(kSizeCheckMessage)) {
        checkSize(true);
        return 1;
    }
    return 0;
}

bool UTransparentWindow::drawBackground(const URect& area)
{
    UDrawPort port(this);
    if (layered) {
        // What drawOverlay leaves untouched is keyed out.
        port.setBrush(UBrush(UColor(uint32(kKeyColor))));
        port.fillRect(area);
    }
    drawOverlay(&port, area);
    return true;
}

void UTransparentWindow::checkSize(bool)
{
    if (!coveredView)
        return;
    // Taken before setFrame, because sizeChanged needs the size that was valid until then.
    URect oldSize = getSize();
    URect wanted;
    coveredView->getVisibleFrame(wanted);
    // The visible frame is in the parent's coordinates: moved by the parent's origin on the screen.
    UPoint origin(0, 0);
    if (UView* parent = coveredView->getParent())
        parent->localToScreen(origin);
    // A visible frame of (10, 10, 60, 30) under a parent at (100, 40) becomes (110, 50, 160, 70).
    wanted.offset(origin);
    if (wanted == getFrame())
        return;
    setFrame(wanted, true);
    sizeChanged(oldSize);
}

void UTransparentWindow::drawOverlay(UDrawPort*, const URect&) {}

bool UTransparentWindow::openLayeredWindow()
{
    if (getWindowHandle())
        return layered;
    WNDCLASSA windowClass = {};
    // The class is registered once per process; later calls find it here.
    if (!GetClassInfoA(UController::getInstanceHandle(), kLayeredClass, &windowClass)) {
        windowClass.lpfnWndProc = &layeredWindowProc;
        windowClass.hInstance = UController::getInstanceHandle();
        windowClass.lpszClassName = kLayeredClass;
        RegisterClassA(&windowClass);
    }
    const URect& r = getFrame();
    HWND handle = CreateWindowExA(WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST,
                                  kLayeredClass, "", WS_POPUP, r.left, r.top, r.getWidth(), r.getHeight(), nullptr,
                                  nullptr, UController::getInstanceHandle(), nullptr);
    if (!handle)
        return false;
    // The key is split into red 0xFF, green 0 and blue 0xFF. Feedback painted in exactly this
    // colour would be invisible too.
    COLORREF key = RGB((kKeyColor >> 16) & 0xFF, (kKeyColor >> 8) & 0xFF, kKeyColor & 0xFF);
    if (!SetLayeredWindowAttributes(handle, key, 255, LWA_COLORKEY)) {
        // The handle is not bound yet, so a refusal leaves the object as it was.
        DestroyWindow(handle);
        return false;
    }
    // Set before the binding, since setWindowHandle may attach the views, and these should already
    // see the window as layered.
    layered = true;
    setWindowHandle(handle);
    return true;
}
