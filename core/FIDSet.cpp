#include "core/FIDSet.h"

#include "core/containers/CmGrowth.h"

FIDSet::FIDSet(int32 base, int32 step) : CmBitSet(step > 0 ? step : 0), baseId(base), growStep(step) {}

int32 FIDSet::allocateId()
{
    int32 i = firstClear();
    if (i < 0) {
        // Grows by the step, or by half the bits once that is larger: taking n numbers copies the words
        // a bounded number of times.
        i = getBitCount();
        const int32 step = growStep > 0 ? growStep : 1;
        int32 grown = i < INT32_MAX ? cmGrownSize<int32>(i, step, i + 1, INT32_MAX) : 0;
        if (grown)
            setBitCount(grown);
    }
    setBit(i);
    return baseId + i;
}
