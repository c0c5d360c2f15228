// A fixed-capacity circular buffer of one-word values; it holds at most capacity - 1 values. No lock:
// one thread at a time, or the caller locks.
#pragma once

#include "core/CmTypes.h"

class FRingBuffer
{
public:
    explicit FRingBuffer(int32 capacity);
    virtual ~FRingBuffer();
    FRingBuffer(const FRingBuffer&) = delete;
    FRingBuffer& operator=(const FRingBuffer&) = delete;

    // Drops the queued values and makes a block of n words; false (capacity 0) when it cannot be had,
    // false with nothing changed when the buffer does not own its block.
    bool setCapacity(int32 n);
    bool put(uintptr_t value);    // false when full
    bool get(uintptr_t& value);   // false when empty; value untouched then
    uintptr_t peek() const;       // the oldest value; meaningful only when not empty

    int32 getCapacity() const { return capacity; }
    bool isEmpty() const { return readIndex == writeIndex; }

protected:
    uintptr_t* data;
    int32 capacity;
    int32 writeIndex;
    int32 readIndex;
    bool ownsBlock;
};
