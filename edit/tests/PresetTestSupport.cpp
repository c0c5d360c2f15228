#include "edit/tests/PresetTestSupport.h"

#include "core/CmClassRecord.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FStream.h"

CM_REGISTER_CLASS(PresetTestValue, 0);

bool PresetTestValue::isEqual(const CmObject* other) const
{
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
