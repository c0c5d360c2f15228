// Dictionary of associations hashed by their keys, with the reference rules of CmDictionaryBase.
#pragma once

#include "core/containers/CmDictionaryBase.h"
#include "core/containers/CmHashTable.h"

class CmHashDictionary : public CmDictionaryBase<CmHashTable>
{
    CM_CLASS(CmHashDictionary, CmHashTable)
public:
    explicit CmHashDictionary(int32 buckets = 10) : CmDictionaryBase(buckets) {}
    // The other's bucket count and mode, then its entries (in mode 1 clones of keys and values).
    CmHashDictionary(const CmHashDictionary& other);
    ~CmHashDictionary();

    static CmObject* create() { return new CmHashDictionary(10); }

    void removeAll() override;

    CmHashDictionary& assign(const CmHashDictionary& other);
};
