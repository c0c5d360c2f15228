// Singly linked list of objects with head and tail, and its iterator. Base of the stack and the queue.
#pragma once

#include "core/containers/CmNodeList.h"

struct CmLinkedListNode
{
    CmLinkedListNode* next;
    CmObject* object;
};

class CmLinkedList : public CmNodeList<CmLinkedListNode>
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

    // The first node holding the object found at the index.
    bool removeAt(int32 index) override { return removeObject(at(index)); }
    bool containsIdentical(const CmObject* object) const override { return nodeOf(object) != nullptr; }
    CmIterator* newIterator() const override;

    CmLinkedList& assign(const CmContainer& source);

    // 0 prepends, the count appends, otherwise before the element at the index.
    bool insertAt(int32 index, CmObject* object);
    // Next to the first node holding the iterator's current element.
    bool insertAfterCurrent(const CmIterator& iterator, CmObject* object);
    bool insertBeforeCurrent(const CmIterator& iterator, CmObject* object);
    // Sorted by `compare` of the new object against the elements; equal elements keep their order.
    bool addSorted(CmObject* object);
    // `add` of every element of the container, never a clone.
    bool appendAll(const CmContainer& source);
};

class CmLinkedListIterator : public CmChainListIterator<CmLinkedListNode>
{
public:
    // Steps back by a walk from the head.
    explicit CmLinkedListIterator(const CmLinkedList* list) : CmChainListIterator(list) {}
};
