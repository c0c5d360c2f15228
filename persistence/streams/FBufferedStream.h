// Reads and writes another stream in fixed blocks through one block buffer. In read mode the buffer
// holds the block last read, kept across seeks until a read needs another block; in write mode it collects one dirty range per block, written
// when the position leaves the block, on flush, or before a large direct write. The stream holds a
// reference to its target. It does not flush when destroyed: writers call flush first.
#pragma once

#include "core/CmByteBuffer.h"
#include "persistence/streams/FStream.h"

class CmBufferPool;

class FBufferedStream : public FStream
{
    CM_CLASS(FBufferedStream, FStream)
public:
    // No target, no buffer, read mode: transfers answer 0.
    FBufferedStream();
    // The block comes from the pool when one is given and goes back to it with the stream.
    FBufferedStream(FStream* target, uint32 blockSize, bool writeMode, CmBufferPool* pool = nullptr);
    FBufferedStream(const FBufferedStream& other);
    ~FBufferedStream();

    int64 read(void* buffer, int64 count) override;
    int64 write(const void* buffer, int64 count) override;
    // Mode 2 counts from the end of the target (and of bytes not yet written there); -1 when the
    // target cannot tell its size.
    int64 seek(int64 offset, int32 mode) override;
    int64 tell() override { return position; }
    void rewind() override { seek(0, 0); }
    // Writes the dirty bytes of the block to the target.
    bool flush() override;
    void setObserver(UProgressNotifier* observer) override { this->observer = observer; }

    // Releases the old target and takes the new one with a reference, at the target's position.
    void setTarget(FStream* target);
    FStream* getTarget() const { return target; }
    bool hasBuffer() const { return blockSize > 0; }
    uint32 getBlockSize() const { return blockSize; }

private:
    FBufferedStream& operator=(const FBufferedStream&) = delete;

    bool aborted();
    // The target's size, -1 when it cannot tell; the target's position is kept.
    int64 targetSize();

    FStream* target;
    CmByteBuffer buffer; // its fill counts the valid bytes of the block
    uint32 blockSize;
    uint32 dirtyStart;
    uint32 blockIndex;
    int64 position;
    bool writeMode;
    bool dirty;
    UProgressNotifier* observer;
    CmBufferPool* pool;
};
