/*
 * Puts a lock around the list's operations at both ends; the guard lives until the result has been
 * computed, so each push or pop is whole to other threads.
 */
#include "core/threads/FLockedQueue.h"

FLockedQueue::FLockedQueue() : lock("FLock") { *spare = 0; }

FLockedQueue::~FLockedQueue() {}

bool FLockedQueue::pushBack(uintptr_t value)
{
    FScopedLock guard(lock);
    return add(value);
}

bool FLockedQueue::pushFront(uintptr_t value)
{
    FScopedLock guard(lock);
    return prepend(value);
}

uintptr_t FLockedQueue::popFront()
{
    FScopedLock guard(lock);
    return removeFirst();
}

uintptr_t FLockedQueue::popBack()
{
    FScopedLock guard(lock);
    return removeLast();
}

bool FLockedQueue::isEmpty() const { return CmTList<uintptr_t>::isEmpty(); }
