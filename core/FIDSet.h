// Hands out unique numeric identifiers over a bit set: the lowest free number is taken, released numbers
// are reused, and the set grows by its step (or by half its bits once that is larger) when every number
// is taken. Bit i stands for the identifier baseId + i. Not atomic: a set shared between threads is
// guarded by its user.
#pragma once

#include "core/CmBitSet.h"

class FIDSet : public CmBitSet
{
    CM_CLASS_UNREGISTERED(FIDSet, CmBitSet)
public:
    // growStep bits, all clear.
    FIDSet(int32 baseId, int32 growStep);
    FIDSet(const FIDSet& other) : CmBitSet(other), baseId(other.baseId), growStep(other.growStep) {}

    int32 allocateId();
    void releaseId(int32 id) { clearBit(id - baseId); }

    int32 getBaseId() const { return baseId; }
    int32 getGrowStep() const { return growStep; }

private:
    int32 baseId;
    int32 growStep;
};
