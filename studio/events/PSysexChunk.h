// The bytes of a system-exclusive message (normally F0 ... F7), shared by the events that copy it.
#pragma once

#include "core/CmBuffer.h"

class PSysexChunk : public CmObject
{
    CM_CLASS (PSysexChunk, CmObject)
public:
    PSysexChunk() {}
    PSysexChunk(const PSysexChunk& other) : CmObject(other), bytes(other.bytes) {}
    ~PSysexChunk() {}

    static CmObject* create() { return new PSysexChunk(); }

    // The block grows in steps of 32 bytes; false when the byte could not be stored.
    bool appendByte(uint8 byte) { return appendBytes(&byte, 1); }
    bool appendBytes(const uint8* data, uint32 count);
    uint32 getByteCount() const { return bytes.getFill(); }
    const uint8* getData() const { return bytes.getData(); }
    // 0 at or beyond the length.
    uint8 byteAt(uint32 index) const { return index < getByteCount() ? bytes.getData()[index] : 0; }
    // The last byte is F7.
    bool isComplete() const { return getByteCount() > 0 && byteAt(getByteCount() - 1) == 0xF7; }

private:
    CmBuffer bytes;
};
