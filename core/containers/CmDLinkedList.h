// Doubly linked list of objects with constant-time steps both ways, and its iterator. Base of CmDictionary.
#pragma once

#include "core/containers/CmChainList.h"

struct CmDLinkedListNode
{
    CmDLinkedListNode* next;
    CmObject* object;
    CmDLinkedListNode* previous;
};

class CmDLinkedListIterator;

class CmDLinkedList : public CmChainList<CmDLinkedListNode>
{
    CM_CLASS(CmDLinkedList, CmContainer)
public:
    typedef CmDLinkedListNode Node;

    CmDLinkedList();
    explicit CmDLinkedList(const CmContainer& source);
    CmDLinkedList(const CmDLinkedList& other);
    ~CmDLinkedList();

    static CmObject* create() { return new CmDLinkedList(); }

    bool add(CmObject* object) override { return append(object); }
    bool removeCurrent(CmIterator& iterator) override;
    bool remove(const CmObject* object) override;
    bool removeAt(int32 index) override;
    void removeAll() override;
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

protected:
    Node* firstNode() const { return head; }
    // Unlinks a node and frees it; answers its object, not released.
    CmObject* unlinkNode(Node* node);
    // Unlinks the first node holding that very object without releasing it; false when there is none.
    bool unlinkIdentical(const CmObject* object);

private:
    bool linkBefore(Node* position, CmObject* object);
};

class CmDLinkedListIterator : public CmChainListIterator<CmDLinkedListNode>
{
public:
    explicit CmDLinkedListIterator(const CmDLinkedList* list) : CmChainListIterator(list) {}

private:
    friend class CmDLinkedList;
};
