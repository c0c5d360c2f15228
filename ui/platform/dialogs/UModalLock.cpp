/*
 * Blocks the window behind a modal one and undoes that again. lock picks an owner window, retains
 * it, counts the lock process-wide, hides the desktop's panels and disables the owner's top-level
 * native window; unlock reverses these effects and clears both fields, so a repeated call does
 * nothing.
 */
#include "ui/platform/dialogs/UModalLock.h"

#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/views/layout/UView.h"

#include <windows.h>

namespace {

int32& modalLockCount()
{
    static int32 count = 0;
    return count;
}

void modalLockShowPanels(bool show)
{
    UController* controller = UController::getInstance();
    if (UDesktop* desktop = controller ? controller->getDesktop() : nullptr)
        desktop->showPanels(show);
}

} // namespace

int32 UModalLock::getModalCount() { return modalLockCount(); }

void UModalLock::lock(UView* view)
{
    // A second lock would retain and count again without an unlock to match it.
    if (disabled || owner)
        return;
    UWindow* window = view ? view->getWindow() : nullptr;
    if (!window) {
        UController* controller = UController::getInstance();
        window = controller ? controller->getActiveWindow() : nullptr;
    }
    if (!window)
        return;
    window->incRef();
    owner = window;
    ++modalLockCount();
    modalLockShowPanels(false);
    HWND native = window->getWindowHandle();
    // Input is blocked for a whole top-level window, so the search climbs from a child window to
    // the first one without WS_CHILD.
    while (native && (GetWindowLongA(native, GWL_STYLE) & WS_CHILD))
        native = GetParent(native);
    // Without a native window the lock still counts as held, through its owner alone.
    if (native) {
        EnableWindow(native, FALSE);
        disabled = native;
    }
}

void UModalLock::unlock()
{
    if (owner) {
        modalLockShowPanels(true);
        --modalLockCount();
    }
    if (disabled) {
        EnableWindow(disabled, TRUE);
        disabled = nullptr;
    }
    // Released last, as this may be the final reference to the owner.
    if (owner) {
        owner->decRef();
        owner = nullptr;
    }
}

void UModalLock::unlockIfLocked()
{
    if (owner)
        unlock();
}
