// Dictionary of associations in a B-tree, ordered by their keys' `compare`; no two entries hold equal
// keys. It follows the protocol of `CmDictionary`: the dictionary holds one reference to each association
// (it creates those that `insert` stores and takes over those handed to `add`; in mode 2 `add` counts one
// of its own), and the ownership mode applies to keys and values. Every removal destroys the entry's
// association and releases its key and value by the mode.
#pragma once

#include "core/containers/CmAssociation.h"
#include "core/containers/CmBTree.h"

class CmBTreeDictionary : public CmBTree
{
    CM_CLASS(CmBTreeDictionary, CmBTree)
public:
    explicit CmBTreeDictionary(int32 order = 3) : CmBTree(order) {}
    // The other's order and mode, then its entries (in mode 1 clones of keys and values).
    CmBTreeDictionary(const CmBTreeDictionary& other);
    ~CmBTreeDictionary();

    static CmObject* create() { return new CmBTreeDictionary(); }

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

    CmBTreeDictionary& assign(const CmBTreeDictionary& other);

    // False (key and value untouched, still the caller's) when the key is null or present.
    bool insert(CmObject* key, CmObject* value);
    CmAssociation* findAssociation(const CmObject* key) const;
    CmObject* lookup(const CmObject* key) const;
    // Releases the old value by the mode and stores the new one, counted by the mode.
    bool replaceValue(const CmObject* key, CmObject* value);

protected:
    // Mode 1: a clone of the association (with clones of key and value); else a new entry of the same
    // key and value.
    bool addCopyOf(CmObject* element, const CmContainer& source) override;

private:
    // Unlinks the association and releases its key, value and the association itself.
    bool removeEntry(CmAssociation* association);
    void releaseEntry(CmAssociation* association);
};
