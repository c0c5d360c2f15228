// The settings store as components reach it: typed values by group and key. It is the second base of the
// settings pool; its COM entries are the pool's (the process-wide pool counts no references through them).
// Group and key are zero-terminated 8-bit texts.
#pragma once

#include "core/FInterface.h"

class FDefaultsInterface : public FInterface
{
public:
    virtual bool CM_COMCALL setInt(const char* group, const char* key, int32 value) = 0;
    virtual bool CM_COMCALL getInt(const char* group, const char* key, int32* out) = 0;
    virtual bool CM_COMCALL setFloat(const char* group, const char* key, double value) = 0;
    virtual bool CM_COMCALL getFloat(const char* group, const char* key, double* out) = 0;
    // The text is copied.
    virtual bool CM_COMCALL setString(const char* group, const char* key, const char* text) = 0;
    // Null when missing.
    virtual const char* CM_COMCALL getString(const char* group, const char* key) = 0;
    // Takes over the caller's reference: a framework object is stored owned, any other interface as its
    // pointer (never released by the store).
    virtual bool CM_COMCALL setObject(const char* group, const char* key, FInterface* object) = 0;
    // The stored framework object or interface pointer, without a reference; null when none.
    virtual FInterface* CM_COMCALL getObject(const char* group, const char* key) = 0;

    static const FUID iid;
    static const FUID iid2; // a second identifier of the same interface

protected:
    ~FDefaultsInterface() {}
};
