/*
 * Queues words in a malloc block through two indexes; equal indexes mean empty, so one slot stays
 * free to tell full from empty.
 */
#include "core/threads/FRingBuffer.h"

#include <cstdlib>

FRingBuffer::FRingBuffer(int32 n) : data(nullptr), capacity(0), writeIndex(0), readIndex(0), ownsBlock(true)
{
    setCapacity(n);
}

FRingBuffer::~FRingBuffer()
{
    if (ownsBlock)
        std::free(data);
    data = nullptr;
    capacity = writeIndex = readIndex = 0;
}

bool FRingBuffer::setCapacity(int32 n)
{
    if (!ownsBlock)
        return false;
    // The old block goes first, so a failed request leaves capacity 0 and put then refuses every
    // value.
    std::free(data);
    data = nullptr;
    capacity = 0;
    writeIndex = readIndex = 0;
    if (n > 0) {
        if (uint64(uint32(n)) * sizeof(uintptr_t) > 0xFFFFFFFFull)
            return false;
        data = static_cast<uintptr_t*>(std::malloc(size_t(n) * sizeof(uintptr_t)));
        if (!data)
            return false;
        capacity = n;
    }
    return true;
}

bool FRingBuffer::put(uintptr_t value)
{
    if (capacity <= 0)
        return false;
    // With capacity 4, writeIndex 3 wraps to 0; if readIndex is 0 as well, three values are queued
    // and the buffer is full.
    int32 next = writeIndex + 1 == capacity ? 0 : writeIndex + 1;
    if (next == readIndex)
        return false;
    data[writeIndex] = value;
    writeIndex = next;
    return true;
}

bool FRingBuffer::get(uintptr_t& value)
{
    if (readIndex == writeIndex)
        return false;
    value = data[readIndex];
    readIndex = readIndex + 1 == capacity ? 0 : readIndex + 1;
    return true;
}

uintptr_t FRingBuffer::peek() const { return data && readIndex != writeIndex ? data[readIndex] : 0; }
