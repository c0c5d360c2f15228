/*
 * Remembers whether the window was already suspended, suspends it, and puts that state back at the
 * end, so an inner lock neither resumes drawing nor redraws.
 */
#include "ui/platform/windows/UWindowUpdateLock.h"

#include "ui/platform/windows/UWindow.h"

#include <exception>

UWindowUpdateLock::UWindowUpdateLock(UView* view, bool invalidate)
    : window(view ? view->getWindow() : nullptr), wasSuspended(false), exceptionsAtStart(std::uncaught_exceptions())
{
    lock();
    if (view && invalidate)
        view->invalidate();
}

UWindowUpdateLock::UWindowUpdateLock(UView* view) : UWindowUpdateLock(view, false) {}

UWindowUpdateLock::UWindowUpdateLock(UWindow* target)
    : window(target), wasSuspended(false), exceptionsAtStart(std::uncaught_exceptions())
{
    lock();
}

void UWindowUpdateLock::lock()
{
    if (!window)
        return;
    wasSuspended = window->isDrawingDeferred();
    window->suspendUpdates(true);
}

UWindowUpdateLock::~UWindowUpdateLock()
{
    if (!window)
        return;
    window->suspendUpdates(wasSuspended);
    // Counts are compared rather than tested for zero: a lock made while an exception is already
    // unwinding starts at 1, ends at 1 and still redraws.
    if (!wasSuspended && std::uncaught_exceptions() == exceptionsAtStart)
        window->redraw(true);
}
