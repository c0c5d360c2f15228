/*
 * Checks a list that remembers the threads of this process at one moment and later picks out those
 * that have appeared since. Each test of the list takes a snapshot first, may then start parked
 * threads, and calls collectNew, which answers the size of the whole present listing, not the
 * number of new threads. The counts are compared exactly, so no unrelated thread may start or end
 * between two listings.
 */
#include "core/threads/FThreadList.h"
#include "core/tests/CmTestWait.h"

#include "core/threads/FEvent.h"
#include "core/threads/FSemaphore.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

namespace {

// Threads that wait until the test lets them go.
struct ThreadListParked
{
    // The semaphore starts at 0, so each thread blocks in park and stays in the process listing
    // until the destructor runs.
    explicit ThreadListParked(int n) : release(0)
    {
        for (int i = 0; i < n; ++i) {
            DWORD id = 0;
            HANDLE h = CreateThread(nullptr, 0, &park, this, 0, &id);
            handles.push_back(h);
            ids.push_back(id);
        }
    }
    ~ThreadListParked()
    {
        // One permit per thread: with 40 threads, 40 waits come back. Each thread is then waited
        // for, because it still uses the semaphore of this object.
        release.release(int32(handles.size()));
        for (HANDLE h : handles) {
            WaitForSingleObject(h, testwait::kHangGuardMs);
            CloseHandle(h);
        }
    }
    static DWORD WINAPI park(void* p)
    {
        static_cast<ThreadListParked*>(p)->release.wait(-1);
        return 0;
    }
    FSemaphore release;
    std::vector<HANDLE> handles;
    std::vector<DWORD> ids;
};

} // namespace

TEST(FThreadList, ListsThisProcessesThreads)
{
    uint32 ids[256];
    int32 n = listProcessThreads(ids);
    ASSERT_GE(n, 1);
    bool self = false;
    for (int32 i = 0; i < n; ++i)
        self = self || ids[i] == GetCurrentThreadId();
    EXPECT_TRUE(self);
}

TEST(FThreadList, NothingNewLeavesTheNewListAlone)
{
    FThreadList list;
    ASSERT_TRUE(list.snapshot());
    EXPECT_GE(list.getCount(), 1);
    int32 listed = list.collectNew();
    EXPECT_EQ(listed, list.getCount());
    EXPECT_EQ(list.getNewCount(), 0);
    EXPECT_EQ(list.openNew(0), nullptr);
}

TEST(FThreadList, FindsTheThreadsThatAppeared)
{
    FThreadList list;
    ASSERT_TRUE(list.snapshot());
    ThreadListParked one(1);
    EXPECT_EQ(list.collectNew(), list.getCount() + 1);
    ASSERT_EQ(list.getNewCount(), 1);
    EXPECT_EQ(list.getNewId(0), one.ids[0]);
    // The caller owns the opened handle and must close it. Setting a priority through it proves
    // that it carries enough access rights.
    HANDLE h = list.openNew(0);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(SetThreadPriority(h, THREAD_PRIORITY_ABOVE_NORMAL));
    CloseHandle(h);
    EXPECT_EQ(list.openNew(1), nullptr);
    EXPECT_EQ(list.openNew(-1), nullptr);
}

TEST(FThreadList, KeepsTheFirst32NewThreadsInListingOrder)
{
    FThreadList list;
    ASSERT_TRUE(list.snapshot());
    int32 before = list.getCount();
    ThreadListParked many(40);
    uint32 now[256];
    int32 listed = listProcessThreads(now);
    EXPECT_EQ(list.collectNew(), listed);
    ASSERT_EQ(list.getNewCount(), 32);
    // The new ones in the order of the listing.
    std::vector<uint32> expected;
    // Expected are the ids missing from the snapshot, in listing order, up to 32; of 40 parked
    // threads at least 8 are therefore left out.
    for (int32 i = 0; i < listed && expected.size() < 32; ++i) {
        bool known = false;
        for (int32 j = 0; j < before; ++j)
            known = known || list.getId(j) == now[i];
        if (!known)
            expected.push_back(now[i]);
    }
    for (int32 i = 0; i < 32; ++i)
        EXPECT_EQ(list.getNewId(i), expected[i]) << i;
    list.reset();
    EXPECT_EQ(list.getCount(), 0);
    EXPECT_EQ(list.getNewCount(), 0);
}
