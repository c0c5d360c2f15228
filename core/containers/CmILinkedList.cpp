#include "core/containers/CmILinkedList.h"

#include "core/containers/CmNodeChain.h"

#include "core/CmClassRecord.h"

CM_REGISTER_CLASS(CmILinkedList, 0);

CmILinkedList::CmILinkedList() : head(nullptr), tail(nullptr) {}

CmILinkedList::CmILinkedList(const CmContainer& source) : head(nullptr), tail(nullptr) { copyFrom(source); }

CmILinkedList::CmILinkedList(const CmILinkedList& other) : CmContainer(other), head(nullptr), tail(nullptr)
{
    copyFrom(other);
}

CmILinkedList::~CmILinkedList() { removeAll(); }

CmILinkedList& CmILinkedList::assign(const CmContainer& source)
{
    if (&source != this) {
        removeAll();
        copyFrom(source);
    }
    return *this;
}

bool CmILinkedList::add(CmObject* object) { return append(cmCast<CmILink>(object)); }

// Links after `before` (at the head when null).
bool CmILinkedList::linkAfter(CmILink* before, CmILink* link)
{
    if (!link)
        return false;
    if (before) {
        link->next = before->next;
        before->next = link;
        if (before == tail)
            tail = link;
    } else {
        link->next = head;
        head = link;
        if (!tail)
            tail = link;
    }
    ++size;
    retainElement(link);
    return true;
}

bool CmILinkedList::append(CmILink* link)
{
    if (!link)
        return false;
    link->next = nullptr;
    return linkAfter(tail, link);
}

bool CmILinkedList::prepend(CmILink* link) { return linkAfter(nullptr, link); }

// The link before the given one (null at the head); `found` tells whether the link is in the list.
CmILink* CmILinkedList::predecessorOf(const CmILink* link, bool& found) const
{
    CmILink* before = nullptr;
    for (CmILink* l = head; l; before = l, l = l->next)
        if (l == link) {
            found = true;
            return before;
        }
    found = false;
    return nullptr;
}

bool CmILinkedList::insertAfter(const CmObject* position, CmILink* link)
{
    if (!position || !link || !head)
        return false;
    for (CmILink* l = head; l; l = l->next)
        if (l->isEqual(position))
            return linkAfter(l, link);
    return false;
}

bool CmILinkedList::insertBefore(const CmObject* position, CmILink* link)
{
    if (!position || !link || !head)
        return false;
    CmILink* before = nullptr;
    for (CmILink* l = head; l; before = l, l = l->next)
        if (l->isEqual(position))
            return linkAfter(before, link);
    return false;
}

bool CmILinkedList::insertAfterCurrent(const CmIterator& iterator, CmILink* link)
{
    CmObject* current = iterator.current();
    if (!current || !link || !head)
        return false;
    bool found;
    predecessorOf(static_cast<CmILink*>(current), found);
    return found && linkAfter(static_cast<CmILink*>(current), link);
}

bool CmILinkedList::insertBeforeCurrent(const CmIterator& iterator, CmILink* link)
{
    CmObject* current = iterator.current();
    if (!current || !link || !head)
        return false;
    bool found;
    CmILink* before = predecessorOf(static_cast<CmILink*>(current), found);
    return found && linkAfter(before, link);
}

bool CmILinkedList::insertAt(int32 index, CmILink* link)
{
    CmILink* at = linkAt(index);
    if (!at || !link)
        return false;
    bool found;
    return linkAfter(predecessorOf(at, found), link);
}

bool CmILinkedList::replaceAt(int32 index, CmILink* link)
{
    CmILink* old = linkAt(index);
    if (!old || !link)
        return false;
    retainElement(link);
    if (link != old) {
        bool found;
        CmILink* before = predecessorOf(old, found);
        link->next = old->next;
        if (before)
            before->next = link;
        else
            head = link;
        if (tail == old)
            tail = link;
        old->next = nullptr;
    }
    releaseElement(old);
    return true;
}

bool CmILinkedList::unlink(CmILink* link)
{
    if (!link || !head)
        return false;
    bool found;
    CmILink* before = predecessorOf(link, found);
    if (!found)
        return false;
    if (before)
        before->next = link->next;
    else
        head = link->next;
    if (tail == link)
        tail = before;
    link->next = nullptr;
    --size;
    releaseElement(link);
    return true;
}

CmILink* CmILinkedList::removeFirst()
{
    CmILink* link = head;
    if (!link)
        return nullptr;
    head = link->next;
    if (!head)
        tail = nullptr;
    link->next = nullptr;
    --size;
    return link;
}

CmILink* CmILinkedList::removeLast()
{
    if (!tail)
        return nullptr;
    if (head == tail)
        return removeFirst();
    bool found;
    CmILink* before = predecessorOf(tail, found);
    CmILink* link = tail;
    before->next = nullptr;
    tail = before;
    --size;
    return link;
}

bool CmILinkedList::removeCurrent(CmIterator& iterator)
{
    CmILink* link = cmCast<CmILink>(iterator.current());
    return link && unlink(link);
}

bool CmILinkedList::remove(const CmObject* object)
{
    if (!object || !head || !contains(object))
        return false;
    return unlink(cmCast<CmILink>(object));
}

bool CmILinkedList::removeAt(int32 index)
{
    CmILink* link = linkAt(index);
    return link && unlink(link);
}

// The list is empty before the first link is released; each dropped link gets `next` null.
void CmILinkedList::removeAll()
{
    CmILink* link = head;
    head = tail = nullptr;
    size = 0;
    while (link) {
        CmILink* following = link->next;
        link->next = nullptr;
        releaseElement(link);
        link = following;
    }
}

CmILink* CmILinkedList::linkAt(int32 index) const
{
    return CmNodeChain::nodeAt(head, size, index);
}

CmObject* CmILinkedList::at(int32 index) const { return linkAt(index); }

CmILink* CmILinkedList::findEqual(const CmObject* object) const
{
    return CmNodeChain::findEqual(head, object);
}

CmObject* CmILinkedList::find(const CmObject* object) const { return findEqual(object); }

bool CmILinkedList::contains(const CmObject* object) const { return findEqual(object) != nullptr; }

int32 CmILinkedList::occurrences(const CmObject* object) const
{
    return CmNodeChain::countEqual(head, object);
}

bool CmILinkedList::removeEqual(CmILink* link)
{
    if (!link || !head || !containsEqual(link))
        return false;
    return unlink(link);
}

int32 CmILinkedList::indexOfCurrent(const CmIterator& iterator) const
{
    return CmNodeChain::indexOfIdentical(head, iterator.current());
}

bool CmILinkedList::addCopyOf(CmObject* element, const CmContainer& source)
{
    if (ownership != kOwnsElements && CmNodeChain::isIntrusiveList(source))
        return false;
    return CmContainer::addCopyOf(element, source);
}

CmIterator* CmILinkedList::newIterator() const { return new CmILinkedListIterator(this); }

CmObject* CmILinkedListIterator::next()
{
    CmILink* l = link;
    if (l)
        link = l->getNext();
    return l;
}

CmObject* CmILinkedListIterator::previous()
{
    CmILink* l = link;
    if (!l)
        return nullptr;
    CmILink* before = nullptr;
    for (CmILink* p = list->head; p && p != l; p = p->getNext())
        before = p;
    link = before;
    return l;
}
