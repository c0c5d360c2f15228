// Doubly linked list of objects with constant-time steps both ways, and its iterator. Base of CmDictionary.
#pragma once

#include "core/containers/CmNodeList.h"

struct CmDLinkedListNode
{
    CmDLinkedListNode* next;
    CmObject* object;
    CmDLinkedListNode* previous;
};

class CmDLinkedListIterator;

class CmDLinkedList : public CmNodeList<CmDLinkedListNode>
{
    CM_CLASS(CmDLinkedList, CmContainer)
public:
    typedef CmDLinkedListNode Node;

    CmDLinkedList();
    explicit CmDLinkedList(const CmContainer& source);
    CmDLinkedList(const CmDLinkedList& other);
    ~CmDLinkedList();

    static CmObject* create() { return new CmDLinkedList(); }

    // The node at the index.
    bool removeAt(int32 index) override;
    CmIterator* newIterator() const override;

    CmDLinkedList& assign(const CmContainer& source);

    // Next to the iterator's node; false when the iterator is done or walks another list.
    bool insertAfterCurrent(const CmDLinkedListIterator& iterator, CmObject* object);
    bool insertBeforeCurrent(const CmDLinkedListIterator& iterator, CmObject* object);
    // Before the element at the index: never appends.
    bool insertAt(int32 index, CmObject* object);

protected:
    Node* firstNode() const { return head; }
    // Unlinks a node and frees it; answers its object, not released.
    CmObject* unlinkNode(Node* node) { return unlinkAndFree(node, node->previous); }
    // Unlinks the first node holding that very object without releasing it; false when there is none.
    bool unlinkIdentical(const CmObject* object);

private:
    // A new node before `position` (at the tail when null).
    bool linkBefore(Node* position, CmObject* object)
    {
        return linkAfter(position ? position->previous : tail, object);
    }
};

class CmDLinkedListIterator : public CmChainListIterator<CmDLinkedListNode>
{
public:
    explicit CmDLinkedListIterator(const CmDLinkedList* list) : CmChainListIterator(list) {}

private:
    friend class CmDLinkedList;
};
