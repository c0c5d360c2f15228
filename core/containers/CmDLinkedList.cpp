#include "core/containers/CmDLinkedList.h"

#include "core/containers/CmNodeChain.h"

#include "core/CmClassRecord.h"

#include <new>

CM_REGISTER_CLASS(CmDLinkedList, 0);

CmDLinkedList::CmDLinkedList() : head(nullptr), tail(nullptr) {}

CmDLinkedList::CmDLinkedList(const CmContainer& source) : head(nullptr), tail(nullptr) { copyFrom(source); }

CmDLinkedList::CmDLinkedList(const CmDLinkedList& other) : CmContainer(other), head(nullptr), tail(nullptr)
{
    copyFrom(other);
}

CmDLinkedList::~CmDLinkedList() { removeAll(); }

CmDLinkedList& CmDLinkedList::assign(const CmContainer& source)
{
    if (&source != this) {
        removeAll();
        copyFrom(source);
    }
    return *this;
}

// A new node before `position` (at the tail when null).
bool CmDLinkedList::linkBefore(Node* position, CmObject* object)
{
    if (!object)
        return false;
    Node* n = new (std::nothrow) Node{position, object, position ? position->previous : tail};
    if (!n)
        return false;
    if (n->previous)
        n->previous->next = n;
    else
        head = n;
    if (n->next)
        n->next->previous = n;
    else
        tail = n;
    ++size;
    retainElement(object);
    return true;
}

bool CmDLinkedList::append(CmObject* object) { return linkBefore(nullptr, object); }

bool CmDLinkedList::prepend(CmObject* object) { return linkBefore(head, object); }

bool CmDLinkedList::insertAfter(const CmObject* position, CmObject* object)
{
    if (!position || !object || !head)
        return false;
    for (Node* n = head; n; n = n->next)
        if (n->object->isEqual(position))
            return linkBefore(n->next, object);
    return false;
}

bool CmDLinkedList::insertBefore(const CmObject* position, CmObject* object)
{
    if (!position || !object || !head)
        return false;
    for (Node* n = head; n; n = n->next)
        if (n->object->isEqual(position))
            return linkBefore(n, object);
    return false;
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
    if (n->previous)
        n->previous->next = n->next;
    else
        head = n->next;
    if (n->next)
        n->next->previous = n->previous;
    else
        tail = n->previous;
    --size;
    CmObject* object = n->object;
    delete n;
    return object;
}

bool CmDLinkedList::removeObject(const CmObject* object)
{
    if (!object || !head)
        return false;
    for (Node* n = head; n; n = n->next)
        if (n->object == object) {
            releaseElement(unlinkNode(n));
            return true;
        }
    return false;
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
    Node* n = head;
    head = tail = nullptr;
    size = 0;
    while (n) {
        Node* following = n->next;
        CmObject* object = n->object;
        delete n;
        releaseElement(object);
        n = following;
    }
}

CmDLinkedList::Node* CmDLinkedList::nodeAt(int32 index) const
{
    return CmNodeChain::nodeAt(head, size, index);
}

CmObject* CmDLinkedList::at(int32 index) const
{
    Node* n = nodeAt(index);
    return n ? n->object : nullptr;
}

CmObject* CmDLinkedList::find(const CmObject* object) const
{
    return CmNodeChain::findEqual(head, object);
}

bool CmDLinkedList::contains(const CmObject* object) const { return find(object) != nullptr; }

int32 CmDLinkedList::occurrences(const CmObject* object) const
{
    return CmNodeChain::countEqual(head, object);
}

int32 CmDLinkedList::findIndex(const CmObject* object) const
{
    return CmNodeChain::indexOfEqual(head, object);
}

int32 CmDLinkedList::indexOfCurrent(const CmIterator& iterator) const
{
    return CmNodeChain::indexOfIdentical(head, iterator.current());
}

CmIterator* CmDLinkedList::newIterator() const { return new CmDLinkedListIterator(this); }

CmObject* CmDLinkedListIterator::next()
{
    if (!node)
        return nullptr;
    CmObject* object = node->object;
    node = node->next;
    return object;
}

CmObject* CmDLinkedListIterator::previous()
{
    if (!node)
        return nullptr;
    CmObject* object = node->object;
    node = node->previous;
    return object;
}
