/*
 * Exercises the locking primitives first from one thread, where return values can be checked
 * exactly, and then under contention from several threads. Contended bodies mostly go through one
 * helper that joins its threads before returning, so the counters read afterwards are final.
 * Atomic counters detect overlap, while plain volatile ones are left for the lock under test to
 * protect. Event and semaphore waits on worker threads have a time limit, so a lost wakeup ends as
 * a wrong count instead of a stuck run.
 */
#include "core/threads/FLock.h"
#include "core/tests/CmTestWaitUntil.h"

#include "core/threads/FEvent.h"
#include "core/threads/FReadWriteLock.h"
#include "core/threads/FRendezvous.h"
#include "core/threads/FSemaphore.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Calls body(0) to body(n - 1), each on its own thread. Because all are joined before the return,
// a body may capture the caller's locals by reference.
void lockTestRunThreads(int n, const std::function<void(int)>& body)
{
    std::vector<std::thread> threads;
    for (int i = 0; i < n; ++i)
        threads.emplace_back(body, i);
    for (std::thread& t : threads)
        t.join();
}

} // namespace

TEST(FLock, SeveralThreadsOnOneLock)
{
    FLock lock("FLock");
    volatile int counter = 0; // incremented without atomics: only the lock keeps it exact
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    lockTestRunThreads(6, [&](int) {
        for (int i = 0; i < 3000; ++i) {
            lock.lock();
            if (++inside > 1)
                ++overlaps;
            int v = counter;
            // Giving up the time slice between the read and the write, on every 64th pass, makes a
            // lost update likely if two threads ever get in together.
            if ((i & 63) == 0)
                Sleep(0);
            counter = v + 1;
            --inside;
            lock.unlock();
        }
    });
    EXPECT_EQ(counter, 6 * 3000);
    EXPECT_EQ(overlaps, 0);
}

TEST(FLock, RecursiveForTheHolderAndTryLockNeverWaits)
{
    FLock lock;
    lock.lock();
    EXPECT_TRUE(lock.tryLock()); // the holder may take it again
    lock.lock();

    bool otherGot = true;
    // The attempt needs a second thread, since the holder itself would succeed.
    std::thread([&] { otherGot = lock.tryLock(); }).join();
    EXPECT_FALSE(otherGot);

    // Three acquisitions are outstanding (lock, tryLock, lock), so these two releases leave one.
    lock.unlock();
    lock.unlock();
    std::thread([&] { otherGot = lock.tryLock(); }).join();
    EXPECT_FALSE(otherGot); // still held once

    lock.unlock();
    // The thread that acquires the lock also has to release it, because ownership belongs to the
    // thread.
    std::thread([&] {
        otherGot = lock.tryLock();
        if (otherGot)
            lock.unlock();
    }).join();
    EXPECT_TRUE(otherGot);
}

TEST(FEvent, AutoResetWakesOneWaiterPerSet)
{
    FEvent event;
    EXPECT_FALSE(event.waitFor(0));
    event.set();
    EXPECT_TRUE(event.waitFor(0));
    EXPECT_FALSE(event.waitFor(0)); // reset by the wait
    // A set with nobody waiting is remembered until a wait or a reset consumes it.
    event.set();
    event.reset();
    EXPECT_FALSE(event.waitFor(0));

    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            if (event.waitFor(testwait::kHangGuardMs))
                ++woken;
        });
    // The next set comes only after the previous waiter has woken; two sets in a row on an
    // auto-reset event could merge into one wakeup.
    for (int i = 1; i <= 3; ++i) {
        event.set();
        if (!testwait::until("waiter " + std::to_string(i) + " to wake", [&] { return woken >= i; }))
            break;
        // Leaves time for a second waiter to show up in the count if the set released more than
        // one.
        Sleep(10);
        EXPECT_EQ(woken, i); // one set, one waiter
    }
    for (std::thread& t : waiters)
        t.join();

    event.close();
    EXPECT_FALSE(event.waitFor(0));
    EXPECT_FALSE(event.wait()); // a closed event reports the failure instead of pretending to be set
}

