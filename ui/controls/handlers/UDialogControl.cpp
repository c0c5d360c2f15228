/*
 * Ties a native child window to a control in both directions: the control keeps the handle, and
 * the window carries the control's pointer in its user data. Subclasses create the window through
 * createNativeWindow; the view callbacks then pass geometry, visibility, enabled state, title and
 * focus on to it. Callbacks that touch the native window test the handle first, so they also work
 * before creation and after destruction. moveNativeWindow and syncNativeVisibility leave that test
 * to their callers.
 */
#include "ui/controls/handlers/UDialogControl.h"

#include "ui/controls/values/UValue.h"
#include "ui/platform/windows/UBaseView.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/windows/UWindow.h"

#include <windows.h>

namespace {

// Marks the native windows made by createNativeWindow, so that user data is read only from those.
const char* const kDialogControlProperty = "UDialogControl";

} // namespace

UDialogControl::UDialogControl() {}

UDialogControl::UDialogControl(const URect& frame, const char* title, UValue* value) : UControl(frame, title, value)
{
}

UDialogControl::UDialogControl(const URect& frame, const char* title, int32 value, int32 min, int32 max)
    : UControl(frame, title, value, min, max)
{
}

UDialogControl::UDialogControl(const UDialogControl& other) : UControl(other) {}

UDialogControl::~UDialogControl() { destroyNativeWindow(); }

UDialogControl* UDialogControl::fromHandle(HWND handle)
{
    if (!handle || GetPropA(handle, kDialogControlProperty) == nullptr)
        return nullptr;
    return reinterpret_cast<UDialogControl*>(GetWindowLongPtrA(handle, GWLP_USERDATA));
}

HWND UDialogControl::createNativeWindow(const char* className, const char* text, uint32 style, uint32 exStyle)
{
    UWindow* window = getWindow();
    HWND parentHandle = window ? window->getWindowHandle() : nullptr;
    if (!parentHandle)
        return nullptr;
    UPoint origin(0, 0);
    getWindowOffset(origin);
    // A child window is placed relative to its parent's client area, so the control's offset in
    // its window is used, not its place in its parent view.
    HWND handle = CreateWindowExA(exStyle, className, text ? text : "", WS_CHILD | WS_VISIBLE | style, origin.h,
                                  origin.v, getWidth(), getHeight(), parentHandle, nullptr,
                                  UController::getInstanceHandle(), nullptr);
    if (!handle)
        return nullptr;
    // The pointer goes in before the property, so a marked window already has its control.
    // Messages sent during CreateWindowExA find no mark yet, and fromHandle answers null for them.
    SetWindowLongPtrA(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetPropA(handle, kDialogControlProperty, reinterpret_cast<HANDLE>(1));
    nativeWindow = handle;
    return handle;
}

void UDialogControl::destroyNativeWindow()
{
    if (!nativeWindow)
        return;
    HWND handle = nativeWindow;
    // Cleared before DestroyWindow, which sends messages while it runs: code reached from them
    // sees no native window, and a nested call returns at once. With the mark gone too, fromHandle
    // answers null for those messages.
    nativeWindow = nullptr;
    RemovePropA(handle, kDialogControlProperty);
    SetWindowLongPtrA(handle, GWLP_USERDATA, 0);
    DestroyWindow(handle);
}

bool UDialogControl::drawBackground(const URect&) { return true; }

bool UDialogControl::invalidateRect(const URect&)
{
    if (nativeWindow)
        InvalidateRect(nativeWindow, nullptr, TRUE);
    return true;
}

void UDialogControl::onFocusGained()
{
    if (nativeWindow && value->isEnabled())
        SetFocus(nativeWindow);
}

void UDialogControl::onFocusLost()
{
    if (nativeWindow)
        SetFocus(GetForegroundWindow());
}

void UDialogControl::setTitle(const char* text)
{
    UControl::setTitle(text);
    // The window takes the stored title, not the argument, so it shows what the base class kept.
    if (nativeWindow)
        SetWindowTextA(nativeWindow, title.text());
}

void UDialogControl::setValueEnabled(bool enabled)
{
    UControl::setValueEnabled(enabled);
    if (nativeWindow)
        EnableWindow(nativeWindow, enabled ? TRUE : FALSE);
}

void UDialogControl::setEnabled(bool enabled)
{
    UControl::setEnabled(enabled);
    if (nativeWindow)
        EnableWindow(nativeWindow, enabled ? TRUE : FALSE);
}

void UDialogControl::moveNativeWindow()
{
    UPoint origin(0, 0);
    getWindowOffset(origin);
    // IsWindowVisible also looks at the parents, so a child of a hidden window is moved without
    // repainting.
    const bool visible = IsWindowVisible(nativeWindow) != FALSE;
    MoveWindow(nativeWindow, origin.h, origin.v, getWidth(), getHeight(), visible ? TRUE : FALSE);
    UWindow* window = getWindow();
    if (visible && window && (window->getState() & UWindow::kPainted)) {
        if (UController::getSystemVersion() >= 6)
            InvalidateRect(nativeWindow, nullptr, TRUE);
        // UpdateWindow paints at once; with drawing deferred, the invalid area waits for a later
        // paint message.
        if (!isDrawingDeferred())
            UpdateWindow(nativeWindow);
    }
}

void UDialogControl::syncNativeVisibility()
{
    URect visibleRect;
    const bool shown = getVisibleRect(visibleRect) && !visibleRect.isEmpty();
    // The native window's own visible bit: a hidden parent window must not keep it shown.
    const bool nativeShown = (GetWindowLongA(nativeWindow, GWL_STYLE) & WS_VISIBLE) != 0;
    if (shown != nativeShown)
        ShowWindow(nativeWindow, shown ? SW_SHOW : SW_HIDE);
}

bool UDialogControl::positionChanged()
{
    UControl::positionChanged();
    if (nativeWindow) {
        // Moved before the visibility is settled, so that a window about to be shown appears at
        // its new place.
        moveNativeWindow();
        syncNativeVisibility();
    }
    return true;
}

bool UDialogControl::sizeChanged(const URect& oldSize)
{
    if (!nativeWindow)
        return true;
    // An equal size skips the move, but visibility is still checked below, since the visible
    // rectangle can change while the size does not.
    if (!(getSize() == oldSize))
        moveNativeWindow();
    syncNativeVisibility();
    return true;
}

void UDialogControl::activateEnclosingController()
{
    for (UView* view = getParent(); view; view = view->getParent())
        if (view->isTypeOf("UBaseView") && static_cast<UBaseView*>(view)->applyControllerFocus())
            return;
}
