// Dictionary of associations hashed by their keys; no two entries hold equal keys.
//
// As the other dictionaries: the dictionary holds one reference to each association (it creates those
// that `insert` stores, takes over those handed to `add`) and releases it when the entry is removed. The
// ownership mode applies to keys and values: mode 0 refers to them, mode 1 takes over the caller's
// references, mode 2 counts one of its own; removal releases them by the mode.
#pragma once

#include "core/containers/CmAssociation.h"
#include "core/containers/CmHashTable.h"

class CmHashDictionary : public CmHashTable
{
    CM_CLASS(CmHashDictionary, CmHashTable)
public:
    explicit CmHashDictionary(int32 buckets = 10) : CmHashTable(buckets) {}
    // The other's bucket count and mode, then its entries (in mode 1 clones of keys and values).
    CmHashDictionary(const CmHashDictionary& other);
    ~CmHashDictionary();

    static CmObject* create() { return new CmHashDictionary(10); }

    // Stores an association; false for a non-association, a missing key or a key already present.
    bool add(CmObject* association) override;
    // Remove the entry entirely: the association, its key and its value.
    bool removeCurrent(CmIterator& iterator) override;
    bool removeAt(int32 index) override;
    // Removes the entry of the key.
    bool remove(const CmObject* key) override;
    void removeAll() override;
    // The stored key equal to the given one (not the value); null when none.
    CmObject* find(const CmObject* key) const override;
    bool contains(const CmObject* key) const override;
    int32 occurrences(const CmObject* key) const override;

    CmHashDictionary& assign(const CmHashDictionary& other);

    // False (key and value untouched, still the caller's) when the key is null or present.
    bool insert(CmObject* key, CmObject* value);
    CmAssociation* findAssociation(const CmObject* key) const;
    CmObject* lookup(const CmObject* key) const;
    // Releases the old value by the mode and stores the new one, counted by the mode.
    bool replaceValue(const CmObject* key, CmObject* value);

protected:
    bool addCopyOf(CmObject* element, const CmContainer& source) override;

private:
    // Unlinks the entry (that very association) and releases it, its key and its value.
    bool removeEntry(CmAssociation* association);
    void releaseEntry(CmAssociation* association);
};
