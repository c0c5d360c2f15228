/*
 * Stores typed values under integer ids in one ordered array, which the first insertion creates;
 * lookups on an empty set create nothing. The number and text setters share findOrAdd, then write
 * into the entry it returns. Objects take a separate path, because a null removes the entry and a
 * failed insertion must not release the caller's reference.
 */
#include "persistence/attributes/FIntAttributeSet.h"

#include "core/containers/CmOrderedArray.h"
#include "persistence/attributes/FAttributeValue.h"

FIntAttributeSet::~FIntAttributeSet()
{
    if (array)
        array->decRef();
}

CmOrderedArray* FIntAttributeSet::getArray()
{
    if (!array) {
        array = new CmOrderedArray(0, 10);
        // The array owns its entries, so removing one or releasing the array releases them.
        array->setOwnership(1);
    }
    return array;
}

int32 FIntAttributeSet::countEntries() const { return array ? array->getCount() : 0; }

FIntIDAttribute* FIntAttributeSet::entryAt(int32 index) const
{
    return array ? static_cast<FIntIDAttribute*>(array->at(index)) : nullptr;
}

FIntIDAttribute* FIntAttributeSet::find(uint32 id) const
{
    if (!array)
        return nullptr;
    // A temporary entry serves as the search key; the array orders entries by id, so its value of
    // 0 plays no part.
    FIntIDAttribute key(id, 0);
    return static_cast<FIntIDAttribute*>(array->find(&key));
}

int32 FIntAttributeSet::indexOf(uint32 id) const
{
    if (!array)
        return -1;
    FIntIDAttribute key(id, 0);
    return array->findIndex(&key);
}

// The owner bits apply to a new entry only; an existing one keeps its own.
FIntIDAttribute* FIntAttributeSet::findOrAdd(uint32 id, uint8 ownerBits)
{
    FIntIDAttribute* entry = find(id);
    if (entry)
        return entry;
    entry = new FIntIDAttribute(id, ownerBits);
    if (!getArray()->add(entry)) {
        entry->decRef();
        return nullptr;
    }
    return entry;
}

bool FIntAttributeSet::setInt(uint32 id, int64 value, uint8 ownerBits)
{
    if (FIntIDAttribute* entry = findOrAdd(id, ownerBits))
        entry->setInt(value);
    return true;
}

bool FIntAttributeSet::setFloat(uint32 id, double value, uint8 ownerBits)
{
    if (FIntIDAttribute* entry = findOrAdd(id, ownerBits))
        entry->setFloat(value);
    return true;
}

bool FIntAttributeSet::setString(uint32 id, const char* text, bool share, uint8 ownerBits)
{
    if (FIntIDAttribute* entry = findOrAdd(id, ownerBits))
        entry->setString(text, share);
    return true;
}

bool FIntAttributeSet::setObject(uint32 id, CmObject* object, int32 ownership, uint8 ownerBits)
{
    uint16 bits = ownership == 1 ? uint16(kAttrOwned) : ownership == 2 ? uint16(kAttrShared) : uint16(0);
    int32 index = indexOf(id);
    if (index >= 0) {
        if (object)
            static_cast<FIntIDAttribute*>(array->at(index))->setHeldObject(object, bits);
        else
            array->removeAt(index);
        return true;
    }
    // Nothing to remove, and returning here avoids creating the array.
    if (!object)
        return true;
    auto entry = new FIntIDAttribute(id, ownerBits);
    entry->setObject(object, bits);
    if (!getArray()->add(entry)) {
        // An owned object is detached first, so that releasing the entry leaves the caller's
        // reference alone. A shared reference was the entry's own and goes with it.
        if (bits == kAttrOwned)
            entry->detachObject();
        entry->decRef();
    }
    return true;
}
