// A value set keyed by 32-bit ids, kept sorted (unsigned); the array is made on first use and released
// with the set.
#pragma once

#include "core/CmTypes.h"

class CmObject;
class CmOrderedArray;
class FIntIDAttribute;

class FIntAttributeSet
{
public:
    FIntAttributeSet() : array(nullptr) {}
    ~FIntAttributeSet();

    CmOrderedArray* getArray();
    CmOrderedArray* peekArray() const { return array; }
    int32 countEntries() const;
    FIntIDAttribute* entryAt(int32 index) const;

    FIntIDAttribute* find(uint32 id) const;
    int32 indexOf(uint32 id) const;

    bool setInt(uint32 id, int64 value, uint8 ownerBits = 0);
    bool setFloat(uint32 id, double value, uint8 ownerBits = 0);
    bool setString(uint32 id, const char* text, bool share = false, uint8 ownerBits = 0);
    // ownership 1 takes over the caller's reference, 2 takes one of its own, else a plain pointer; a
    // null object removes the entry.
    bool setObject(uint32 id, CmObject* object, int32 ownership, uint8 ownerBits = 0);

private:
    FIntAttributeSet(const FIntAttributeSet&) = delete;
    FIntAttributeSet& operator=(const FIntAttributeSet&) = delete;

    FIntIDAttribute* findOrAdd(uint32 id, uint8 ownerBits);

    CmOrderedArray* array;
};
