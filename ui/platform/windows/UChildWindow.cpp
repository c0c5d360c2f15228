/*
 * Puts a UWindow into a window handle that the caller supplies, as a native child window. The
 * constructor creates the child at once and enters it with the controller as a document window;
 * the destructor takes it out and destroys the handle. resizeNativeChain carries a new size to the
 * child and to the native windows around it, and windowProc looks at mouse activation and keys
 * before the shared handler does.
 */
#include "ui/platform/windows/UChildWindow.h"

#include "platform/startup/FInitializer.h"
#include "platform/startup/FTerminator.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/windows/UWindowMessages.h"
#include "ui/platform/windows/UWindowPlane.h"

#include <commctrl.h>

#include <cstring>

const char* const UChildWindow::kWindowClass = "RavelmontChildWindowClass";

namespace {

FInitializer gChildClassInitializer(&UChildWindow::registerClass, "UChildWindow");
FTerminator gChildClassTerminator(&UChildWindow::unregisterClass, "UChildWindow");

// Key codes of the modifier keys themselves.
const int32 kShiftKeyCode = 54;
const int32 kControlKeyCode = 55;
const int32 kAltKeyCode = 56;

void resizeWithoutMoving(HWND handle, int32 width, int32 height)
{
    SetWindowPos(handle, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

bool UChildWindow::registerClass()
{
    WNDCLASSA wc = {};
    // A second registration would fail, and createWindow calls this again for every window, so a
    // class that is already there counts as success.
    if (GetClassInfoA(UController::getInstanceHandle(), kWindowClass, &wc))
        return true;
    wc.lpfnWndProc = &UChildWindow::windowProc;
    wc.hInstance = UController::getInstanceHandle();
    wc.hIcon = LoadIconA(UController::getInstanceHandle(), MAKEINTRESOURCEA(1));
    wc.lpszClassName = kWindowClass;
    return RegisterClassA(&wc) != 0;
}

bool UChildWindow::unregisterClass()
{
    UnregisterClassA(kWindowClass, UController::getInstanceHandle());
    return true;
}

UChildWindow::UChildWindow(HWND parent, const URect& frame, uint32 style, const char* title)
    : UWindow(frame, style, title), parentHandle(parent), lastSize(frame.getWidth(), frame.getHeight())
{
    setFlag(kVisible, true);
    createWindow();
    if (UController* ui = UController::getInstance())
        ui->addDocumentWindow(this);
}

UChildWindow::~UChildWindow()
{
    if (isAttached())
        removed();
    UController* ui = UController::getInstance();
    UDesktop* desktop = ui ? ui->getDesktop() : nullptr;
    if (desktop && desktop->getDocumentPlane()->containsWindow(this))
        desktop->getDocumentPlane()->removeView(this);
    if (HWND handle = nativeWindow) {
        // The handle is detached from the object before DestroyWindow, which sends messages to
        // windowProc while this destructor is still running.
        setWindowHandle(nullptr);
        toolTipWindow = nullptr;
        DestroyWindow(handle);
    }
}

bool UChildWindow::createWindow()
{
    registerClass();
    HWND handle = CreateWindowExA(0, kWindowClass, getTitle().text(), WS_CHILD | WS_VISIBLE, frame.left, frame.top,
                                  frame.getWidth(), frame.getHeight(), parentHandle, nullptr,
                                  UController::getInstanceHandle(), nullptr);
    if (!handle)
        return true;
    setWindowHandle(handle);
    createToolTipControl();
    if (toolTipWindow)
        SetWindowPos(toolTipWindow, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (parentHandle) {
        // The parent gets WS_CLIPCHILDREN so that its own painting leaves out the child's area.
        LONG_PTR parentStyle = GetWindowLongPtrA(parentHandle, GWL_STYLE);
        if (!(parentStyle & WS_CLIPCHILDREN))
            SetWindowLongPtrA(parentHandle, GWL_STYLE, parentStyle | WS_CLIPCHILDREN);
    }
    syncSize();
    return true;
}

// Asks the system instead of answering parentHandle, so a later change of parent shows.
HWND UChildWindow::getParentHandle() const { return nativeWindow ? GetParent(nativeWindow) : nullptr; }

bool UChildWindow::resizeNativeChain(int32 width, int32 height)
{
    if (width == lastSize.h && height == lastSize.v)
        return true;
    // The window's own rectangle before it takes the size: the holders keep their margins around it.
    RECT before = {0, 0, 0, 0};
    if (nativeWindow)
        GetWindowRect(nativeWindow, &before);
    URect sized(frame.left, frame.top, frame.left + width, frame.top + height);
    setFrame(sized, true);

    int32 frameHeight = GetSystemMetrics(SM_CYDLGFRAME);
    int32 stepLimit = 2 * frameHeight;
    int32 menuHeight = GetSystemMetrics(SM_CYMENU);
    // A margin above this limit marks a parent that is more than a frame around the child. With a
    // menu height of 20, a dialog frame of 3 and a caption of 23 the limit is 24 + 6 + 23 + 1 =
    // 54.
    int32 decorationLimit = (menuHeight > 24 ? menuHeight : 24) + 2 * frameHeight + GetSystemMetrics(SM_CYCAPTION) + 1;
    HWND current = nativeWindow;
    int32 extraWidth = 0, extraHeight = 0;
    bool stopped = false;
    do {
        if (!current)
            break;
        HWND parent = GetParent(current);
        if (!parent)
            break;
        char className[32] = "";
        GetClassNameA(parent, className, sizeof className);
        if (strcmp(className, "MDIClient") == 0)
            break;
        RECT own, outer;
        if (current == nativeWindow)
            own = before;
        else
            GetWindowRect(current, &own);
        // Margins come from the sizes before the change. A 400 by 300 child in a 410 by 330 holder
        // that goes to 500 by 400 has margins of 10 and 30, so the holder becomes 510 by 430.
        GetWindowRect(parent, &outer);
        resizeWithoutMoving(current, width + extraWidth, height + extraHeight);
        extraWidth = (outer.right - outer.left) - (own.right - own.left);
        extraHeight = (outer.bottom - outer.top) - (own.bottom - own.top);
        if (extraWidth > decorationLimit || extraHeight > decorationLimit) {
            stopped = true;
            break;
        }
        // A parent smaller than its child counts as one without margin.
        if (extraWidth < 0)
            extraWidth = 0;
        if (extraHeight < 0)
            extraHeight = 0;
        current = parent;
    } while (extraWidth != stepLimit);
    // Unless a margin was over the limit, the loop still owes the last window its size. In that
    // case the child was already sized, and its parent stays as it is.
    if (!stopped && current)
        resizeWithoutMoving(current, width + extraWidth, height + extraHeight);
    lastSize = UPoint(width, height);
    return true;
}

LRESULT CALLBACK UChildWindow::windowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    UWindow* window = UWindow::fromHandle(handle);
    UController* ui = UController::getInstance();
    switch (message) {
    case WM_MOUSEACTIVATE:
        if (window && ui) {
            if (UDesktop* desktop = ui->getDesktop())
                desktop->getDocumentPlane()->bringToFront(window);
            UpdateWindow(handle);
            window->onActivated();
        }
        break;
    case WM_GETDLGCODE:
        // Claims Tab, arrows and Enter, which a dialog around the child would otherwise use for
        // itself.
        return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (window && ui && ui->getFrameMode() == UController::kEmbedded) {
            char character = 0;
            int32 keyCode = 0;
            ui->translateKey(lParam, int32(wParam), character, keyCode);
            // A modifier pressed alone is not reported as a key. It shows in the bits below
            // instead: shift 1, alt 2, control 4, so control with shift gives 5. A key that
            // onKeyDown turns down goes on to the shared handler.
            if (keyCode != kShiftKeyCode && keyCode != kControlKeyCode && keyCode != kAltKeyCode) {
                uint8 modifiers = 0;
                if (GetKeyState(VK_SHIFT) < 0)
                    modifiers |= 1;
                if (GetKeyState(VK_CONTROL) < 0)
                    modifiers |= 4;
                if (GetKeyState(VK_MENU) < 0)
                    modifiers |= 2;
                if (window->onKeyDown(UKeyCode(character, uint8(keyCode), modifiers)))
                    return 0;
            }
        }
        break;
    default:
        break;
    }
    int32 answer = handleWindowMessage(handle, message, wParam, lParam);
    // An answer of -1 leaves the message to the default treatment by Windows.
    if (answer != -1)
        return answer;
    return DefWindowProcA(handle, message, wParam, lParam);
}
