// What a modal window holds while it runs: the owner window (retained) and the owner's top-level native
// window, which the lock disables. While any lock is held the floating panels are hidden and the UI
// controller leaves them alone when the application is activated or deactivated.
#pragma once

#include "core/CmTypes.h"

struct HWND__;
class UView;
class UWindow;

class UModalLock
{
public:
    UModalLock() : owner(nullptr), disabled(nullptr) {}
    ~UModalLock() { unlockIfLocked(); }

    // The owner is the window of the view (a window is its own), else the controller's active window;
    // nothing without one or while the lock is held.
    void lock(UView* view);
    // Shows the panels again, enables the disabled window and releases the owner.
    void unlock();
    void unlockIfLocked();

    bool isLocked() const { return owner != nullptr; }
    UWindow* getOwner() const { return owner; }
    HWND__* getDisabledWindow() const { return disabled; }

    // The number of locks held in the process.
    static int32 getModalCount();

private:
    UModalLock(const UModalLock&) = delete;
    UModalLock& operator=(const UModalLock&) = delete;

    UWindow* owner;
    HWND__* disabled;
};
