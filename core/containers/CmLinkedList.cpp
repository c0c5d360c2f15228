/*
 * Adds insertion by index, by iterator and by sort order to the node list. These insertions come
 * down to finding a predecessor node for `linkAfter`, where null stands for the head. An index or
 * iterator position is turned into the object it holds, and the first node with that very object
 * decides the place.
 */
#include "core/containers/CmLinkedList.h"

#include "core/CmClassRecord.h"

CM_REGISTER_CLASS(CmLinkedList, 0);

CmLinkedList::CmLinkedList() {}

CmLinkedList::CmLinkedList(const CmContainer& source) { copyFrom(source); }

CmLinkedList::CmLinkedList(const CmLinkedList& other) : CmNodeList(other) { copyFrom(other); }

CmLinkedList::~CmLinkedList() { removeAll(); }

CmLinkedList& CmLinkedList::assign(const CmContainer& source)
{
    assignFrom(source);
    return *this;
}

bool CmLinkedList::insertAt(int32 index, CmObject* object)
{
    if (!object || index < 0 || index > size)
        return false;
    if (index == size)
        return append(object);
    if (index == 0)
        return prepend(object);
    // Before the first node holding the object found at the index.
    Node* before = nullptr;
    // With elements A, B, A, index 2 finds A, whose first node is the head, so the new object goes
    // to the front.
    return nodeOf(at(index), &before) && linkAfter(before, object);
}

bool CmLinkedList::insertAfterCurrent(const CmIterator& iterator, CmObject* object)
{
    Node* n = nodeOf(iterator.current());
    return n && linkAfter(n, object);
}

bool CmLinkedList::insertBeforeCurrent(const CmIterator& iterator, CmObject* object)
{
    Node* before = nullptr;
    return nodeOf(iterator.current(), &before) && linkAfter(before, object);
}

bool CmLinkedList::addSorted(CmObject* object)
{
    if (!object)
        return false;
    if (!head || object->compare(tail->object) >= 0)
        return append(object);
    if (object->compare(head->object) <= 0)
        return prepend(object);
    Node* previous = head;
    // The object is now above the head and below the tail, so a sorted list yields a place here: 4
    // into 2, 4, 6 stops at 6 and is linked after the old 4.
    for (Node* n = head->next; n; previous = n, n = n->next)
        if (object->compare(n->object) < 0)
            return linkAfter(previous, object);
    return append(object);
}

bool CmLinkedList::appendAll(const CmContainer& source)
{
    if (&source == this) {
        // Only the elements that were there before.
        int32 n = size;
        Node* node = head;
        // Each `add` lengthens this same list, so the old count ends the loop; a test for a null
        // node would never be met.
        for (int32 i = 0; i < n; ++i, node = node->next)
            add(node->object);
        return true;
    }
    CmIterator* it = source.newIterator();
    while (!it->done())
        add(it->next());
    delete it;
    return true;
}

CmIterator* CmLinkedList::newIterator() const { return new CmLinkedListIterator(this); }
