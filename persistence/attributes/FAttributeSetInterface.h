// The COM-style face of a host-owned value set: components keep named integers, doubles, texts, byte
// blocks and objects in it.
#pragma once

#include "core/FInterface.h"

class CmObject;

class FAttributeSetInterface : public FInterface
{
public:
    virtual bool CM_COMCALL setInt(const char* name, int64 value) = 0;
    virtual bool CM_COMCALL getInt(const char* name, int64* out) = 0;
    virtual int64 CM_COMCALL getIntValue(const char* name) = 0;
    virtual bool CM_COMCALL setFloat(const char* name, double value) = 0;
    virtual bool CM_COMCALL getFloat(const char* name, double* out) = 0;
    virtual double CM_COMCALL getFloatValue(const char* name) = 0;
    virtual bool CM_COMCALL setString(const char* name, const char* text) = 0;
    virtual const char* CM_COMCALL getString(const char* name) = 0;
    virtual bool CM_COMCALL contains(const char* name) = 0;
    virtual bool CM_COMCALL remove(const char* name) = 0;
    virtual bool CM_COMCALL isEmpty() = 0;
    // Integers, doubles and texts go to the target under their names; answers the number of entries.
    virtual int32 CM_COMCALL copyTo(FAttributeSetInterface* target) = 0;
    virtual bool CM_COMCALL setBinary(const char* name, const void* data, uint32 size) = 0;
    // The bytes when at least `minimum` are stored; they stay owned by the set.
    virtual const void* CM_COMCALL getBinaryData(const char* name, uint32 minimum) = 0;
    virtual bool CM_COMCALL getBinary(const char* name, const void** data, uint32* size) = 0;
    virtual bool CM_COMCALL setObject(const char* name, FInterface* object) = 0;
    // No reference is added.
    virtual CmObject* CM_COMCALL getObject(const char* name) = 0;

    static const FUID iid;
    static const FUID iid2;

protected:
    ~FAttributeSetInterface() {}
};
