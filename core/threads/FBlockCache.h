// A cache of freed blocks of one size: released blocks wait on a free list (up to a limit) and are
// handed out again before the heap is asked. Safe on any thread.
#pragma once

#include "core/threads/FLock.h"

class FBlockCache
{
public:
    FBlockCache(int32 limit, int32 blockSize);
    ~FBlockCache();
    FBlockCache(const FBlockCache&) = delete;
    FBlockCache& operator=(const FBlockCache&) = delete;

    void* allocate();           // a block of blockSize bytes; fails as the general allocator fails
    void release(void* block);  // null is ignored

    int32 getCached() const { return cached; }
    int32 getBlockSize() const { return blockSize; }
    int32 getLimit() const { return limit; }

private:
    int32 limit;
    int32 blockSize;
    volatile int32 cached;
    void* volatile freeList; // each cached block's first word points to the next
    FLock lock;
};
