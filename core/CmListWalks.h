// The walks that run over one list while they call out, and what each of them keeps: how often each
// element it began with still stands in the list. A list that tells its walks of every element that joins
// or leaves lets a walk answer "is it still listed" at constant cost, so that a walk over n elements costs
// n plus the changes its callouts make, not n searches of the list.
#pragma once

#include "core/CmTypes.h"

#include <functional>
#include <vector>

struct CmListWalkRecord;

// Kept by a list: the walks running over it. The list tells them of each change; a list whose kind does
// not tell (it never calls `tell`) is searched by its walks instead.
class CmListWalks
{
public:
    CmListWalks() : walks(nullptr), telling(false) {}
    // A copy is a list of its own: no walk runs over it yet.
    CmListWalks(const CmListWalks& other) : walks(nullptr), telling(other.telling) {}
    CmListWalks& operator=(const CmListWalks&) { return *this; }
    // The walks still running over the list see every element gone.
    ~CmListWalks();

    // Set by the list kinds that tell every change.
    void tell(bool on = true) { telling = on; }
    bool tells() const { return telling; }

    void joined(const void* element)
    {
        if (walks)
            tellJoined(element);
    }
    void left(const void* element)
    {
        if (walks)
            tellLeft(element);
    }
    void cleared()
    {
        if (walks)
            tellCleared();
    }

private:
    friend class CmListWalk;
    friend struct CmListWalkRecord;
    void tellJoined(const void* element);
    void tellLeft(const void* element);
    void tellCleared();

    CmListWalkRecord* walks;
    bool telling;
};

// One walk over a list: the elements it began with, in order, and whether each still stands in the list.
// Over a list that tells its walks (`walks` given and telling) each answer costs constant time; otherwise
// `search` is asked each time. With `keyOf` the walk goes over what the list's elements stand for (the
// listener of each entry): `begun` holds those, and an element that joins or leaves counts for its key.
// What the walk keeps lives apart from it: a fault that a guard catches leaves the walk's scope without
// its destructor, and the guard then takes the walks begun inside it off their lists (`abandonWalksSince`).
class CmListWalk
{
public:
    CmListWalk(CmListWalks* walks, std::vector<const void*> begun, std::function<bool(const void*)> search,
               std::function<const void*(const void*)> keyOf = nullptr);
    ~CmListWalk();
    CmListWalk(const CmListWalk&) = delete;
    CmListWalk& operator=(const CmListWalk&) = delete;

    const std::vector<const void*>& begun() const;
    bool stillListed(const void* element) const;

    // The innermost walk of this thread (null when none), and the end of every walk of this thread begun
    // after it: for a guard whose caught fault skipped their destructors.
    static CmListWalkRecord* innermostWalk();
    static void abandonWalksSince(CmListWalkRecord* outer);

private:
    CmListWalkRecord* record;
};
