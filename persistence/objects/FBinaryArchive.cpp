/*
 * Stores graphs of objects as nested records: a class reference, a 32-bit data size, then the data
 * that the object's own save and load handle, which may call back into writeObjectData and
 * readObjectData for its parts. The writer keeps one map from pointers to offsets; the reader
 * keeps two tables sorted by offset that turn those offsets back into objects and class records.
 * Both sides must therefore note an item under the same offset. The static functions at the end
 * put one object's data into a named file, without a class reference or size for that object
 * itself.
 */
#include "persistence/objects/FBinaryArchive.h"

#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/containers/CmNodeSteps.h"
#include "core/containers/CmTSortedArray.h"
#include "persistence/archive/FFileReplacement.h"
#include "persistence/streams/FStream.h"
#include "platform/files/FFileType.h"
#include "platform/files/FFolderLocations.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"

#include <cstdlib>
#include <cstring>
#include <new>

struct FBinaryObjectEntry
{
    // Position of the object's size field, not of its class reference, relative to startPosition.
    int32 offset = 0;
    CmObject* object = nullptr; // the table holds one reference while the archive exists
    // References to give back beyond the table's own, counted by addObjectReference.
    int16 releaseCount = 0;
    bool loading = false; // its load has not returned: a reference to it comes from itself or a part of it
};

struct FBinaryClassEntry
{
    // Position of the definition's marker, the value a back reference carries in its lower 31
    // bits.
    int32 offset = 0;
    // Null for a class the registry does not know; the entry stays, so that later references to
    // the class are recognised and their objects passed over.
    const CmClassRecord* record = nullptr;
    int16 version = 0;
};

// The offset is the whole key, so a lookup needs an entry with nothing but its offset set.
struct FBinaryObjectOrder
{
    static bool equals(const FBinaryObjectEntry& a, const FBinaryObjectEntry& b) { return a.offset == b.offset; }
    static int32 compare(const FBinaryObjectEntry& a, const FBinaryObjectEntry& b)
    {
        return a.offset < b.offset ? -1 : (a.offset > b.offset ? 1 : 0);
    }
};

struct FBinaryClassOrder
{
    static bool equals(const FBinaryClassEntry& a, const FBinaryClassEntry& b) { return a.offset == b.offset; }
    static int32 compare(const FBinaryClassEntry& a, const FBinaryClassEntry& b)
    {
        return a.offset < b.offset ? -1 : (a.offset > b.offset ? 1 : 0);
    }
};

// Each comparison of written pointers counts as an element visited.
struct FBinaryWrittenSame
{
    bool operator()(const void* a, const void* b) const
    {
        cmCountElementVisits(1);
        return a == b;
    }
};

namespace fbinaryarchive_detail {

// Cannot be mistaken for an object's offset: a class reference of at least four bytes stands
// before every size field, so object offsets start at 4.
const int32 kBinaryNullMarker = 0;
const int32 kBinaryBaseMarker = -2;
const int32 kBinaryClassMarker = -1;
// Set on the offset of a class definition to refer back to it: a class defined at 100 is written
// as 0x80000064. That is negative as an int32, which keeps it apart from the positive offsets of
// objects, and a class defined at 0 still differs from the null marker.
const uint32 kBinaryBackReferenceBit = 0x80000000u;

// Frees the text of FStream::readStr when it goes.
struct ReadText
{
    explicit ReadText(char* text) : text(text) {}
    ~ReadText() { std::free(text); }
    char* text;
};

struct StaticRegistration
{
    // Runs during static initialization; getFileType builds its type on first use, so the order of
    // initialization among source files does not matter to it.
    StaticRegistration() { registerFileType(&FBinaryArchive::getFileType()); }
};
StaticRegistration binaryFileTypeRegistration;

} // namespace fbinaryarchive_detail

namespace fbad = fbinaryarchive_detail;

