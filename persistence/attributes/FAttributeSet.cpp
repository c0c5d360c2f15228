/*
 * Keeps named values in one sorted array of FStringIDAttribute entries, which is created when
 * something first has to be stored. The typed setters find the entry of a name or add one and then
 * pass the value on to it, while the getters look the entry up and let it convert. The object and
 * interface setters also treat null as removal. Saving writes a count and then the entries that
 * archives may see; loading collects entries in a vector first, so that order and duplicate names
 * are settled once, in addRead.
 */
#include "persistence/attributes/FAttributeSet.h"

#include "core/containers/CmOrderedArray.h"
#include "persistence/attributes/FAttributeValue.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FStream.h"

#include <algorithm>

namespace fattributeset_detail {

// Turns the ownership argument of setObject and setInterface into value flags: 1 gives kAttrOwned,
// 2 gives kAttrShared, and other numbers give 0, a pointer held without a reference.
uint16 valueBitsOf(int32 ownership)
{
    return ownership == 1 ? uint16(kAttrOwned) : ownership == 2 ? uint16(kAttrShared) : uint16(0);
}

// Entries that archives never see: transient values and raw pointers.
bool isTransient(const FStringIDAttribute* entry)
{
    // Interface values fall under the first test as well, because FAttributeValue::setInterface
    // sets kAttrOwnerBit1.
    return (entry->getFlags() & kAttrOwnerBit1) || entry->getType() == kAttrPointer;
}

} // namespace fattributeset_detail

namespace fasd = fattributeset_detail;

FAttributeSet::FAttributeSet(const FAttributeSet& other) : array(nullptr)
{
    if (other.array) {
        getArray();
        copyEntriesFrom(other);
    }
}

// An array that already exists is emptied and refilled rather than replaced, so the result of an
// earlier getArray stays in use unless the source has no array.
FAttributeSet& FAttributeSet::operator=(const FAttributeSet& other)
{
    // Without this test the removeAll below would destroy the very entries that are to be copied.
    if (this == &other)
        return *this;
    if (array)
        array->removeAll();
    if (!other.array) {
        if (array) {
            array->decRef();
            array = nullptr;
        }
        return *this;
    }
    // copyEntriesFrom touches this set's array only when the source has entries, so an empty
    // source needs no array here.
    if (!array && other.array->getCount() > 0)
        getArray();
    copyEntriesFrom(other);
    return *this;
}

FAttributeSet::~FAttributeSet()
{
    if (array)
        array->decRef();
}

void FAttributeSet::copyEntriesFrom(const FAttributeSet& other)
{
    int32 n = other.array->getCount();
    for (int32 i = 0; i < n; ++i) {
        auto entry = static_cast<FStringIDAttribute*>(other.array->at(i));
        if (!entry || (entry->getFlags() & kAttrOwnerBit2))
            continue;
        // Each array owns its entries, so the set needs copies of its own; one that the array
        // refuses is released here.
        CmObject* copy = entry->clone();
        if (!array->add(copy))
            copy->decRef();
    }
}

CmOrderedArray* FAttributeSet::getArray()
{
    if (!array) {
        array = new CmOrderedArray(0, 10);
        array->setOwnership(1);
    }
    return array;
}

int32 FAttributeSet::countEntries() const { return array ? array->getCount() : 0; }

FStringIDAttribute* FAttributeSet::entryAt(int32 index) const
{
    return array ? static_cast<FStringIDAttribute*>(array->at(index)) : nullptr;
}

FStringIDAttribute* FAttributeSet::find(const char* name) const
{
    if (!array)
        return nullptr;
    // The search key is an entry on the stack without a value, which is enough because
    // FStringIDAttribute::compare looks at the name alone.
    FStringIDAttribute key(name, 0);
    return static_cast<FStringIDAttribute*>(array->find(&key));
}

int32 FAttributeSet::indexOf(const char* name) const
{
    if (!array)
        return -1;
    FStringIDAttribute key(name, 0);
    return array->findIndex(&key);
}

// The owner bits go only into an entry made here. One found under the name keeps its flags and,
// until the caller sets it, its old value.
FStringIDAttribute* FAttributeSet::findOrAdd(const char* name, uint8 ownerBits)
{
    FStringIDAttribute* entry = find(name);
    if (entry)
        return entry;
    entry = new FStringIDAttribute(name, ownerBits);
    if (!getArray()->add(entry)) {
        entry->decRef();
        return nullptr;
    }
    return entry;
}

bool FAttributeSet::setInt(const char* name, int64 value, uint8 ownerBits)
{
    if (FStringIDAttribute* entry = findOrAdd(name, ownerBits))
        entry->setInt(value);
    return true;
}

bool FAttributeSet::getInt(const char* name, int64& out) const
{
    FStringIDAttribute* entry = find(name);
    if (!entry)
        return false;
    out = entry->getInt();
    return true;
}

bool FAttributeSet::setFloat(const char* name, double value, uint8 ownerBits)
{
    if (FStringIDAttribute* entry = findOrAdd(name, ownerBits))
        entry->setFloat(value);
    return true;
}

bool FAttributeSet::getFloat(const char* name, double& out) const
{
    FStringIDAttribute* entry = find(name);
    if (!entry)
        return false;
    out = entry->getFloat();
    return true;
}

double FAttributeSet::getFloatValue(const char* name) const
{
    FStringIDAttribute* entry = find(name);
    return entry ? entry->getFloat() : 0.0;
}

bool FAttributeSet::setString(const char* name, const char* text, bool share, uint8 ownerBits)
{
    if (FStringIDAttribute* entry = findOrAdd(name, ownerBits))
        entry->setString(text, share);
    return true;
}

