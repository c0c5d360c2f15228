// 16-byte identifiers of interfaces and classes, in the memory layout of a COM GUID.
#pragma once

#include "core/CmTypes.h"

// The raw 16 bytes, as COM-style interfaces receive them.
typedef char FUIDBytes[16];

class FUID
{
public:
    FUID();
    explicit FUID(const void* bytes16);
    FUID(uint32 l1, uint32 l2, uint32 l3, uint32 l4);
    FUID(const FUID& other);
    virtual ~FUID() {}

    FUID& operator=(const FUID& other);
    void assignBytes(const void* bytes16);
    bool operator==(const FUID& other) const;
    bool operator!=(const FUID& other) const { return !(*this == other); }
    bool operator==(const FUIDBytes other) const;

    bool isValid() const;
    bool generate();

    uint32 getLong1() const;
    uint32 getLong2() const;
    uint32 getLong3() const;
    uint32 getLong4() const;

    void toString(char* buffer33) const;
    bool fromString(const char* text);
    void toRegistryString(char* buffer39) const;
    bool fromRegistryString(const char* text);
    void print(char* buffer, int32 style) const;

    const char* bytes() const { return data; }
    char* bytes() { return data; }
    operator const char*() const { return data; }

    // True when the 16 bytes at a and b are equal.
    static bool equal(const void* a, const void* b);

protected:
    FUIDBytes data;
};

// Builds a static identifier from its four source words.
#define CM_DEFINE_IID(Class, l1, l2, l3, l4) const FUID Class::iid(l1, l2, l3, l4)
