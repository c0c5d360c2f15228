// One integer of the settings store that the program reads and writes: its group (of version 0) and key,
// the range its field holds (a flag is 0 to 1) and the default that stands in for a value that is missing
// or refused. Its reader and its writer both go through it, so that no writer stores what the reader
// refuses.
#pragma once

#include "core/CmTypes.h"

class FDefaultPool;

class FIntSetting
{
public:
    constexpr FIntSetting(const char* group, const char* key, int32 minimum, int32 maximum, int32 fallback)
        : group(group), key(key), minimum(minimum), maximum(maximum), fallback(fallback)
    {
    }

    // The stored value when it is there and within the range; false otherwise (a value out of the range,
    // of another kind or beyond 32 bits is refused: FDefaults::refuse). A null store is the process's.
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
};
