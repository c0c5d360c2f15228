// Stack on a linked list: the head is the top. `add` (and so the archive forms) work at the bottom.
#pragma once

#include "core/containers/CmLinkedList.h"

class CmStack : public CmLinkedList
{
    CM_CLASS(CmStack, CmLinkedList)
public:
    CmStack() {}
    CmStack(const CmStack& other) : CmLinkedList(other) {}

    static CmObject* create() { return new CmStack(); }

    CmStack& assign(const CmContainer& source)
    {
        CmLinkedList::assign(source);
        return *this;
    }

    // The object becomes the top; counted by the mode.
    bool push(CmObject* object) { return prepend(object); }
    // The top object, not released: the stack's reference, if any, passes to the caller.
    CmObject* pop() { return removeFirst(); }
    CmObject* top() const { return getFirst(); }
    // The bottom object, not released.
    CmObject* removeBottom() { return removeLast(); }
};
