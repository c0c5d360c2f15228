// An address as a dictionary key: ordered by the address, never dereferenced or counted.
#pragma once

#include "core/CmObject.h"

class FPointer : public CmObject
{
    CM_CLASS(FPointer, CmObject)
public:
    explicit FPointer(const void* pointer = nullptr) : pointer(pointer) {}
    FPointer(const FPointer& other) : CmObject(other), pointer(other.pointer) {}
    ~FPointer() {}

    static CmObject* create() { return new FPointer(); }

    // 1 when this address is above the other's, -1 below, 0 equal.
    int32 compare(const CmObject* other) const override;

    const void* pointer;
};
