// An object that is its own link in an intrusive doubly linked list (CmIDLinkedList).
#pragma once

#include "core/CmObject.h"

class CmIDLink : public CmObject
{
    CM_CLASS(CmIDLink, CmObject)
public:
    CmIDLink() : next(nullptr), previous(nullptr) {}
    // A copy carries the other's neighbours until an insertion sets its fields.
    CmIDLink(const CmIDLink& other) : CmObject(other), next(other.next), previous(other.previous) {}

    static CmObject* create() { return new CmIDLink(); }

    CmIDLink* getNext() const { return next; }
    CmIDLink* getPrevious() const { return previous; }

private:
    friend class CmIDLinkedList;
    friend class CmChainCursor;
    template <class>
    friend class CmChainList;
    template <class>
    friend class CmChainListIterator;
    template <class>
    friend class CmIntrusiveList;
    CmIDLink* next;
    CmIDLink* previous;
};
