// Dictionary of associations in a doubly linked list, searched linearly by key (the keys' `isEqual`), with
// the reference rules of CmDictionaryBase.
#pragma once

#include "core/containers/CmDLinkedList.h"
#include "core/containers/CmDictionaryBase.h"

class CmDictionary : public CmDictionaryBase<CmDLinkedList>
{
    CM_CLASS(CmDictionary, CmDLinkedList)
public:
    CmDictionary() {}
    // Takes the other's mode and copies its entries (in mode 1 clones of keys and values).
    CmDictionary(const CmDictionary& other);
    ~CmDictionary();

    static CmObject* create() { return new CmDictionary(); }

    void removeAll() override;

    CmDictionary& assign(const CmDictionary& other);

    // The key of the first entry whose value is not null and whose value's `isEqual` accepts the value.
    CmObject* keyOf(const CmObject* value) const;
};
