// A pool of fixed-size blocks carved out of large chunks; the chunks go back to the heap only when the
// pool is destroyed. Safe on any thread.
#pragma once

#include "core/containers/CmTArray.h"
#include "core/threads/FLock.h"

class FBlockPool
{
public:
    FBlockPool(int32 blocksPerChunk, int32 blockSize);
    ~FBlockPool();
    FBlockPool(const FBlockPool&) = delete;
    FBlockPool& operator=(const FBlockPool&) = delete;

    void* allocate();           // fails as the general allocator fails
    void release(void* block);  // null is ignored

    int32 getChunkCount() const { return chunks.getCount(); }

private:
    void addChunk();

    int32 blocksPerChunk;
    int32 blockSize;
    void* freeList;
    CmTArray<void*> chunks;
    FLock lock;
};
