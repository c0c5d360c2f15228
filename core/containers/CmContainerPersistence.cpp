// The archive forms of the object containers: the binary form through an FArchive and the attribute form.
#include "core/containers/CmArray.h"
#include "core/containers/CmAssociation.h"
#include "core/containers/CmContainer.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FStream.h"

#include <cstdint>

bool CmContainer::saveOwnership(FStream& stream) const
{
    stream.writeInt16(ownership);
    return true;
}

bool CmContainer::loadOwnership(FStream& stream)
{
    int16 mode = 0;
    stream.readInt16(&mode);
    ownership = mode;
    return true;
}

bool CmContainer::save(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeInt16(ownership) || !stream->writeInt32(getCount()))
        return false;
    CmIterator* it = newIterator();
    bool written = true;
    while (written && !it->done())
        written = archive.writeObjectData(it->next(), true);
    delete it;
    return written;
}

bool CmContainer::load(FArchive& archive) { return loadElements(archive, "CmObject"); }

bool CmContainer::loadElements(FArchive& archive, const char* elementClass, bool newOnly)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    // Insertions count nothing while loading: each element's reference passes to the container.
    ownership = kReferOnly;
    int16 mode = 0;
    int32 count = 0;
    if (!stream->readInt16(&mode) || !stream->readInt32(&count))
        return false;
    bool complete = true;
    for (int32 i = 0; i < count; ++i) {
        CmObject* element =
            newOnly ? archive.readNewObjectData(elementClass) : archive.readObjectData(elementClass, true);
        if (!element) {
            if (newOnly && archive.getStatus() == kArchiveOk)
                continue; // a reference to an object read before
            complete = false;
            break;
        }
        if (!add(element))
            element->decRef();
    }
    ownership = mode;
    return complete;
}

bool CmContainer::storeAttributes(FAttributes& attributes)
{
    if (ownership != kReferOnly)
        attributes.setInt("ownership", ownership);
    CmIterator* it = newIterator();
    bool stored = true;
    while (stored && !it->done())
        stored = attributes.addToObjectList("obj", it->next(), false);
    delete it;
    return stored;
}

bool CmContainer::restoreAttributes(FAttributes& attributes) { return restoreElements(attributes, "CmObject"); }

bool CmContainer::restoreElements(FAttributes& attributes, const char* elementClass)
{
    ownership = kReferOnly;
    int16 mode = 0;
    attributes.getInt16("ownership", mode);
    attributes.addListObjectsTo(*this, "obj", elementClass, INT32_MAX);
    ownership = mode;
    return true;
}

bool CmArray::save(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeInt32(growBy))
        return false;
    return CmContainer::save(archive);
}

bool CmArray::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    int32 step = 0;
    if (!stream || !stream->readInt32(&step))
        return false;
    // The stored step is outside input: while loading the array grows by the default step (and by half
    // its capacity), so every element takes room only once it is read. Kept afterwards, a step beyond
    // the elements read is lowered to their count (at least the default), so the next growth too stays
    // within what the stored form held.
    const int32 defaultStep = 10;
    growBy = defaultStep;
    bool loaded = CmContainer::load(archive);
    const int32 held = getCount() > defaultStep ? getCount() : defaultStep;
    growBy = step > held ? held : step;
    return loaded;
}

bool CmAssociation::save(FArchive& archive)
{
    bool keyWritten = archive.writeObjectData(key, true);
    bool valueWritten = archive.writeObjectData(value, true);
    return keyWritten && valueWritten;
}

bool CmAssociation::load(FArchive& archive)
{
    key = archive.readObjectData("CmObject", true);
    value = archive.readObjectData("CmObject", true);
    return key && value;
}
