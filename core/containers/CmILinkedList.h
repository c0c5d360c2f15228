// Intrusive singly linked list: the elements are CmILink objects whose `next` fields chain them, so the
// list allocates nothing per element. A link is in at most one list at a time; steps back walk from the
// head.
#pragma once

#include "core/containers/CmChainList.h"
#include "core/containers/CmILink.h"

class CmILinkedList : public CmChainList<CmILink>
{
    CM_CLASS(CmILinkedList, CmContainer)
public:
    CmILinkedList();
    explicit CmILinkedList(const CmContainer& source);
    CmILinkedList(const CmILinkedList& other);
    ~CmILinkedList();

    static CmObject* create() { return new CmILinkedList(); }

    // Appends a link; false for an object that is not a CmILink.
    bool add(CmObject* object) override;
    bool removeCurrent(CmIterator& iterator) override;
    // Unlinks the given link when some link's own `isEqual` accepts it.
    bool remove(const CmObject* object) override;
    bool removeAt(int32 index) override;
    void removeAll() override;
    CmIterator* newIterator() const override;

    CmILinkedList& assign(const CmContainer& source);

    // Insertions refuse null, count the link by the mode and expect a link that is in no list.
    bool append(CmILink* link);
    bool prepend(CmILink* link);
    bool insertAfter(const CmObject* position, CmILink* link);
    bool insertBefore(const CmObject* position, CmILink* link);
    bool insertAfterCurrent(const CmIterator& iterator, CmILink* link);
    bool insertBeforeCurrent(const CmIterator& iterator, CmILink* link);
    // Before the link at the index: never appends.
    bool insertAt(int32 index, CmILink* link);
    bool replaceAt(int32 index, CmILink* link);
    // Unlinks that very link (its `next` becomes null) and releases it by the mode.
    bool unlink(CmILink* link);
    // Unlink and hand over without releasing; null when empty.
    CmILink* removeFirst();
    CmILink* removeLast();
    CmILink* findEqual(const CmObject* object) const { return findElement(object); }
    bool containsEqual(const CmObject* object) const { return findEqual(object) != nullptr; }
    bool removeEqual(CmILink* link);

    CmILink* getHead() const { return head; }
    CmILink* getTail() const { return tail; }

private:
    bool linkAfter(CmILink* before, CmILink* link);
};

class CmILinkedListIterator : public CmChainListIterator<CmILink>
{
public:
    // Steps back by a walk from the head.
    explicit CmILinkedListIterator(const CmILinkedList* list) : CmChainListIterator(list) {}
};
