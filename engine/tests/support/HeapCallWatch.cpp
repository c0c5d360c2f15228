/*
 * Replaces the program's global new and delete with versions on the process heap that can count
 * their calls. Each operator goes through allocate or release, which call note, and note raises
 * the counter only if the calling thread has a live watch. A HeapCallWatch remembers the counter
 * at its start and reports the difference, so the counter is never reset.
 */
#include "engine/tests/support/HeapCallWatch.h"

#include <new>
#include <windows.h>

namespace heap_call_watch {

// A depth rather than a flag, so an inner watch that ends does not stop the counting of an outer
// one on the same thread.
thread_local int32 watching = 0;
volatile long counted = 0;

inline void note()
{
    if (watching)
        InterlockedIncrement(&counted);
}

void* allocate(size_t size)
{
    note();
    // A request for 0 bytes takes 1.
    return HeapAlloc(GetProcessHeap(), 0, size ? size : 1);
}

// Deleting null does nothing and is not counted as a heap call.
void release(void* block)
{
    if (!block)
        return;
    note();
    HeapFree(GetProcessHeap(), 0, block);
}

} // namespace heap_call_watch

HeapCallWatch::HeapCallWatch() : start(heap_call_watch::counted) { ++heap_call_watch::watching; }

HeapCallWatch::~HeapCallWatch() { --heap_call_watch::watching; }

int32 HeapCallWatch::calls() const { return (int32)(heap_call_watch::counted - start); }

// The plain forms must throw when the heap gives nothing; the nothrow forms below return the null
// instead.
void* operator new(size_t size)
{
    if (void* block = heap_call_watch::allocate(size))
        return block;
    throw std::bad_alloc();
}

void* operator new[](size_t size)
{
    if (void* block = heap_call_watch::allocate(size))
        return block;
    throw std::bad_alloc();
}

void* operator new(size_t size, const std::nothrow_t&) noexcept { return heap_call_watch::allocate(size); }

void* operator new[](size_t size, const std::nothrow_t&) noexcept { return heap_call_watch::allocate(size); }

void operator delete(void* block) noexcept { heap_call_watch::release(block); }

void operator delete[](void* block) noexcept { heap_call_watch::release(block); }

// The size is not needed, since HeapFree finds the block's size itself.
void operator delete(void* block, size_t) noexcept { heap_call_watch::release(block); }

void operator delete[](void* block, size_t) noexcept { heap_call_watch::release(block); }

void operator delete(void* block, const std::nothrow_t&) noexcept { heap_call_watch::release(block); }

void operator delete[](void* block, const std::nothrow_t&) noexcept { heap_call_watch::release(block); }