// What reading a class reference found.
struct FBinaryArchive::ClassReference
{
    // With a record, a new object's data follows. Without one, a marker of 0 means there is
    // nothing to read and a positive marker is the offset of an object read earlier.
    const CmClassRecord* record = nullptr;
    int32 marker = 0;
    int16 version = 0;
    int32 size = 0;
};

FBinaryArchive::FBinaryArchive(FStream* stream, bool writing)
    : FArchive(stream, writing), startPosition(0), objectTable(nullptr), classTable(nullptr), writtenMap(nullptr)
{
    tag = 0;
    // Only the containers of one direction exist, so each method must check the direction before
    // it touches them.
    if (writing) {
        writtenMap = new std::unordered_map<const void*, int32, std::hash<const void*>, FBinaryWrittenSame>();
    } else {
        objectTable = new CmTSortedArray<FBinaryObjectEntry, FBinaryObjectOrder>(4096, 4096);
        classTable = new CmTSortedArray<FBinaryClassEntry, FBinaryClassOrder>(100, 100);
    }
    startPosition = stream ? int32(stream->tell()) : 0;
}

FBinaryArchive::~FBinaryArchive()
{
    if (objectTable) {
        for (int32 i = objectTable->getCount() - 1; i >= 0; --i) {
            FBinaryObjectEntry& entry = *objectTable->at(i);
            if (!entry.object)
                continue;
            // With a releaseCount of 2 the object is released three times here: twice for
            // addObjectReference and once for the table.
            for (int16 n = 0; n < entry.releaseCount; ++n)
                entry.object->decRef();
            entry.object->decRef(); // the table's own hold
        }
    }
    delete objectTable;
    delete classTable;
    delete writtenMap;
}

int32 FBinaryArchive::relativePosition() { return int32(stream->tell()) - startPosition; }

// ---- writing ----

int32 FBinaryArchive::writtenOffset(const void* pointer) const
{
    // 0 is also the true offset of a class defined at the very start, so callers ask
    // writtenMap->count first to tell it from "not written".
    if (!writtenMap || !pointer)
        return 0;
    auto found = writtenMap->find(pointer);
    return found != writtenMap->end() ? found->second : 0;
}

// Objects and class records share the map, and emplace keeps the first offset of a pointer. The
// map holds no reference: an object must stay alive while the archive writes, or a new one at the
// same address would be taken for it.
void FBinaryArchive::noteWritten(const void* pointer, int32 offset) { writtenMap->emplace(pointer, offset); }

bool FBinaryArchive::writeDefinition(const CmClassRecord* record, int32 marker)
{
    // Taken before the marker is written, since the reader enters the definition under its
    // marker's position.
    int32 offset = relativePosition();
    bool ok = stream->writeInt32(marker) && stream->writeStr(record->getArchiveName()) &&
              stream->writeInt16(int16(record->getVersion()));
    noteWritten(record, offset);
    return ok;
}

bool FBinaryArchive::writeClassReference(const CmClassRecord* record)
{
    if (!record)
        return false;
    if (writtenMap->count(record) != 0)
        return stream->writeInt32(int32(uint32(writtenOffset(record)) | fbad::kBinaryBackReferenceBit));
    bool ok = true;
    // Bases go out before the class, nearest parent first, so that the reader has their versions
    // for getClassTag before the object loads. The walk stops at the first base already written,
    // because its own bases were written along with it.
    for (const CmClassRecord* base = record->getParent(); base; base = base->getParent()) {
        if (writtenMap->count(base) != 0)
            break;
        ok = writeDefinition(base, fbad::kBinaryBaseMarker) && ok;
    }
    return writeDefinition(record, fbad::kBinaryClassMarker) && ok;
}

