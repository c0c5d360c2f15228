/*
 * Places events by start time and turns list links back into events; the static casts rely on the
 * queue holding nothing but PEvent objects.
 */
#include "studio/events/PEventQueue.h"

#include "core/CmAtomic.h"
#include "studio/events/PEvent.h"

bool PEventQueue::insertByTime(PEvent* event)
{
    if (!event)
        return false;
    const double t = event->getTime();
    // With 1.0, 2.0, 2.0, 3.0 queued, a new 2.0 passes 3.0 and goes in after the second 2.0.
    for (CmIDLink* link = getTail(); link; link = link->getPrevious()) {
        if (t >= static_cast<PEvent*>(link)->getTime())
            return link == getTail() ? append(event) : insertAfter(link, event);
    }
    return getHead() ? prepend(event) : append(event);
}

PEvent* PEventQueue::getFirst() const { return static_cast<PEvent*>(getHead()); }

PEvent* PEventQueue::takeFirst() { return static_cast<PEvent*>(removeFirst()); }

void PEventQueueLocked::removeAll()
{
    if (atomicIncrement(busy) == 0) {
        PEventQueue::removeAll();
        pendingClear = false;
    } else {
        pendingClear = true;
    }
    atomicDecrement(busy);
}
