// Intrusive singly linked list: the elements are CmILink objects whose `next` fields chain them, so the
// list allocates nothing per element. A link is in at most one list at a time; steps back walk from the
// head.
#pragma once

#include "core/containers/CmContainer.h"
#include "core/containers/CmILink.h"

class CmILinkedList : public CmContainer
{
    CM_CLASS(CmILinkedList, CmContainer)
public:
    CmILinkedList();
    explicit CmILinkedList(const CmContainer& source);
    CmILinkedList(const CmILinkedList& other);
    ~CmILinkedList();

    static CmObject* create() { return new CmILinkedList(); }

    int32 getSize() const override { return size; }
    int32 getCount() const override { return size; }
    bool isEmpty() const override { return size == 0; }
    // Appends a link; false for an object that is not a CmILink.
    bool add(CmObject* object) override;
    bool removeCurrent(CmIterator& iterator) override;
    // Unlinks the given link when some link's own `isEqual` accepts it.
    bool remove(const CmObject* object) override;
    bool removeAt(int32 index) override;
    void removeAll() override;
    CmObject* at(int32 index) const override;
    // The searches ask each link's own `isEqual` with the argument.
    CmObject* find(const CmObject* object) const override;
    bool contains(const CmObject* object) const override;
    int32 occurrences(const CmObject* object) const override;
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
    CmILink* findEqual(const CmObject* object) const;
    bool containsEqual(const CmObject* object) const { return findEqual(object) != nullptr; }
    bool removeEqual(CmILink* link);
    int32 indexOfCurrent(const CmIterator& iterator) const;

    CmILink* getHead() const { return head; }
    CmILink* getTail() const { return tail; }

protected:
    // Copies insert clones in mode 1 and the source's links themselves in modes 0 and 2, except the links of
    // an intrusive list: a link cannot stand in two lists, so those are refused.
    bool addCopyOf(CmObject* element, const CmContainer& source) override;

private:
    friend class CmILinkedListIterator;

    CmILink* linkAt(int32 index) const;
    CmILink* predecessorOf(const CmILink* link, bool& found) const;
    bool linkAfter(CmILink* before, CmILink* link);

    CmILink* head;
    CmILink* tail;
};

class CmILinkedListIterator : public CmIterator
{
public:
    explicit CmILinkedListIterator(const CmILinkedList* list) : list(list), link(list->head) {}

    bool done() const override { return link == nullptr; }
    CmObject* next() override;
    CmObject* previous() override;
    CmObject* current() const override { return link; }
    void first() override { link = list->head; }
    void last() override { link = list->tail; }

private:
    const CmILinkedList* list;
    CmILink* link;
};
