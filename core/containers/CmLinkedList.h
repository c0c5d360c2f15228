// Singly linked list of objects with head and tail, and its iterator. Base of the stack and the queue.
#pragma once

#include "core/containers/CmContainer.h"

struct CmLinkedListNode
{
    CmLinkedListNode* next;
    CmObject* object;
};

class CmLinkedList : public CmContainer
{
    CM_CLASS(CmLinkedList, CmContainer)
public:
    typedef CmLinkedListNode Node;

    CmLinkedList();
    // An empty list, then `copyFrom` (takes the mode; clones in mode 1).
    explicit CmLinkedList(const CmContainer& source);
    CmLinkedList(const CmLinkedList& other);
    ~CmLinkedList();

    static CmObject* create() { return new CmLinkedList(); }

    int32 getSize() const override { return size; }
    int32 getCount() const override { return size; }
    bool isEmpty() const override { return size == 0; }
    bool add(CmObject* object) override { return append(object); }
    bool removeCurrent(CmIterator& iterator) override;
    bool remove(const CmObject* object) override;
    bool removeAt(int32 index) override;
    void removeAll() override;
    CmObject* at(int32 index) const override;
    // The searches ask each element's own `isEqual` with the argument.
    CmObject* find(const CmObject* object) const override;
    bool contains(const CmObject* object) const override;
    bool containsIdentical(const CmObject* object) const override;
    int32 occurrences(const CmObject* object) const override;
    CmIterator* newIterator() const override;

    CmLinkedList& assign(const CmContainer& source);

    // Insertions refuse null and count the new element by the mode.
    bool append(CmObject* object);
    bool prepend(CmObject* object);
    // 0 prepends, the count appends, otherwise before the element at the index.
    bool insertAt(int32 index, CmObject* object);
    bool insertAfter(const CmObject* position, CmObject* object);
    bool insertBefore(const CmObject* position, CmObject* object);
    bool insertAfterCurrent(const CmIterator& iterator, CmObject* object);
    bool insertBeforeCurrent(const CmIterator& iterator, CmObject* object);
    // Sorted by `compare` of the new object against the elements; equal elements keep their order.
    bool addSorted(CmObject* object);
    bool replaceAt(int32 index, CmObject* object);
    // Unlinks the first node holding that very object and releases it by the mode.
    bool removeObject(const CmObject* object);
    // Unlink and hand over the element without releasing it; null when empty.
    CmObject* removeFirst();
    CmObject* removeLast();
    CmObject* getFirst() const { return head ? head->object : nullptr; }
    int32 findIndex(const CmObject* object) const;
    int32 indexOfCurrent(const CmIterator& iterator) const;
    // `add` of every element of the container, never a clone.
    bool appendAll(const CmContainer& source);

private:
    friend class CmLinkedListIterator;

    Node* nodeOf(const CmObject* object, Node** before = nullptr) const;
    bool linkAfter(Node* before, CmObject* object);

    Node* head;
    Node* tail;
};

class CmLinkedListIterator : public CmIterator
{
public:
    explicit CmLinkedListIterator(const CmLinkedList* list) : list(list), node(list->head) {}

    bool done() const override { return node == nullptr; }
    CmObject* next() override;
    // Moves to the predecessor, found by walking from the head; at the head the iterator becomes done.
    CmObject* previous() override;
    CmObject* current() const override { return node ? node->object : nullptr; }
    void first() override { node = list->head; }
    void last() override { node = list->tail; }

private:
    const CmLinkedList* list;
    CmLinkedListNode* node;
};
