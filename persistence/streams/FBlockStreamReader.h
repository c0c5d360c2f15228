// Reads another stream in blocks and lets the reader move back and forth inside the last block without
// touching the other stream. Read-only. The target stands just after the buffered bytes; the reader
// holds a reference to it.
#pragma once

#include "core/CmByteBuffer.h"
#include "persistence/streams/FStream.h"

class FBlockStreamReader : public FStream
{
    CM_CLASS(FBlockStreamReader, FStream)
public:
    FBlockStreamReader();
    FBlockStreamReader(FStream* target, uint32 blockSize);
    FBlockStreamReader(const FBlockStreamReader& other);
    ~FBlockStreamReader();

    int64 read(void* buffer, int64 count) override;
    // Answers 0: the stream is read-only.
    int64 write(const void* buffer, int64 count) override;
    // Modes 0 and 1 only; inside the buffered bytes the target is not moved.
    int64 seek(int64 offset, int32 mode) override;
    int64 tell() override { return position; }
    void rewind() override { seek(0, 0); }
    // Flushes the target and drops the buffered bytes.
    bool flush() override;

    uint32 getBack() const { return back; }
    uint32 getAhead() const { return ahead; }

private:
    FBlockStreamReader& operator=(const FBlockStreamReader&) = delete;

    FStream* target;
    CmByteBuffer buffer;
    int64 position;
    uint32 back;
    uint32 ahead;
};
