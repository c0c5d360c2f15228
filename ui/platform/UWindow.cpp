/*
 * Ties a window object to its native window and handles closing, activation, focus and coordinate
 * conversion. setWindowHandle writes the link in both directions, and fromHandle follows it from
 * the handle back to the object. Activation and the check for modal state go through the UI
 * controller, which may be absent, so its users test for null. Both ways of ending a window
 * release the draw device, then unbind, then destroy the native window.
 */
#include "ui/platform/UWindow.h"

#include "ui/platform/UController.h"
#include "ui/platform/UScreen.h"

#include <cstring>

UWindow::UWindow() : nativeWindow(nullptr), style(0), state(kUpdatesSuspended), focusView(nullptr), parentWindow(nullptr)
{
}

UWindow::UWindow(const URect& frame, uint32 style, const char* title)
    : UView(frame, title), nativeWindow(nullptr), style(style), state(kUpdatesSuspended), focusView(nullptr),
      parentWindow(nullptr)
{
}

UWindow::~UWindow()
{
    setDrawDevice(nullptr);
    if (nativeWindow) {
        HWND handle = nativeWindow;
        // Unbinding comes first because DestroyWindow sends messages before it returns, and
        // fromHandle must no longer lead them to an object that is being destroyed.
        setWindowHandle(nullptr);
        DestroyWindow(handle);
    }
}

UWindow* UWindow::fromHandle(HWND handle)
{
    return handle ? reinterpret_cast<UWindow*>(GetWindowLongPtrA(handle, GWLP_USERDATA)) : nullptr;
}

UWindow* UWindow::fromHandleOrAncestor(HWND handle)
{
    // GetParent gives the owner for an owned popup, so the walk can pass from a popup to the
    // window that owns it as well as from a child to its parent.
    for (; handle; handle = GetParent(handle))
        if (UWindow* window = fromHandle(handle))
            return window;
    return nullptr;
}

void UWindow::setWindowHandle(HWND handle)
{
    // Clears the old window's user data only while it still points here; a native window that has
    // since been bound to another object keeps that link.
    if (nativeWindow && fromHandle(nativeWindow) == this)
        SetWindowLongPtrA(nativeWindow, GWLP_USERDATA, 0);
    nativeWindow = handle;
    if (handle)
        SetWindowLongPtrA(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

bool UWindow::requestClose()
{
    if (!canClose())
        return false;
    close();
    return true;
}

bool UWindow::canClose()
{
    UController* controller = UController::getInstance();
    return !controller || (!controller->isModalRunning() && !controller->getModalOwner());
}

void UWindow::close()
{
    // The extra reference keeps the object alive to the last line, even if a call in between gives
    // up the others.
    incRef();
    if (UController* controller = UController::getInstance())
        controller->windowClosed(this);
    setDrawDevice(nullptr);
    if (nativeWindow) {
        HWND handle = nativeWindow;
        setWindowHandle(nullptr);
        DestroyWindow(handle);
    }
    decRef();
}

bool UWindow::onActivated()
{
    activate(true);
    if (UController* controller = UController::getInstance())
        controller->focusWindow(this);
    return true;
}

bool UWindow::onDeactivated()
{
    activate(false);
    return true;
}

void UWindow::activateWindow()
{
    if (UController* controller = UController::getInstance())
        controller->activateWindow(this);
}

bool UWindow::isActive()
{
    UController* controller = UController::getInstance();
    return controller && controller->getActiveWindow() == this;
}

bool UWindow::hasTitle(const char* text) const { return strcmp(getTitle().text(), text ? text : "") == 0; }

bool UWindow::showsType(const char* className) const
{
    if (!className)
        return false;
    if (isTypeOf(className))
        return true;
    UView* first = getFirstChild();
    return first && first->isTypeOf(className);
}

void UWindow::setMinimized(bool minimized)
{
    setStateBits(kMinimized, minimized);
    if (nativeWindow)
        ShowWindow(nativeWindow, minimized ? SW_MINIMIZE : SW_RESTORE);
}

UView* UWindow::getFocusView()
{
    // The link is checked only on request: a view that has moved out of this window is forgotten
    // the next time the focus view is asked for.
    if (focusView && !focusView->isDescendantOf(this))
        focusView = nullptr;
    return focusView;
}

UPoint& UWindow::clientToScreen(UPoint& point) const
{
    if (nativeWindow) {
        POINT p = {point.h, point.v};
        ClientToScreen(nativeWindow, &p);
        point.fromPOINT(p);
    }
    return point;
}

UPoint& UWindow::screenToClient(UPoint& point) const
{
    if (nativeWindow) {
        POINT p = {point.h, point.v};
        ScreenToClient(nativeWindow, &p);
        point.fromPOINT(p);
    }
    return point;
}

UPhysicalDrawDevice* UWindow::getDrawDevice(UPoint&)
{
    if (!drawDevice && nativeWindow) {
        auto screen = new UScreen(this);
        setDrawDevice(screen);
        // Gives up the creation reference; from here the device lives by the one kept with the
        // view.
        screen->decRef();
    }
    // Each caller gets a reference of its own and has to release it with decRef.
    if (drawDevice)
        drawDevice->incRef();
    return drawDevice;
}

const UBrush& UWindow::getBackgroundBrush() const
{
    return (state & kOwnBackground) ? background : UView::getBackgroundBrush();
}
