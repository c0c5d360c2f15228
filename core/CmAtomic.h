// Interlocked counter operations on int32 cells (any thread), and the live count of small COM-style objects.
#pragma once

#include "core/CmTypes.h"

// Each answers the value the cell held before.
inline int32 atomicIncrement(volatile int32& cell) { return __atomic_fetch_add(&cell, 1, __ATOMIC_SEQ_CST); }
inline int32 atomicDecrement(volatile int32& cell) { return __atomic_fetch_sub(&cell, 1, __ATOMIC_SEQ_CST); }
inline int32 atomicAdd(volatile int32& cell, int32 delta) { return __atomic_fetch_add(&cell, delta, __ATOMIC_SEQ_CST); }

// Stores `desired` when the cell holds `expected`; true exactly then.
inline bool atomicCompareExchange(volatile int32& cell, int32 expected, int32 desired)
{
    return __atomic_compare_exchange_n(&cell, &expected, desired, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
}

// Not synchronised: the constructors and destructors of the small COM-style objects count themselves.
void incrementObjectCount();
void decrementObjectCount();
int32 getObjectCount();
