/*
 * Moves data between a caller and a target stream through one block buffer. blockIndex tells which
 * block of the target the buffer stands for, and position is the caller's place, kept apart from
 * where the target stands. Small reads are copied out of the loaded block; small writes gather in
 * it as the range from dirtyStart to fill. Transfers advance through seek, which reports progress
 * to the observer and, in write mode, flushes a block that the position has left. Without a usable
 * block, transfers go directly to the target.
 */
#include "persistence/streams/FBufferedStream.h"

#include "core/CmBuffer.h"
#include "core/CmBufferPool.h"
#include "core/CmClassRecord.h"
#include "persistence/streams/FFileStream.h"
#include "persistence/streams/UProgressNotifier.h"

#include <cstring>

CM_REGISTER_CLASS(FBufferedStream, 0);

FBufferedStream::FBufferedStream()
    : target(nullptr), blockSize(0), dirtyStart(0), blockIndex(0), position(0), writeMode(false), dirty(false),
      observer(nullptr), pool(nullptr)
{
}

FBufferedStream::FBufferedStream(FStream* target, uint32 size, bool writeMode, CmBufferPool* pool)
    : target(nullptr), blockSize(0), dirtyStart(0), blockIndex(0), position(0), writeMode(writeMode),
      dirty(false), observer(nullptr), pool(pool)
{
    // blockSize is set once the memory is really there; while it stays 0, the stream works
    // unbuffered. The holder just carries the block from the pool into the stream's own buffer.
    if (size > 0) {
        bool ok;
        if (pool) {
            CmBuffer holder;
            ok = pool->reserve(holder, size);
            buffer.take(holder.getBlock());
        } else {
            ok = buffer.setSize(size);
        }
        if (ok && buffer.size >= size)
            blockSize = size;
        buffer.fill = 0;
    }
    // Comes last because setTarget works out blockIndex from blockSize.
    setTarget(target);
}

FBufferedStream::FBufferedStream(const FBufferedStream& other)
    : FStream(other), target(other.target), buffer(other.buffer), blockSize(other.blockSize),
      dirtyStart(other.dirtyStart), blockIndex(other.blockIndex), position(other.position),
      writeMode(other.writeMode), dirty(other.dirty), observer(other.observer), pool(other.pool)
{
    if (buffer.size < blockSize) // the copy of the block could not be had
        blockSize = 0;
    if (target)
        target->incRef();
}

FBufferedStream::~FBufferedStream()
{
    if (target)
        target->decRef();
    // The block goes back the way it came, through a holder, so the pool must outlive the stream.
    if (pool && buffer.size > 0) {
        CmBuffer holder;
        holder.getBlock().take(buffer);
        pool->recycle(holder);
    }
}

void FBufferedStream::setTarget(FStream* stream)
{
    // The new reference is taken before the old one is given up, so that setting the same target
    // again cannot destroy it.
    if (stream)
        stream->incRef();
    if (target)
        target->decRef();
    target = stream;
    position = target ? target->tell() : 0;
    if (position < 0)
        position = 0;
    if (target)
        byteOrder = target->byteOrder;
    blockIndex = blockSize > 0 ? uint32(position / blockSize) : 0;
    // Bytes still pending for the old target are dropped here, so a writer calls flush before
    // changing targets.
    buffer.fill = 0;
    dirty = false;
    dirtyStart = 0;
}

bool FBufferedStream::aborted() { return observer && observer->isAborted(); }

int64 FBufferedStream::targetSize()
{
    int64 at = target->tell();
    int64 end = target->seek(0, 2);
    if (at >= 0)
        target->seek(at, 0);
    return end;
}

