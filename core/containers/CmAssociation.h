// A key/value pair: the entry of every dictionary. It never counts or releases its key and value; the
// dictionary that stores it decides their lifetime by its ownership mode.
#pragma once

#include "core/CmObject.h"

class CmAssociation : public CmObject
{
    CM_CLASS(CmAssociation, CmObject)
public:
    explicit CmAssociation(CmObject* key = nullptr, CmObject* value = nullptr) : key(key), value(value) {}
    // Key and value are clones of the other's (null stays null).
    CmAssociation(const CmAssociation& other);
    // Key and value become clones of the other's; the previous ones are left alone.
    CmAssociation& assign(const CmAssociation& other);

    static CmObject* create() { return new CmAssociation(); }

    // By the keys: false (compare -1) for null, a non-association or a missing key of this one.
    bool isEqual(const CmObject* other) const override;
    int32 compare(const CmObject* other) const override;
    // The key's hash, or the association's own when it has no key.
    int32 hash(int32 tableSize) const override;

    // The key, then the value, through the archive's object writer with back references.
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;

    CmObject* getKey() const { return key; }
    CmObject* getValue() const { return value; }
    void setKey(CmObject* object) { key = object; }
    void setValue(CmObject* object) { value = object; }

private:
    CmObject* key;
    CmObject* value;
};
