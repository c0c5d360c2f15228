/*
 * Edits a doubly linked chain whose links are the stored objects, so placing or unlinking one only
 * rewires neighbours. Positional and sorted insertions funnel into linkBefore, which hands the
 * predecessor to the shared linkAfter. Whole-chain moves exchange head, tail and size directly and
 * must reset the cursors of both lists.
 */
#include "core/containers/CmIDLinkedList.h"

#include "core/CmClassRecord.h"

CM_REGISTER_CLASS(CmIDLinkedList, 0);

CmIDLinkedList::CmIDLinkedList() {}

CmIDLinkedList::CmIDLinkedList(const CmContainer& source) { copyFrom(source); }

CmIDLinkedList::CmIDLinkedList(const CmIDLinkedList& other) : CmIntrusiveList(other) { copyFrom(other); }

// The call belongs in this destructor: once the base destructor runs, a virtual call no longer
// reaches this override.
CmIDLinkedList::~CmIDLinkedList() { removeAll(); }

CmIDLinkedList& CmIDLinkedList::assign(const CmContainer& source)
{
    assignFrom(source);
    return *this;
}

bool CmIDLinkedList::linkBefore(CmIDLink* position, CmIDLink* link)
{
    // Before the head, `previous` is null and linkAfter prepends; a null position yields the tail,
    // so the link is appended.
    return linkAfter(position ? position->previous : tail, link);
}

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
    CmIDLink* before = nullptr;
    if (!position || !link || !holds(position, before))
        return false;
    // After the tail, `next` is null, which linkBefore takes as an append.
    return linkBefore(position->next, link);
}

bool CmIDLinkedList::insertBefore(CmIDLink* position, CmIDLink* link)
{
    CmIDLink* before = nullptr;
    if (!position || !link || !holds(position, before))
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
    // The empty test comes first because `tail` is null then. Links arriving in ascending order
    // end here without a walk.
    if (!head || link->compare(tail) >= 0)
        return append(link);
    if (link->compare(head) <= 0)
        return prepend(link);
    // Stops at the first strictly greater link: adding 3 to 1, 3, 5 passes the stored 3 and links
    // before 5.
    for (CmIDLink* l = head->next; l; l = l->next)
        if (link->compare(l) < 0)
            return linkBefore(l, link);
    return append(link);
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
    // Must precede the mode change below, so the old links are released under the mode that
    // counted them.
    removeAll();
    head = other.head;
    tail = other.tail;
    size = other.size;
    ownership = other.ownership;
    other.head = other.tail = nullptr;
    other.size = 0;
    cursor.forget();
    other.cursor.forget();
    return true;
}

bool CmIDLinkedList::swap(CmIDLinkedList& other)
{
    if (&other == this)
        return false;
    CmIDLink* h = head;
    CmIDLink* t = tail;
    int32 n = size;
    // The modes travel with the chains, since each link was counted under its own list's mode;
    // nothing is retained or released here.
    int16 mode = ownership;
    head = other.head;
    tail = other.tail;
    size = other.size;
    ownership = other.ownership;
    other.head = h;
    other.tail = t;
    other.size = n;
    other.ownership = mode;
    cursor.forget();
    other.cursor.forget();
    return true;
}

bool CmIDLinkedList::joinList(CmIDLinkedList& other, bool atTail)
{
    if (&other == this)
        return false;
    if (!head)
        return takeFrom(other);
    if (!other.head)
        return true;
    // With `atTail` false, this list 3-4 and the other 1-2: 2 is joined to 3, head becomes 1 and
    // tail stays 4.
    CmIDLinkedList& front = atTail ? *this : other;
    CmIDLinkedList& back = atTail ? other : *this;
    front.tail->next = back.head;
    back.head->previous = front.tail;
    head = front.head;
    tail = back.tail;
    size += other.size;
    other.head = other.tail = nullptr;
    other.size = 0;
    cursor.forget();
    other.cursor.forget();
    return true;
}

void CmIDLinkedList::removeAll()
{
    if (ownership == kReferOnly) {
        // The links keep their fields; nothing to release.
        head = tail = nullptr;
        size = 0;
        cursor.forget();
        return;
    }
    dropAllNodes([this](CmIDLink* link) { releaseElement(link); });
}

CmIterator* CmIDLinkedList::newIterator() const { return new CmIDLinkedListIterator(this); }
