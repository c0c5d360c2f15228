// Whether a number read from outside input (a file, the registry, a peer) is one a narrower field holds.
// A number that is not is refused by its reader, never cut to its low bits.
#pragma once

#include "core/CmTypes.h"

#include <limits>

template <class Type> constexpr bool cmFitsIn(int64 value)
{
    static_assert(std::numeric_limits<Type>::is_integer && sizeof(Type) <= 4,
                  "64-bit fields take every stored number as it is");
    return value >= int64(std::numeric_limits<Type>::min()) && value <= int64(std::numeric_limits<Type>::max());
}
