/*
 * Runs jobs on worker threads and checks the order of what happens to them. Each job writes short
 * codes into a log shared with the test, and the tests compare that text. A held job keeps the
 * worker busy while the test queues, pauses or cancels behind it, and the test waits for a log
 * entry before each step that depends on it. Shutdown is the last call on a worker; its pointer is
 * not used afterwards.
 */
#include "platform/net/JobWorker.h"
#include "core/tests/CmTestWaitUntil.h"

#include "core/CmObject.h"
#include "core/CmRef.h"
#include "platform/net/OwnerJobWorker.h"

#include "core/threads/FEvent.h"
#include "core/threads/FLock.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

// What the jobs of one test did, in order.
struct JobLog
{
    // Guards the text, which the worker's thread and a cancelling thread write while the test
    // reads.
    FLock lock;
    std::string text;
    FEvent changed;
    void add(const std::string& entry)
    {
        lock.lock();
        text += entry;
        lock.unlock();
        // Set after the unlock, so a woken reader does not run into the lock at once.
        changed.set();
    }
    std::string get()
    {
        lock.lock();
        std::string copy = text;
        lock.unlock();
        return copy;
    }
    // Waits until the log holds the text; false, told, when only the hang guard ended the wait.
    [[nodiscard]] bool waitFor(const std::string& wanted)
    {
        // The event only shortens the wait. The text is looked at again after 20 ms at the latest,
        // so a signal used up by an earlier wait does no harm.
        return testwait::until("the job log to hold \"" + wanted + "\"",
                               [&] { return get().find(wanted) != std::string::npos; }, [&] { changed.waitFor(20); });
    }
};

// Writes "r<name>" when it runs, "c<name>" when cancelled, "d<name>" when disposed; a held job waits for
// its release or its cancel, and writes "t<name>" when only the hang guard ended that wait.
class LogJob : public FJob
{
public:
    LogJob(JobLog& log, char name, bool held = false) : log(log), name(name), held(held) {}
    void run(int32 argument) override
    {
        log.add(std::string("r") + name + std::to_string(argument));
        // The cancelled mark stays set, so a job put back after its cancel runs through the second
        // time without holding.
        if (held && !cancelled && !release.waitFor(testwait::kHangGuardMs))
            log.add(std::string("t") + name);
    }
    void dispose() override
    {
        // Logged before the delete, because the job's members are gone after it. Once a "d" entry
        // shows, a test must not touch that job.
        log.add(std::string("d") + name);
        delete this;
    }
    void cancel() override
    {
        // The entry comes before the release, so the "c" of a held job stands ahead of its "d".
        // The mark is set before the release as well, so the woken run finds it.
        log.add(std::string("c") + name);
        cancelled = true;
        release.set();
    }
    FEvent release;
    volatile bool cancelled = false;

private:
    // Only a reference: the log must outlive the jobs, so each test declares it before its worker.
    JobLog& log;
    char name;
    bool held;
};

TEST(JobWorker, JobsRunInOrderAndFirstJobsNext)
{
    JobLog log;
    JobWorker* worker = new JobWorker("test", 2);
    LogJob* held = new LogJob(log, 'h', true);
    worker->addJob(held, 0);
    ASSERT_TRUE(log.waitFor("rh0"));
    EXPECT_STREQ(worker->getName(), "test");
    worker->addJob(new LogJob(log, 'a'), 1);
    worker->addJob(new LogJob(log, 'b'), 2);
    worker->addJob(new LogJob(log, 'c'), 3);
    worker->addJobFirst(new LogJob(log, 'f'), 4);
    held->release.set();
    ASSERT_TRUE(log.waitFor("dc"));
    // Read in steps: h with 0, then f with 4, a with 1, b with 2, c with 3, each disposed before
    // the next runs. The job f was added last but put first; it does not interrupt h.
    EXPECT_EQ(log.get(), "rh0dhrf4dfra1darb2dbrc3dc");
    worker->shutdown();
}

TEST(JobWorker, PausedWorkerFinishesItsJobAndWaits)
{
    JobLog log;
    JobWorker* worker = new JobWorker("paused", 2);
    LogJob* held = new LogJob(log, 'h', true);
    worker->addJob(held, 0);
    ASSERT_TRUE(log.waitFor("rh0"));
    worker->pause();
    worker->addJob(new LogJob(log, 'a'), 1);
    held->release.set();
    ASSERT_TRUE(log.waitFor("dh"));
    // Gives a worker that ignores the pause time to start the next job. On a slow machine this may
    // miss a mistake, but it cannot fail a correct worker.
    Sleep(20);
    EXPECT_EQ(log.get(), "rh0dh") << "nothing more runs while paused";
    EXPECT_EQ(worker->countQueued(), 1);
    worker->resume();
    ASSERT_TRUE(log.waitFor("da"));
    worker->shutdown();
}

