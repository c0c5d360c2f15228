/*
 * Replaces the program's global new and delete with versions over the process heap. While the
 * calling thread has a watch, delete fills a block and lists it in a shared table instead of
 * freeing it; the queries scan that table, and the end of the outermost watch empties it. The
 * table has no lock, so watches belong on one thread at a time.
 */
#include "ui/views/tests/FreedMemoryWatch.h"

#include <cstring>
#include <new>
#include <windows.h>

namespace freed_memory_watch {

// The kept blocks live in a table of their own: keeping one must not allocate.
const int32 kMaxKept = 1 << 16;
void* kept[kMaxKept];
int32 keptCount = 0;
// Counts the nested watches of this thread; a thread without one reads its own zero and frees as
// usual.
thread_local int32 watching = 0;

// A request for 0 bytes becomes 1, so that the block has an address range that wasFreed can match.
void* allocate(size_t size) { return HeapAlloc(GetProcessHeap(), 0, size ? size : 1); }

void release(void* block)
{
    if (!block)
        return;
    // Once 65536 blocks are kept, later ones are freed normally and are not counted.
    if (watching && keptCount < kMaxKept) {
        std::memset(block, FreedMemoryWatch::kFreedFill, HeapSize(GetProcessHeap(), 0, block));
        kept[keptCount++] = block;
        return;
    }
    HeapFree(GetProcessHeap(), 0, block);
}

bool stillFilled(void* block)
{
    const uint8* bytes = static_cast<const uint8*>(block);
    const size_t size = HeapSize(GetProcessHeap(), 0, block);
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != FreedMemoryWatch::kFreedFill)
            return false;
    return true;
}

} // namespace freed_memory_watch

using namespace freed_memory_watch;

FreedMemoryWatch::FreedMemoryWatch() { ++watching; }

FreedMemoryWatch::~FreedMemoryWatch()
{
    // The end of an inner watch keeps the blocks, because the outer one still has to check them.
    if (--watching > 0)
        return;
    for (int32 i = 0; i < keptCount; ++i)
        HeapFree(GetProcessHeap(), 0, kept[i]);
    keptCount = 0;
}

int32 FreedMemoryWatch::freedBlocks() const { return keptCount; }

int32 FreedMemoryWatch::writtenAfterFree() const
{
    int32 written = 0;
    for (int32 i = 0; i < keptCount; ++i)
        if (!stillFilled(kept[i]))
            ++written;
    return written;
}

bool FreedMemoryWatch::wasFreed(const void* address) const
{
    const uint8* at = static_cast<const uint8*>(address);
    for (int32 i = 0; i < keptCount; ++i) {
        const uint8* block = static_cast<const uint8*>(kept[i]);
        // The end is exclusive; an address inside the block, such as that of a member, matches
        // too.
        if (at >= block && at < block + HeapSize(GetProcessHeap(), 0, kept[i]))
            return true;
    }
    return false;
}

void* operator new(size_t size)
{
    if (void* block = allocate(size))
        return block;
    throw std::bad_alloc();
}

void* operator new[](size_t size)
{
    if (void* block = allocate(size))
        return block;
    throw std::bad_alloc();
}

void* operator new(size_t size, const std::nothrow_t&) noexcept { return allocate(size); }

void* operator new[](size_t size, const std::nothrow_t&) noexcept { return allocate(size); }

void operator delete(void* block) noexcept { release(block); }

void operator delete[](void* block) noexcept { release(block); }

void operator delete(void* block, size_t) noexcept { release(block); }

void operator delete[](void* block, size_t) noexcept { release(block); }

void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }

void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block); }
