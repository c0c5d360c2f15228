/*
 * Hosts a caller's view inside a system file dialog by wrapping it in a native child window.
 * createIn registers the window class, creates the window in the hook dialog and shows it; its
 * messages then arrive in addedWindowProc, which offers them to the shared window message handler.
 * An FMessage goes to the view first and to UWindow only when the view does not answer 1. A static
 * pointer records the latest instance until that instance is destroyed.
 */
#include "ui/platform/dialogs/UFileSelectorAddedWindow.h"

#include "core/FMessage.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UWindowMessages.h"
#include "ui/skin/schemes/UScheme.h"

#include <windows.h>

namespace {

const char* const kAddedWindowClass = "AddedWindow";

UAddedWindow*& currentAddedWindow()
{
    static UAddedWindow* window = nullptr;
    return window;
}

LRESULT CALLBACK addedWindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The cursor message goes straight to the system's default handling; for the others, -1 from
    // the shared handler means unhandled.
    if (message != WM_SETCURSOR) {
        int32 answer = handleWindowMessage(handle, message, wParam, lParam);
        if (answer != -1)
            return answer;
    }
    return DefWindowProcA(handle, message, wParam, lParam);
}

} // namespace

UAddedWindow::UAddedWindow(UView* view) : UWindow(view->getFrame(), 0, "AddedWindow"), view(view)
{
    view->incRef();
    view->setFlag(kAttachAll, true);
    // The first reference belongs to the member and is given back in the destructor; this second
    // one goes with the view into the subview list.
    view->incRef();
    addView(view);
    currentAddedWindow() = this;
}

UAddedWindow::~UAddedWindow()
{
    removeAllViews();
    view->decRef();
    if (currentAddedWindow() == this)
        currentAddedWindow() = nullptr;
    if (HWND handle = getWindowHandle()) {
        // The handle is detached first because DestroyWindow sends messages synchronously, while
        // this object is already being torn down.
        setWindowHandle(nullptr);
        DestroyWindow(handle);
    }
    UnregisterClassA(kAddedWindowClass, UController::getInstanceHandle());
}

UAddedWindow* UAddedWindow::getCurrent() { return currentAddedWindow(); }

int32 UAddedWindow::handleMessage(FMessage& message)
{
    USchemeSwitch scheme(USchemeSwitch::kCurrentScheme, getScheme());
    if (view->handleMessage(message) == 1)
        return 1;
    return UWindow::handleMessage(message);
}

void UAddedWindow::show()
{
    if (!getWindowHandle() || hasFlag(kVisible))
        return;
    if (UController* controller = UController::getInstance())
        controller->setMouseTrackingSuspended(false);
    view->show();
    UView::show();
    syncSize();
    syncFrame();
}

UScheme* UAddedWindow::getScheme() const
{
    UScheme* dialogScheme = UScheme::getDialogScheme();
    return dialogScheme ? dialogScheme : UWindow::getScheme();
}

bool UAddedWindow::createIn(HWND__* hookDialog)
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = &addedWindowProc;
    windowClass.hInstance = UController::getInstanceHandle();
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = kAddedWindowClass;
    RegisterClassA(&windowClass);
    HWND dialog = GetParent(hookDialog);
    RECT client = {0, 0, 0, 0};
    GetClientRect(dialog ? dialog : hookDialog, &client);
    int32 height = view->getFrame().getHeight();
    HWND handle = CreateWindowExA(0, kAddedWindowClass, "Added Window", WS_CHILD | WS_VISIBLE, 0, 0, client.right,
                                  height, hookDialog, nullptr, UController::getInstanceHandle(), nullptr);
    if (!handle)
        return false;
    setWindowHandle(handle);
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    // COLORREF keeps red in its lowest byte, UColor here takes it in bits 16 to 23: 0x00C8D0D4
    // becomes 0xD4D0C8.
    setBackground(UBrush(UColor(uint32(GetRValue(face)) << 16 | uint32(GetGValue(face)) << 8 | GetBValue(face))));
    // Must follow setWindowHandle, since show returns at once without a handle.
    show();
    // With a dialog client area of 600 x 400 and a view 50 high, the hook dialog lands at y 399
    // and measures 600 x 54.
    SetWindowPos(hookDialog, nullptr, 0, client.bottom - 1, client.right, height + 4, SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}
