#include "core/containers/CmLinkedList.h"

#include "core/containers/CmNodeChain.h"

#include "core/CmClassRecord.h"

#include <new>

CM_REGISTER_CLASS(CmLinkedList, 0);

CmLinkedList::CmLinkedList() : head(nullptr), tail(nullptr) {}

CmLinkedList::CmLinkedList(const CmContainer& source) : head(nullptr), tail(nullptr) { copyFrom(source); }

CmLinkedList::CmLinkedList(const CmLinkedList& other) : CmContainer(other), head(nullptr), tail(nullptr)
{
    copyFrom(other);
}

CmLinkedList::~CmLinkedList() { removeAll(); }

CmLinkedList& CmLinkedList::assign(const CmContainer& source)
{
    if (&source != this) {
        removeAll();
        copyFrom(source);
    }
    return *this;
}

// The first node holding that very object, and the node before it.
CmLinkedList::Node* CmLinkedList::nodeOf(const CmObject* object, Node** before) const
{
    Node* previous = nullptr;
    for (Node* n = head; n; previous = n, n = n->next)
        if (n->object == object) {
            if (before)
                *before = previous;
            return n;
        }
    return nullptr;
}

// Links a new node after `before` (at the head when null).
bool CmLinkedList::linkAfter(Node* before, CmObject* object)
{
    if (!object)
        return false;
    Node* n = new (std::nothrow) Node{nullptr, object};
    if (!n)
        return false;
    if (before) {
        n->next = before->next;
        before->next = n;
        if (before == tail)
            tail = n;
    } else {
        n->next = head;
        head = n;
        if (!tail)
            tail = n;
    }
    ++size;
    retainElement(object);
    return true;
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
    Node* before = nullptr;
    if (!nodeOf(at(index), &before))
        return false;
    return linkAfter(before, object);
}

bool CmLinkedList::insertAfter(const CmObject* position, CmObject* object)
{
    if (!position || !object || !head)
        return false;
    for (Node* n = head; n; n = n->next)
        if (n->object->isEqual(position))
            return linkAfter(n, object);
    return false;
}

bool CmLinkedList::insertBefore(const CmObject* position, CmObject* object)
{
    if (!position || !object || !head)
        return false;
    Node* previous = nullptr;
    for (Node* n = head; n; previous = n, n = n->next)
        if (n->object->isEqual(position))
            return linkAfter(previous, object);
    return false;
}

bool CmLinkedList::insertAfterCurrent(const CmIterator& iterator, CmObject* object)
{
    CmObject* current = iterator.current();
    if (!current || !object || !head)
        return false;
    Node* n = nodeOf(current);
    return n && linkAfter(n, object);
}

bool CmLinkedList::insertBeforeCurrent(const CmIterator& iterator, CmObject* object)
{
    CmObject* current = iterator.current();
    if (!current || !object || !head)
        return false;
    Node* before = nullptr;
    return nodeOf(current, &before) && linkAfter(before, object);
}

bool CmLinkedList::addSorted(CmObject* object)
{
    if (!object)
        return false;
    if (!head)
        return add(object);
    if (object->compare(tail->object) >= 0)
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
    if (!object || index < 0 || index >= size)
        return false;
    Node* n = head;
    while (index-- > 0)
        n = n->next;
    CmObject* old = n->object;
    // Count the new element before releasing the old one: they may be the same object.
    retainElement(object);
    n->object = object;
    releaseElement(old);
    return true;
}

CmObject* CmLinkedList::removeFirst()
{
    if (!head)
        return nullptr;
    Node* n = head;
    head = n->next;
    if (!head)
        tail = nullptr;
    --size;
    CmObject* object = n->object;
    delete n;
    return object;
}

CmObject* CmLinkedList::removeLast()
{
    if (!tail)
        return nullptr;
    if (head == tail)
        return removeFirst();
    Node* before = head;
    while (before->next != tail)
        before = before->next;
    Node* n = tail;
    before->next = nullptr;
    tail = before;
    --size;
    CmObject* object = n->object;
    delete n;
    return object;
}

bool CmLinkedList::removeObject(const CmObject* object)
{
    if (!object || !head)
        return false;
    Node* before = nullptr;
    Node* n = nodeOf(object, &before);
    if (!n)
        return false;
    CmObject* removed;
    if (n == head)
        removed = removeFirst();
    else if (n == tail)
        removed = removeLast();
    else {
        before->next = n->next;
        removed = n->object;
        delete n;
        --size;
    }
    releaseElement(removed);
    return true;
}

bool CmLinkedList::removeCurrent(CmIterator& iterator)
{
    CmObject* current = iterator.current();
    return current && removeObject(current);
}

bool CmLinkedList::remove(const CmObject* object)
{
    if (!object || !head)
        return false;
    return removeObject(object);
}

bool CmLinkedList::removeAt(int32 index)
{
    CmObject* object = at(index);
    return object && removeObject(object);
}

// The list is empty before the first element is released, so a destructor that runs meanwhile sees it so.
void CmLinkedList::removeAll()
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

CmObject* CmLinkedList::at(int32 index) const
{
    Node* n = CmNodeChain::nodeAt(head, size, index);
    return n ? n->object : nullptr;
}

CmObject* CmLinkedList::find(const CmObject* object) const
{
    return CmNodeChain::findEqual(head, object);
}

bool CmLinkedList::contains(const CmObject* object) const { return find(object) != nullptr; }

bool CmLinkedList::containsIdentical(const CmObject* object) const { return object && nodeOf(object); }

int32 CmLinkedList::occurrences(const CmObject* object) const
{
    return CmNodeChain::countEqual(head, object);
}

int32 CmLinkedList::findIndex(const CmObject* object) const
{
    return CmNodeChain::indexOfEqual(head, object);
}

int32 CmLinkedList::indexOfCurrent(const CmIterator& iterator) const
{
    return CmNodeChain::indexOfIdentical(head, iterator.current());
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

CmObject* CmLinkedListIterator::next()
{
    if (!node)
        return nullptr;
    CmObject* object = node->object;
    node = node->next;
    return object;
}

CmObject* CmLinkedListIterator::previous()
{
    if (!node)
        return nullptr;
    CmObject* object = node->object;
    CmLinkedListNode* before = nullptr;
    for (CmLinkedListNode* n = list->head; n && n != node; n = n->next)
        before = n;
    node = before;
    return object;
}
