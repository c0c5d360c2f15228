/*
 * Keeps released blocks in a linked list threaded through their own first words, which is why a
 * block is never smaller than a pointer.
 */
#include "core/threads/FBlockCache.h"

#include <new>

FBlockCache::FBlockCache(int32 l, int32 size)
: limit(l), blockSize(size < int32(sizeof(void*)) ? int32(sizeof(void*)) : size), cached(0), freeList(nullptr), lock("FLock")
{
}

FBlockCache::~FBlockCache()
{
    void* block = freeList;
    while (block) {
        // The link lies inside the block, so it must be read before the block is deleted.
        void* next = *static_cast<void**>(block);
        ::operator delete(block);
        block = next;
    }
    freeList = nullptr;
    cached = 0;
}

void* FBlockCache::allocate()
{
    // An empty list costs no lock; the head is read again under it because another thread may have
    // taken the last block.
    if (freeList) {
        lock.lock();
        void* block = freeList;
        if (block) {
            freeList = *static_cast<void**>(block);
            --cached;
            lock.unlock();
            return block;
        }
        lock.unlock();
    }
    return ::operator new(size_t(blockSize));
}

void FBlockCache::release(void* block)
{
    if (!block)
        return;
    if (cached < limit) {
        FScopedLock guard(lock);
        *static_cast<void**>(block) = freeList;
        freeList = block;
        ++cached;
    } else {
        ::operator delete(block);
    }
}
