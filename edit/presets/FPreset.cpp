/*
 * Keeps a name, one counted reference to a data object and a flag word together, and stores them
 * in two forms. The attribute form writes the flags as their negations, the stream form writes the
 * whole word. A reference adopted by the constructor or setObject is released when it is replaced
 * or the preset dies, which is why both restore paths go through setObject.
 */
#include "edit/presets/FPreset.h"

#include "core/CmClassRecord.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FStream.h"

CM_REGISTER_CLASS(FPreset, 0);

FPreset::FPreset(CmObject* adopted, const char* text) : name(text ? text : ""), object(adopted), flags(kModifiable) {}

FPreset::FPreset(const FPreset& other) : CmObject(other), name(other.name), object(other.object), flags(other.flags)
{
    // The copy shares the data object rather than cloning it, so it needs a reference of its own
    // for its destructor to release.
    if (object)
        object->addRef();
}

FPreset::~FPreset()
{
    if (object)
        object->release();
}

void FPreset::setName(const char* text)
{
    if (!isModifiable())
        return;
    assignName(text);
    flags |= kRenamed;
}

void FPreset::setObject(CmObject* adopted)
{
    if (object)
        object->release();
    object = adopted;
}

int32 FPreset::compare(const CmObject* other) const
{
    auto preset = cmCast<FPreset>(other);
    if (!preset)
        return CmObject::compare(other);
    return name.compare(preset->name, kCaseDefault);
}

bool FPreset::storeAttributes(FAttributes& attributes)
{
    attributes.setCString("Name", name.text(), true);
    attributes.setObject("Object", object, false);
    if (!isModifiable())
        attributes.setInt("No Modify", 1);
    if (!isRenamed())
        attributes.setInt("Unrenamed", 1);
    return true;
}

bool FPreset::restoreAttributes(FAttributes& attributes)
{
    CmCString text;
    attributes.getString("Name", text);
    name = text;
    setObject(attributes.getObject("Object", "CmObject"));
    // Zero stands for a member that storeAttributes left out: with neither present the flags
    // become 0x1 | 0x2 = 3, and with only "No Modify" at 1 they become 2.
    int64 noModify = 0;
    int64 unrenamed = 0;
    attributes.getInt64("No Modify", noModify);
    attributes.getInt64("Unrenamed", unrenamed);
    flags = 0;
    if (noModify == 0)
        flags |= kModifiable;
    if (unrenamed == 0)
        flags |= kRenamed;
    return true;
}

bool FPreset::save(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !name.save(archive))
        return false;
    archive.writeObject(object);
    stream->writeUInt32(flags);
    return archive.getStatus() == 0;
}

bool FPreset::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !name.load(archive))
        return false;
    setObject(archive.readObject("CmObject"));
    uint32 value = 0;
    stream->readUInt32(&value);
    flags = value;
    return archive.getStatus() == 0;
}
