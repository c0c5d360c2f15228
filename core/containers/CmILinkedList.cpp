#include "core/containers/CmILinkedList.h"

#include "core/CmClassRecord.h"

CM_REGISTER_CLASS(CmILinkedList, 0);

CmILinkedList::CmILinkedList() {}

CmILinkedList::CmILinkedList(const CmContainer& source) { copyFrom(source); }

CmILinkedList::CmILinkedList(const CmILinkedList& other) : CmChainList(other) { copyFrom(other); }

CmILinkedList::~CmILinkedList() { removeAll(); }

CmILinkedList& CmILinkedList::assign(const CmContainer& source)
{
    assignFrom(source);
    return *this;
}

bool CmILinkedList::add(CmObject* object) { return append(cmCast<CmILink>(object)); }

// Links after `before` (at the head when null).
bool CmILinkedList::linkAfter(CmILink* before, CmILink* link)
{
    if (!link)
        return false;
    linkNodeAfter(before, link);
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

bool CmILinkedList::insertAfter(const CmObject* position, CmILink* link)
{
    CmILink* l = firstEqualNode(position);
    return l && linkAfter(l, link);
}

bool CmILinkedList::insertBefore(const CmObject* position, CmILink* link)
{
    CmILink* before = nullptr;
    return firstEqualNode(position, &before) && linkAfter(before, link);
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
    CmILink* at = nodeAt(index);
    if (!at || !link)
        return false;
    bool found;
    return linkAfter(predecessorOf(at, found), link);
}

bool CmILinkedList::replaceAt(int32 index, CmILink* link)
{
    CmILink* old = nodeAt(index);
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
    unchainNode(link, before);
    link->next = nullptr;
    releaseElement(link);
    return true;
}

CmILink* CmILinkedList::removeFirst()
{
    CmILink* link = head;
    if (!link)
        return nullptr;
    unchainNode(link, nullptr);
    link->next = nullptr;
    return link;
}

CmILink* CmILinkedList::removeLast()
{
    if (!tail)
        return nullptr;
    bool found;
    CmILink* link = tail;
    unchainNode(link, predecessorOf(link, found));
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
    CmILink* link = nodeAt(index);
    return link && unlink(link);
}

// The list is empty before the first link is released; each dropped link gets `next` null.
void CmILinkedList::removeAll()
{
    dropAllNodes([this](CmILink* link) {
        link->next = nullptr;
        releaseElement(link);
    });
}

bool CmILinkedList::removeEqual(CmILink* link)
{
    if (!link || !head || !containsEqual(link))
        return false;
    return unlink(link);
}

CmIterator* CmILinkedList::newIterator() const { return new CmILinkedListIterator(this); }