bool FBinaryArchive::writeObjectData(CmObject* object, bool allowReference)
{
    if (!writing || status != kArchiveOk || !stream)
        return false;
    if (!object)
        return stream->writeInt32(fbad::kBinaryNullMarker);
    if (allowReference && writtenMap->count(object) != 0)
        return stream->writeInt32(writtenOffset(object));
    // Entered before any byte is written, so an object refused for its depth leaves nothing in the
    // stream. Nulls and references have returned above and take no level.
    NestedObject level(*this);
    if (!level.isEntered()) {
        setStatus(kArchiveUnreadable); // the reader would refuse it
        return false;
    }
    if (!writeClassReference(object->getClassRecord())) {
        setStatus(kArchiveReadFailed);
        return false;
    }
    int64 sizeField = stream->tell();
    stream->writeInt32(0); // the size, filled in once the data is written
    // Noted before save runs: an object met again inside its own data then becomes an offset
    // instead of endless recursion. readObjectData refuses such a reference while the object is
    // still loading.
    if (allowReference)
        noteWritten(object, int32(sizeField) - startPosition);
    if (!object->save(*this)) {
        setStatus(kArchiveReadFailed);
        return false;
    }
    // The size leaves out its own four bytes: with the field at 40 and the end at 104, 60 is
    // written. The second seek returns to the end, where the next record must go.
    int64 end = stream->tell();
    stream->seek(sizeField, 0);
    bool ok = stream->writeInt32(int32(end - sizeField - 4));
    stream->seek(end, 0);
    return ok;
}

bool FBinaryArchive::writeClassHeader(const CmClassRecord* record)
{
    if (!writing || !stream || !writeClassReference(record))
        return false;
    // A size of 0 completes the form readClassReference expects; if the class is unknown to the
    // reader, passing over it moves nothing and the data after the header stays in place.
    stream->writeInt32(0);
    return true;
}

// ---- reading ----

const FBinaryClassEntry* FBinaryArchive::findClass(int32 offset) const
{
    FBinaryClassEntry key;
    key.offset = offset;
    int32 i = classTable->indexOfKey(key);
    return i >= 0 ? classTable->at(i) : nullptr;
}

int32 FBinaryArchive::indexOfObject(int32 offset) const
{
    FBinaryObjectEntry key;
    key.offset = offset;
    return objectTable->indexOfKey(key);
}

void FBinaryArchive::passOver(ClassReference& ref)
{
    // A negative remaining count sets no limit. Otherwise the size may reach the end exactly: with
    // 10 bytes left, 10 passes and 11 fails.
    const int64 left = stream->getRemaining();
    if (ref.size < 0 || (left >= 0 && ref.size > left)) {
        setStatus(kArchiveReadFailed); // a negative size would run back over data already read
    } else {
        stream->seek(ref.size, 1);
    }
    // Makes the reference look like a null object, so readObjectData returns null without a
    // further error.
    ref.record = nullptr;
    ref.marker = 0;
}

// Parses a definition outside the normal reading order. The caller has placed the stream at the
// marker and must put it back afterwards.
bool FBinaryArchive::readDefinitionAt(int32 offset, ClassReference& out)
{
    int32 marker = 0;
    if (!stream->readInt32(&marker) || (marker != fbad::kBinaryBaseMarker && marker != fbad::kBinaryClassMarker))
        return false;
    fbad::ReadText name(stream->readStr());
    int16 version = 0;
    if (!name.text || !stream->readInt16(&version))
        return false;
    if (marker == fbad::kBinaryClassMarker) {
        // Must be read though it is not used: a class marker is followed by a size, a base marker
        // is not.
        int32 earlierSize = 0; // belongs to the object that defined the class
        if (!stream->readInt32(&earlierSize))
            return false;
    }
    FBinaryClassEntry entry;
    entry.offset = offset;
    entry.record = CmClassRegistry::instance() ? CmClassRegistry::instance()->findRecord(name.text) : nullptr;
    entry.version = entry.record ? version : int16(-1);
    classTable->add(entry);
    out.record = entry.record;
    out.version = entry.version;
    return true;
}

