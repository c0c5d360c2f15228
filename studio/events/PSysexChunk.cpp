/*
 * Collects message bytes in a growing buffer and moves them to and from archives and attribute
 * sets. Restoring from attributes goes through appendBytes, so the size limit also holds for the
 * sum of several stored chunks. Loading from a stream fills the block directly and checks the
 * limit itself.
 */
#include "studio/events/PSysexChunk.h"

#include "core/CmClassRecord.h"
#include "core/containers/CmGrowth.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FStream.h"

CM_REGISTER_CLASS(PSysexChunk, 0);

bool PSysexChunk::appendBytes(const uint8* data, uint32 count)
{
    if (!data || count == 0)
        return true;
    CmByteBuffer& block = bytes.getBlock();
    // Testing count first keeps the subtraction from wrapping. With 65530 bytes held, 10 more are
    // refused, since 65530 is above 65526.
    if (count > kMaxBytes || block.fill > kMaxBytes - count)
        return false;
    // Whole steps of 32 bytes, grown by half the block once that is more, so that a message assembled a
    // few bytes at a time is copied a bounded number of times.
    const uint32 needed = block.fill + count;
    if (needed > block.size) {
        const uint32 grown = cmGrownSize<uint32>(block.size, 32, needed, kMaxBytes);
        // When cmGrownSize gives 0 the bare need is used. The sum rounds up to a multiple of 32:
        // 70 becomes 96, and 96 stays 96.
        if (!block.reserve(((grown ? grown : needed) + 31) & ~31u))
            return false;
    }
    return block.append(data, count);
}

bool PSysexChunk::save(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    const uint32 length = getByteCount();
    bool written = stream->writeUInt32(length) && stream->writeUInt32(length);
    if (written && length)
        written = stream->write(getData(), length) == (int64)length;
    return written && archive.getStatus() == 0;
}

bool PSysexChunk::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    CmByteBuffer& block = bytes.getBlock();
    block.resetFill();
    uint32 length = 0, again = 0;
    // The second length is read only to move the stream on to the bytes; it is not compared.
    if (!stream || !stream->readUInt32(&length) || !stream->readUInt32(&again))
        return false;
    // Checked before reserve, so a damaged length cannot ask for a huge block.
    if (length > kMaxBytes) {
        archive.setStatus(kArchiveStreamFailed);
        return false;
    }
    if (length == 0)
        return archive.getStatus() == 0;
    if (length > block.size && !block.reserve((length + 31) & ~31u))
        return false;
    if (stream->read(block.data, length) != (int64)length) {
        archive.setStatus(kArchiveStreamFailed);
        return false;
    }
    // The fill is set only after all the bytes have arrived, so a short read leaves the chunk
    // empty.
    block.setFill(length);
    return archive.getStatus() == 0;
}

bool PSysexChunk::storeAttributes(FAttributes& attributes)
{
    attributes.setInt("ChunkSize0", getByteCount());
    return attributes.setBinary("Chunk0", getData() ? getData() : (const uint8*)"", getByteCount(), true);
}

bool PSysexChunk::restoreAttributes(FAttributes& attributes)
{
    bytes.getBlock().resetFill();
    // storeAttributes writes no counter, so its single chunk is read through this default.
    int64 counter = 1;
    if (attributes.hasMember("ChunkCounter"))
        counter = attributes.getInt64Value("ChunkCounter");
    if (counter < 1)
        return true;
    // The keys end in one character '0' + i; the bytes never pass the limit.
    if (counter > 10)
        return false;
    for (int32 i = 0; i < (int32)counter; ++i) {
        char sizeKey[] = "ChunkSize0";
        char chunkKey[] = "Chunk0";
        // sizeof counts the closing zero, so minus 2 is the last character: index 9 of
        // "ChunkSize0". With i = 3 the keys are "ChunkSize3" and "Chunk3".
        sizeKey[sizeof(sizeKey) - 2] = (char)('0' + i);
        chunkKey[sizeof(chunkKey) - 2] = (char)('0' + i);
        const int64 size = attributes.getInt64Value(sizeKey);
        // The claimed size must be covered by the stored binary, or appendBytes would read past
        // its end. A failure also drops the chunks appended before it.
        if (size < 0 || size > (int64)kMaxBytes || (uint64)size > attributes.getBinarySize(chunkKey)) {
            bytes.getBlock().resetFill();
            return false;
        }
        if (size == 0)
            continue;
        const uint8* data = static_cast<const uint8*>(attributes.getBinaryData(chunkKey));
        if (!data || !appendBytes(data, (uint32)size)) {
            bytes.getBlock().resetFill();
            return false;
        }
    }
    return true;
}
