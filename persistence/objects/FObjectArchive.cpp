#include "persistence/objects/FObjectArchive.h"

#include "core/CmClassRecord.h"
#include "core/containers/CmAssociation.h"
#include "core/containers/CmBTreeDictionary.h"
#include "core/containers/CmTArray.h"
#include "persistence/objects/FIndex.h"
#include "persistence/objects/FPointer.h"
#include "persistence/streams/FStream.h"

#include <cstdlib>
#include <new>

// One index of the reading sequence: a class (its record, null when the name was unknown, and the stored
// version) or an object. The table holds a reference to each object, so that a back reference stays valid
// whatever the receivers did with the object before.
struct FObjectArchiveEntry
{
    int32 version = 0;
    const void* item = nullptr;
    bool isObject = false;
    bool loading = false; // its load has not returned: a reference to it comes from itself or a part of it
};

// Entries compare by what they hold.
struct FObjectArchiveEntryOrder
{
    static bool equals(const FObjectArchiveEntry& a, const FObjectArchiveEntry& b) { return a.item == b.item; }
    static int32 compare(const FObjectArchiveEntry& a, const FObjectArchiveEntry& b)
    {
        return a.item < b.item ? -1 : (b.item < a.item ? 1 : 0);
    }
};

namespace fobjectarchive_detail {

const int32 kNewClass = -1;
const uint32 kClassBit = 0x80000000u;
const int32 kReadTableStep = 4096;

} // namespace fobjectarchive_detail

namespace foad = fobjectarchive_detail;

struct FObjectArchive::ClassReference
{
    int32 word = 0;
    bool readable = false;
    const CmClassRecord* record = nullptr;
    int32 version = 0;
};

FObjectArchive::FObjectArchive(FStream* stream, bool writing)
    : FArchive(stream, writing), nextIndex(1), readTable(nullptr), writeTable(nullptr)
{
    tag = 0;
    if (writing) {
        writeTable = new CmBTreeDictionary(3);
        writeTable->setOwnership(1);
    } else {
        readTable = new CmTArray<FObjectArchiveEntry, FObjectArchiveEntryOrder>(foad::kReadTableStep,
                                                                                 foad::kReadTableStep);
        readTable->add(FObjectArchiveEntry());
    }
}

FObjectArchive::~FObjectArchive()
{
    if (writeTable)
        writeTable->release();
    if (readTable) {
        for (int32 i = 0; i < readTable->getCount(); ++i) {
            FObjectArchiveEntry& entry = *readTable->at(i);
            if (entry.isObject && entry.item)
                static_cast<CmObject*>(const_cast<void*>(entry.item))->decRef();
        }
        delete readTable;
    }
}

// ---- writing ----

int32 FObjectArchive::lookupIndex(const void* address) const
{
    if (!writeTable)
        return 0;
    FPointer key(address);
    CmObject* value = writeTable->lookup(&key);
    return value ? static_cast<FIndex*>(value)->index : 0;
}

void FObjectArchive::registerIndex(const void* address)
{
    if (!writeTable)
        return;
    FPointer* key = new FPointer(address);
    FIndex* value = new FIndex(nextIndex);
    if (!writeTable->insert(key, value)) {
        key->release();
        value->release();
    }
    ++nextIndex;
}

bool FObjectArchive::writeClassHeader(const CmClassRecord* record)
{
    if (!writing || !stream || !record)
        return false;
    int32 index = lookupIndex(record);
    if (index > 0) {
        stream->writeUInt32(foad::kClassBit + uint32(index));
        return true;
    }
    stream->writeInt32(foad::kNewClass);
    stream->writeStr(record->getArchiveName());
    stream->writeInt16(int16(record->getVersion()));
    registerIndex(record);
    return true;
}

bool FObjectArchive::writeObjectData(CmObject* object, bool allowReference)
{
    if (!writing || !stream)
        return true;
    if (getStatus() != kArchiveOk)
        return false; // what follows a failure is not read
    if (!object) {
        stream->writeInt32(0);
        return true;
    }
    if (allowReference) {
        int32 index = lookupIndex(object);
        if (index > 0) {
            stream->writeInt32(index);
            return true;
        }
    }
    NestedObject level(*this);
    if (!level.isEntered()) {
        setStatus(kArchiveUnreadable); // the reader would refuse it
        return false;
    }
    writeClassHeader(object->getClassRecord());
    if (allowReference)
        registerIndex(object);
    if (!object->save(*this)) {
        setStatus(kArchiveReadFailed);
        return false;
    }
    return true;
}

// ---- reading ----