// Leaves the stream at the object's data when a record is found. Null, an object reference and an
// unknown class all return true without a record; in the last case the data has already been
// passed over.
bool FBinaryArchive::readClassReference(ClassReference& out)
{
    out = ClassReference();
    CmClassRegistry* registry = CmClassRegistry::instance();
    int32 offset = relativePosition();
    if (!stream->readInt32(&out.marker)) {
        setStatus(kArchiveReadFailed);
        return false;
    }
    while (out.marker == fbad::kBinaryBaseMarker) {
        fbad::ReadText name(stream->readStr());
        if (!name.text) {
            setStatus(kArchiveClassMismatch);
            return false;
        }
        int16 version = 0;
        stream->readInt16(&version);
        FBinaryClassEntry entry;
        entry.offset = offset;
        entry.record = registry ? registry->findRecord(name.text) : nullptr;
        entry.version = entry.record ? version : int16(-1);
        classTable->add(entry);
        // Each definition is filed under its own marker's position, so the offset is taken again
        // before every marker.
        offset = relativePosition();
        if (!stream->readInt32(&out.marker)) {
            setStatus(kArchiveReadFailed);
            return false;
        }
    }
    // These two forms consist of the marker alone; no size follows.
    if (out.marker == fbad::kBinaryNullMarker || out.marker > 0)
        return true;
    if (out.marker == fbad::kBinaryClassMarker) {
        fbad::ReadText name(stream->readStr());
        if (!name.text)
            return false;
        int16 version = 0;
        stream->readInt16(&version);
        stream->readInt32(&out.size);
        FBinaryClassEntry entry;
        entry.offset = offset;
        entry.record = registry ? registry->findRecord(name.text) : nullptr;
        entry.version = entry.record ? version : int16(-1);
        classTable->add(entry);
        if (!entry.record) {
            passOver(out);
            return true;
        }
        out.record = entry.record;
        out.version = version;
        return true;
    }
    // A back reference to a class definition.
    if (!stream->readInt32(&out.size)) {
        setStatus(kArchiveReadFailed);
        return false;
    }
    // Clearing the top bit gives the definition's offset: 0x80000064 becomes 100.
    int32 target = int32(uint32(out.marker) & ~fbad::kBinaryBackReferenceBit);
    const FBinaryClassEntry* known = findClass(target);
    if (known) {
        out.record = known->record;
        out.version = known->version;
    } else {
        // The definition lies in data skipped before: read it where it stands.
        int64 resume = stream->tell();
        // Added in 64 bits, so a large offset cannot overflow.
        int64 at = int64(startPosition) + target;
        ClassReference found;
        // A definition must lie before the reference to it. Reading it also enters it in
        // classTable, so the next reference finds it without moving the stream.
        bool ok = target < offset && stream->seek(at, 0) == at && readDefinitionAt(target, found);
        // Returns to just behind the size, where this object's data starts, whether or not the
        // definition could be read.
        stream->seek(resume, 0);
        if (!ok) {
            setStatus(kArchiveReadFailed);
            return false;
        }
        out.record = found.record;
        out.version = found.version;
    }
    if (!out.record)
        passOver(out);
    return true;
}

