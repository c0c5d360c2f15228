// Doubly linked list of objects with constant-time steps both ways, and its iterator. Base of CmDictionary.
#pragma once

#include "core/containers/CmContainer.h"

struct CmDLinkedListNode
{
    CmDLinkedListNode* next;
    CmObject* object;
    CmDLinkedListNode* previous;
};

class CmDLinkedListIterator;

class CmDLinkedList : public CmContainer
{
    CM_CLASS(CmDLinkedList, CmContainer)
public:
    typedef CmDLinkedListNode Node;

    CmDLinkedList();
    explicit CmDLinkedList(const CmContainer& source);
    CmDLinkedList(const CmDLinkedList& other);
    ~CmDLinkedList();

    static CmObject* create() { return new CmDLinkedList(); }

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
    int32 occurrences(const CmObject* object) const override;
    CmIterator* newIterator() const override;

    CmDLinkedList& assign(const CmContainer& source);

    // Insertions refuse null and count the new element by the mode.
    bool append(CmObject* object);
    bool prepend(CmObject* object);
    bool insertAfter(const CmObject* position, CmObject* object);
    bool insertBefore(const CmObject* position, CmObject* object);
    // Next to the iterator's node; false when the iterator is done or walks another list.
    bool insertAfterCurrent(const CmDLinkedListIterator& iterator, CmObject* object);
    bool insertBeforeCurrent(const CmDLinkedListIterator& iterator, CmObject* object);
    // Before the element at the index: never appends.
    bool insertAt(int32 index, CmObject* object);
    bool replaceAt(int32 index, CmObject* object);
    bool removeObject(const CmObject* object);
    CmObject* removeFirst();
    CmObject* removeLast();
    int32 findIndex(const CmObject* object) const;
    int32 indexOfCurrent(const CmIterator& iterator) const;

protected:
    Node* firstNode() const { return head; }
    Node* nodeAt(int32 index) const;
    // Unlinks a node and frees it; answers its object, not released.
    CmObject* unlinkNode(Node* node);

private:
    friend class CmDLinkedListIterator;

    bool linkBefore(Node* position, CmObject* object);

    Node* head;
    Node* tail;
};

class CmDLinkedListIterator : public CmIterator
{
public:
    explicit CmDLinkedListIterator(const CmDLinkedList* list) : list(list), node(list->head) {}

    bool done() const override { return node == nullptr; }
    CmObject* next() override;
    CmObject* previous() override;
    CmObject* current() const override { return node ? node->object : nullptr; }
    void first() override { node = list->head; }
    void last() override { node = list->tail; }

private:
    friend class CmDLinkedList;

    const CmDLinkedList* list;
    CmDLinkedListNode* node;
};
