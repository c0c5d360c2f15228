// Suspends a window's updates around a batch of changes; when the outermost lock ends, the window
// redraws once. A lock left by an exception only puts the suspension back.
#pragma once

class UView;
class UWindow;

class UWindowUpdateLock
{
public:
    // The view's window; the view is invalidated first when asked.
    UWindowUpdateLock(UView* view, bool invalidate);
    explicit UWindowUpdateLock(UView* view);
    explicit UWindowUpdateLock(UWindow* window);
    ~UWindowUpdateLock();

private:
    UWindowUpdateLock(const UWindowUpdateLock&) = delete;
    UWindowUpdateLock& operator=(const UWindowUpdateLock&) = delete;

    void lock();

    UWindow* window;
    bool wasSuspended;
    int exceptionsAtStart;
};
