// The capacity an array grows to when an insertion finds it full.
#pragma once

#include "core/CmTypes.h"

#include <cstdint>

// The step is the least an array grows by; a larger array grows by half its capacity, so that filling
// it one element at a time copies each element a bounded number of times. 0 when it cannot grow: a step
// of 0 (the array never grows by itself) or a capacity at the end of the range.
inline int32 cmGrownCapacity(int32 capacity, int32 growBy)
{
    if (growBy <= 0 || capacity >= INT32_MAX)
        return 0;
    int32 step = capacity / 2 > growBy ? capacity / 2 : growBy;
    return capacity > INT32_MAX - step ? INT32_MAX : capacity + step;
}
