// The layered-window functions, looked up by name in the already loaded "USER32" on first use. Layered
// windows are available exactly when both functions were found.
#pragma once

#include "core/CmTypes.h"

class CmLayeredWindows
{
public:
    static bool isAvailable();
    // SetLayeredWindowAttributes (window handle, key colour, alpha, flags); false when not available or
    // when the call fails.
    static bool setAttributes(void* window, uint32 colorKey, uint8 alpha, uint32 flags);
    // UpdateLayeredWindow's address; only looked up.
    static void* getUpdateFunction();
};
