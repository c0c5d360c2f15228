/*
 * Turns stream calls into copies and moves on a CmBuffer's block. The block's fill is the one
 * position, so whatever else changes the fill moves the stream too. Without a buffer, transfers
 * and positions answer 0.
 */
#include "persistence/streams/FBufferStream.h"

#include "core/CmBuffer.h"
#include "core/CmClassRecord.h"

#include <cstring>

CM_REGISTER_CLASS(FBufferStream, 0);

int64 FBufferStream::read(void* data, int64 count)
{
    if (!buffer || !data || count <= 0)
        return 0;
    CmByteBuffer& block = buffer->getBlock();
    if (block.fill >= block.size) {
        block.fill = 0;
        return 0;
    }
    uint32 left = block.size - block.fill;
    uint32 n = count < int64(left) ? uint32(count) : left;
    std::memcpy(data, block.data + block.fill, n);
    block.fill += n;
    return n;
}

int64 FBufferStream::write(const void* data, int64 count)
{
    // append is given a 32-bit count, so a larger write is refused whole; a write answers either
    // count or 0.
    if (!buffer || !data || count <= 0 || count > 0xFFFFFFFFll)
        return 0;
    return buffer->getBlock().append(data, uint32(count)) ? count : 0;
}

int64 FBufferStream::seek(int64 offset, int32 mode)
{
    if (!buffer)
        return 0;
    CmByteBuffer& block = buffer->getBlock();
    int64 target;
    switch (mode) {
    case 0:
        target = offset;
        break;
    case 1:
        target = int64(block.fill) + offset;
        break;
    case 2:
        target = int64(block.size) - offset;
        break;
    default:
        return block.fill;
    }
    if (target >= 0 && target <= 0xFFFFFFFFll) {
        // Modes 0 and 1 ask for a block that reaches the target. Mode 2 works with the present
        // size: offset 10 in a block of 100 gives 90.
        if (mode != 2)
            block.reserve(uint32(target));
        block.setFill(uint32(target)); // refused beyond the block
    }
    return block.fill;
}

int64 FBufferStream::tell() { return buffer ? buffer->getBlock().fill : 0; }

void FBufferStream::rewind()
{
    if (buffer)
        buffer->getBlock().resetFill();
}
