// What the two intrusive lists (CmILinkedList, CmIDLinkedList) share over their chain of links: appending
// and prepending, replacing and unlinking a link, the removals built on unlinking, and the searches by
// equality. A link is in at most one list at a time. Whether a link stands in this list is found by a
// walk from the head where the links are singly linked, and from the link's own fields where they are
// doubly linked. The template declares no virtual function of its own, so the lists keep the slots of
// CmContainer.
#pragma once

#include "core/containers/CmChainList.h"

template <class Link>
class CmIntrusiveList : public CmChainList<Link>
{
    typedef CmChainList<Link> Chain;

public:
    // A stored list never takes a link read before: that link already stands in a list (or is being
    // read), and linking it again would tear that list apart.
    bool load(FArchive& archive) override { return this->loadElements(archive, "CmObject", true); }
    // Appends a link; false for an object that is not a link of this kind.
    bool add(CmObject* object) override { return append(cmCast<Link>(object)); }
    bool removeCurrent(CmIterator& iterator) override
    {
        Link* link = cmCast<Link>(iterator.current());
        return link && unlink(link);
    }
    // Unlinks the given link when some link's own `isEqual` accepts it.
    bool remove(const CmObject* object) override
    {
        if (!object || !this->head || !this->contains(object))
            return false;
        return unlink(cmCast<Link>(object));
    }
    // The link before the one at the index is reached by index too, so that a singly linked chain needs no
    // second walk from the head.
    bool removeAt(int32 index) override
    {
        if (index < 0 || index >= this->size)
            return false;
        Link* before = index > 0 ? this->nodeAt(index - 1) : nullptr;
        detach(before ? before->next : this->head, before);
        return true;
    }

    // Insertions refuse null, count the link by the mode and overwrite its fields.
    bool append(Link* link) { return linkAfter(this->tail, link); }
    bool prepend(Link* link) { return linkAfter(nullptr, link); }
    // The link takes the place of the one at the index, whose fields become null and which is released by
    // the mode (after the new one is counted: they may be the same link).
    bool replaceAt(int32 index, Link* link)
    {
        Link* old = this->nodeAt(index);
        if (!old || !link)
            return false;
        this->retainElement(link);
        if (link != old) {
            Link* before = nullptr;
            holds(old, before);
            this->unchainNode(old, before);
            this->linkNodeAfter(before, link);
            clearFields(old);
        }
        this->releaseElement(old);
        return true;
    }
    // Unlinks the link (its fields become null) and releases it by the mode; false when it is not in this
    // list.
    bool unlink(Link* link)
    {
        Link* before = nullptr;
        if (!holds(link, before))
            return false;
        detach(link, before);
        return true;
    }
    Link* findEqual(const CmObject* object) const { return this->findElement(object); }
    bool containsEqual(const CmObject* object) const { return findEqual(object) != nullptr; }
    // Unlinks the link when some link's own `isEqual` accepts it.
    bool removeEqual(Link* link)
    {
        if (!link || !this->head || !containsEqual(link))
            return false;
        return unlink(link);
    }

    Link* getHead() const { return this->head; }
    Link* getTail() const { return this->tail; }

protected:
    // Whole chains move between intrusive lists unannounced: their walks search them.
    CmIntrusiveList() { this->walks.tell(false); }
    // A copy starts empty; the list copies the elements.
    CmIntrusiveList(const CmIntrusiveList& other) : Chain(other) { this->walks.tell(false); }
    ~CmIntrusiveList() {}

    // Links after `before` (at the head when null) and counts the link by the mode.
    bool linkAfter(Link* before, Link* link)
    {
        if (!link)
            return false;
        this->linkNodeAfter(before, link);
        this->retainElement(link);
        return true;
    }
    // Whether the link stands in this list, and the link before it. Doubly linked, judged in constant time
    // from the link's own fields: a head or tail of this list, or a link whose neighbours point back at it.
    bool holds(const Link* link, Link*& before) const
    {
        if (!link || !this->head)
            return false;
        if constexpr (Chain::kDoubly) {
            if (link == this->head ? link->previous != nullptr : (!link->previous || link->previous->next != link))
                return false;
            if (link == this->tail ? link->next != nullptr : (!link->next || link->next->previous != link))
                return false;
            before = link->previous;
            return true;
        } else {
            bool found;
            before = this->predecessorOf(link, found);
            return found;
        }
    }
    // Unlinks a link of this list (`before` is its predecessor), clears its fields and releases it.
    void detach(Link* link, Link* before)
    {
        this->unchainNode(link, before);
        clearFields(link);
        this->releaseElement(link);
    }
    static void clearFields(Link* link)
    {
        link->next = nullptr;
        if constexpr (Chain::kDoubly)
            link->previous = nullptr;
    }
};
