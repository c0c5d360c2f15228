// Helpers for the persistence tests of the object model: an object that counts its instances and stores
// itself in both forms, and a small object-graph archive (class names, back references by index).
#pragma once

#include "core/CmClassRecord.h"
#include "core/CmObject.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FMemoryStream.h"

#include <cstdlib>
#include <vector>

// A numbered object, registered as "ArchTestCounted", equal and hashed by its number; it counts the
// instances alive so that tests see every release and every leak.
class ArchTestCounted : public CmObject
{
    CM_CLASS(ArchTestCounted, CmObject)
public:
    explicit ArchTestCounted(int32 v = 0) : value(v) { ++alive(); }
    // Copies count too, since the destructor lowers the count for them as well.
    ArchTestCounted(const ArchTestCounted& other) : CmObject(other), value(other.value) { ++alive(); }
    ~ArchTestCounted() { --alive(); }

    static int32& alive()
    {
        // A local static needs no definition in a source file, so the header can be included by
        // several tests.
        static int32 count = 0;
        return count;
    }

    bool isEqual(const CmObject* other) const override
    {
        // The class check comes first because the cast is valid only for an object of this class.
        return other && other->isClass("ArchTestCounted") && static_cast<const ArchTestCounted*>(other)->value == value;
    }
    int32 compare(const CmObject* other) const override
    {
        if (!other || !other->isClass("ArchTestCounted"))
            return CmObject::compare(other);
        int32 v = static_cast<const ArchTestCounted*>(other)->value;
        // Compares instead of subtracting, which could overflow for numbers far apart.
        return value < v ? -1 : value > v ? 1 : 0;
    }
    int32 hash(int32 size) const override { return (value < 0 ? -value : value) % size; }

    bool save(FArchive& archive) override { return archive.getStream()->writeInt32(value); }
    // A stored -1 is read but reported as a failure, which gives tests an object that saves well
    // and fails to load; `restoreAttributes` does the same.
    bool load(FArchive& archive) override { return archive.getStream()->readInt32(&value) && value != -1; }
    bool storeAttributes(FAttributes& a) override { return a.setInt("value", value); }
    bool restoreAttributes(FAttributes& a) override { return a.getInt32("value", value) && value != -1; }

    int32 value;
};

namespace archtest {

// Object graphs: tag 0 null, 1 a new object (archive name, then its data), 2 a reference (index).
class TestArchive : public FArchive
{
public:
    TestArchive(FStream* stream, bool writing) : FArchive(stream, writing) {}
    ~TestArchive()
    {
        // The references taken in `readObjectData` are given back here; null entries stand for
        // objects that could not be created.
        for (CmObject* object : read)
            if (object)
                object->decRef();
    }

    bool writeObjectData(CmObject* object, bool allowReference) override
    {
        if (!object)
            return stream->writeInt32(0);
        // Objects are matched by address. Writing the same object twice gives tag 1 with name and
        // data, then tag 2 with its index, 0 for the first object written.
        for (size_t i = 0; allowReference && i < written.size(); ++i)
            if (written[i] == object)
                return stream->writeInt32(2) && stream->writeInt32(int32(i));
        // Entered before its data is saved, so an object that reaches itself again while saving is
        // written as a reference and the recursion ends.
        if (allowReference)
            written.push_back(object);
        if (!stream->writeInt32(1) || !stream->writeStr(object->getClassRecord()->getArchiveName()))
            return false;
        if (!object->save(*this)) {
            setStatus(kArchiveLoadFailed);
            return false;
        }
        // A nested object may have failed during `save`, so the status decides and not just the
        // return value.
        return getStatus() == kArchiveOk;
    }

    // Answers an object with one reference for the caller, or null. A null without an error status
    // may be a stored null. `allowReference` must match the value used for writing, or the indexes
    // of the two sides drift apart.
    CmObject* readObjectData(const char* expectedClass, bool allowReference) override
    {
        int32 tag = 0;
        if (!stream->readInt32(&tag))
            return nullptr;
        if (tag == 0)
            return nullptr;
        CmObject* object = nullptr;
        if (tag == 2) {
            // Stays -1 when the read fails, so the range check below refuses it.
            int32 index = -1;
            stream->readInt32(&index);
            if (index < 0 || size_t(index) >= read.size() || !read[size_t(index)]) {
                setStatus(kArchiveReadFailed);
                return nullptr;
            }
            object = read[size_t(index)];
            // The caller gets a reference of its own, apart from the one the archive keeps.
            object->incRef();
        } else {
            char* name = stream->readStr();
            object = name ? CmClassRegistry::instance()->createObject(name) : nullptr;
            free(name);
            // Entered before `load`, in the order the writer used, so that references inside the
            // object's own data find it.
            if (allowReference)
                read.push_back(object);
            if (!object) {
                setStatus(kArchiveReadFailed);
                return nullptr;
            }
            if (allowReference)
                object->incRef(); // the archive's own
            if (!object->load(*this)) {
                setStatus(kArchiveLoadFailed);
                // Gives up the caller's reference; the one the archive holds, if it took one,
                // lasts until the destructor.
                object->decRef();
                return nullptr;
            }
        }
        if (expectedClass && !object->isTypeOf(expectedClass)) {
            setStatus(kArchiveClassMismatch);
            object->decRef();
            return nullptr;
        }
        return object;
    }

    bool writeClassHeader(const CmClassRecord* record) override
    {
        return record && stream->writeStr(record->getArchiveName());
    }
    const CmClassRecord* readClassHeader() override
    {
        char* name = stream->readStr();
        // Looks the record up without creating an object; an unread name gives null.
        const CmClassRecord* record = name ? CmClassRegistry::instance()->findRecord(name) : nullptr;
        free(name);
        return record;
    }

private:
    // Holds plain addresses without counting, so written objects must stay alive while the archive
    // is writing.
    std::vector<CmObject*> written;
    // Objects in the order they were read; a non-null entry carries one reference.
    std::vector<CmObject*> read;
};

} // namespace archtest
