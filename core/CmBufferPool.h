// Spare memory blocks kept in CmBuffer objects, so that readers and writers of large texts reuse blocks
// instead of allocating them for every document. One process-wide pool; every operation takes its lock,
// so archives on different threads share it. Blocks move between buffers without copying.
#pragma once

#include "core/containers/CmArray.h"
#include "core/threads/FLock.h"

class CmBuffer;

class CmBufferPool : public CmArray
{
    CM_CLASS_UNREGISTERED(CmBufferPool, CmArray)
public:
    CmBufferPool();
    ~CmBufferPool();

    // The process-wide pool, made on first use.
    static CmBufferPool& instance();

    // Gives the buffer a block of at least the size: a buffer without a block takes the first pooled
    // block that is big enough; otherwise (or when none is) its own block grows. False when memory ran out.
    bool reserve(CmBuffer& buffer, uint32 size);
    // Moves the buffer's block into the pool; a buffer without a block is left alone.
    void recycle(CmBuffer& buffer);
    // A buffer with a block of at least the size, from the pool or new; the caller owns it.
    CmBuffer* take(uint32 size);
    // Hands a buffer to the pool (the pool takes over the caller's reference); one without block is released.
    void give(CmBuffer* buffer);
    // Releases pooled buffers from the end until at most count remain; a negative count does nothing.
    void trim(int32 count);

    int32 getPooledCount();

private:
    CmBufferPool(const CmBufferPool&) = delete;

    FLock lock;
};
