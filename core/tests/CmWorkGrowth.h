// Tells whether counted work grows at most as n log n: the work of an input of n items against the work
// of one `factor` times as large. A quadratic road at factor 8 to 10 is off by a factor of six or more; the
// bound leaves room for growth schedules that step just before one input and just after the other.
#pragma once

#include "core/containers/CmGrowth.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

inline double cmWorkGrowthBound(double n, double factor)
{
    return 2.0 * factor * std::log2(n * factor) / std::log2(n);
}

// Work counted for n and for factor * n; the larger may not exceed the smaller by more than the bound.
inline bool cmWorkGrowsAtMostNLogN(int64_t small, int64_t large, double n, double factor)
{
    const double base = small > 0 ? double(small) : 1.0;
    return double(large) <= base * cmWorkGrowthBound(n, factor);
}

// The work counted for n and for factor * n; true when it grows at most as n log n. `shown` gets both
// counts ("small -> large") for the failure message.
inline bool cmWorkOfGrowsAtMostNLogN(const std::function<int64_t(int32_t n)>& work, int32_t n, int32_t factor,
                                     std::string& shown)
{
    const int64_t small = work(n);
    const int64_t large = work(factor * n);
    shown = std::to_string(small) + " -> " + std::to_string(large);
    return cmWorkGrowsAtMostNLogN(small, large, n, factor);
}

// The bytes that growing blocks and spliced texts copied while `work` ran.
inline int64_t cmBytesCopiedBy(const std::function<void()>& work)
{
    const int64_t before = cmBytesCopied();
    work();
    return cmBytesCopied() - before;
}

// Elements a growing array moved into its new blocks while n were added one at a time: the count at each
// change of capacity. False from add stops the filling and answers -1.
template <class Capacity, class Count, class Add> int64_t cmElementsMoved(int32_t n, Capacity capacity, Count count, Add add)
{
    int64_t moved = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t before = capacity();
        const int32_t held = count();
        if (!add(i))
            return -1;
        if (capacity() != before)
            moved += held;
    }
    return moved;
}
