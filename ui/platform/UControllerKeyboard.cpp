// Keys, focus and activation of the UI controller: the modifier mask and its texts, the key handling of
// the window procedures, the focus view and the activation of windows by their kind.
#include "ui/platform/UController.h"

#include "ui/platform/UControllerState.h"
#include "ui/platform/UDesktop.h"
#include "ui/platform/UInputSource.h"
#include "ui/platform/UKeyCode.h"
#include "ui/platform/UWindowPlane.h"

bool UController::isKeyNotTaken() { return UControllerState::get().keyNotTaken; }

void UController::setKeyNotTaken(bool notTaken) { UControllerState::get().keyNotTaken = notTaken; }

// Rebuilds the mask from the key states at the moment of the call rather than from key messages,
// and stores it as well as returning it. The Meta bit is not set here.
int32 UController::updateModifiers()
{
    UInputSource& input = UInputSource::get();
    modifiers = (input.isKeyDown(VK_MENU) ? kAlt : 0) | (input.isKeyDown(VK_CONTROL) ? kCtrl : 0) |
                (input.isKeyDown(VK_SHIFT) ? kShift : 0);
    return modifiers;
}

// The text lives in one static buffer, so the next call overwrites it and a caller that keeps it
// must copy it. Shift with Alt gives "Shift+Alt"; all four names take 19 characters, within the 32
// available.
const char* UController::getModifierText(int32 mask)
{
    static char text[32];
    text[0] = 0;
    const struct
    {
        int32 bit;
        const char* name;
    } names[] = {{kShift, "Shift"}, {kCtrl, "Ctrl"}, {kAlt, "Alt"}, {kMeta, "Meta"}};
    for (auto& n : names)
        if (mask & n.bit) {
            if (text[0])
                strcat(text, "+");
            strcat(text, n.name);
        }
    return text;
}

// Looks for case-sensitive substrings in any order, so separators don't matter. "Command+Option"
// gives Ctrl with Alt, while "Control" gives Meta and not Ctrl.
int32 UController::parseModifiers(const char* text)
{
    if (!text)
        return 0;
    int32 mask = 0;
    if (strstr(text, "Shift"))
        mask |= kShift;
    if (strstr(text, "Alt") || strstr(text, "Option"))
        mask |= kAlt;
    if (strstr(text, "Ctrl") || strstr(text, "Command"))
        mask |= kCtrl;
    if (strstr(text, "Meta") || strstr(text, "Control"))
        mask |= kMeta;
    return mask;
}

// The key translation, the dispatch orders and the navigation keys complete these with the keyboard
// handling; until then no key is the program's and every key goes to Windows.
bool UController::translateKey(LPARAM, int32, char&, int32&) { return false; }
bool UController::keyFromAppCommand(int32, int32, UKeyCode&) { return false; }
bool UController::dispatchKeyDown(const UKeyCode&) { return false; }
bool UController::dispatchKeyUp(const UKeyCode&) { return false; }
bool UController::handleNavigationKey(const UKeyCode&) { return false; }
bool UController::moveFocus(bool, bool) { return false; }
bool UController::waitWhileKeyHeld(const UKeyCode&) { return true; }
bool UController::handleWindowKeyMessage(HWND, UINT, WPARAM, LPARAM) { return false; }

// Moves the focus to the view the window itself remembers, which may be null and then leaves no
// focus view. The window is told on every call, even when that view already has the focus. The
// member changes before the views are called, so their handlers already see the new focus view.
void UController::focusWindow(UWindow* window)
{
    if (!window)
        return;
    window->onFocusGained();
    UView* windowFocus = window->getFocusView();
    if (windowFocus == focusView)
        return;
    UView* old = focusView;
    focusView = windowFocus;
    if (old) {
        // A detached view gets no drawing call, but it still hears that it lost the focus.
        if (old->isAttached())
            old->drawFocus(false);
        old->onFocusLost();
    }
    if (windowFocus) {
        windowFocus->onFocusGained();
        windowFocus->drawFocus(true);
    }
}

void UController::setFocusView(UView* view)
{
    // The pointer value -1 asks to drop the focus without any call to the view, since null is
    // ignored below. The edit focus is compared first because the comparison needs the old focus
    // view.
    if (view == reinterpret_cast<UView*>(intptr_t(-1))) {
        if (editFocusView == focusView)
            editFocusView = nullptr;
        focusView = nullptr;
        return;
    }
    if (!view)
        return;
    // The window must remember the view first, as focusWindow reads the new focus from there. A
    // view without a window leaves the focus unchanged.
    if (UWindow* window = view->getWindow()) {
        window->setFocusView(view);
        focusWindow(window);
    }
}

