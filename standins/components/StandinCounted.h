// Reference counting of the stand-in component modules' objects: each object ends with its last release.
// A module that tells how many of its objects are alive passes its counter.
#pragma once

#include "core/CmTypes.h"

#include <windows.h>

class StandinCounted
{
protected:
    explicit StandinCounted(volatile LONG* live = nullptr) : live(live)
    {
        if (live)
            InterlockedIncrement(live);
    }
    virtual ~StandinCounted()
    {
        if (live)
            InterlockedDecrement(live);
    }
    uint32 countUp() { return uint32(InterlockedIncrement(&refs)); }
    uint32 countDown()
    {
        LONG n = InterlockedDecrement(&refs);
        if (n == 0)
            delete this;
        return uint32(n);
    }

private:
    volatile LONG refs = 1;
    volatile LONG* live;
};
