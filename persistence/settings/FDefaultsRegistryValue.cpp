/*
 * Holds a named value as a type tag beside a union, and moves it through an object archive. The
 * tag decides which union member counts, so it must change together with the value. The setters
 * and load first pass through releaseObject, which drops a held reference and leaves the record as
 * integer 0.
 */
#include "persistence/settings/FDefaultsRegistryValue.h"

#include "core/CmClassRecord.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FStream.h"

CM_REGISTER_CLASS(FDefaultsRegistryValue, 0);

FDefaultsRegistryValue::FDefaultsRegistryValue() : type(kInt)
{
    value.number = 0.0;
    value.integer = 0;
}

FDefaultsRegistryValue::FDefaultsRegistryValue(const FDefaultsRegistryValue& other)
    : CmObject(other), name(other.name), type(other.type), value(other.value)
{
    // Both records now point at one object and each destructor drops a reference, so the copy
    // needs its own.
    if (holdsObject() && value.object)
        value.object->incRef();
}

FDefaultsRegistryValue::~FDefaultsRegistryValue() { releaseObject(); }

void FDefaultsRegistryValue::releaseObject()
{
    if (holdsObject() && value.object)
        value.object->decRef();
    // Callers build on this reset: setInt and the integer case of load never set the type
    // themselves.
    type = kInt;
    value.number = 0.0;
    value.integer = 0;
}

void FDefaultsRegistryValue::setInt(int32 integer)
{
    releaseObject();
    value.integer = integer;
}

void FDefaultsRegistryValue::setFloat(double number)
{
    releaseObject();
    type = kFloat;
    value.number = number;
}

void FDefaultsRegistryValue::setObject(CmObject* object)
{
    releaseObject();
    type = kObject;
    value.object = object;
}

void FDefaultsRegistryValue::setString(CmObject* string)
{
    releaseObject();
    type = kString;
    value.object = string;
}

CmObject* FDefaultsRegistryValue::getObject() const { return holdsObject() ? value.object : nullptr; }

CmObject* FDefaultsRegistryValue::takeObject()
{
    if (!holdsObject())
        return nullptr;
    CmObject* object = value.object;
    // The type stays kObject or kString; the null pointer alone keeps releaseObject from dropping
    // the reference just handed over.
    value.object = nullptr;
    return object;
}

bool FDefaultsRegistryValue::load(FArchive& archive)
{
    releaseObject();
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    // A name that does not read leaves the stream at an unknown place: nothing after it can be trusted.
    if (!name.load(archive)) {
        archive.setStatus(kArchiveReadFailed);
        return false;
    }
    int32 stored = 0;
    stream->readInt32(&stored);
    // A failed read can leave stored at 0, which equals kInt, so without this stop an integer
    // would be read next.
    if (archive.getStatus() != kArchiveOk)
        return false;
    switch (stored) {
    case kInt:
        stream->readInt32(&value.integer);
        break;
    case kFloat:
        type = kFloat;
        stream->readDouble(&value.number);
        break;
    case kObject:
    case kString:
        // Safe to set before the read, because the pointer is still null from the reset and a null
        // is never released.
        type = stored;
        value.object = archive.readObject(stored == kObject ? "CmObject" : "CmString");
        break;
    default:
        return false;
    }
    return archive.getStatus() == kArchiveOk;
}

bool FDefaultsRegistryValue::save(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !name.save(archive) || !stream->writeInt32(type))
        return false;
    switch (type) {
    case kInt: stream->writeInt32(value.integer); break;
    case kFloat: stream->writeDouble(value.number); break;
    default: archive.writeObject(value.object); break;
    }
    return archive.getStatus() == kArchiveOk;
}
