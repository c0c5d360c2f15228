// A worker thread that keeps at most one queued job per owner object and can move an owner's job to
// the front. Owners are retained while their job waits or runs.
#pragma once

#include "core/CmCString.h"
#include "core/threads/FEvent.h"
#include "core/threads/FLock.h"
#include "core/threads/FThread.h"
#include "platform/net/JobWorker.h"

#include <deque>

class CmObject;

class OwnerJobWorker : public FThread, public FJobQueue
{
public:
    explicit OwnerJobWorker(const char* name);
    OwnerJobWorker(const OwnerJobWorker&) = delete;
    OwnerJobWorker& operator=(const OwnerJobWorker&) = delete;

    // Without owner.
    bool addJob(FJob* job, int32 argument) override;
    // False (nothing queued) when the owner already has a queued job; the first job starts the thread
    // ("ForArbeiter").
    bool addOwnedJob(FJob* job, CmObject* owner, int32 argument);
    // True when the owner's job runs or was moved to the head of the queue.
    bool prioritize(CmObject* owner);
    // The running job is asked to cancel; nothing more starts until resume.
    void pause() override;
    void resume() override;
    // The running job is asked to cancel, every queued job cancelled and disposed.
    void cancelAll();
    // As the job worker's: queued jobs cancelled and disposed, owners released, the worker deleted.
    void shutdown() override;

    int32 run() override;
    const char* getName() const override;
    int32 countQueued();

private:
    struct Entry
    {
        FJob* job;
        int32 argument;
        CmObject* owner;
    };

    ~OwnerJobWorker() override;
    // Cancels, disposes and releases every queued entry; lock held.
    void dropQueued();

    FEvent wakeEvent;
    FLock lock;
    std::deque<Entry> queue;
    bool notStarted;
    volatile bool stopping;
    volatile bool paused;
    Entry current;
    bool hasCurrent;
    CmCString nameText;
};