CmObject* FBinaryArchive::readObjectData(const char* expectedClass, bool allowReference)
{
    const bool mustBeNew = takeNewOnly();
    if (writing || !stream)
        return nullptr;
    ClassReference ref;
    if (!readClassReference(ref)) {
        setStatus(kArchiveReadFailed);
        return nullptr;
    }
    if (!ref.record) {
        if (status != kArchiveOk || ref.marker == 0)
            return nullptr;
        if (ref.marker < 0) {
            setStatus(kArchiveReadFailed);
            return nullptr;
        }
        int32 i = indexOfObject(ref.marker);
        CmObject* object = i >= 0 ? objectTable->at(i)->object : nullptr;
        // Tested before mustBeNew, so a reference to an object still loading is an error in that
        // mode too.
        if (object && objectTable->at(i)->loading) {
            setStatus(kArchiveReadFailed); // an object that would be part of itself
            return nullptr;
        }
        if (mustBeNew)
            return nullptr; // a reference to an object read before is passed over
        // The table has no entry for an object that was skipped, failed to load or was read with
        // allowReference false.
        if (!object) {
            setStatus(kArchiveReadFailed);
            return nullptr;
        }
        if (!expectedClass || !object->isTypeOf(expectedClass)) {
            setStatus(kArchiveClassMismatch);
            return nullptr;
        }
        // The caller gets a reference of its own, just as it does for a newly made object.
        object->incRef();
        return object;
    }
    if (ref.size < 0) {
        setStatus(kArchiveReadFailed);
        return nullptr;
    }
    if (!ref.record->makesTypeOf(expectedClass)) {
        // Not what the caller takes: nothing is made; the object's data is passed over.
        setStatus(kArchiveClassMismatch);
        stream->seek(ref.size, 1);
        return nullptr;
    }
    CmObject* instance = ref.record->createInstance();
    if (!instance) {
        setStatus(kArchiveReadFailed);
        stream->seek(ref.size, 1);
        return nullptr;
    }
    if (expectedClass && !instance->isTypeOf(expectedClass)) {
        instance->decRef(); // a factory that makes another class than its record's
        setStatus(kArchiveClassMismatch);
        stream->seek(ref.size, 1);
        return nullptr;
    }
    int64 dataStart = stream->tell();
    int64 dataEnd = dataStart + ref.size;
    NestedObject level(*this);
    if (!level.isEntered()) {
        instance->decRef(); // deeper than any writer writes
        setStatus(kArchiveReadFailed);
        stream->seek(dataEnd, 0);
        return nullptr;
    }
    // The position of the size field, as the writer noted it: with the archive starting at 16 and
    // the data at 60, the entry goes under 40.
    int32 entryOffset = int32(dataStart) - startPosition - 4;
    if (allowReference) {
        FBinaryObjectEntry entry;
        entry.offset = entryOffset;
        entry.object = instance;
        entry.loading = true;
        // The table's hold; the reference from createInstance goes to the caller.
        instance->incRef();
        objectTable->add(entry);
    }
    int32 savedTag = tag;
    // While load runs, the tag is the version its class was stored with. Nested reads set their
    // own and restore this one on return.
    tag = ref.version;
    bool loaded = false;
    try {
        loaded = instance->load(*this);
    } catch (const std::bad_alloc&) {
        setStatus(kArchiveReadFailed); // an object the process cannot hold fails as a damaged one does
    }
    if (allowReference) {
        // Looked up again, because nested reads may have added and removed entries since.
        int32 i = indexOfObject(entryOffset);
        if (i >= 0)
            objectTable->at(i)->loading = false;
    }
    if (!loaded) {
        // Gives back everything taken for the instance: the counted references, the table's hold
        // and, below, the one from creation. Removing the entry keeps later references from
        // finding a half-loaded object.
        if (allowReference) {
            for (int32 i = objectTable->getCount() - 1; i >= 0; --i) {
                FBinaryObjectEntry& entry = *objectTable->at(i);
                if (entry.object == instance) {
                    for (int16 n = 0; n < entry.releaseCount; ++n)
                        instance->decRef();
                    instance->decRef();
                    objectTable->removeAt(i);
                    break;
                }
            }
        }
        instance->decRef();
        setStatus(kArchiveLoadFailed);
        stream->seek(dataEnd, 0);
        tag = savedTag;
        return nullptr;
    }
    // The stored size decides where the next record starts, so a load that reads less than was
    // saved does not disturb what follows.
    if (stream->tell() != dataEnd)
        stream->seek(dataEnd, 0);
    tag = savedTag;
    return instance;
}

bool FBinaryArchive::skipObject()
{
    if (writing || !stream)
        return false;
    ClassReference ref;
    if (!readClassReference(ref)) {
        setStatus(kArchiveReadFailed);
        return false;
    }
    // Without a record nothing is left to pass over: the stream already stands behind a null, a
    // reference or an unknown object.
    if (ref.record)
        passOver(ref);
    return getStatus() == kArchiveOk;
}

const CmClassRecord* FBinaryArchive::readClassHeader()
{
    if (writing || !stream)
        return nullptr;
    ClassReference ref;
    if (!readClassReference(ref)) {
        setStatus(kArchiveReadFailed);
        return nullptr;
    }
    // Unlike in readObjectData, the tag is not restored; it stays for the reads that follow the
    // header.
    if (ref.record)
        tag = ref.version;
    return ref.record;
}