int64 FBufferedStream::read(void* data, int64 count)
{
    if (aborted())
        return -1;
    if (!target || count <= 0)
        return 0;
    FFileStream* file = cmCast<FFileStream>(target);
    // Given a block, a file with a sector size above 1 is read through it whatever the count,
    // which keeps the transfers whole blocks at block boundaries. Other targets use the block in
    // read mode, for counts up to its size.
    bool blockPath = blockSize > 0 && ((file && file->getSectorSize() > 1) || (count <= blockSize && !writeMode));
    if (!blockPath) {
        // Pending bytes must reach the target first, or the read would miss them.
        if (writeMode)
            flush();
        target->seek(position, 0);
        int64 got = target->read(data, count);
        int64 now = target->tell();
        if (now >= 0)
            seek(now, 0);
        return got;
    }
    uint8* out = static_cast<uint8*>(data);
    int64 copied = 0;
    while (copied < count) {
        // With blocks of 4096, position 5000 lies in block 1 at offset 904, so at most 3192 bytes
        // come from this block before the next one is loaded.
        uint32 wanted = uint32(position / blockSize);
        if (wanted != blockIndex) { // read mode only: seeking alone keeps the block
            blockIndex = wanted;
            buffer.fill = 0;
        }
        if (buffer.fill == 0) {
            target->seek(int64(blockIndex) * blockSize, 0);
            int64 got = target->read(buffer.data, blockSize);
            buffer.fill = got > 0 ? uint32(got) : 0;
        }
        uint32 offset = uint32(position % blockSize);
        if (offset >= buffer.fill)
            break; // end of the data
        int64 k = count - copied;
        if (k > int64(buffer.fill - offset))
            k = buffer.fill - offset;
        std::memcpy(out + copied, buffer.data + offset, size_t(k));
        copied += k;
        seek(k, 1);
    }
    return copied;
}

int64 FBufferedStream::write(const void* data, int64 count)
{
    if (aborted())
        return -1;
    if (!target || count <= 0)
        return 0;
    // What does not fit the block bypasses it. The pending bytes go out first, so that older data
    // cannot later overwrite this write.
    if (blockSize == 0 || count > blockSize) {
        flush();
        target->seek(position, 0);
        int64 put = target->write(data, count);
        int64 now = target->tell();
        if (now >= 0)
            seek(now, 0);
        return put;
    }
    const uint8* in = static_cast<const uint8*>(data);
    int64 taken = 0;
    while (taken < count) {
        // In write mode with blocks of 4096, 200 bytes at position 4000 are split: 96 fill up
        // block 0, the seek below flushes them and moves on to block 1, and 104 follow at offset
        // 0.
        uint32 offset = uint32(position % blockSize);
        uint32 k = blockSize - offset;
        if (int64(k) > count - taken)
            k = uint32(count - taken);
        // A range that does not touch the pending one would leave stale bytes between them.
        if (dirty && (offset > buffer.fill || offset + k < dirtyStart)) {
            // With 100 to 200 pending, a write at 200 joins the range, while one at 250 sends the
            // pending 100 bytes out and starts a new range.
            flush();
            target->seek(position, 0);
        }
        if (!dirty || dirtyStart > offset)
            dirtyStart = offset;
        std::memcpy(buffer.data + offset, in + taken, k);
        dirty = true;
        if (offset + k > buffer.fill)
            buffer.fill = offset + k;
        taken += k;
        seek(k, 1);
    }
    return taken;
}

bool FBufferedStream::flush()
{
    if (!target || !writeMode || !dirty || buffer.fill <= dirtyStart)
        return true;
    target->seek(int64(blockIndex) * blockSize + dirtyStart, 0);
    int64 length = buffer.fill - dirtyStart;
    bool written = target->write(buffer.data + dirtyStart, length) == length;
    dirty = false;
    dirtyStart = 0;
    // A fill of 0 also marks the block as not loaded, so a later read through it fetches the data
    // anew.
    buffer.fill = 0;
    target->seek(position, 0);
    return written;
}

int64 FBufferedStream::seek(int64 offset, int32 mode)
{
    switch (mode) {
    case 0:
        position = offset;
        break;
    case 1:
        position += offset;
        break;
    case 2: {
        if (!target)
            return -1;
        int64 end = targetSize();
        if (end < 0)
            return -1;
        // The end may still lie in the buffer: with 1000 bytes in the target and block 0 pending
        // up to 1200, the end is 1200.
        if (writeMode && dirty && blockSize > 0) {
            int64 pending = int64(blockIndex) * blockSize + buffer.fill;
            if (pending > end)
                end = pending;
        }
        position = end + offset;
        break;
    }
    default:
        break;
    }
    if (position < 0)
        position = 0;
    if (observer)
        observer->setProgress(int32(uint32(uint64(position))));
    // In write mode the block follows the position at once; in read mode the block stays until a read
    // needs another one, so that a look at the end and back (getRemaining) costs no transfer.
    if (blockSize > 0 && writeMode) {
        uint32 block = uint32(position / blockSize);
        if (block != blockIndex) {
            // flush finds its place in the target from blockIndex, so the index changes after it.
            // With nothing dirty flush leaves fill alone, hence the reset that follows.
            flush();
            buffer.fill = 0;
            blockIndex = block;
        }
    }
    return position;
}
