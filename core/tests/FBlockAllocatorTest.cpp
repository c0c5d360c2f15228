/*
 * Checks fixed-size block caching, chunked pooling, a first-fit heap and the allocator classes
 * with their interface. The single-threaded tests pin exact addresses and counts, so each
 * expectation depends on the allocations and releases made before it; adding a call in the middle
 * shifts the ones after it. The cache, the pool and the heap are also run from six threads through
 * one shared template, which stamps blocks with a thread number and looks for foreign stamps
 * before releasing them.
 */
#include "core/threads/FAllocator.h"
#include "core/threads/FBlockCache.h"
#include "core/threads/FBlockPool.h"
#include "core/threads/FChunkHeap.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace {

// Both callables run on every thread at once without a lock here, so the allocator behind them
// must do its own locking. `blockSize` may not exceed what `alloc` really hands out, because all
// of it is written.
template <class Alloc, class Free> void blockTestHammer(int threads, int rounds, int blockSize, Alloc alloc, Free release)
{
    // Each thread stamps its blocks; a block handed to two threads at once shows up as a wrong stamp.
    std::vector<std::thread> pool;
    // Sized before the first thread starts, so each thread writes its own element and nothing
    // reallocates.
    std::vector<int> errors(threads, 0);
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            std::vector<unsigned char*> mine;
            for (int r = 0; r < rounds; ++r) {
                for (int k = 0; k < 8; ++k) {
                    unsigned char* b = static_cast<unsigned char*>(alloc());
                    // The stamp starts at 1 and must stay below 256: memset stores one byte, while
                    // the check compares that byte with the whole int.
                    std::memset(b, t + 1, size_t(blockSize));
                    mine.push_back(b);
                }
                // Checking starts once all eight blocks are filled, which leaves other threads
                // time to overwrite a block that was issued twice.
                for (unsigned char* b : mine)
                    for (int i = 0; i < blockSize; ++i)
                        if (b[i] != t + 1)
                            ++errors[t];
                for (unsigned char* b : mine)
                    release(b);
                mine.clear();
            }
        });
    // The counts may be read only after the joins; until then the threads can still write them.
    for (std::thread& th : pool)
        th.join();
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ(errors[t], 0) << "thread " << t;
}

} // namespace

TEST(FBlockCache, KeepsUpToTheLimit)
{
    FBlockCache cache(2, 120);
    void* a = cache.allocate();
    void* b = cache.allocate();
    void* c = cache.allocate();
    // Blocks in the caller's hands do not count, so three allocations leave the cache empty.
    EXPECT_EQ(cache.getCached(), 0);
    cache.release(a);
    cache.release(b);
    EXPECT_EQ(cache.getCached(), 2);
    cache.release(c); // the cache is full: back to the heap
    EXPECT_EQ(cache.getCached(), 2);
    // a was cached before b, so b lies on top and a follows.
    void* again = cache.allocate();
    EXPECT_EQ(again, b); // the most recently cached first
    EXPECT_EQ(cache.getCached(), 1);
    EXPECT_EQ(cache.allocate(), a);
    void* fresh = cache.allocate(); // empty cache: a new block of the full size
    std::memset(fresh, 0xAB, 120);
    // again and fresh bring the cache back to its limit of 2, and the null release leaves the
    // count alone. a is still held by the test, which frees it itself.
    cache.release(again);
    cache.release(fresh);
    cache.release(nullptr);
    EXPECT_EQ(cache.getCached(), 2);
    ::operator delete(a);
}

TEST(FBlockCache, SeveralThreadsAtOnce)
{
    // Six threads hold at most 6 * 8 = 48 blocks at a time, far below the limit of 2000.
    FBlockCache cache(2000, 120);
    blockTestHammer(6, 300, 120, [&] { return cache.allocate(); }, [&](void* p) { cache.release(p); });
    EXPECT_LE(cache.getCached(), 2000 + 6);
}