void UController::setEditFocusView(UView* view)
{
    if (view) {
        editFocusView = view;
        return;
    }
    // Null also removes the edit view from the saved and the current focus, so both comparisons
    // must come before the member itself is cleared. No view is notified.
    if (savedFocusView == editFocusView)
        savedFocusView = nullptr;
    if (focusView == editFocusView)
        focusView = nullptr;
    editFocusView = nullptr;
}

// Takes the focus away until restoreFocus gives it back. There is one slot for the view and one
// for the capture, so a second save before the restore replaces the first.
void UController::saveFocus()
{
    savedFocusView = focusView;
    if (focusView) {
        if (UWindow* window = focusView->getWindow()) {
            window->setFocusView(nullptr);
            focusView->drawFocus(false);
            focusView->onFocusLost();
        }
    }
    focusView = nullptr;
    HWND capture = GetCapture();
    // A capture is remembered only when its window was created by this program instance; for
    // another module's window null is stored and nothing is captured again later.
    UControllerState::get().capturedWindow =
        capture && reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(capture, GWLP_HINSTANCE)) == instanceHandle ? capture
                                                                                                            : nullptr;
}

void UController::restoreFocus()
{
    focusView = savedFocusView;
    // A hidden view becomes the focus view again, but it is neither told nor drawn.
    if (focusView && focusView->isVisible()) {
        focusView->onFocusGained();
        if (UWindow* window = focusView->getWindow())
            window->setFocusView(focusView);
        focusView->drawFocus(true);
    }
    HWND capture = UControllerState::get().capturedWindow;
    if (!modalRunning && capture)
        SetCapture(capture);
}

// A null window stands for any window; otherwise the edit view goes only if it lies in the given
// one.
void UController::clearEditFocusView(UWindow* window)
{
    if (editFocusView && (!window || editFocusView->getWindow() == window)) {
        editFocusView->onFocusLost();
        editFocusView = nullptr;
    }
}

void UController::activateWindow(UWindow* window)
{
    if (!window || window->isTypeOf("UModalDialog"))
        return;
    HWND handle = window->getWindowHandle();
    if (handle) {
        // An MDI child is activated by a message to its client window. Dialogs are only raised in
        // the window order, and the remaining windows are brought to the foreground.
        if (frameMode == kMdiFrame && window->isTypeOf("UDocWindow") && clientWindow)
            SendMessageA(clientWindow, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(handle), 0);
        else if (window->isTypeOf("UDialog"))
            BringWindowToTop(handle);
        else
            SetForegroundWindow(handle);
    }
    // With this style bit the native window is still activated above, but the focus view stays
    // where it was.
    if (!(window->getStyle() & UWindow::kNoFocusOnFirstRedraw))
        focusWindow(window);
}

namespace {

// Deactivates the top document window before the new one joins its plane, so that the old one is
// still found as the top. This holds for full-screen windows too, although they go to another
// plane.
bool ucontrollerAddToFront(UController* controller, UDesktop* desktop, UWindow* window, UWindowPlane* plane)
{
    if (UWindow* top = desktop->getTopDocumentWindow()) {
        top->setActiveState(false);
        top->onFocusLost();
    }
    plane->addView(window);
    window->setActiveState(true);
    return true;
}

} // namespace

bool UController::addFullScreenWindow(UWindow* window)
{
    return window && desktop && ucontrollerAddToFront(this, desktop, window, desktop->getFullScreenPlane());
}

bool UController::addDocumentWindow(UWindow* window)
{
    return window && desktop && ucontrollerAddToFront(this, desktop, window, desktop->getDocumentPlane());
}

bool UController::addDialogWindow(UWindow* window)
{
    return window && desktop && ucontrollerAddToFront(this, desktop, window, desktop->getDocumentPlane());
}

// Leaves the active state of other windows alone, unlike adding a document or dialog. True comes
// back even when there was nothing to add.
bool UController::addPanel(UWindow* window)
{
    if (window && desktop)
        desktop->getPanelPlane()->addView(window);
    return true;
}

bool UController::addPopupWindow(UWindow* window)
{
    if (window && desktop)
        desktop->getPopupPlane()->addView(window);
    return true;
}
