// What a walk that calls out works on: the elements of a list as they were when it began, each held, so
// that a callout which changes the list, or releases one of its elements, leaves the walk over standing
// objects. Elements already on their way out (count 0) are left out: they are neither called nor ended
// a second time. A walk that must not tell an element which has left the live list meanwhile uses
// `cmForEachStillListed`.
#pragma once

#include "core/CmObject.h"
#include "core/CmRef.h"
#include "core/containers/CmContainer.h"
#include "core/containers/CmIterator.h"

#include <algorithm>
#include <memory>
#include <vector>

template <class T> std::vector<CmRef<T>> cmHeldCopy(const CmContainer& list)
{
    std::vector<CmRef<T>> held;
    held.reserve(size_t(list.getCount()));
    std::unique_ptr<CmIterator> it(list.newIterator());
    while (it && !it->done())
        if (CmRef<T> element = CmRef<T>::ifStanding(static_cast<T*>(it->next())))
            held.push_back(std::move(element));
    return held;
}

// Calls each element the live list had when the walk began that still stands in it when its turn comes,
// held while it is called: one that a callout took out of the list, or released, is not called; one on
// its way out is not called either. For lists of listeners and viewers, whose leaving must take effect.
template <class T, class U, class F> void cmForEachStillListed(const std::vector<U*>& live, F call)
{
    const std::vector<U*> snapshot(live);
    for (U* element : snapshot)
        if (std::find(live.begin(), live.end(), element) != live.end())
            if (CmRef<T> held = CmRef<T>::ifStanding(static_cast<T*>(element)))
                call(held.get());
}

template <class T, class F> void cmForEachStillListed(const CmContainer& live, F call)
{
    std::vector<CmObject*> snapshot;
    std::unique_ptr<CmIterator> it(live.newIterator());
    while (it && !it->done())
        snapshot.push_back(it->next());
    for (CmObject* element : snapshot)
        if (live.containsIdentical(element))
            if (CmRef<T> held = CmRef<T>::ifStanding(static_cast<T*>(element)))
                call(held.get());
}

// Whether the element still stands in the live list (compared by identity).
inline bool cmStillListed(const CmContainer& list, const CmObject* element) { return list.containsIdentical(element); }
