#include "core/FIDSet.h"

FIDSet::FIDSet(int32 base, int32 step) : CmBitSet(step > 0 ? step : 0), baseId(base), growStep(step) {}

int32 FIDSet::allocateId()
{
    int32 i = firstClear();
    if (i < 0) {
        i = getBitCount();
        setBitCount(i + (growStep > 0 ? growStep : 1));
    }
    setBit(i);
    return baseId + i;
}
