// Work a piece of code does for n items and for ten times as many, counted as the list nodes that access by
// index stepped over and the texts compared, plus the items themselves.
#pragma once

#include "core/CmTextComparisons.h"
#include "core/containers/CmNodeSteps.h"
#include "core/tests/CmWorkGrowth.h"

#include <cstdint>
#include <string>

struct CmCountedWork
{
    int64_t small = 0;
    int64_t large = 0;
    int32_t n = 0;
    int32_t factor = 10;

    bool growsAtMostNLogN() const { return cmWorkGrowsAtMostNLogN(small, large, n, factor); }
    std::string text() const { return std::to_string(small) + " -> " + std::to_string(large); }
};

// Runs `run(count)` for n and for ten times n items.
template <class Run> CmCountedWork cmCountWork(int32_t n, Run run)
{
    CmCountedWork work;
    work.n = n;
    for (int32_t round = 0; round < 2; ++round) {
        const int32_t count = round == 0 ? n : work.factor * n;
        const int64_t steps = cmNodeSteps();
        const int64_t comparisons = cmTextComparisons();
        run(count);
        (round == 0 ? work.small : work.large) = cmNodeSteps() - steps + cmTextComparisons() - comparisons + count;
    }
    return work;
}
