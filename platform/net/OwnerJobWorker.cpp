/*
 * Runs queued jobs one after another on a thread of its own. addOwnedJob puts entries at the back,
 * prioritize moves one to the front, and run takes the front entry, marks it as current under the
 * lock, runs it unlocked and then disposes it. The lock guards queue, current and hasCurrent,
 * while wakeEvent ends the thread's waits. shutdown must be the last call, since it deletes the
 * worker.
 */
#include "platform/net/OwnerJobWorker.h"

#include "core/CmObject.h"

OwnerJobWorker::OwnerJobWorker(const char* name)
    : notStarted(true), stopping(false), paused(false), current{nullptr, 0, nullptr}, hasCurrent(false),
      nameText(name ? name : "")
{
}

OwnerJobWorker::~OwnerJobWorker() {}

const char* OwnerJobWorker::getName() const { return nameText.getText() ? nameText.getText() : ""; }

bool OwnerJobWorker::addJob(FJob* job, int32 argument) { return addOwnedJob(job, nullptr, argument); }

bool OwnerJobWorker::addOwnedJob(FJob* job, CmObject* owner, int32 argument)
{
    if (!job)
        return false;
    lock.lock();
    if (owner) {
        // Only waiting entries are compared, so an owner whose job is already running may queue
        // one more. A refused job is neither kept nor disposed here and stays the caller's.
        for (const Entry& entry : queue) {
            if (entry.owner == owner) {
                lock.unlock();
                return false;
            }
        }
        // Taken before the entry becomes visible to the thread, which releases the owner after the
        // job; a later incRef could come after that release.
        owner->incRef();
    }
    queue.push_back(Entry{job, argument, owner});
    // Read and cleared under the lock, so that only one of several simultaneous callers starts the
    // thread.
    bool startNow = notStarted;
    notStarted = false;
    // While a job runs no wake is needed, because run looks at the queue again before it waits;
    // during a pause resume sets the event.
    bool wake = !paused && !hasCurrent;
    lock.unlock();
    if (startNow && start(0, "ForArbeiter"))
        setPriority(0);
    if (wake)
        wakeEvent.set();
    return true;
}

bool OwnerJobWorker::prioritize(CmObject* owner)
{
    if (!owner)
        return false;
    lock.lock();
    // A running job counts as found and ends the search, so a second job of the same owner keeps
    // its place in the queue.
    bool found = hasCurrent && current.owner == owner;
    for (size_t i = 0; !found && i < queue.size(); ++i) {
        if (queue[i].owner == owner) {
            // Copied first, as erase destroys the element. With owners A, B, C waiting,
            // prioritize(C) leaves C, A, B.
            Entry entry = queue[i];
            queue.erase(queue.begin() + long(i));
            queue.push_front(entry);
            found = true;
        }
    }
    lock.unlock();
    return found;
}

void OwnerJobWorker::pause()
{
    lock.lock();
    if (hasCurrent)
        current.job->cancel();
    paused = true;
    lock.unlock();
}

void OwnerJobWorker::resume()
{
    if (!paused)
        return;
    paused = false;
    wakeEvent.set();
}

void OwnerJobWorker::dropQueued()
{
    std::deque<Entry> queued;
    queued.swap(queue);
    for (const Entry& entry : queued) {
        entry.job->cancel();
        entry.job->dispose();
        if (entry.owner)
            entry.owner->release();
    }
}

void OwnerJobWorker::cancelAll()
{
    // Lifts a pause too, so jobs added later start without a resume.
    paused = false;
    lock.lock();
    if (hasCurrent)
        current.job->cancel();
    dropQueued();
    lock.unlock();
    wakeEvent.set();
}

int32 OwnerJobWorker::countQueued()
{
    lock.lock();
    int32 n = int32(queue.size());
    lock.unlock();
    return n;
}

int32 OwnerJobWorker::run()
{
    while (!stopping) {
        if (paused) {
            wakeEvent.wait();
            continue;
        }
        lock.lock();
        bool have = !queue.empty();
        Entry entry{nullptr, 0, nullptr};
        if (have) {
            entry = queue.front();
            queue.pop_front();
            current = entry;
            hasCurrent = true;
        }
        lock.unlock();
        if (!have) {
            wakeEvent.wait();
            continue;
        }
        entry.job->run(entry.argument);
        // Under the lock: a cancel never reaches a disposed job, and shutdown never ends the thread
        // half way through the dispose.
        lock.lock();
        hasCurrent = false;
        entry.job->dispose();
        lock.unlock();
        if (entry.owner)
            entry.owner->release();
    }
    return 0;
}

void OwnerJobWorker::shutdown()
{
    // Set before cancelAll, whose wake then lets a waiting thread see it and leave the loop.
    stopping = true;
    cancelAll();
    if (isStarted() && !waitForEnd(1000)) {
        // A job that ignores cancel: the thread is ended while this side holds the lock (so it cannot die
        // holding it), then its job and owner are let go.
        lock.lock();
        if (!waitForEnd(0))
            terminate();
        // Still set when the thread was ended inside a job, so run did not reach the dispose and
        // the release.
        if (hasCurrent) {
            current.job->dispose();
            if (current.owner)
                current.owner->release();
            hasCurrent = false;
        }
        lock.unlock();
    }
    delete this;
}
