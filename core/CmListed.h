// A list of pointers to members (listeners, viewers, handlers) that refers to them only, kept in the order
// they were added, and that tells the walks running over it of every member that joins or leaves: a walk
// that calls only the members still listed asks it at constant cost (see `cmForEachStillListed`).
#pragma once

#include "core/CmListWalks.h"
#include "core/CmObject.h"
#include "core/CmTypes.h"
#include "core/containers/CmGrowth.h"
#include "core/containers/CmNodeSteps.h"

#include <algorithm>
#include <type_traits>
#include <vector>

// What a walk knows a member by: an object by its CmObject part (the one that the containers tell), any
// other member by its own address. A list and its walks must use the one key.
template <class T> const void* cmListedKey(const T* member)
{
    if constexpr (std::is_base_of<CmObject, T>::value)
        return static_cast<const CmObject*>(member);
    else
        return member;
}

template <class T> class CmListed
{
public:
    typedef typename std::vector<T*>::const_iterator const_iterator;

    CmListed() { walks.tell(); }
    CmListed(const CmListed& other) : members(other.members), walks(other.walks) {}
    CmListed& operator=(const CmListed& other)
    {
        if (&other != this) {
            clear();
            for (T* member : other.members)
                add(member);
        }
        return *this;
    }

    // At the end; the same member may stand more than once.
    void add(T* member)
    {
        if (members.size() == members.capacity())
            cmCountBytesCopied(int64(sizeof(T*) * members.size()));
        members.push_back(member);
        walks.joined(cmListedKey(member));
    }
    // The first occurrence; false when absent.
    bool remove(const T* member)
    {
        const auto found = position(member);
        if (found == members.end())
            return false;
        T* removed = *found;
        members.erase(found);
        walks.left(cmListedKey(removed));
        return true;
    }
    void clear()
    {
        members.clear();
        walks.cleared();
    }
    bool contains(const T* member) const { return position(member) != members.end(); }

    int32 count() const { return int32(members.size()); }
    bool empty() const { return members.empty(); }
    T* at(int32 index) const { return index >= 0 && index < count() ? members[size_t(index)] : nullptr; }
    const_iterator begin() const { return members.begin(); }
    const_iterator end() const { return members.end(); }

    CmListWalks* listWalks() const { return &walks; }

private:
    typename std::vector<T*>::const_iterator position(const T* member) const
    {
        const auto found = std::find(members.cbegin(), members.cend(), member);
        cmCountElementVisits(int32(found - members.cbegin()) + (found == members.cend() ? 0 : 1));
        return found;
    }

    std::vector<T*> members;
    mutable CmListWalks walks;
};
