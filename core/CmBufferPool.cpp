/*
 * Hands out pooled blocks first-fit: reserve and take scan from the start and settle for the first
 * block that is large enough, while recycle and give add buffers. The array normally only refers
 * to its elements, so removing one passes its reference to the remover. The destructor and trim
 * switch to ownership, which makes removal release the buffer.
 */
#include "core/CmBufferPool.h"

#include "core/CmBuffer.h"

CmBufferPool::CmBufferPool() : CmArray(0, 10), lock("FLock") {}

CmBufferPool::~CmBufferPool()
{
    setOwnership(kOwnsElements);
    removeAll();
}

CmBufferPool& CmBufferPool::instance()
{
    static CmBufferPool pool;
    return pool;
}

bool CmBufferPool::reserve(CmBuffer& buffer, uint32 size)
{
    if (size == 0)
        return true;
    if (buffer.getSize() == 0) {
        CmBuffer* found = nullptr;
        {
            FScopedLock hold(lock);
            for (int32 i = 0; i < count; ++i) {
                CmBuffer* pooled = static_cast<CmBuffer*>(data[i]);
                if (pooled->getSize() >= size) {
                    buffer.getBlock().take(pooled->getBlock());
                    removeAt(i);
                    found = pooled;
                    break;
                }
            }
        }
        // The block has already moved out, so only the empty holder is released, after the lock
        // has been dropped.
        if (found) {
            found->release();
            return true;
        }
    }
    return buffer.getBlock().reserve(size);
}

void CmBufferPool::recycle(CmBuffer& buffer)
{
    if (buffer.getSize() == 0)
        return;
    CmBuffer* pooled = new CmBuffer();
    pooled->getBlock().take(buffer.getBlock());
    FScopedLock hold(lock);
    // When the add fails, the reference is still held here and must be given up.
    if (!add(pooled))
        pooled->release();
}

CmBuffer* CmBufferPool::take(uint32 size)
{
    if (size > 0) {
        FScopedLock hold(lock);
        for (int32 i = 0; i < count; ++i) {
            CmBuffer* pooled = static_cast<CmBuffer*>(data[i]);
            if (pooled->getSize() >= size) {
                removeAt(i);
                return pooled;
            }
        }
    }
    return new CmBuffer(size);
}

void CmBufferPool::give(CmBuffer* buffer)
{
    if (!buffer)
        return;
    if (buffer->getSize() == 0) {
        buffer->release();
        return;
    }
    FScopedLock hold(lock);
    if (!add(buffer))
        buffer->release();
}

void CmBufferPool::trim(int32 keep)
{
    if (keep < 0)
        return;
    FScopedLock hold(lock);
    setOwnership(kOwnsElements);
    while (count > keep)
        removeAt(count - 1);
    // Must be restored before the lock opens, or take would return a buffer that removeAt had
    // released.
    setOwnership(kReferOnly);
}

int32 CmBufferPool::getPooledCount()
{
    FScopedLock hold(lock);
    return count;
}