bool FAttributeSet::setPointer(const char* name, void* pointer, uint8 ownerBits)
{
    // The added 1 reaches only a new entry. An entry that already existed keeps its flags, and
    // isTransient then recognises it by its pointer type.
    if (FStringIDAttribute* entry = findOrAdd(name, uint8(ownerBits | 1)))
        entry->setPointer(pointer);
    return true;
}

bool FAttributeSet::setObject(const char* name, CmObject* object, int32 ownership, uint8 ownerBits)
{
    // The code below uses the array directly, so it has to exist first, even for a removal that
    // finds nothing.
    getArray();
    uint16 bits = fasd::valueBitsOf(ownership);
    int32 index = indexOf(name);
    if (index >= 0) {
        // This is setHeldObject and not setObject because the caller may hand over a further
        // reference to the object the entry already holds.
        if (object)
            static_cast<FStringIDAttribute*>(array->at(index))->setHeldObject(object, bits);
        else
            array->removeAt(index);
        return true;
    }
    if (!object)
        return true;
    auto entry = new FStringIDAttribute(name, ownerBits);
    entry->setObject(object, bits);
    if (!array->add(entry)) {
        if (bits == kAttrOwned)
            entry->detachObject(); // the caller keeps its reference
        // For a shared object, releasing the entry also gives back the reference that its
        // setObject took.
        entry->decRef();
    }
    return true;
}

bool FAttributeSet::setInterface(const char* name, FInterface* object, int32 ownership, uint8 ownerBits)
{
    getArray();
    uint16 bits = fasd::valueBitsOf(ownership);
    int32 index = indexOf(name);
    if (index >= 0) {
        if (object)
            static_cast<FStringIDAttribute*>(array->at(index))->setInterface(object, bits);
        else
            array->removeAt(index);
        return true;
    }
    if (!object)
        return true;
    auto entry = new FStringIDAttribute(name, ownerBits);
    entry->setInterface(object, bits);
    if (!array->add(entry))
        entry->decRef();
    return true;
}

CmObject* FAttributeSet::getObject(const char* name, const char* className) const
{
    FStringIDAttribute* entry = find(name);
    if (!entry)
        return nullptr;
    CmObject* object = resolveArchivedObject(entry->getObject(), className);
    if (!object)
        return nullptr;
    if (className && !object->isTypeOf(className))
        return nullptr;
    return object;
}

bool FAttributeSet::remove(const char* name)
{
    int32 index = indexOf(name);
    // indexOf answers -1 while there is no array, so the null pointer is not followed.
    return index >= 0 && array->removeAt(index);
}

void FAttributeSet::removeAll()
{
    if (array)
        array->removeAll();
}

bool FAttributeSet::save(FArchive& archive) const
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    int32 n = countEntries();
    int32 written = 0;
    // The count stands ahead of the entries, so this pass must apply the same test as the writing
    // pass: with five entries, two of them transient, 3 is written and three entries follow.
    for (int32 i = 0; i < n; ++i)
        if (!fasd::isTransient(entryAt(i)))
            ++written;
    if (!stream->writeInt32(written))
        return false;
    for (int32 i = 0; i < n; ++i) {
        FStringIDAttribute* entry = entryAt(i);
        if (!fasd::isTransient(entry) && !entry->save(archive))
            return false;
    }
    return archive.getStatus() == kArchiveOk;
}

// An entry that fails with kArchiveReadFailed or kArchiveLoadFailed is dropped, the status is
// reset and reading goes on, so a count of 3 with one such failure keeps two entries and can still
// answer true. A failure with another status ends the loop, even kArchiveOk, which
// FAttributeValue::load leaves for a type it does not know. Entries read before that are still
// added.
bool FAttributeSet::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    int32 n = 0;
    if (!stream->readInt32(&n))
        return false;
    // A count of zero leaves the present entries in place.
    if (n > 0) {
        getArray()->removeAll();
    }
    // The entries go in at once, whichever way the read ends.
    std::vector<FStringIDAttribute*> read;
    bool ended = true;
    for (int32 i = 0; i < n; ++i) {
        auto entry = new FStringIDAttribute();
        if (entry->load(archive)) {
            read.push_back(entry);
            continue;
        }
        entry->decRef();
        int32 status = archive.getStatus();
        if (status != kArchiveReadFailed && status != kArchiveLoadFailed) {
            ended = false;
            break;
        }
        archive.resetStatus();
    }
    addRead(read);
    return ended && archive.getStatus() == kArchiveOk;
}

void FAttributeSet::addRead(std::vector<FStringIDAttribute*>& read)
{
    if (read.empty())
        return;
    // A name read twice keeps the later value.
    std::stable_sort(read.begin(), read.end(),
                     [](const FStringIDAttribute* a, const FStringIDAttribute* b) { return a->compare(b) < 0; });
    // Equal names are now neighbours in the order read, so only the last of a run is kept: b=1,
    // a=2, b=3 sorts to a=2, b=1, b=3, and b=1 is released.
    std::vector<CmObject*> kept;
    for (size_t i = 0; i < read.size(); ++i) {
        if (i + 1 < read.size() && read[i]->compare(read[i + 1]) == 0)
            read[i]->decRef();
        else
            kept.push_back(read[i]);
    }
    // Once accepted, the entries belong to the array; after a refusal the references are still
    // held here and must be dropped.
    if (!getArray()->addBatch(kept.data(), int32(kept.size())))
        for (CmObject* entry : kept)
            entry->decRef();
}