TEST(FBlockPool, ChunksAndLastInFirstOut)
{
    // Four blocks of 16 bytes make up a chunk, so the fifth allocation needs a second one.
    FBlockPool pool(4, 16);
    std::set<void*> blocks;
    void* first[4];
    for (int i = 0; i < 4; ++i)
        blocks.insert(first[i] = pool.allocate());
    EXPECT_EQ(pool.getChunkCount(), 1);
    // Blocks of one chunk follow one another in address order.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(static_cast<char*>(first[i]) - static_cast<char*>(first[i - 1]), 16);
    void* fifth = pool.allocate();
    EXPECT_EQ(pool.getChunkCount(), 2);
    EXPECT_EQ(blocks.count(fifth), 0u);
    // Released in the order 1, 3 and handed out again as 3, 1, without a new chunk.
    pool.release(first[1]);
    pool.release(first[3]);
    EXPECT_EQ(pool.allocate(), first[3]);
    EXPECT_EQ(pool.allocate(), first[1]);
    EXPECT_EQ(pool.getChunkCount(), 2);
}

TEST(FBlockPool, SeveralThreadsAtOnce)
{
    FBlockPool pool(64, 24);
    blockTestHammer(6, 300, 24, [&] { return pool.allocate(); }, [&](void* p) { pool.release(p); });
}

TEST(FChunkHeap, FirstFitAcrossChunks)
{
    FChunkHeap heap(1024);
    char* a = static_cast<char*>(heap.allocate(100));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(heap.getChunkCount(), 1);
    EXPECT_EQ(heap.getChunkSize(0), 1024u);
    char* b = static_cast<char*>(heap.allocate(600)); // from the untouched rest
    // 100 bytes of a, then the 8-byte header of b, since requests are not rounded up here. The
    // first chunk then has 1024 - 108 - 608 = 308 bytes left.
    EXPECT_EQ(b, a + 108);
    EXPECT_EQ(heap.getChunkCount(), 1);
    char* c = static_cast<char*>(heap.allocate(400)); // 308 bytes remain: a new chunk
    EXPECT_EQ(heap.getChunkCount(), 2);
    EXPECT_EQ(heap.getChunkSize(1), 1024u);
    // The second chunk has 1024 - 408 = 616 bytes left, too few for 700 + 8.
    char* d = static_cast<char*>(heap.allocate(700)); // more than half: the chunk size doubles
    EXPECT_EQ(heap.getChunkCount(), 3);
    EXPECT_EQ(heap.getChunkSize(2), 2048u);
    EXPECT_EQ(heap.getNextChunkSize(), 2048u);
    char* e = static_cast<char*>(heap.allocate(1000)); // the rest of the 2048-byte chunk
    EXPECT_EQ(heap.getChunkCount(), 3);
    // The rests are now 308, 616 and 2048 - 708 - 1008 = 332 bytes, so none holds 1000. That is
    // below half of 2048, hence no further doubling.
    EXPECT_NE(heap.allocate(1000), nullptr); // a new chunk: the size stays doubled
    EXPECT_EQ(heap.getChunkSize(3), 2048u);
    for (char* p : {a, b, c, d, e})
        ASSERT_NE(p, nullptr);
    std::memset(a, 1, 100);
    std::memset(b, 2, 600);
    std::memset(c, 3, 400);
    // The last byte of a and the first of b survive the writes to their neighbours, so the blocks
    // do not overlap.
    EXPECT_EQ(a[99], 1);
    EXPECT_EQ(b[0], 2);

    // The released 100-byte block: 40 splits it (a free rest of 52 follows), 50 would take it whole.
    heap.release(a);
    char* small = static_cast<char*>(heap.allocate(40));
    EXPECT_EQ(small, a);
    // The split left 100 - 40 - 8 = 52 bytes, which this request uses up exactly; it starts behind
    // 40 bytes and one header.
    char* rest = static_cast<char*>(heap.allocate(52));
    EXPECT_EQ(rest, a + 48);
    EXPECT_EQ(heap.getChunkCount(), 4);
}

