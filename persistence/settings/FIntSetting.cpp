/*
 * Reads and writes one ranged integer through the given pool, or the process's pool for null.
 */
#include "persistence/settings/FIntSetting.h"

#include "persistence/settings/FDefaultPool.h"

namespace fintsetting_detail {

FDefaultPool* storeOr(FDefaultPool* store) { return store ? store : FDefaultPool::instance(); }

} // namespace fintsetting_detail

bool FIntSetting::read(FDefaultPool* store, int32& out) const
{
    return fintsetting_detail::storeOr(store)->readInt(group, key, minimum, maximum, out, range);
}

int32 FIntSetting::get(FDefaultPool* store) const
{
    // Set first, so the default is returned unless read overwrites it.
    int32 value = fallback;
    read(store, value);
    return value;
}

bool FIntSetting::write(FDefaultPool* store, int32 value) const
{
    // Both limits are allowed, and kClamp does not apply here: with 0 to 1, writing 2 fails.
    if (value < minimum || value > maximum)
        return false;
    return fintsetting_detail::storeOr(store)->setInt(group, key, value);
}
