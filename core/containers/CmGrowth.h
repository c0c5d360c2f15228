// How a block grows when what it must hold no longer fits: arrays by elements, buffers by bytes.
#pragma once

#include "core/CmTypes.h"

#include <cstdint>

// The least a block of `size` grows by: `step`, or half the size once that is larger, so that filling it
// a little at a time copies each element or byte a bounded number of times.
template <class Size> inline Size cmGrowthStep(Size size, Size step)
{
    return size / 2 > step ? size / 2 : step;
}

// The size a block of `size` grows to when it must hold `needed`: size plus the growth step, never less
// than `needed`, never more than `limit`. 0 when it cannot grow: `needed` beyond `limit`, or nothing to
// grow (`needed` not above `size`). Sizes are counts of elements or bytes, never negative.
template <class Size> inline Size cmGrownSize(Size size, Size step, Size needed, Size limit)
{
    if (needed <= size || needed > limit || size > limit)
        return 0;
    const Size grow = cmGrowthStep(size, step);
    const Size grown = grow >= Size(limit - size) ? limit : Size(size + grow);
    return grown < needed ? needed : grown;
}

// The capacity an array grows to when an insertion finds it full: 0 when it cannot grow, for a step of 0
// (the array never grows by itself) or a capacity at the end of the range.
inline int32 cmGrownCapacity(int32 capacity, int32 growBy)
{
    if (growBy <= 0 || capacity < 0 || capacity >= INT32_MAX)
        return 0;
    return cmGrownSize<int32>(capacity, growBy, capacity + 1, INT32_MAX);
}

// Bytes copied by growing blocks (what they held, moved to the new block) and by texts spliced (the rest
// moved, the new part copied in), process-wide: a loop that adds to a block or a text a little at a time
// shows here as work that grows with the square of what it holds when the block grows by a constant.
void cmCountBytesCopied(int64 bytes);
int64 cmBytesCopied();
