// One integer of the settings store that the program reads and writes: its group (of version 0) and key,
// the range its field holds (a flag is 0 to 1), what becomes of a stored number outside that range (refused,
// or brought into it where every number has a meaning) and the default that stands in for a value that is
// missing or refused. Its reader and its writer both go through it, so that no writer stores what the reader
// refuses.
#pragma once

#include "core/CmTypes.h"
#include "persistence/settings/FStoredValue.h"

class FDefaultPool;

class FIntSetting
{
public:
    constexpr FIntSetting(const char* group, const char* key, int32 minimum, int32 maximum, int32 fallback,
                          FStoredValue::Range range = FStoredValue::Range::kRefuse)
        : group(group), key(key), minimum(minimum), maximum(maximum), fallback(fallback), range(range)
    {
    }

    // The stored value when it is there and within the range, or brought into it (Range::kClamp); false
    // otherwise (a value of another kind, or out of the range or beyond 32 bits where it is not brought
    // in, is refused: FDefaults::refuse). A null store is the process's.
    bool read(FDefaultPool* store, int32& out) const;
    // The stored value, else the default.
    int32 get(FDefaultPool* store) const;
    // Stores a value within the range; false, storing nothing, for one outside it or without a store.
    bool write(FDefaultPool* store, int32 value) const;

    const char* const group;
    const char* const key;
    const int32 minimum;
    const int32 maximum;
    const int32 fallback;
    const FStoredValue::Range range;
};