TEST(FChunkHeap, TakesWholeOrMergesNeighbours)
{
    {
        FChunkHeap heap(1024);
        char* a = static_cast<char*>(heap.allocate(100));
        heap.allocate(10);
        heap.release(a);
        EXPECT_EQ(heap.allocate(50), a); // at most twice the request: taken whole
        // The 10-byte block starts at a + 108 and ends at a + 118; one more header puts the new
        // block at a + 126.
        EXPECT_EQ(heap.allocate(40), a + 108 + 18); // nothing left of the first block
    }
    {
        FChunkHeap heap(1024);
        char* a = static_cast<char*>(heap.allocate(16));
        char* b = static_cast<char*>(heap.allocate(24));
        heap.allocate(8);
        heap.release(a);
        heap.release(b);
        // The header between the two released blocks becomes usable space. 48 is not more than
        // twice 40, so the merged block is not split.
        char* merged = static_cast<char*>(heap.allocate(40)); // 16 + 24 + 8 = 48 bytes
        EXPECT_EQ(merged, a);
        std::memset(merged, 7, 48);
        EXPECT_EQ(heap.allocate(1), a + 48 + 8 + 8 + 8); // behind the merged and the 8-byte block
    }
}

TEST(FChunkHeap, SmallAndZeroRequestsNeverAlias)
{
    FChunkHeap heap(1024);
    char* zero = static_cast<char*>(heap.allocate(0));
    char* next = static_cast<char*>(heap.allocate(50));
    // A request for zero bytes still occupies at least one, which keeps its address distinct from
    // the next block's.
    EXPECT_NE(zero, next);
    EXPECT_GE(next, zero + 1);
    // A free block barely over twice the request is taken whole: its rest could not hold a header.
    heap.release(next);
    char* four = static_cast<char*>(heap.allocate(24));
    EXPECT_EQ(four, next); // 50 > 48 and 50 > 32: split, rest 18
    char* after = static_cast<char*>(heap.allocate(18));
    EXPECT_EQ(after, next + 32);
    heap.release(four);
    FChunkHeap tight(1024);
    char* nine = static_cast<char*>(tight.allocate(9));
    tight.allocate(1);
    tight.release(nine);
    EXPECT_EQ(tight.allocate(4), nine); // 9 > 8, but 9 - 4 - 8 < 1: taken whole
    char* later = static_cast<char*>(tight.allocate(3));
    // Counted from nine: its 9 bytes, a header, the 1-byte block and another header.
    EXPECT_EQ(later, nine + 9 + 8 + 1 + 8);
}

TEST(FChunkHeap, ExhaustedHeapAnswersNullAndChangesNothing)
{
    FChunkHeap heap(1024);
    heap.allocate(10);
    EXPECT_EQ(heap.allocate(0x40000000u), nullptr); // a chunk of 2 GB cannot be had in this process
    EXPECT_EQ(heap.allocate(0x7FFFFFF0u), nullptr); // nor one of 4 GB
    EXPECT_EQ(heap.allocate(0xFFFFFFF0u), nullptr); // nor one whose size would not fit 32 bits
    EXPECT_EQ(heap.getChunkCount(), 1);
    // A refused request must not leave the chunk size doubled, and the first chunk must still
    // serve the 500 bytes that follow.
    EXPECT_EQ(heap.getNextChunkSize(), 1024u);
    EXPECT_NE(heap.allocate(500), nullptr);
    // A chunk size of zero still has to give a usable block.
    FChunkHeap tiny(0);
    char* p = static_cast<char*>(tiny.allocate(4));
    ASSERT_NE(p, nullptr);
    std::memset(p, 1, 4);
}

TEST(FChunkHeap, SeveralThreadsAtOnce)
{
    FChunkHeap heap(4096);
    blockTestHammer(6, 200, 40, [&] { return heap.allocate(40); }, [&](void* p) { heap.release(p); });
}

