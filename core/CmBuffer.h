// A reference-counted object that holds one byte block: kept in containers, compared, cloned and written
// to binary archives (size, fill, then the whole allocated block).
#pragma once

#include "core/CmByteBuffer.h"
#include "core/CmObject.h"

class FStream;

class CmBuffer : public CmObject
{
    CM_CLASS(CmBuffer, CmObject)
public:
    CmBuffer() {}
    explicit CmBuffer(uint32 size) : block(size) {}
    CmBuffer(uint32 size, uint8 byte) : block(size, byte) {}
    CmBuffer(const void* bytes, uint32 length) : block(bytes, length) {}
    CmBuffer(const CmBuffer& other) : CmObject(other), block(other.block) {}
    // A copy of another buffer's block; null gives an empty buffer.
    explicit CmBuffer(const CmBuffer* other);
    ~CmBuffer() {}

    static CmObject* create() { return new CmBuffer(); }

    bool isEqual(const CmObject* other) const override;
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;

    // Reads size, fill and the block. False, with the block unchanged, when the stream ends early, the
    // stored size exceeds what the stream still holds, or the memory cannot be had.
    [[nodiscard]] bool readFromStream(FStream* stream);
    [[nodiscard]] bool writeToStream(FStream* stream);

    CmByteBuffer& getBlock() { return block; }
    const CmByteBuffer& getBlock() const { return block; }
    uint8* getData() const { return block.data; }
    uint32 getSize() const { return block.size; }
    uint32 getFill() const { return block.fill; }

private:
    CmByteBuffer block;
};