void FObjectArchive::readClassReference(ClassReference& out)
{
    out = ClassReference();
    if (!stream || !stream->readInt32(&out.word)) {
        setStatus(kArchiveReadFailed);
        return;
    }
    out.readable = true;
    if (out.word == 0 || out.word > 0)
        return;
    if (out.word == foad::kNewClass) {
        char* name = stream->readStr();
        if (!name)
            return;
        CmClassRegistry* registry = CmClassRegistry::instance();
        out.record = registry ? registry->findRecord(name) : nullptr;
        std::free(name);
        int16 version = 0;
        stream->readInt16(&version);
        out.version = uint16(version);
        FObjectArchiveEntry entry;
        entry.version = out.version;
        entry.item = out.record;
        readTable->add(entry);
        return;
    }
    int32 c = int32(uint32(out.word) & ~foad::kClassBit);
    if (c > 0 && c < readTable->getCount()) {
        const FObjectArchiveEntry& entry = *readTable->at(c);
        if (!entry.isObject) {
            out.record = static_cast<const CmClassRecord*>(entry.item);
            out.version = entry.version;
        }
    }
}

const CmClassRecord* FObjectArchive::readClassHeader()
{
    if (writing)
        return nullptr;
    ClassReference ref;
    readClassReference(ref);
    return ref.record;
}

CmObject* FObjectArchive::readObjectData(const char* expectedClass, bool allowReference)
{
    const bool mustBeNew = takeNewOnly();
    if (writing || !stream)
        return nullptr;
    ClassReference ref;
    readClassReference(ref);
    if (!ref.record) {
        if (!ref.readable || getStatus() != kArchiveOk || ref.word == 0)
            return nullptr;
        if (ref.word > 0 && ref.word < readTable->getCount() && readTable->at(ref.word)->loading) {
            setStatus(kArchiveReadFailed); // an object that would be part of itself
            return nullptr;
        }
        if (mustBeNew && ref.word > 0 && ref.word < readTable->getCount())
            return nullptr; // a reference to an object read before is passed over
        if (ref.word > 0 && ref.word < readTable->getCount()) {
            const FObjectArchiveEntry& entry = *readTable->at(ref.word);
            if (entry.isObject && entry.item) {
                CmObject* object = static_cast<CmObject*>(const_cast<void*>(entry.item));
                if (!expectedClass || !object->isTypeOf(expectedClass)) {
                    setStatus(kArchiveClassMismatch);
                    return nullptr;
                }
                object->incRef();
                return object;
            }
        }
        setStatus(kArchiveReadFailed);
        return nullptr;
    }

    if (!ref.record->makesTypeOf(expectedClass)) {
        // Not what the caller takes: nothing is made, and without it what follows cannot be found.
        setStatus(kArchiveClassMismatch);
        return nullptr;
    }
    CmObject* instance = ref.record->createInstance();
    if (instance && expectedClass && !instance->isTypeOf(expectedClass)) {
        instance->decRef(); // a factory that makes another class than its record's
        setStatus(kArchiveClassMismatch);
        return nullptr;
    }
    int32 entryIndex = -1;
    if (allowReference) {
        FObjectArchiveEntry entry;
        entry.isObject = true;
        entry.item = instance;
        if (instance)
            instance->incRef(); // the table's own hold
        entryIndex = readTable->getCount();
        if (!readTable->add(entry)) {
            if (instance)
                instance->decRef();
            entryIndex = -1;
            setStatus(kArchiveReadFailed);
        }
    }
    if (!instance) {
        // The object's data cannot be passed over without its class: what follows would be misread.
        setStatus(kArchiveReadFailed);
        return nullptr;
    }
    bool loaded = false;
    if (NestedObject level(*this); level.isEntered()) {
        int32 savedTag = tag;
        tag = ref.version;
        if (entryIndex >= 0)
            readTable->at(entryIndex)->loading = true;
        try {
            loaded = instance->load(*this);
        } catch (const std::bad_alloc&) {
            setStatus(kArchiveReadFailed); // an object the process cannot hold fails as a damaged one does
        }
        if (entryIndex >= 0)
            readTable->at(entryIndex)->loading = false;
        tag = savedTag;
    } else {
        setStatus(kArchiveReadFailed); // deeper than any writer writes
    }
    if (!loaded) {
        if (entryIndex >= 0) {
            FObjectArchiveEntry& entry = *readTable->at(entryIndex);
            entry.item = nullptr;
            instance->decRef();
        }
        instance->decRef();
        setStatus(kArchiveLoadFailed);
        return nullptr;
    }
    return instance;
}