TEST(FAllocator, AlignedBlocksAndClasses)
{
    for (uint32 size : {1u, 15u, 16u, 100u, 4096u}) {
        void* p = FAllocator::allocate(size);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
        // The address of the underlying block is stored in the pointer-sized slot just before the
        // aligned one.
        void* raw = static_cast<void**>(p)[-1];
        uintptr_t distance = reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(raw);
        // Exactly one multiple of 16 lies 17 to 32 bytes above any address: a raw address ending
        // in hex 8 gives a distance of 24, one ending in 0 gives 32.
        EXPECT_GE(distance, 17u);
        EXPECT_LE(distance, 32u);
        std::memset(p, 0x5A, size);
        EXPECT_TRUE(FAllocator::free(p));
    }
    EXPECT_TRUE(FAllocator::free(nullptr));
    EXPECT_EQ(FAllocator::allocate(0xFFFFFFF0u), nullptr);
    EXPECT_EQ(FAllocator::allocate(0x7FFFFFF0u), nullptr);
    // Unlike the C library's realloc, a null block is not treated as a new allocation.
    EXPECT_EQ(FAllocator::reallocate(nullptr, 10), nullptr);
    EXPECT_EQ(FSharedAllocator::allocate(10) != nullptr, true);

    // This class refuses every request, and even freeing null answers false, where FAllocator
    // answers true.
    EXPECT_EQ(FLockedAllocator::allocate(10), nullptr);
    EXPECT_EQ(FLockedAllocator::reallocate(nullptr, 10), nullptr);
    EXPECT_FALSE(FLockedAllocator::free(nullptr));

    struct Case
    {
        CmObject* object;
        const char* name;
        bool isAllocator;
    };
    const Case cases[] = {
        {&FAllocator::instance(), "FAllocator", false},
        {&FSharedAllocator::instance(), "FSharedAllocator", true},
        {&FLockedAllocator::instance(), "FLockedAllocator", true},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.object->getClassName(), c.name);
        EXPECT_TRUE(c.object->isTypeOf(c.name));
        // The type test also accepts base class names, so all three objects pass as FAllocator and
        // CmObject.
        EXPECT_TRUE(c.object->isTypeOf("FAllocator"));
        EXPECT_TRUE(c.object->isTypeOf("CmObject"));
        const CmClassRecord* record = c.object->getClassRecord();
        ASSERT_NE(record, nullptr);
        CmObject* made = c.object->clone();
        ASSERT_NE(made, nullptr);
        EXPECT_STREQ(made->getClassName(), c.name);
        // clone hands over a reference that the test has to give back.
        made->decRef();
    }
}

TEST(FAllocatorInterface, ComEntries)
{
    FAllocatorInterface* a = getAllocatorInterface();
    ASSERT_EQ(a, getAllocatorInterface());
    // Starts non-null so that the failed query can be seen to clear it.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(a->queryInterface(FUID(0x12345678, 1, 2, 3).bytes(), &out), kNoInterface);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(a->queryInterface(FAllocatorInterface::iid.bytes(), &out), kResultOk);
    EXPECT_EQ(out, a);
    EXPECT_EQ(a->queryInterface(FInterface::iid.bytes(), &out), kResultOk);
    EXPECT_EQ(out, a);
    // Both calls answer 1: the shared object keeps a fixed count, so a release does not end it.
    EXPECT_EQ(a->addRef(), 1u);
    EXPECT_EQ(a->release(), 1u);
    char* p = static_cast<char*>(a->allocate(10));
    // Nine digits and the terminator make ten bytes. The larger block may lie elsewhere, so p is
    // replaced by the result.
    std::memcpy(p, "012345678", 10);
    p = static_cast<char*>(a->reallocate(p, 1000));
    EXPECT_STREQ(p, "012345678");
    a->free(p);
    a->free(nullptr);
    EXPECT_EQ(FAllocatorInterface::iid, FUID(0x306627A6, 0x94D04879, 0x828E0215, 0x647EA9A3));
}
