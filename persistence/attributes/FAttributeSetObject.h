// A reference-counted value set offered to components through FAttributeSetInterface.
#pragma once

#include "core/CmObject.h"
#include "persistence/attributes/FAttributeSet.h"
#include "persistence/attributes/FAttributeSetInterface.h"

class FAttributeSetObject : public CmObject, public FAttributeSetInterface
{
    // No record of its own: it answers CmObject's record and name.
    CM_CLASS_AS_BASE(FAttributeSetObject, CmObject)
public:
    // A set of its own, released with the object.
    FAttributeSetObject();
    // Wraps the caller's set, which must outlive the object.
    explicit FAttributeSetObject(FAttributeSet* set);
    ~FAttributeSetObject();

    // The creation function offered to components: a new empty set's interface, one reference.
    static FInterface* createHostInstance();

    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    uint32 CM_COMCALL addRef() override { return CmObject::addRef(); }
    uint32 CM_COMCALL release() override { return CmObject::release(); }

    bool CM_COMCALL setInt(const char* name, int64 value) override;
    bool CM_COMCALL getInt(const char* name, int64* out) override;
    int64 CM_COMCALL getIntValue(const char* name) override;
    bool CM_COMCALL setFloat(const char* name, double value) override;
    bool CM_COMCALL getFloat(const char* name, double* out) override;
    double CM_COMCALL getFloatValue(const char* name) override;
    bool CM_COMCALL setString(const char* name, const char* text) override;
    const char* CM_COMCALL getString(const char* name) override;
    bool CM_COMCALL contains(const char* name) override;
    bool CM_COMCALL remove(const char* name) override;
    bool CM_COMCALL isEmpty() override;
    int32 CM_COMCALL copyTo(FAttributeSetInterface* target) override;
    bool CM_COMCALL setBinary(const char* name, const void* data, uint32 size) override;
    const void* CM_COMCALL getBinaryData(const char* name, uint32 minimum) override;
    bool CM_COMCALL getBinary(const char* name, const void** data, uint32* size) override;
    bool CM_COMCALL setObject(const char* name, FInterface* object) override;
    CmObject* CM_COMCALL getObject(const char* name) override;

    FAttributeSet* getSet() const { return set; }
    FAttributeSetInterface* getInterface() { return this; }

private:
    FAttributeSetObject(const FAttributeSetObject&) = delete;

    FAttributeSet* set;
    bool ownsSet;
};