TEST(FEvent, NamedEventsAreShared)
{
    FEvent a("FEventTest-shared");
    FEvent b("FEventTest-shared");
    // Setting through one object and waiting through the other shows that equal names lead to the
    // same event.
    a.set();
    EXPECT_TRUE(b.waitFor(0));
}

TEST(FSemaphore, CountsAndWakesWaiters)
{
    FSemaphore s(2, 0);
    ASSERT_TRUE(s.isValid());
    // The initial count of 2 pays for two waits, and the third finds nothing.
    EXPECT_TRUE(s.wait(0));
    EXPECT_TRUE(s.wait(0));
    EXPECT_FALSE(s.wait(0));
    EXPECT_TRUE(s.release(1));
    EXPECT_TRUE(s.wait(-1));

    // Producer and consumers: every release lets exactly one wait through.
    std::atomic<int> taken{0};
    // Thread 0 releases 300 times and three consumers take 100 each, so the count ends at zero.
    lockTestRunThreads(4, [&](int who) {
        if (who == 0) {
            for (int i = 0; i < 300; ++i)
                s.release(1);
        } else {
            for (int i = 0; i < 100; ++i)
                if (s.wait(testwait::kHangGuardMs))
                    ++taken;
        }
    });
    EXPECT_EQ(taken, 300);
    EXPECT_FALSE(s.wait(0));
    s.close();
    EXPECT_FALSE(s.isValid());
    EXPECT_FALSE(s.wait(0));
}

TEST(FReadWriteLock, ReadersShareWritersExclude)
{
    FReadWriteLock rw;
    ASSERT_TRUE(rw.isValid());

    // Two readers inside at once: each waits for the other while holding the read lock.
    FRendezvous both(2);
    lockTestRunThreads(2, [&](int) {
        rw.beginRead();
        // If readers excluded each other, the second would never arrive and the first would block
        // here for good.
        both.arrive();
        rw.endRead();
    });

    std::atomic<int> readers{0};
    std::atomic<int> writers{0};
    std::atomic<int> violations{0};
    volatile int data = 0;
    // Threads 0 and 1 write and the other four read, so data ends at 2 * 200 = 400.
    lockTestRunThreads(6, [&](int who) {
        for (int i = 0; i < 200; ++i) {
            if (who < 2) {
                rw.beginWrite();
                if (++writers > 1 || readers > 0)
                    ++violations;
                int v = data;
                Sleep(0);
                data = v + 1;
                --writers;
                rw.endWrite();
            } else {
                rw.beginRead();
                // Both sides announce themselves before checking the other's counter, so when a
                // reader and a writer overlap, at least one of them sees it.
                ++readers;
                if (writers > 0)
                    ++violations;
                --readers;
                rw.endRead();
            }
        }
    });
    EXPECT_EQ(violations, 0);
    EXPECT_EQ(data, 400);
}

TEST(FRendezvous, ThreeMeetAndTheCountReturnsToZero)
{
    FRendezvous meet(3);
    std::atomic<int> through{0};
    std::vector<std::thread> early;
    for (int i = 0; i < 2; ++i)
        early.emplace_back([&] {
            meet.arrive();
            ++through;
        });
    // Both threads must be counted as arrived first, otherwise through == 0 could just mean that
    // they had not started.
    while (meet.getArrived() < 2)
        Sleep(1);
    Sleep(20);
    EXPECT_EQ(through, 0); // the first two block until the third arrives
    meet.arrive();
    for (std::thread& t : early)
        t.join();
    EXPECT_EQ(through, 2);
    EXPECT_EQ(meet.getArrived(), 0);

    // It can be used again.
    lockTestRunThreads(3, [&](int) { meet.arrive(); });
    EXPECT_EQ(meet.getArrived(), 0);
}
