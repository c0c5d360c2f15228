#include "core/containers/CmDLinkedList.h"

#include "core/CmClassRecord.h"

#include <new>

CM_REGISTER_CLASS(CmDLinkedList, 0);

CmDLinkedList::CmDLinkedList() {}

CmDLinkedList::CmDLinkedList(const CmContainer& source) { copyFrom(source); }

CmDLinkedList::CmDLinkedList(const CmDLinkedList& other) : CmChainList(other) { copyFrom(other); }

CmDLinkedList::~CmDLinkedList() { removeAll(); }

CmDLinkedList& CmDLinkedList::assign(const CmContainer& source)
{
    assignFrom(source);
    return *this;
}

// A new node before `position` (at the tail when null).
bool CmDLinkedList::linkBefore(Node* position, CmObject* object)
{
    if (!object)
        return false;
    Node* n = new (std::nothrow) Node{nullptr, object, nullptr};
    if (!n)
        return false;
    linkNodeAfter(position ? position->previous : tail, n);
    retainElement(object);
    return true;
}

bool CmDLinkedList::append(CmObject* object) { return linkBefore(nullptr, object); }

bool CmDLinkedList::prepend(CmObject* object) { return linkBefore(head, object); }

bool CmDLinkedList::insertAfter(const CmObject* position, CmObject* object)
{
    Node* n = firstEqualNode(position);
    return n && linkBefore(n->next, object);
}

bool CmDLinkedList::insertBefore(const CmObject* position, CmObject* object)
{
    Node* n = firstEqualNode(position);
    return n && linkBefore(n, object);
}

bool CmDLinkedList::insertAfterCurrent(const CmDLinkedListIterator& iterator, CmObject* object)
{
    if (!iterator.node || iterator.list != this || !object || !head)
        return false;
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

bool CmDLinkedList::replaceAt(int32 index, CmObject* object)
{
    Node* n = nodeAt(index);
    if (!n || !object)
        return false;
    CmObject* old = n->object;
    // Count the new element before releasing the old one: they may be the same object.
    retainElement(object);
    n->object = object;
    releaseElement(old);
    return true;
}

CmObject* CmDLinkedList::unlinkNode(Node* n)
{
    unchainNode(n, n->previous);
    CmObject* object = n->object;
    delete n;
    return object;
}

bool CmDLinkedList::unlinkIdentical(const CmObject* object)
{
    Node* n = nodeOf(object);
    if (!n)
        return false;
    unlinkNode(n);
    return true;
}

bool CmDLinkedList::removeObject(const CmObject* object)
{
    Node* n = nodeOf(object);
    if (!n)
        return false;
    releaseElement(unlinkNode(n));
    return true;
}

CmObject* CmDLinkedList::removeFirst() { return head ? unlinkNode(head) : nullptr; }

CmObject* CmDLinkedList::removeLast() { return tail ? unlinkNode(tail) : nullptr; }

bool CmDLinkedList::removeCurrent(CmIterator& iterator)
{
    CmObject* current = iterator.current();
    return current && removeObject(current);
}

bool CmDLinkedList::remove(const CmObject* object) { return removeObject(object); }

bool CmDLinkedList::removeAt(int32 index)
{
    Node* n = nodeAt(index);
    if (!n)
        return false;
    releaseElement(unlinkNode(n));
    return true;
}

// The list is empty before the first element is released.
void CmDLinkedList::removeAll()
{
    dropAllNodes([this](Node* n) {
        CmObject* object = n->object;
        delete n;
        releaseElement(object);
    });
}

CmIterator* CmDLinkedList::newIterator() const { return new CmDLinkedListIterator(this); }
