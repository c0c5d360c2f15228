// A ring of one-word values that hands its pending values, oldest first, to a callback when drained or
// destroyed; a 0 value ends the hand-over.
#pragma once

#include "core/threads/FRingBuffer.h"

class FCallbackQueue
{
public:
    typedef void (*Callback)(uintptr_t value);

    FCallbackQueue(int32 capacity, Callback callback);
    virtual ~FCallbackQueue();
    FCallbackQueue(const FCallbackQueue&) = delete;
    FCallbackQueue& operator=(const FCallbackQueue&) = delete;

    bool put(uintptr_t value);
    uintptr_t get();   // 0 when empty
    void drain();

private:
    FRingBuffer ring;
    Callback callback; // may be null
};
