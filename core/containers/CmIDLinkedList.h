// Intrusive doubly linked list: the elements are CmIDLink objects that carry their own neighbours, so
// insertion next to a link and unlinking take constant time and allocate nothing, and whole chains move
// between lists in constant time. A link belongs to at most one list at a time.
#pragma once

#include "core/containers/CmChainList.h"
#include "core/containers/CmIDLink.h"

class CmIDLinkedList : public CmChainList<CmIDLink>
{
    CM_CLASS(CmIDLinkedList, CmContainer)
public:
    CmIDLinkedList();
    explicit CmIDLinkedList(const CmContainer& source);
    CmIDLinkedList(const CmIDLinkedList& other);
    ~CmIDLinkedList();

    static CmObject* create() { return new CmIDLinkedList(); }

    // Appends a link; false for an object that is not a CmIDLink.
    bool add(CmObject* object) override;
    bool removeCurrent(CmIterator& iterator) override;
    // Unlinks the given link when some link's own `isEqual` accepts it.
    bool remove(const CmObject* object) override;
    bool removeAt(int32 index) override;
    // Releases the links by the mode; their own fields are left as they were.
    void removeAll() override;
    CmIterator* newIterator() const override;

    CmIDLinkedList& assign(const CmContainer& source);

    // Insertions refuse null, count the link by the mode and overwrite its fields.
    bool append(CmIDLink* link);
    bool prepend(CmIDLink* link);
    // 0 prepends, the count appends, otherwise before the link at the index.
    bool insertAt(int32 index, CmIDLink* link);
    // Next to a position link of this list.
    bool insertAfter(CmIDLink* position, CmIDLink* link);
    bool insertBefore(CmIDLink* position, CmIDLink* link);
    bool insertAfterCurrent(const CmIterator& iterator, CmIDLink* link);
    bool insertBeforeCurrent(const CmIterator& iterator, CmIDLink* link);
    // Sorted by `compare` of the new link against the linked ones; equal links keep their order.
    bool addSorted(CmIDLink* link);
    bool replaceAt(int32 index, CmIDLink* link);
    // Unlinks the link (both fields become null) and releases it by the mode; false when it is not linked
    // here as far as its fields tell.
    bool unlink(CmIDLink* link);
    // Unlink and hand over without releasing; the link keeps its old `next` (`previous`).
    CmIDLink* removeFirst();
    CmIDLink* removeLast();
    // Whole chains: this list drops its links, then takes the other's links, count and mode.
    bool takeFrom(CmIDLinkedList& other);
    bool swap(CmIDLinkedList& other);
    // The other's chain joins this one (this list keeps its mode); the other becomes empty.
    bool appendList(CmIDLinkedList& other);
    bool prependList(CmIDLinkedList& other);
    CmIDLink* findEqual(const CmObject* object) const { return findElement(object); }
    bool containsEqual(const CmObject* object) const { return findEqual(object) != nullptr; }
    int32 indexOfEqual(const CmObject* object) const { return findIndex(object); }
    bool removeEqual(CmIDLink* link);

    CmIDLink* getHead() const { return head; }
    CmIDLink* getTail() const { return tail; }

private:
    bool isLinkedHere(const CmIDLink* link) const;
    // Links before `position` (at the tail when null).
    bool linkBefore(CmIDLink* position, CmIDLink* link);
};

class CmIDLinkedListIterator : public CmChainListIterator<CmIDLink>
{
public:
    explicit CmIDLinkedListIterator(const CmIDLinkedList* list) : CmChainListIterator(list) {}
};
