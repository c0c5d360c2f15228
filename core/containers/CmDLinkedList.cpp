/*
 * Turns a position in the doubly linked list, given by an index, an iterator or an object's
 * address, into a node, and links or unlinks there through the helpers of the node list.
 * `removeAt` releases the unlinked object by the ownership mode, while `unlinkIdentical` leaves
 * that reference for its caller to settle.
 */
#include "core/containers/CmDLinkedList.h"

#include "core/CmClassRecord.h"

CM_REGISTER_CLASS(CmDLinkedList, 0);

CmDLinkedList::CmDLinkedList() {}

CmDLinkedList::CmDLinkedList(const CmContainer& source) { copyFrom(source); }

CmDLinkedList::CmDLinkedList(const CmDLinkedList& other) : CmNodeList(other) { copyFrom(other); }

CmDLinkedList::~CmDLinkedList() { removeAll(); }

CmDLinkedList& CmDLinkedList::assign(const CmContainer& source)
{
    assignFrom(source);
    return *this;
}

bool CmDLinkedList::insertAfterCurrent(const CmDLinkedListIterator& iterator, CmObject* object)
{
    if (!iterator.node || iterator.list != this || !object || !head)
        return false;
    // On the last node `next` is null, which `linkBefore` takes as the tail, so the object is
    // appended.
    return linkBefore(iterator.node->next, object);
}

bool CmDLinkedList::insertBeforeCurrent(const CmDLinkedListIterator& iterator, CmObject* object)
{
    if (!iterator.node || iterator.list != this || !object || !head)
        return false;
    return linkBefore(iterator.node, object);
}

bool CmDLinkedList::insertAt(int32 index, CmObject* object)
{
    Node* n = nodeAt(index);
    return n && linkBefore(n, object);
}

bool CmDLinkedList::unlinkIdentical(const CmObject* object)
{
    Node* n = nodeOf(object);
    if (!n)
        return false;
    unlinkNode(n);
    return true;
}

bool CmDLinkedList::removeAt(int32 index)
{
    Node* n = nodeAt(index);
    if (!n)
        return false;
    releaseElement(unlinkNode(n));
    return true;
}

CmIterator* CmDLinkedList::newIterator() const { return new CmDLinkedListIterator(this); }
