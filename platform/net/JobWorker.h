// A named worker thread that runs queued jobs one after the other. It starts on its first job, sleeps
// while there is nothing to do, can be paused, and is ended through `shutdown`, which cancels what is
// queued and deletes the worker.
#pragma once

#include "core/CmCString.h"
#include "core/threads/FEvent.h"
#include "core/threads/FLock.h"
#include "core/threads/FThread.h"

#include <deque>

// A job: run with its argument, then disposed (which deletes it); cancel asks a running or queued job
// to stop, and the job decides how.
class FJob
{
public:
    virtual void run(int32 argument) = 0;
    virtual void dispose() = 0;
    virtual void cancel() = 0;

protected:
    ~FJob() {}
};

// What other threads use of a worker.
class FJobQueue
{
public:
    virtual bool addJob(FJob* job, int32 argument) = 0;
    // Deletes the worker.
    virtual void shutdown() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;

protected:
    ~FJobQueue() {}
};

class JobWorker : public FThread, public FJobQueue
{
public:
    JobWorker(const char* name, int32 priority);
    JobWorker(const JobWorker&) = delete;
    JobWorker& operator=(const JobWorker&) = delete;

    // At the tail; the first job starts the thread ("Worker Thread").
    bool addJob(FJob* job, int32 argument) override;
    // At the head: it runs next.
    virtual bool addJobFirst(FJob* job, int32 argument);
    // The current job is asked to cancel; with discard it is disposed when its run returns, else its
    // entry goes back to the head of the queue and runs again.
    void cancelCurrent(bool discard);
    // A running job finishes; nothing more runs until resume.
    void pause() override;
    void resume() override;
    // Stops the worker: the running job is asked to cancel, queued jobs are cancelled and disposed, the
    // thread is given 1,000 ms to end (then terminated), and the worker is deleted.
    void shutdown() override;

    int32 run() override;
    const char* getName() const override;
    int32 countQueued();
    bool isPaused() const { return paused; }

private:
    struct Entry
    {
        FJob* job;
        int32 argument;
    };

    ~JobWorker() override;
    bool enqueue(FJob* job, int32 argument, bool first);

    FEvent wakeEvent;
    FEvent resumeEvent;
    FLock queueLock; // the queue and the current entry
    std::deque<Entry> queue;
    bool notStarted;
    volatile bool stopping;
    volatile bool paused;
    int32 priorityIndex;
    Entry current;
    bool hasCurrent;
    CmCString nameText;
};
