// The bytes of a system-exclusive message (normally F0 ... F7), shared by the events that copy it. A chunk
// holds at most kMaxBytes bytes: appends beyond refuse, and stored forms that claim more are not read.
#pragma once

#include "core/CmBuffer.h"

class PSysexChunk : public CmObject
{
    CM_CLASS (PSysexChunk, CmObject)
public:
    enum : uint32 { kMaxBytes = 65536 };

    PSysexChunk() {}
    PSysexChunk(const PSysexChunk& other) : CmObject(other), bytes(other.bytes) {}
    ~PSysexChunk() {}

    static CmObject* create() { return new PSysexChunk(); }

    // The block grows in steps of 32 bytes; false when the bytes could not be stored or would pass the
    // limit (nothing is appended then).
    bool appendByte(uint8 byte) { return appendBytes(&byte, 1); }
    bool appendBytes(const uint8* data, uint32 count);
    uint32 getByteCount() const { return bytes.getFill(); }
    const uint8* getData() const { return bytes.getData(); }
    // 0 at or beyond the length.
    uint8 byteAt(uint32 index) const { return index < getByteCount() ? bytes.getData()[index] : 0; }
    // The last byte is F7.
    bool isComplete() const { return getByteCount() > 0 && byteAt(getByteCount() - 1) == 0xF7; }

    // Binary form: uint32 length, the length again, then the bytes. Loading refuses a length above the
    // limit and a stream that ends early, and then leaves the chunk empty.
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;
    // "ChunkSize0" and "Chunk0"; restoring reads "ChunkCounter" chunks (one when absent), refusing sizes
    // beyond the stored bytes or the limit.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    CmBuffer bytes;
};
