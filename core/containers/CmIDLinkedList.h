// Intrusive doubly linked list: the elements are CmIDLink objects that carry their own neighbours, so
// insertion next to a link and unlinking take constant time and allocate nothing, and whole chains move
// between lists in constant time. A link belongs to at most one list at a time.
#pragma once

#include "core/containers/CmIDLink.h"
#include "core/containers/CmIntrusiveList.h"

class CmIDLinkedList : public CmIntrusiveList<CmIDLink>
{
    CM_CLASS(CmIDLinkedList, CmContainer)
public:
    CmIDLinkedList();
    explicit CmIDLinkedList(const CmContainer& source);
    CmIDLinkedList(const CmIDLinkedList& other);
    ~CmIDLinkedList();

    static CmObject* create() { return new CmIDLinkedList(); }

    // Releases the links by the mode; their own fields are left as they were.
    void removeAll() override;
    CmIterator* newIterator() const override;

    CmIDLinkedList& assign(const CmContainer& source);

    // Insertions refuse null, count the link by the mode and overwrite its fields.
    // 0 prepends, the count appends, otherwise before the link at the index.
    bool insertAt(int32 index, CmIDLink* link);
    // Next to a position link of this list.
    bool insertAfter(CmIDLink* position, CmIDLink* link);
    bool insertBefore(CmIDLink* position, CmIDLink* link);
    bool insertAfterCurrent(const CmIterator& iterator, CmIDLink* link);
    bool insertBeforeCurrent(const CmIterator& iterator, CmIDLink* link);
    // Sorted by `compare` of the new link against the linked ones; equal links keep their order.
    bool addSorted(CmIDLink* link);
    // Unlink and hand over without releasing; the link keeps its old `next` (`previous`).
    CmIDLink* removeFirst();
    CmIDLink* removeLast();
    // Whole chains: this list drops its links, then takes the other's links, count and mode.
    bool takeFrom(CmIDLinkedList& other);
    bool swap(CmIDLinkedList& other);
    // The other's chain joins this one (this list keeps its mode); the other becomes empty.
    bool appendList(CmIDLinkedList& other) { return joinList(other, true); }
    bool prependList(CmIDLinkedList& other) { return joinList(other, false); }
    int32 indexOfEqual(const CmObject* object) const { return findIndex(object); }

private:
    // Links before `position` (at the tail when null).
    bool linkBefore(CmIDLink* position, CmIDLink* link);
    // The other's chain after this one's tail (`atTail`) or before its head.
    bool joinList(CmIDLinkedList& other, bool atTail);
};

class CmIDLinkedListIterator : public CmChainListIterator<CmIDLink>
{
public:
    explicit CmIDLinkedListIterator(const CmIDLinkedList* list) : CmChainListIterator(list) {}
};
