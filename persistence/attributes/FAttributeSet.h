// A small dictionary of typed values keyed by text: the attributes of messages, the values of a settings
// group, the parameters of commands. One pointer wide; the sorted array of entries is made on first use.
// Names are case-sensitive and held at most once; the entries stand in byte order of their names.
#pragma once

#include "core/CmTypes.h"

#include <vector>

class CmObject;
class CmOrderedArray;
class FArchive;
class FInterface;
class FStringIDAttribute;

class FAttributeSet
{
public:
    FAttributeSet() : array(nullptr) {}
    // Entries flagged kAttrOwnerBit2 are left out of copies.
    FAttributeSet(const FAttributeSet& other);
    FAttributeSet& operator=(const FAttributeSet& other);
    ~FAttributeSet();

    // The entries (owned by the array), created on first use.
    CmOrderedArray* getArray();
    // The array, or null while none was made.
    CmOrderedArray* peekArray() const { return array; }
    int32 countEntries() const;
    FStringIDAttribute* entryAt(int32 index) const;

    FStringIDAttribute* find(const char* name) const;
    int32 indexOf(const char* name) const;

    bool setInt(const char* name, int64 value, uint8 ownerBits = 0);
    bool getInt(const char* name, int64& out) const;
    bool setFloat(const char* name, double value, uint8 ownerBits = 0);
    bool getFloat(const char* name, double& out) const;
    double getFloatValue(const char* name) const;
    // share true keeps the caller's pointer (which must outlive the entry); false copies the text.
    bool setString(const char* name, const char* text, bool share = false, uint8 ownerBits = 0);
    // A raw pointer: never counted, never archived (the entry always carries kAttrOwnerBit1).
    bool setPointer(const char* name, void* pointer, uint8 ownerBits = 0);
    // ownership 1 takes over the caller's reference, 2 takes one of its own, else a plain pointer.
    // A null object removes the entry.
    bool setObject(const char* name, CmObject* object, int32 ownership, uint8 ownerBits = 0);
    // ownership 2 adds a COM reference; anything else holds the pointer without one. Null removes.
    bool setInterface(const char* name, FInterface* object, int32 ownership, uint8 ownerBits = 0);
    // The object (or the framework object behind an interface) when it is of the class (null: any class);
    // no reference is added. An archived object's placeholder makes its object only for a reader that
    // names the class it takes (a base class where several are allowed); without one it answers only an
    // object made before.
    CmObject* getObject(const char* name, const char* className = nullptr) const;
    bool remove(const char* name);
    void removeAll();

    // int32 count, then each entry not flagged kAttrOwnerBit1 nor a raw pointer.
    bool save(FArchive& archive) const;
    bool load(FArchive& archive);

private:
    FStringIDAttribute* findOrAdd(const char* name, uint8 ownerBits);
    void copyEntriesFrom(const FAttributeSet& other);
    // The entries a load read, in the order read, into the emptied array; the set holds them from then on.
    void addRead(std::vector<FStringIDAttribute*>& read);

    CmOrderedArray* array;
};
