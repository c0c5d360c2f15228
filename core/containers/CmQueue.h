// Queue on a linked list: the head is the front.
#pragma once

#include "core/containers/CmLinkedList.h"

class CmQueue : public CmLinkedList
{
    CM_CLASS(CmQueue, CmLinkedList)
public:
    CmQueue() {}
    CmQueue(const CmQueue& other) : CmLinkedList(other) {}

    static CmObject* create() { return new CmQueue(); }

    CmQueue& assign(const CmContainer& source)
    {
        CmLinkedList::assign(source);
        return *this;
    }

    // The object goes to the back; counted by the mode.
    bool enqueue(CmObject* object) { return append(object); }
    // The front object, not released: the queue's reference, if any, passes to the caller.
    CmObject* dequeue() { return removeFirst(); }
    CmObject* peek() const { return getFirst(); }
};
