// An object that is its own link in an intrusive singly linked list (CmILinkedList).
#pragma once

#include "core/CmObject.h"

class CmILink : public CmObject
{
    CM_CLASS(CmILink, CmObject)
public:
    CmILink() : next(nullptr) {}
    // A copy carries the other's `next` until an insertion sets it.
    CmILink(const CmILink& other) : CmObject(other), next(other.next) {}

    static CmObject* create() { return new CmILink(); }

    CmILink* getNext() const { return next; }

private:
    friend class CmILinkedList;
    friend class CmChainCursor;
    template <class>
    friend class CmChainList;
    template <class>
    friend class CmChainListIterator;
    template <class>
    friend class CmIntrusiveList;
    CmILink* next;
};
