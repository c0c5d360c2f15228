// What a walk that calls out works on: the elements of a list as they were when it began, each held, so
// that a callout which changes the list, or releases one of its elements, leaves the walk over standing
// objects. Elements already on their way out (count 0) are left out: they are neither called nor ended
// a second time. A walk that must not tell an element which has left the live list meanwhile uses
// `cmForEachStillListed` or `CmStillListed`.
#pragma once

#include "core/CmListWalks.h"
#include "core/CmListed.h"
#include "core/CmObject.h"
#include "core/CmRef.h"
#include "core/containers/CmContainer.h"
#include "core/containers/CmIterator.h"

#include <functional>
#include <memory>
#include <type_traits>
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

// A walk over a live list that calls out: the elements the list had when the walk began, in order, and
// whether each still stands in the list (compared by identity). Over a list that tells its walks of its
// changes (the node lists, the arrays, CmListed) each answer costs constant time; other kinds are searched.
template <class T> class CmStillListed
{
public:
    explicit CmStillListed(const CmContainer& live) : walk(live.listWalks(), begunOf(live), searchOf(live)) {}
    explicit CmStillListed(const CmListed<T>& live) : walk(live.listWalks(), begunOf(live), nullptr) {}

    int32 count() const { return int32(walk.begun().size()); }
    T* at(int32 index) const { return member(walk.begun()[size_t(index)]); }
    bool stands(const T* element) const { return walk.stillListed(key(element)); }

    // Calls each element begun with that still stands when its turn comes, held while it is called (one on
    // its way out is not called), until `call` answers true; answers whether one did.
    template <class F> bool until(F call)
    {
        for (const void* element : walk.begun())
            if (walk.stillListed(element))
                if (CmRef<T> held = CmRef<T>::ifStanding(member(element)))
                    if (call(held.get()))
                        return true;
        return false;
    }

private:
    static const void* key(const T* element) { return cmListedKey(element); }
    static T* member(const void* key)
    {
        if constexpr (std::is_base_of<CmObject, T>::value)
            return static_cast<T*>(const_cast<CmObject*>(static_cast<const CmObject*>(key)));
        else
            return const_cast<T*>(static_cast<const T*>(key));
    }
    static std::vector<const void*> begunOf(const CmContainer& live)
    {
        std::vector<const void*> begun;
        begun.reserve(size_t(live.getCount()));
        std::unique_ptr<CmIterator> it(live.newIterator());
        while (it && !it->done())
            begun.push_back(static_cast<const CmObject*>(it->next()));
        return begun;
    }
    static std::vector<const void*> begunOf(const CmListed<T>& live)
    {
        std::vector<const void*> begun;
        begun.reserve(size_t(live.count()));
        for (T* element : live)
            begun.push_back(key(element));
        return begun;
    }
    static std::function<bool(const void*)> searchOf(const CmContainer& live)
    {
        return [&live](const void* element) { return live.containsIdentical(static_cast<const CmObject*>(element)); };
    }

    CmListWalk walk;
};

// Calls each element the live list had when the walk began that still stands in it when its turn comes,
// held while it is called: one that a callout took out of the list, or released, is not called; one on
// its way out is not called either. For lists of listeners and viewers, whose leaving must take effect.
template <class T, class F> void cmForEachStillListed(const CmContainer& live, F call)
{
    CmStillListed<T>(live).until([&call](T* element) {
        call(element);
        return false;
    });
}

template <class T, class F> void cmForEachStillListed(const CmListed<T>& live, F call)
{
    CmStillListed<T>(live).until([&call](T* element) {
        call(element);
        return false;
    });
}
