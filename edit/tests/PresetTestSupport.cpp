/*
 * Gives the preset tests a value that can be compared and stored, and short ways to fill and list
 * a preset list. The value's one number goes through two separate paths, the named attribute
 * "Value" and a bare 32-bit integer in the archive's stream, and each reader must match its
 * writer.
 */
#include "edit/tests/PresetTestSupport.h"

#include "core/CmClassRecord.h"
#include "edit/presets/FPresetList.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FStream.h"

CM_REGISTER_CLASS(PresetTestValue, 0);

bool PresetTestValue::isEqual(const CmObject* other) const
{
    // An object of another class makes the cast give null, so it counts as unequal.
    auto that = cmCast<PresetTestValue>(other);
    return that && that->value == value;
}

bool PresetTestValue::storeAttributes(FAttributes& attributes)
{
    attributes.setInt("Value", value);
    return true;
}

bool PresetTestValue::restoreAttributes(FAttributes& attributes)
{
    return attributes.getInt32("Value", value);
}

bool PresetTestValue::save(FArchive& archive)
{
    return archive.getStream()->writeInt32(value);
}

bool PresetTestValue::load(FArchive& archive)
{
    return archive.getStream()->readInt32(&value);
}

CmRef<PresetTestValue> newTestValue(int32 value)
{
    return CmRef<PresetTestValue>::adopt(new PresetTestValue(value));
}

std::vector<std::string> presetNamesOf(FPresetList& list)
{
    std::vector<std::string> names;
    for (int32 i = 0; i < list.countPresets(); ++i)
        names.push_back(list.getPresetName(i));
    return names;
}

int32 addTestPreset(FPresetList& list, const char* name, int32 value, bool modifiable, int32 index)
{
    // detach lets go of the value without releasing it, so it outlives the temporary reference.
    return list.addPreset(newTestValue(value).detach(), name, modifiable, index);
}
