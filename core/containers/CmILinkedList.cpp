/*
 * Edits a singly linked chain whose links are the stored objects. With no backward field,
 * inserting before a link or unlinking the tail first needs the predecessor, found by walking from
 * the head; a null predecessor means the head position.
 */
#include "core/containers/CmILinkedList.h"

#include "core/CmClassRecord.h"

CM_REGISTER_CLASS(CmILinkedList, 0);

CmILinkedList::CmILinkedList() {}

CmILinkedList::CmILinkedList(const CmContainer& source) { copyFrom(source); }

CmILinkedList::CmILinkedList(const CmILinkedList& other) : CmIntrusiveList(other) { copyFrom(other); }

CmILinkedList::~CmILinkedList() { removeAll(); }

CmILinkedList& CmILinkedList::assign(const CmContainer& source)
{
    assignFrom(source);
    return *this;
}

bool CmILinkedList::insertAfter(const CmObject* position, CmILink* link)
{
    CmILink* l = firstEqualNode(position);
    return l && linkAfter(l, link);
}

bool CmILinkedList::insertBefore(const CmObject* position, CmILink* link)
{
    CmILink* before = nullptr;
    // When the match is the head, `before` stays null and linkAfter prepends.
    return firstEqualNode(position, &before) && linkAfter(before, link);
}

bool CmILinkedList::insertAfterCurrent(const CmIterator& iterator, CmILink* link)
{
    CmILink* current = static_cast<CmILink*>(iterator.current());
    CmILink* before = nullptr;
    // `holds` proves by a walk that the iterator's link stands in this list before anything is
    // chained to it.
    return current && link && holds(current, before) && linkAfter(current, link);
}

bool CmILinkedList::insertBeforeCurrent(const CmIterator& iterator, CmILink* link)
{
    CmILink* current = static_cast<CmILink*>(iterator.current());
    CmILink* before = nullptr;
    return current && link && holds(current, before) && linkAfter(before, link);
}

bool CmILinkedList::insertAt(int32 index, CmILink* link)
{
    if (!link || index < 0 || index >= size)
        return false;
    // Index 2 links after the link at 1, and index 0 prepends. An empty list refuses even 0.
    return linkAfter(index > 0 ? nodeAt(index - 1) : nullptr, link);
}

CmILink* CmILinkedList::removeFirst()
{
    CmILink* link = head;
    if (!link)
        return nullptr;
    unchainNode(link, nullptr);
    // Cleared only after unchaining, which still needs `next` to find the new head.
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

// The list is empty before the first link is released.
void CmILinkedList::removeAll()
{
    dropAllNodes([this](CmILink* link) {
        // Cleared before the release, which may end the link's life.
        link->next = nullptr;
        releaseElement(link);
    });
}

CmIterator* CmILinkedList::newIterator() const { return new CmILinkedListIterator(this); }
