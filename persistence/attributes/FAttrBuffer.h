// A byte-block member that refers to the caller's bytes; it never frees them.
#pragma once

#include "core/CmObject.h"

class FAttrBuffer : public CmObject
{
    CM_CLASS_UNREGISTERED(FAttrBuffer, CmObject)
public:
    FAttrBuffer(const void* data = nullptr, uint32 size = 0) : data(data), size(size) {}
    // The same pointer and size; the bytes are not copied.
    FAttrBuffer(const FAttrBuffer& other) : CmObject(other), data(other.data), size(other.size) {}
    ~FAttrBuffer() {}

    const void* getData() const { return data; }
    uint32 getSize() const { return size; }

private:
    const void* data;
    uint32 size;
};
