// Events kept in start-time order in an intrusive list: the queue holds one reference per event; taking
// the first event out hands that reference to the caller. Not locked: its users guard it.
#pragma once

#include "core/containers/CmIDLinkedList.h"

class PEvent;

class PEventQueue : public CmIDLinkedList
{
    CM_CLASS_UNREGISTERED (PEventQueue, CmIDLinkedList)
public:
    PEventQueue() { setOwnership(kSharesElements); }
    PEventQueue(const PEventQueue& other) : CmIDLinkedList(other) { setOwnership(kSharesElements); }
    ~PEventQueue() {}

    // After every queued event of the same or an earlier time (first in, first out among equal times);
    // searched from the tail, so events that come in time order cost one comparison.
    bool insertByTime(PEvent* event);
    bool addEvent(PEvent* event) { return insertByTime(event); }
    PEvent* getFirst() const;
    // The first event with the queue's reference, or null.
    PEvent* takeFirst();
};

// An event queue whose clearing is safe against a clear on another thread: the second one only marks
// the request.
class PEventQueueLocked : public PEventQueue
{
    CM_CLASS_UNREGISTERED (PEventQueueLocked, PEventQueue)
public:
    PEventQueueLocked() : busy(0), pendingClear(false) {}
    PEventQueueLocked(const PEventQueueLocked& other)
        : PEventQueue(other), busy(other.busy), pendingClear(other.pendingClear)
    {
    }
    ~PEventQueueLocked() {}

    void removeAll() override;
    bool isClearPending() const { return pendingClear; }

private:
    volatile int32 busy;
    bool pendingClear;
};
