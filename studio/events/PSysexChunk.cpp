#include "studio/events/PSysexChunk.h"

#include "core/CmClassRecord.h"

CM_REGISTER_CLASS(PSysexChunk, 0);

bool PSysexChunk::appendBytes(const uint8* data, uint32 count)
{
    if (!data || count == 0)
        return true;
    CmByteBuffer& block = bytes.getBlock();
    const uint32 needed = block.fill + count;
    if (needed < block.fill)
        return false;
    if (needed > block.size && !block.reserve((needed + 31) & ~31u))
        return false;
    return block.append(data, count);
}
