/*
 * Cuts chunks into equal blocks and chains the free ones through their first words, so taking and
 * returning a block only moves the list head.
 */
#include "core/threads/FBlockPool.h"

#include <new>

FBlockPool::FBlockPool(int32 perChunk, int32 size)
: blocksPerChunk(perChunk < 1 ? 1 : perChunk),
  blockSize(size < int32(sizeof(void*)) ? int32(sizeof(void*)) : size),
  freeList(nullptr),
  chunks(0, 10),
  lock("FLock")
{
}

FBlockPool::~FBlockPool()
{
    // Blocks are not freed singly; they end with their chunk, even those still in use.
    for (int32 i = 0; i < chunks.getCount(); ++i)
        ::operator delete(*chunks.at(i));
    chunks.removeAll();
}

void FBlockPool::addChunk()
{
    uint64 bytes = uint64(uint32(blocksPerChunk)) * uint64(uint32(blockSize));
    if (bytes > 0x7FFFFFFFull)
        throw std::bad_alloc();
    char* chunk = static_cast<char*>(::operator new(size_t(bytes)));
    // An unrecorded chunk would be out of the destructor's reach, so it is freed at once.
    if (!chunks.add(chunk)) {
        ::operator delete(chunk);
        throw std::bad_alloc();
    }
    // Chained in address order; the last block ends the list.
    for (int32 i = 0; i < blocksPerChunk; ++i)
        *reinterpret_cast<void**>(chunk + size_t(i) * blockSize) = i + 1 < blocksPerChunk ? chunk + size_t(i + 1) * blockSize : nullptr;
    // Replacing the head loses nothing, since allocate calls this only with an empty list and the
    // lock held. Three blocks of 16 bytes chain as offsets 0, 16, 32, null.
    freeList = chunk;
}

void* FBlockPool::allocate()
{
    FScopedLock guard(lock);
    if (!freeList)
        addChunk();
    void* block = freeList;
    freeList = *static_cast<void**>(block);
    return block;
}

void FBlockPool::release(void* block)
{
    if (!block)
        return;
    FScopedLock guard(lock);
    *static_cast<void**>(block) = freeList;
    freeList = block;
}
