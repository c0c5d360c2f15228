/*
 * Builds the shared id set on first call, as a function-local static.
 */
#include "core/CmMenuItemIds.h"

#include "core/FIDSet.h"

FIDSet& CmMenuItemIds::get()
{
    static FIDSet ids(100, 256);
    return ids;
}
