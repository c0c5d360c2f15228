/*
 * Hands out one shared cursor object per id, loaded on the first request and kept in a static
 * table.
 */
#include "ui/platform/UCursor.h"

#include "ui/platform/UController.h"

UCursor* UCursor::getCursor(int32 id)
{
    static UCursor* cache[kCursorCount] = {};
    if (id < 0 || id >= kCursorCount)
        return nullptr;
    if (!cache[id]) {
        // The point hand, for example, has id 4 and loads resource 1004.
        HCURSOR handle = id == kArrow ? LoadCursorA(nullptr, MAKEINTRESOURCEA(32512))
                                      : LoadCursorA(UController::getInstanceHandle(), MAKEINTRESOURCEA(1000 + id));
        cache[id] = new UCursor(handle);
    }
    // Each call adds a reference for its caller to release.
    cache[id]->incRef();
    return cache[id];
}
