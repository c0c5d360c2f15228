// Dictionary of associations in a doubly linked list, searched linearly by key (the keys' `isEqual`). No
// two entries hold equal keys.
//
// The dictionary holds one reference to each association: it creates those that `insert` stores, takes
// over those handed to `add` (in mode 2 `add` counts one of its own), and releases an association when
// its entry is removed. The ownership mode applies to keys and values: mode 0 refers to them, mode 1
// takes over the caller's references, mode 2 counts one of its own; removal releases them by the mode.
#pragma once

#include "core/containers/CmAssociation.h"
#include "core/containers/CmDLinkedList.h"

class CmDictionary : public CmDLinkedList
{
    CM_CLASS(CmDictionary, CmDLinkedList)
public:
    CmDictionary() {}
    // Takes the other's mode and copies its entries (in mode 1 clones of keys and values).
    CmDictionary(const CmDictionary& other);
    ~CmDictionary();

    static CmObject* create() { return new CmDictionary(); }

    // Stores an association; false for a non-association, a missing key or a key already present.
    bool add(CmObject* association) override;
    bool removeCurrent(CmIterator& iterator) override;
    // Removes the entry of the key.
    bool remove(const CmObject* key) override;
    bool removeAt(int32 index) override;
    void removeAll() override;
    // The stored key equal to the given one (not the value); null when none.
    CmObject* find(const CmObject* key) const override;
    bool contains(const CmObject* key) const override;
    int32 occurrences(const CmObject* key) const override;

    CmDictionary& assign(const CmDictionary& other);

    // False (key and value untouched, still the caller's) when the key is null or present.
    bool insert(CmObject* key, CmObject* value);
    CmAssociation* findAssociation(const CmObject* key) const;
    CmObject* lookup(const CmObject* key) const;
    // The key of the first entry whose value is not null and whose value's `isEqual` accepts the value.
    CmObject* keyOf(const CmObject* value) const;
    // Releases the old value by the mode and stores the new one, counted by the mode.
    bool replaceValue(const CmObject* key, CmObject* value);

protected:
    // Mode 1: a clone of the association (with clones of key and value); else a new entry of the same
    // key and value.
    bool addCopyOf(CmObject* element, const CmContainer& source) override;

private:
    // Unlinks the entry and releases its key, value and association.
    bool removeEntry(CmAssociation* association);
    void releaseEntry(CmAssociation* association);
};
