// The work a piece of code does on lists: the nodes that access by index stepped over and the texts
// compared while it ran, plus its count of items. With cmWorkOfGrowsAtMostNLogN it tells roads that walk
// a list per item from those that grow as n log n.
#pragma once

#include "core/CmTextComparisons.h"
#include "core/containers/CmNodeSteps.h"

#include <cstdint>

// Runs `run(count)` and answers its node steps and text comparisons plus the count.
template <class Run> int64_t cmListWorkOf(Run&& run, int32_t count)
{
    const int64_t steps = cmNodeSteps();
    const int64_t comparisons = cmTextComparisons();
    run(count);
    return cmNodeSteps() - steps + cmTextComparisons() - comparisons + count;
}
