// A double-ended queue of one-word values under its own lock: producers on any thread push, the
// consumer pops. 0 is the answer of a pop on an empty queue, so 0 is never queued.
#pragma once

#include "core/containers/CmTList.h"
#include "core/threads/FLock.h"

class FLockedQueue : public CmTList<uintptr_t>
{
public:
    FLockedQueue();
    ~FLockedQueue() override;

    bool pushBack(uintptr_t value);  // false when no node can be had
    bool pushFront(uintptr_t value);
    uintptr_t popFront();            // 0 when empty
    uintptr_t popBack();             // 0 when empty
    bool isEmpty() const override;   // without the lock: a hint only

private:
    FLock lock;
};
