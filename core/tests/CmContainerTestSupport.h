// Elements for the object-container tests: objects with a number that compare and test equality by it,
// and that count how many of them are alive, so that a test sees every release and every leak.
#pragma once

#include "core/CmObject.h"
#include "core/containers/CmContainer.h"
#include "core/containers/CmIDLink.h"
#include "core/containers/CmILink.h"

#include <vector>

namespace cmtest {

inline int32& aliveItems()
{
    static int32 alive = 0;
    return alive;
}

// Equality and order by the number; an element of another class is never equal and orders after.
template <class Self> bool sameNumber(const Self* self, const CmObject* other)
{
    return other && other->isClass(self->getClassName()) && static_cast<const Self*>(other)->value == self->value;
}
template <class Self> int32 compareNumber(const Self* self, const CmObject* other)
{
    if (!other || !other->isClass(self->getClassName()))
        return -1;
    int32 v = static_cast<const Self*>(other)->value;
    return self->value < v ? -1 : (self->value > v ? 1 : 0);
}

class Item : public CmObject
{
    CM_CLASS_UNREGISTERED(Item, CmObject)
public:
    explicit Item(int32 v = 0) : value(v) { ++aliveItems(); }
    Item(const Item& other) : CmObject(other), value(other.value) { ++aliveItems(); }
    ~Item() { --aliveItems(); }
    bool isEqual(const CmObject* other) const override { return sameNumber(this, other); }
    int32 compare(const CmObject* other) const override { return compareNumber(this, other); }
    int32 hash(int32 size) const override { return (value < 0 ? -value : value) % size; }
    bool isAbove(void* data) { return value > *static_cast<int32*>(data); }
    // data: {calls, stop value}; counts the call and answers false at the stop value.
    bool tally(void* data)
    {
        int32* d = static_cast<int32*>(data);
        ++d[0];
        return value != d[1];
    }
    int32 value;
};

class DLinkItem : public CmIDLink
{
    CM_CLASS_UNREGISTERED(DLinkItem, CmIDLink)
public:
    explicit DLinkItem(int32 v = 0) : value(v) { ++aliveItems(); }
    DLinkItem(const DLinkItem& other) : CmIDLink(other), value(other.value) { ++aliveItems(); }
    ~DLinkItem() { --aliveItems(); }
    bool isEqual(const CmObject* other) const override { return sameNumber(this, other); }
    int32 compare(const CmObject* other) const override { return compareNumber(this, other); }
    int32 value;
};

class LinkItem : public CmILink
{
    CM_CLASS_UNREGISTERED(LinkItem, CmILink)
public:
    explicit LinkItem(int32 v = 0) : value(v) { ++aliveItems(); }
    LinkItem(const LinkItem& other) : CmILink(other), value(other.value) { ++aliveItems(); }
    ~LinkItem() { --aliveItems(); }
    bool isEqual(const CmObject* other) const override { return sameNumber(this, other); }
    int32 compare(const CmObject* other) const override { return compareNumber(this, other); }
    int32 value;
};

// The numbers of the elements, front to back; 0 for an element that is not numbered.
inline int32 numberOf(const CmObject* e)
{
    if (!e)
        return -1000;
    if (e->isClass("Item"))
        return static_cast<const Item*>(e)->value;
    if (e->isClass("DLinkItem"))
        return static_cast<const DLinkItem*>(e)->value;
    if (e->isClass("LinkItem"))
        return static_cast<const LinkItem*>(e)->value;
    return 0;
}

inline std::vector<int32> numbers(const CmContainer& c)
{
    std::vector<int32> out;
    CmIterator* it = c.newIterator();
    while (!it->done())
        out.push_back(numberOf(it->next()));
    delete it;
    return out;
}

inline std::vector<int32> numbersBackwards(const CmContainer& c)
{
    std::vector<int32> out;
    CmIterator* it = c.newIterator();
    it->last();
    while (!it->done())
        out.push_back(numberOf(it->previous()));
    delete it;
    return out;
}

} // namespace cmtest
