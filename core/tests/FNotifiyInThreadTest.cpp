/*
 * Exercises a thread object that tells a target about its work through two static hooks and then
 * releases itself. The hooks run on the worker and write into whichever log gNotifyLog points to,
 * and the finishing hook sets the event the test waits on. A test then polls a destruction counter
 * before it checks the counts, because the event fires while the thread object still exists.
 * Hooks, log pointer and counters are shared by the whole process, so these tests cannot overlap.
 */
#include "core/threads/FNotifiyInThread.h"
#include "core/tests/CmTestWaitUntil.h"

#include "core/threads/FEvent.h"
#include "platform/crashlog/FCrashLog.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>

namespace {

std::atomic<int> gNotifyTargetsDestroyed{0};

class NotifyTestTarget : public CmObject
{
    CM_CLASS_UNREGISTERED(NotifyTestTarget, CmObject)
public:
    ~NotifyTestTarget() { ++gNotifyTargetsDestroyed; }
};

struct NotifyTestLog
{
    std::atomic<int> entries{0};
    std::atomic<int> finishes{0};
    // The plain fields need no atomics: the worker writes them before it sets done, and the test
    // reads them only after waiting on done.
    int32 entryId = 0;
    int32 finishedId = 0;
    DWORD entryThread = 0;
    int32 refsDuringEntry = 0;
    FEvent done;
};
NotifyTestLog* gNotifyLog = nullptr;

void notifyTestEntry(CmObject* target, int32 id)
{
    gNotifyLog->entryId = id;
    gNotifyLog->entryThread = GetCurrentThreadId();
    gNotifyLog->refsDuringEntry = target->getRefCount();
    ++gNotifyLog->entries;
}

void notifyTestFinished(CmObject*, int32 id)
{
    gNotifyLog->finishedId = id;
    ++gNotifyLog->finishes;
    // Set last, so that a test woken by it finds finishedId and finishes already filled in.
    gNotifyLog->done.set();
}

// Counts the threads' own destruction (the object releases itself at the end of its work).
std::atomic<int> gNotifyThreadsDestroyed{0};
class NotifyTestThread : public FNotifiyInThread
{
public:
    using FNotifiyInThread::FNotifiyInThread;
    ~NotifyTestThread() { ++gNotifyThreadsDestroyed; }
};

} // namespace

TEST(FNotifiyInThread, ClassNameAndChain)
{
    // Passing true defers the start, so no worker runs to release the object and the test must
    // drop the reference itself.
    FNotifiyInThread* t = new FNotifiyInThread(nullptr, "Notifier", 3, true);
    EXPECT_STREQ(t->getClassName(), "FNotifiyInThread");
    EXPECT_TRUE(t->isTypeOf("FNotifiyInThread"));
    EXPECT_TRUE(t->isTypeOf("CmObject"));
    EXPECT_FALSE(t->isTypeOf("FThread"));
    EXPECT_STREQ(t->getName(), "Notifier");
    EXPECT_EQ(t->getId(), 3);
    EXPECT_EQ(t->getHandle(), nullptr); // deferred: not started
    CmObject* copy = t->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(static_cast<FNotifiyInThread*>(copy)->getName(), "Notifier");
    copy->decRef();
    t->decRef();
}

TEST(FNotifiyInThread, TellsTheTargetAndReleasesItself)
{
    NotifyTestLog log;
    gNotifyLog = &log;
    FNotifiyInThread::setMessengerHooks(&notifyTestEntry, &notifyTestFinished);
    // Must be zeroed before the thread is created, since a count left by an earlier test would
    // satisfy the wait below at once.
    gNotifyThreadsDestroyed = 0;
    gNotifyTargetsDestroyed = 0;

    NotifyTestTarget* target = new NotifyTestTarget();
    // The pointer is not kept: the thread starts immediately and may have destroyed itself by the
    // next statement.
    new NotifyTestThread(target, "Worker", 42, false);
    ASSERT_TRUE(log.done.waitFor(testwait::kHangGuardMs));
    EXPECT_TRUE(testwait::until("the notifying thread to go", [] { return gNotifyThreadsDestroyed != 0; }));
    EXPECT_EQ(log.entries, 1);
    EXPECT_EQ(log.entryId, 42);
    EXPECT_NE(log.entryThread, GetCurrentThreadId());
    EXPECT_EQ(log.refsDuringEntry, 2); // the thread holds the target while it is told
    EXPECT_EQ(log.finishes, 1);
    EXPECT_EQ(log.finishedId, 42);
    EXPECT_EQ(gNotifyThreadsDestroyed, 1);
    // Back from 2 to the single reference that new gave the test, so the decRef below destroys the
    // target.
    EXPECT_EQ(target->getRefCount(), 1);
    target->decRef();
    EXPECT_EQ(gNotifyTargetsDestroyed, 1);

    // The hooks go first, because they dereference gNotifyLog without a null check.
    FNotifiyInThread::setMessengerHooks(nullptr, nullptr);
    gNotifyLog = nullptr;
}

// An access violation in the target's "threadEntry" is reported; the thread still gives back its
// reference, posts "threadFinished" and releases itself.
static void notifyTestFaultingEntry(CmObject* target, int32 id)
{
    // Records the call before faulting, so entries still reaches 1.
    notifyTestEntry(target, id);
    // Being volatile, the address is unknown to the optimizer, which must then emit the store;
    // address 12 lies in the lowest page, which Windows keeps unmapped.
    volatile uintptr_t nowhere = 12;
    *reinterpret_cast<volatile int*>(nowhere) = 1;
}

TEST(FNotifiyInThread, FaultInTheEntryLeavesNoReferenceBehind)
{
    bool previous = FCrashLogDetail::isSilenced();
    FCrashLogDetail::setSilenced(true);
    NotifyTestLog log;
    gNotifyLog = &log;
    FNotifiyInThread::setMessengerHooks(&notifyTestFaultingEntry, &notifyTestFinished);
    gNotifyThreadsDestroyed = 0;

    NotifyTestTarget* target = new NotifyTestTarget();
    new NotifyTestThread(target, "Faulting", 7, false);
    ASSERT_TRUE(log.done.waitFor(testwait::kHangGuardMs));
    EXPECT_TRUE(testwait::until("the notifying thread to go", [] { return gNotifyThreadsDestroyed != 0; }));
    EXPECT_EQ(log.entries, 1);
    EXPECT_EQ(log.finishes, 1);
    EXPECT_EQ(log.finishedId, 7);
    EXPECT_EQ(gNotifyThreadsDestroyed, 1);
    // A count of 2 here would mean the fault had skipped the thread's release of its target.
    EXPECT_EQ(target->getRefCount(), 1);
    target->decRef();

    FNotifiyInThread::setMessengerHooks(nullptr, nullptr);
    gNotifyLog = nullptr;
    FCrashLogDetail::setSilenced(previous);
}

TEST(FNotifiyInThread, WithoutMessengerOnlyReleasesItself)
{
    gNotifyThreadsDestroyed = 0;
    NotifyTestTarget* target = new NotifyTestTarget();
    new NotifyTestThread(target, "Quiet", 1, false);
    // With no hooks installed nothing sets an event, so the destruction count is the only sign
    // that the thread has ended.
    EXPECT_TRUE(testwait::until("the notifying thread to go", [] { return gNotifyThreadsDestroyed != 0; }));
    EXPECT_EQ(gNotifyThreadsDestroyed, 1);
    EXPECT_EQ(target->getRefCount(), 1);
    target->decRef();
}
