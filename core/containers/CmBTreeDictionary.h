// Dictionary of associations in a B-tree, ordered by their keys' `compare`, with the reference rules of
// CmDictionaryBase. Every removal destroys the entry's association and releases its key and value by the
// mode.
#pragma once

#include "core/containers/CmBTree.h"
#include "core/containers/CmDictionaryBase.h"

class CmBTreeDictionary : public CmDictionaryBase<CmBTree>
{
    CM_CLASS(CmBTreeDictionary, CmBTree)
public:
    explicit CmBTreeDictionary(int32 order = 3) : CmDictionaryBase(order) {}
    // The other's order and mode, then its entries (in mode 1 clones of keys and values).
    CmBTreeDictionary(const CmBTreeDictionary& other);
    ~CmBTreeDictionary();

    static CmObject* create() { return new CmBTreeDictionary(); }

    // Unlinks every entry, then releases them.
    void removeAll() override;

    CmBTreeDictionary& assign(const CmBTreeDictionary& other);
};
