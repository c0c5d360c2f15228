/*
 * Wraps a ring of words and passes what is left in it to the callback, at the latest in the
 * destructor.
 */
#include "core/threads/FCallbackQueue.h"

FCallbackQueue::FCallbackQueue(int32 capacity, Callback cb) : ring(capacity), callback(cb) {}

FCallbackQueue::~FCallbackQueue() { drain(); }

bool FCallbackQueue::put(uintptr_t value) { return ring.put(value); }

uintptr_t FCallbackQueue::get()
{
    uintptr_t value = 0;
    return ring.get(value) ? value : 0;
}

void FCallbackQueue::drain()
{
    for (;;) {
        uintptr_t value = 0;
        if (!ring.get(value) || value == 0)
            return;
        // Without a callback the values are still taken out and dropped.
        if (callback)
            callback(value);
    }
}
