#include "core/containers/CmLinkedList.h"

#include "core/CmClassRecord.h"

#include <new>

CM_REGISTER_CLASS(CmLinkedList, 0);

CmLinkedList::CmLinkedList() {}

CmLinkedList::CmLinkedList(const CmContainer& source) { copyFrom(source); }

CmLinkedList::CmLinkedList(const CmLinkedList& other) : CmChainList(other) { copyFrom(other); }

CmLinkedList::~CmLinkedList() { removeAll(); }

CmLinkedList& CmLinkedList::assign(const CmContainer& source)
{
    assignFrom(source);
    return *this;
}

// Links a new node after `before` (at the head when null).
bool CmLinkedList::linkAfter(Node* before, CmObject* object)
{
    if (!object)
        return false;
    Node* n = new (std::nothrow) Node{nullptr, object};
    if (!n)
        return false;
    linkNodeAfter(before, n);
    retainElement(object);
    return true;
}

// Unlinks and frees the node; answers its object, not released.
CmObject* CmLinkedList::unlinkAndFree(Node* n, Node* before)
{
    unchainNode(n, before);
    CmObject* object = n->object;
    delete n;
    return object;
}

bool CmLinkedList::append(CmObject* object) { return linkAfter(tail, object); }

bool CmLinkedList::prepend(CmObject* object) { return linkAfter(nullptr, object); }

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
    return nodeOf(at(index), &before) && linkAfter(before, object);
}

bool CmLinkedList::insertAfter(const CmObject* position, CmObject* object)
{
    Node* n = firstEqualNode(position);
    return n && linkAfter(n, object);
}

bool CmLinkedList::insertBefore(const CmObject* position, CmObject* object)
{
    Node* before = nullptr;
    return firstEqualNode(position, &before) && linkAfter(before, object);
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
    for (Node* n = head->next; n; previous = n, n = n->next)
        if (object->compare(n->object) < 0)
            return linkAfter(previous, object);
    return append(object);
}

bool CmLinkedList::replaceAt(int32 index, CmObject* object)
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

CmObject* CmLinkedList::removeFirst() { return head ? unlinkAndFree(head, nullptr) : nullptr; }

CmObject* CmLinkedList::removeLast()
{
    if (!tail)
        return nullptr;
    bool found;
    Node* before = predecessorOf(tail, found);
    return unlinkAndFree(tail, before);
}

bool CmLinkedList::removeObject(const CmObject* object)
{
    Node* before = nullptr;
    Node* n = nodeOf(object, &before);
    if (!n)
        return false;
    releaseElement(unlinkAndFree(n, before));
    return true;
}

bool CmLinkedList::removeCurrent(CmIterator& iterator) { return removeObject(iterator.current()); }

bool CmLinkedList::remove(const CmObject* object) { return removeObject(object); }

// The first node holding the object found at the index.
bool CmLinkedList::removeAt(int32 index) { return removeObject(at(index)); }

void CmLinkedList::removeAll()
{
    dropAllNodes([this](Node* n) {
        CmObject* object = n->object;
        delete n;
        releaseElement(object);
    });
}

bool CmLinkedList::appendAll(const CmContainer& source)
{
    if (&source == this) {
        // Only the elements that were there before.
        int32 n = size;
        Node* node = head;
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
