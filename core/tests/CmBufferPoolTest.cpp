/*
 * Checks how memory blocks travel between buffers and a pool: recycling strips a buffer of its
 * block, and reserving gives a pooled block to a buffer that has none. The pool's count shows
 * after each step whether a block came from the pool or was newly made. Blocks keep their address
 * and fill on the way, so a new user has to reset the fill before appending from the start.
 */
#include "core/CmBuffer.h"
#include "core/CmBufferPool.h"
#include "core/CmRef.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// A pool holding blocks of the given sizes, in order.
void fillPool(CmBufferPool& pool, std::initializer_list<uint32> sizes)
{
    for (uint32 size : sizes) {
        CmBuffer buffer(size);
        pool.recycle(buffer);
        EXPECT_EQ(buffer.getSize(), 0u);
    }
}

} // namespace

TEST(CmBufferPool, ReserveTakesTheFirstBlockThatIsBigEnough)
{
    CmBufferPool pool;
    // One 500 goes out first, leaving 100, 1000 and the other 500. Just the 1000 can then serve
    // 600, and it is handed out whole instead of being cut to size.
    fillPool(pool, {100, 500, 1000, 500});
    CmBuffer exact;
    EXPECT_TRUE(pool.reserve(exact, 500));
    EXPECT_EQ(exact.getSize(), 500u);
    EXPECT_EQ(pool.getPooledCount(), 3);

    CmBuffer bigger;
    EXPECT_TRUE(pool.reserve(bigger, 600));
    EXPECT_EQ(bigger.getSize(), 1000u);
    EXPECT_EQ(pool.getPooledCount(), 2);

    CmBuffer none;
    EXPECT_TRUE(pool.reserve(none, 5000)); // nothing fits: a new block
    EXPECT_EQ(none.getSize(), 5000u);
    EXPECT_EQ(pool.getPooledCount(), 2);

    EXPECT_TRUE(pool.reserve(none, 0));
    EXPECT_EQ(none.getSize(), 5000u);
}

TEST(CmBufferPool, BufferWithABlockGrowsItsOwn)
{
    CmBufferPool pool;
    fillPool(pool, {4096});
    CmBuffer small(10);
    small.getBlock().append("abc", 3);
    // The pooled 4096 stays put, because a buffer that already has a block is grown itself and
    // keeps its bytes.
    EXPECT_TRUE(pool.reserve(small, 20));
    EXPECT_EQ(small.getSize(), 20u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(small.getData()), 3), "abc");
    EXPECT_EQ(pool.getPooledCount(), 1);
}

TEST(CmBufferPool, BlocksMoveWithoutCopying)
{
    CmBufferPool pool;
    CmBuffer first(64);
    first.getBlock().append("data", 4);
    uint8* block = first.getData();
    pool.recycle(first);
    CmBuffer empty;
    pool.recycle(empty); // a buffer without block adds nothing
    EXPECT_EQ(pool.getPooledCount(), 1);

    CmBuffer second;
    pool.reserve(second, 64);
    EXPECT_EQ(second.getData(), block);
    EXPECT_EQ(second.getFill(), 4u);
}

TEST(CmBufferPool, TakeGiveAndTrim)
{
    CmBufferPool pool;
    fillPool(pool, {10, 20, 30});
    CmBuffer* taken = pool.take(15);
    EXPECT_EQ(taken->getSize(), 20u);
    EXPECT_EQ(pool.getPooledCount(), 2);
    CmBuffer* fresh = pool.take(0);
    EXPECT_EQ(fresh->getSize(), 0u);
    pool.give(fresh); // released: it has no block
    pool.give(taken);
    pool.give(nullptr);
    EXPECT_EQ(pool.getPooledCount(), 3);

    pool.trim(-1);
    EXPECT_EQ(pool.getPooledCount(), 3);
    // Taking the 20 left 10 and 30, and giving it back made three again. Trimming to one keeps the
    // entry at index 0, the 10.
    pool.trim(1);
    EXPECT_EQ(pool.getPooledCount(), 1);
    EXPECT_EQ(static_cast<CmBuffer*>(pool.at(0))->getSize(), 10u);
    pool.trim(0);
    EXPECT_EQ(pool.getPooledCount(), 0);
}

TEST(CmBufferPool, ThreadsShareThePool)
{
    CmBufferPool& pool = CmBufferPool::instance();
    pool.trim(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&pool, t] {
            for (int i = 0; i < 500; ++i) {
                CmBuffer buffer;
                pool.reserve(buffer, 256 + (uint32)((i * 7 + t) % 5) * 256);
                // A reused block comes with the fill of its last round, here 1, and append would
                // write behind it.
                buffer.getBlock().fill = 0;
                buffer.getBlock().append("x", 1);
                pool.recycle(buffer);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    int32 pooled = pool.getPooledCount();
    EXPECT_GE(pooled, 1);
    EXPECT_LE(pooled, 4 * 500);
    pool.trim(0);
    EXPECT_EQ(pool.getPooledCount(), 0);
}
