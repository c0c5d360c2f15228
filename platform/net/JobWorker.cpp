/*
 * Callers push entries into a deque under queueLock; one thread in run takes them from the front,
 * runs each job outside the lock and disposes it under the lock. The hasCurrent mark says that the
 * job taken last is still owed a dispose, and it changes only under that lock once the worker is
 * built. The thread sleeps on one event while the queue is empty and on another while paused. No
 * call may follow shutdown, because it deletes the object.
 */
#include "platform/net/JobWorker.h"

JobWorker::JobWorker(const char* name, int32 priority)
    : notStarted(true), stopping(false), paused(false), priorityIndex(priority), current{nullptr, 0},
      hasCurrent(false), nameText(name ? name : "")
{
}

JobWorker::~JobWorker() {}

const char* JobWorker::getName() const { return nameText.getText() ? nameText.getText() : ""; }

bool JobWorker::enqueue(FJob* job, int32 argument, bool first)
{
    if (!job)
        return false;
    queueLock.lock();
    if (first)
        queue.push_front(Entry{job, argument});
    else
        queue.push_back(Entry{job, argument});
    // Read and cleared under the lock, so that when two threads add the first jobs at once, only
    // one of them starts the thread.
    bool startNow = notStarted;
    notStarted = false;
    queueLock.unlock();
    if (startNow && start(0, "Worker Thread"))
        setPriority(priorityIndex);
    wakeEvent.set();
    return true;
}

bool JobWorker::addJob(FJob* job, int32 argument) { return enqueue(job, argument, false); }

bool JobWorker::addJobFirst(FJob* job, int32 argument) { return enqueue(job, argument, true); }

int32 JobWorker::countQueued()
{
    queueLock.lock();
    int32 n = int32(queue.size());
    queueLock.unlock();
    return n;
}

void JobWorker::cancelCurrent(bool discard)
{
    queueLock.lock();
    if (hasCurrent) {
        current.job->cancel();
        // A discarded job is disposed by the worker once its run returns, never while it runs.
        if (!discard) {
            // With the mark cleared, run does not dispose the job when its present run returns;
            // the entry just queued still needs it.
            queue.push_front(current);
            hasCurrent = false;
        }
    }
    queueLock.unlock();
}

void JobWorker::pause()
{
    if (paused)
        return;
    // Reset before the flag is set: an event left set by an earlier resume would let the worker
    // pass straight through its wait.
    resumeEvent.reset();
    paused = true;
}

void JobWorker::resume()
{
    if (!paused)
        return;
    paused = false;
    resumeEvent.set();
}

int32 JobWorker::run()
{
    while (!stopping) {
        queueLock.lock();
        bool have = !queue.empty();
        Entry entry{nullptr, 0};
        if (have) {
            entry = queue.front();
            queue.pop_front();
            current = entry;
            hasCurrent = true;
        }
        queueLock.unlock();
        if (have) {
            entry.job->run(entry.argument);
            queueLock.lock();
            if (hasCurrent && current.job == entry.job)
                entry.job->dispose();
            hasCurrent = false;
            queueLock.unlock();
            if (paused) {
                if (stopping)
                    break;
                resumeEvent.wait();
            }
            continue;
        }
        if (stopping)
            break;
        wakeEvent.wait();
    }
    return 0;
}

void JobWorker::shutdown()
{
    stopping = true;
    paused = false;
    queueLock.lock();
    if (hasCurrent)
        current.job->cancel();
    std::deque<Entry> queued;
    queued.swap(queue);
    queueLock.unlock();
    for (const Entry& entry : queued) {
        entry.job->cancel();
        entry.job->dispose();
    }
    // The thread may be asleep in either wait, so both events are set; it then finds stopping set
    // and leaves its loop.
    wakeEvent.set();
    resumeEvent.set();
    if (isStarted() && !waitForEnd(1000)) {
        // A job that ignores cancel: the thread is ended while this side holds the queue lock, so it
        // cannot die holding it or half way through disposing; then its job is disposed here.
        queueLock.lock();
        // Asked again under the lock, because the thread may have ended by itself since the first
        // wait timed out.
        if (!waitForEnd(0))
            terminate();
        if (hasCurrent) {
            current.job->dispose();
            hasCurrent = false;
        }
        queueLock.unlock();
    }
    delete this;
}
