/*
 * Checks three containers of uintptr_t values: a double-ended queue, a bounded ring and a queue
 * that hands its values to a callback. The double-ended queue and the callback queue return 0 when
 * empty, so 0 cannot be told apart from a stored zero there; the ring reports success separately
 * from the value. Only the double-ended queue is run with several threads.
 */
#include "core/threads/FLockedQueue.h"

#include "core/threads/FCallbackQueue.h"
#include "core/threads/FRingBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(FLockedQueue, BothEnds)
{
    FLockedQueue q;
    EXPECT_TRUE(q.isEmpty());
    EXPECT_TRUE(q.pushBack(1));
    EXPECT_TRUE(q.pushBack(2));
    EXPECT_TRUE(q.pushFront(3));
    EXPECT_EQ(q.getCount(), 3);
    EXPECT_EQ(q.popFront(), 3u);
    EXPECT_EQ(q.popFront(), 1u);
    EXPECT_EQ(q.popFront(), 2u);
    EXPECT_EQ(q.popFront(), 0u);
    EXPECT_EQ(q.popBack(), 0u);

    EXPECT_TRUE(q.pushBack(9));
    EXPECT_EQ(q.popBack(), 9u);
    EXPECT_TRUE(q.isEmpty());
    EXPECT_TRUE(q.pushFront(5)); // on the emptied queue
    EXPECT_TRUE(q.pushFront(6));
    EXPECT_EQ(q.popBack(), 5u);
    EXPECT_EQ(q.popBack(), 6u);
    EXPECT_TRUE(q.isEmpty());
}

TEST(FLockedQueue, ProducersOnSeveralThreadsOneConsumer)
{
    FLockedQueue q;
    const int producers = 4, each = 2000;
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p)
        threads.emplace_back([&, p] {
            for (int i = 0; i < each; ++i) {
                // The producer goes above bit 16 and i + 1 below it. Adding 1 keeps the very first
                // value from being 0, which the consumer reads as empty.
                uintptr_t v = uintptr_t(p) << 16 | uintptr_t(i + 1);
                if (i % 5 == 0)
                    q.pushFront(v);
                else
                    q.pushBack(v);
            }
            ++done;
        });
    std::vector<int> seen(producers * each, 0);
    int taken = 0;
    while (taken < producers * each) {
        // Alternating ends makes the consumer compete with producers at both the front and the
        // back.
        uintptr_t v = (taken & 1) ? q.popBack() : q.popFront();
        if (v == 0) {
            std::this_thread::yield();
            continue;
        }
        // Undoes the packing into a unique slot: producer 2 with i = 4 sends 0x20005, which gives
        // 2 * 2000 + 5 - 1 = 4004.
        ++seen[(v >> 16) * each + (v & 0xFFFF) - 1];
        ++taken;
    }
    for (std::thread& t : threads)
        t.join();
    for (int s : seen)
        ASSERT_EQ(s, 1); // nothing lost, nothing twice
    EXPECT_TRUE(q.isEmpty());
    EXPECT_EQ(q.getCount(), 0);
}

TEST(FRingBuffer, HoldsCapacityMinusOneAndWraps)
{
    FRingBuffer ring(4);
    EXPECT_TRUE(ring.put(1));
    EXPECT_TRUE(ring.put(2));
    EXPECT_TRUE(ring.put(3));
    EXPECT_FALSE(ring.put(4)); // full, with the read index still at 0
    uintptr_t v = 0;
    EXPECT_EQ(ring.peek(), 1u);
    EXPECT_TRUE(ring.get(v));
    EXPECT_EQ(v, 1u);
    EXPECT_TRUE(ring.put(4)); // the write index wraps to 0
    // The single get freed one slot and put(4) used it, so the ring is full again with 2, 3 and 4.
    EXPECT_FALSE(ring.put(5));
    for (uintptr_t expected : {2u, 3u, 4u}) {
        EXPECT_TRUE(ring.get(v));
        EXPECT_EQ(v, expected);
    }
    v = 77;
    EXPECT_FALSE(ring.get(v));
    EXPECT_EQ(v, 77u); // untouched
}

TEST(FRingBuffer, CapacityChangesAndFailures)
{
    struct Case
    {
        int32 capacity;
        bool result;
        int32 accepted;
    };
    // A ring accepts one value less than its capacity and never fewer than none: 2 takes one,
    // while 1, 0 and -3 take none and still count as success.
    const Case cases[] = {
        {0, true, 0}, {1, true, 0}, {2, true, 1}, {-3, true, 0},
        {0x3FFFFFFF, false, 0}, // the block cannot be had: a ring without slots
    };
    for (const Case& c : cases) {
        FRingBuffer ring(3);
        ring.put(8);
        EXPECT_EQ(ring.setCapacity(c.capacity), c.result) << c.capacity;
        EXPECT_TRUE(ring.isEmpty()); // queued values are dropped
        int32 accepted = 0;
        // The limit of 10 ends the loop even if a ring never reports itself full.
        while (accepted < 10 && ring.put(uintptr_t(accepted + 1)))
            ++accepted;
        EXPECT_EQ(accepted, c.accepted) << c.capacity;
    }
}

namespace {
// Global because the callback is a plain function that receives only the value and has no way to
// reach a test's locals.
std::vector<uintptr_t> gCallbackQueueCalls;
void callbackQueueRecord(uintptr_t v) { gCallbackQueueCalls.push_back(v); }
} // namespace

TEST(FCallbackQueue, DrainStopsAtZeroAndDestructionDrains)
{
    gCallbackQueueCalls.clear();
    {
        FCallbackQueue q(8, &callbackQueueRecord);
        EXPECT_TRUE(q.put(5));
        EXPECT_TRUE(q.put(0));
        EXPECT_TRUE(q.put(7));
        // Hands over 5, then takes out the 0 and stops there, leaving 7 queued for a later drain.
        q.drain();
        EXPECT_EQ(gCallbackQueueCalls, std::vector<uintptr_t>({5}));
        EXPECT_TRUE(q.put(9));
    }
    // The destructor hands over what is still pending.
    EXPECT_EQ(gCallbackQueueCalls, std::vector<uintptr_t>({5, 7, 9}));

    FCallbackQueue noCallback(4, nullptr);
    EXPECT_TRUE(noCallback.put(3));
    EXPECT_EQ(noCallback.get(), 3u);
    EXPECT_EQ(noCallback.get(), 0u);
    EXPECT_TRUE(noCallback.put(4));
    // Without a callback the drain still empties the queue, so the 4 is dropped.
    noCallback.drain();
    EXPECT_EQ(noCallback.get(), 0u);
}
