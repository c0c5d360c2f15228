// Singly linked list of objects with head and tail, and its iterator. Base of the stack and the queue.
#pragma once

#include "core/containers/CmChainList.h"

struct CmLinkedListNode
{
    CmLinkedListNode* next;
    CmObject* object;
};

class CmLinkedList : public CmChainList<CmLinkedListNode>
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

    bool add(CmObject* object) override { return append(object); }
    bool removeCurrent(CmIterator& iterator) override;
    bool remove(const CmObject* object) override;
    bool removeAt(int32 index) override;
    void removeAll() override;
    bool containsIdentical(const CmObject* object) const override { return nodeOf(object) != nullptr; }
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
    // `add` of every element of the container, never a clone.
    bool appendAll(const CmContainer& source);

private:
    bool linkAfter(Node* before, CmObject* object);
    CmObject* unlinkAndFree(Node* n, Node* before);
};

class CmLinkedListIterator : public CmChainListIterator<CmLinkedListNode>
{
public:
    // Steps back by a walk from the head.
    explicit CmLinkedListIterator(const CmLinkedList* list) : CmChainListIterator(list) {}
};
