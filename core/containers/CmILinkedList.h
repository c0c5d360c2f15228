// Intrusive singly linked list: the elements are CmILink objects whose `next` fields chain them, so the
// list allocates nothing per element. A link is in at most one list at a time; steps back walk from the
// head.
#pragma once

#include "core/containers/CmILink.h"
#include "core/containers/CmIntrusiveList.h"

class CmILinkedList : public CmIntrusiveList<CmILink>
{
    CM_CLASS(CmILinkedList, CmContainer)
public:
    CmILinkedList();
    explicit CmILinkedList(const CmContainer& source);
    CmILinkedList(const CmILinkedList& other);
    ~CmILinkedList();

    static CmObject* create() { return new CmILinkedList(); }

    // Each dropped link gets `next` null.
    void removeAll() override;
    CmIterator* newIterator() const override;

    CmILinkedList& assign(const CmContainer& source);

    // Insertions refuse null, count the link by the mode and expect a link that is in no list.
    bool insertAfter(const CmObject* position, CmILink* link);
    bool insertBefore(const CmObject* position, CmILink* link);
    bool insertAfterCurrent(const CmIterator& iterator, CmILink* link);
    bool insertBeforeCurrent(const CmIterator& iterator, CmILink* link);
    // Before the link at the index: never appends.
    bool insertAt(int32 index, CmILink* link);
    // Unlink and hand over without releasing (`next` becomes null); null when empty.
    CmILink* removeFirst();
    CmILink* removeLast();
};

class CmILinkedListIterator : public CmChainListIterator<CmILink>
{
public:
    // Steps back by a walk from the head.
    explicit CmILinkedListIterator(const CmILinkedList* list) : CmChainListIterator(list) {}
};