TEST(JobWorker, ShutdownCancelsWhatIsQueuedAndEnds)
{
    JobLog log;
    JobWorker* worker = new JobWorker("stopping", 2);
    worker->addJob(new LogJob(log, 'h', true), 0);
    ASSERT_TRUE(log.waitFor("rh0"));
    worker->addJob(new LogJob(log, 'a'), 1);
    worker->addJob(new LogJob(log, 'b'), 2);
    worker->shutdown();
    // Read without a wait, so shutdown must not return before the last job is disposed.
    std::string text = log.get();
    EXPECT_EQ(text.find("th"), std::string::npos) << "the running job ends on its cancel, not at the end of its hold";
    // Only presence is checked, since the cancelling thread and the worker's thread write at the
    // same time.
    for (const char* done : {"ch", "ca", "da", "cb", "db"})
        EXPECT_NE(text.find(done), std::string::npos) << done;
    EXPECT_NE(text.find("dh"), std::string::npos) << "the cancelled running job is disposed after its run";
    EXPECT_EQ(text.find("ra"), std::string::npos);
    EXPECT_EQ(text.find("rb"), std::string::npos);

    // A worker that never got a job has no thread to end.
    JobWorker* idle = new JobWorker("idle", 0);
    EXPECT_FALSE(idle->isStarted());
    idle->shutdown();
}

TEST(JobWorker, CancelledCurrentJobRunsAgainOrIsDiscarded)
{
    JobLog log;
    JobWorker* worker = new JobWorker("cancel", 2);
    LogJob* held = new LogJob(log, 'h', true);
    worker->addJob(held, 7);
    ASSERT_TRUE(log.waitFor("rh7"));
    worker->cancelCurrent(false); // back to the head: it runs again (its release is set by the cancel)
    // The second run gets the same argument 7, and no "dh" stands between the runs: a job put back
    // is not disposed.
    ASSERT_TRUE(log.waitFor("rh7chrh7dh"));
    LogJob* second = new LogJob(log, 's', true);
    worker->addJob(second, 1);
    ASSERT_TRUE(log.waitFor("rs1"));
    worker->cancelCurrent(true);
    ASSERT_TRUE(log.waitFor("csds"));
    worker->shutdown();
}

TEST(OwnerJobWorker, OneQueuedJobPerOwnerAndPrioritizedOwners)
{
    JobLog log;
    OwnerJobWorker* worker = new OwnerJobWorker("owners");
    auto first = cmNew<CmObject>();
    auto second = cmNew<CmObject>();
    auto third = cmNew<CmObject>();
    LogJob* held = new LogJob(log, 'h', true);
    EXPECT_TRUE(worker->addJob(held, 0));
    ASSERT_TRUE(log.waitFor("rh0"));
    EXPECT_TRUE(worker->addOwnedJob(new LogJob(log, 'a'), first, 1));
    LogJob* refused = new LogJob(log, 'x');
    // A refused job stays with the caller, who has to delete it. An accepted one is disposed by
    // the worker.
    EXPECT_FALSE(worker->addOwnedJob(refused, first, 9)) << "the owner's job still waits";
    delete refused;
    EXPECT_TRUE(worker->addOwnedJob(new LogJob(log, 'b'), second, 2));
    EXPECT_TRUE(worker->addOwnedJob(new LogJob(log, 'c'), third, 3));
    EXPECT_TRUE(worker->prioritize(third));
    // This owner has no queued job, so there is nothing to move.
    EXPECT_FALSE(worker->prioritize(cmNew<CmObject>()));
    EXPECT_EQ(worker->countQueued(), 3);
    held->release.set();
    ASSERT_TRUE(log.waitFor("db"));
    // The third owner's job c moves ahead of a and b, which keep their order.
    EXPECT_EQ(log.get(), "rh0dhrc3dcra1darb2db");
    worker->shutdown();
}

TEST(OwnerJobWorker, CancelAllAndShutdownLetOwnersGo)
{
    JobLog log;
    OwnerJobWorker* worker = new OwnerJobWorker("owners");
    auto owner = cmNew<CmObject>();
    worker->addJob(new LogJob(log, 'h', true), 0);
    ASSERT_TRUE(log.waitFor("rh0"));
    worker->addOwnedJob(new LogJob(log, 'a'), owner, 1);
    worker->cancelAll();
    ASSERT_TRUE(log.waitFor("dh"));
    for (const char* done : {"ch", "ca", "da"})
        EXPECT_NE(log.get().find(done), std::string::npos) << done;
    EXPECT_EQ(log.get().find("ra"), std::string::npos);
    // The owner's first job was cancelled without running, and that too must free its place.
    EXPECT_TRUE(worker->addOwnedJob(new LogJob(log, 'b', true), owner, 2)) << "the owner has no job any more";
    ASSERT_TRUE(log.waitFor("rb2"));
    // The test keeps no reference to this owner, so while the job is queued the worker alone has
    // to deal with it.
    worker->addOwnedJob(new LogJob(log, 'q'), cmNew<CmObject>(), 3);
    worker->shutdown();
    EXPECT_NE(log.get().find("cb"), std::string::npos);
    EXPECT_NE(log.get().find("cqdq"), std::string::npos);

    OwnerJobWorker* idle = new OwnerJobWorker("idle");
    idle->shutdown();
}

} // namespace
