// Remembered folders of native paths in the settings store.
#include "platform/files/FNPath.h"

#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"

namespace fnpath_defaults_detail {

const char* const kGroup = "Default Paths";
// The longest path the system takes (its long form).
const int32 kMaxStoredPath = 32767;

} // namespace fnpath_defaults_detail

void FNPath::storeAsDefaultPath(const char* key) const
{
    if (!key || !key[0])
        return;
    FDefaults* group = FDefaultPool::instance()->getDefaults(fnpath_defaults_detail::kGroup, 0, true);
    if (!group)
        return;
    CmCString full;
    getFullPath(full);
    group->setString(key, full.getText());
}

bool FNPath::loadDefaultPath(const char* key)
{
    if (!key || !key[0])
        return false;
    FDefaults* group = FDefaultPool::instance()->getDefaults(fnpath_defaults_detail::kGroup, 0, true);
    const char* text = group ? group->readText(key, fnpath_defaults_detail::kMaxStoredPath) : nullptr;
    if (!text || !text[0])
        return false;
    FNPath stored(text, kFile);
    name = stored.name;
    folder = stored.folder;
    fileType = stored.fileType;
    return true;
}
