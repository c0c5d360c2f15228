#include "core/containers/CmIDLinkedList.h"

#include "core/CmClassRecord.h"

CM_REGISTER_CLASS(CmIDLinkedList, 0);

CmIDLinkedList::CmIDLinkedList() {}

CmIDLinkedList::CmIDLinkedList(const CmContainer& source) { copyFrom(source); }

CmIDLinkedList::CmIDLinkedList(const CmIDLinkedList& other) : CmChainList(other) { copyFrom(other); }

CmIDLinkedList::~CmIDLinkedList() { removeAll(); }

CmIDLinkedList& CmIDLinkedList::assign(const CmContainer& source)
{
    assignFrom(source);
    return *this;
}

bool CmIDLinkedList::add(CmObject* object) { return append(cmCast<CmIDLink>(object)); }

bool CmIDLinkedList::linkBefore(CmIDLink* position, CmIDLink* link)
{
    if (!link)
        return false;
    linkNodeAfter(position ? position->previous : tail, link);
    retainElement(link);
    return true;
}

// Judged from the link's own fields in constant time: a head or tail of this list, or a link whose
// neighbours point back at it.
bool CmIDLinkedList::isLinkedHere(const CmIDLink* link) const
{
    if (!link || !head)
        return false;
    if (link == head ? link->previous != nullptr : (!link->previous || link->previous->next != link))
        return false;
    if (link == tail ? link->next != nullptr : (!link->next || link->next->previous != link))
        return false;
    return true;
}

bool CmIDLinkedList::append(CmIDLink* link) { return linkBefore(nullptr, link); }

bool CmIDLinkedList::prepend(CmIDLink* link) { return linkBefore(head, link); }

bool CmIDLinkedList::insertAt(int32 index, CmIDLink* link)
{
    if (!link || index < 0 || index > size)
        return false;
    if (index == size)
        return append(link);
    return linkBefore(nodeAt(index), link);
}

bool CmIDLinkedList::insertAfter(CmIDLink* position, CmIDLink* link)
{
    if (!position || !link || !isLinkedHere(position))
        return false;
    return linkBefore(position->next, link);
}

bool CmIDLinkedList::insertBefore(CmIDLink* position, CmIDLink* link)
{
    if (!position || !link || !isLinkedHere(position))
        return false;
    return linkBefore(position, link);
}

bool CmIDLinkedList::insertAfterCurrent(const CmIterator& iterator, CmIDLink* link)
{
    return insertAfter(cmCast<CmIDLink>(iterator.current()), link);
}

bool CmIDLinkedList::insertBeforeCurrent(const CmIterator& iterator, CmIDLink* link)
{
    return insertBefore(cmCast<CmIDLink>(iterator.current()), link);
}

bool CmIDLinkedList::addSorted(CmIDLink* link)
{
    if (!link)
        return false;
    if (!head || link->compare(tail) >= 0)
        return append(link);
    if (link->compare(head) <= 0)
        return prepend(link);
    for (CmIDLink* l = head->next; l; l = l->next)
        if (link->compare(l) < 0)
            return linkBefore(l, link);
    return append(link);
}

bool CmIDLinkedList::replaceAt(int32 index, CmIDLink* link)
{
    CmIDLink* old = nodeAt(index);
    if (!old || !link)
        return false;
    retainElement(link);
    if (link != old) {
        link->next = old->next;
        link->previous = old->previous;
        if (link->previous)
            link->previous->next = link;
        else
            head = link;
        if (link->next)
            link->next->previous = link;
        else
            tail = link;
        old->next = old->previous = nullptr;
    }
    releaseElement(old);
    return true;
}

bool CmIDLinkedList::unlink(CmIDLink* link)
{
    if (!isLinkedHere(link))
        return false;
    unchainNode(link, link->previous);
    link->next = link->previous = nullptr;
    releaseElement(link);
    return true;
}

CmIDLink* CmIDLinkedList::removeFirst()
{
    CmIDLink* link = head;
    if (link)
        unchainNode(link, nullptr);
    return link;
}

CmIDLink* CmIDLinkedList::removeLast()
{
    CmIDLink* link = tail;
    if (link)
        unchainNode(link, link->previous);
    return link;
}

bool CmIDLinkedList::takeFrom(CmIDLinkedList& other)
{
    if (&other == this)
        return false;
    removeAll();
    head = other.head;
    tail = other.tail;
    size = other.size;
    ownership = other.ownership;
    other.head = other.tail = nullptr;
    other.size = 0;
    return true;
}

bool CmIDLinkedList::swap(CmIDLinkedList& other)
{
    if (&other == this)
        return false;
    CmIDLink* h = head;
    CmIDLink* t = tail;
    int32 n = size;
    int16 mode = ownership;
    head = other.head;
    tail = other.tail;
    size = other.size;
    ownership = other.ownership;
    other.head = h;
    other.tail = t;
    other.size = n;
    other.ownership = mode;
    return true;
}

bool CmIDLinkedList::appendList(CmIDLinkedList& other)
{
    if (&other == this)
        return false;
    if (!head)
        return takeFrom(other);
    if (!other.head)
        return true;
    tail->next = other.head;
    other.head->previous = tail;
    tail = other.tail;
    size += other.size;
    other.head = other.tail = nullptr;
    other.size = 0;
    return true;
}

bool CmIDLinkedList::prependList(CmIDLinkedList& other)
{
    if (&other == this)
        return false;
    if (!head)
        return takeFrom(other);
    if (!other.head)
        return true;
    other.tail->next = head;
    head->previous = other.tail;
    head = other.head;
    size += other.size;
    other.head = other.tail = nullptr;
    other.size = 0;
    return true;
}

bool CmIDLinkedList::removeCurrent(CmIterator& iterator)
{
    CmIDLink* link = cmCast<CmIDLink>(iterator.current());
    return link && unlink(link);
}

bool CmIDLinkedList::remove(const CmObject* object)
{
    if (!object || !head || !contains(object))
        return false;
    return unlink(cmCast<CmIDLink>(object));
}

bool CmIDLinkedList::removeAt(int32 index)
{
    CmIDLink* link = nodeAt(index);
    return link && unlink(link);
}

void CmIDLinkedList::removeAll()
{
    if (ownership == kReferOnly) {
        // The links keep their fields; nothing to release.
        head = tail = nullptr;
        size = 0;
        return;
    }
    dropAllNodes([this](CmIDLink* link) { releaseElement(link); });
}

bool CmIDLinkedList::removeEqual(CmIDLink* link)
{
    if (!link || !head || !containsEqual(link))
        return false;
    return unlink(link);
}

CmIterator* CmIDLinkedList::newIterator() const { return new CmIDLinkedListIterator(this); }
