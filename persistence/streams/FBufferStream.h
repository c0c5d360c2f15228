// A stream over the block of a caller's CmBuffer: the position is the buffer's fill, the readable data
// ends at the buffer's allocated size. The buffer is neither owned nor counted.
#pragma once

#include "persistence/streams/FStream.h"

class CmBuffer;

class FBufferStream : public FStream
{
    CM_CLASS(FBufferStream, FStream)
public:
    FBufferStream() : buffer(nullptr) {}
    explicit FBufferStream(CmBuffer* buffer) : buffer(buffer) {}
    FBufferStream(const FBufferStream& other) : FStream(other), buffer(other.buffer) {}
    ~FBufferStream() {}

    int64 read(void* data, int64 count) override;
    int64 write(const void* data, int64 count) override;
    // Mode 2 counts the offset back from the end of the block.
    int64 seek(int64 offset, int32 mode) override;
    int64 tell() override;
    void rewind() override;

    CmBuffer* getBuffer() const { return buffer; }

private:
    CmBuffer* buffer;
};