int32 FBinaryArchive::getClassTag(const char* className)
{
    if (writing || !className)
        return 0;
    // Knows only classes whose definitions have been read so far, bases included. 0 can mean
    // either version 0 or a class not found.
    for (int32 i = 0; i < classTable->getCount(); ++i) {
        const FBinaryClassEntry& entry = *classTable->at(i);
        if (entry.record && std::strcmp(entry.record->getClassName(), className) == 0)
            return entry.version;
    }
    return 0;
}

bool FBinaryArchive::addObjectReference(CmObject* object)
{
    if (writing || !object)
        return false;
    for (int32 i = objectTable->getCount() - 1; i >= 0; --i) {
        FBinaryObjectEntry& entry = *objectTable->at(i);
        if (entry.object == object) {
            // Takes no reference itself: each call hands over one that already exists, which the
            // destructor or a failed load gives back.
            ++entry.releaseCount;
            return true;
        }
    }
    return false;
}

// ---- files ----

const FFileType& FBinaryArchive::getFileType()
{
    static const FFileType type("Ravelmont BIN File", "DATA", "bin", "bin", nullptr, nullptr);
    return type;
}

// Returns null for an empty name; otherwise the caller owns the path, which is why callers adopt
// it into a CmRef.
FNPath* FBinaryArchive::newObjectFilePath(const char* name, int32 folderKind, bool create)
{
    if (isEmptyText(name))
        return nullptr;
    FNPath* path = new FNPath(name, folderKind, FPath::kFile, nullptr, create);
    path->setFileType(getFileType());
    path->applyFileTypeExtension(false);
    return path;
}

bool FBinaryArchive::saveObjectToFile(const char* name, CmObject* object)
{
    if (!object)
        return false;
    auto path = CmRef<FNPath>::adopt(newObjectFilePath(name, FFolderLocations::kSettingsFolder, true));
    if (!path)
        return false;
    return FFileReplacement::write(
        path,
        [&](FStream& stream) {
            FBinaryArchive archive(&stream, true);
            // The status is checked as well, because a part may have failed to write although the
            // object's own save returned true.
            return object->save(archive) && archive.getStatus() == kArchiveOk;
        },
        nullptr, kStreamRead | kStreamWrite);
}

bool FBinaryArchive::loadObjectFromFile(const char* name, CmObject* object)
{
    if (!object)
        return false;
    FNFileSystem* files = FNFileSystem::instance();
    FStream* stream = nullptr;
    // The first file that opens is used; if its load then fails, the program folder is not tried.
    for (int32 kind : {int32(FFolderLocations::kSettingsFolder), int32(FFolderLocations::kProgramFolder)}) {
        auto path = CmRef<FNPath>::adopt(newObjectFilePath(name, kind, false));
        if (path && (stream = files->openStream(path, kStreamRead, nullptr)) != nullptr)
            break;
    }
    if (!stream)
        return false;
    bool loaded;
    {
        // The block ends the archive, and with it the holds on the objects read, before its stream
        // is closed.
        FBinaryArchive archive(stream, false);
        loaded = object->load(archive);
    }
    files->closeStream(stream);
    return loaded;
}

// Looks in the settings folder alone, so loadObjectFromFile may still find a file in the program
// folder when this returns false.
bool FBinaryArchive::objectFileExists(const char* name)
{
    auto path = CmRef<FNPath>::adopt(newObjectFilePath(name, FFolderLocations::kSettingsFolder, false));
    return path && FNFileSystem::instance()->exists(path);
}

// Leaves a file of the same name in the program folder, which later loads then fall back to.
bool FBinaryArchive::deleteObjectFile(const char* name)
{
    auto path = CmRef<FNPath>::adopt(newObjectFilePath(name, FFolderLocations::kSettingsFolder, false));
    return path && FNFileSystem::instance()->deleteFile(path);
}
