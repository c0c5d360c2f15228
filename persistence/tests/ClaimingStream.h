// A stream whose length is not what it holds, for readers that must not take a length on trust.
#pragma once

#include "core/CmObject.h"
#include "persistence/streams/FStream.h"

#include <algorithm>

namespace streamtest {

// A stream that claims a length of its own (or none: it cannot seek to its end) and holds a number of
// pattern bytes, or refuses its reads from one byte on. It notes the bytes it delivered and the largest
// block a read asked to fill, counted from the start of the stream.
class ClaimingStream : public FStream
{
    CM_CLASS_UNREGISTERED(ClaimingStream, FStream)
public:
    ClaimingStream(int64 claimed, int64 holds, int64 refusesFrom)
        : claimed(claimed), holds(holds), refusesFrom(refusesFrom)
    {
    }
    void rewind() override { position = 0; }
    int64 read(void* buffer, int64 count) override
    {
        reachedAsked = std::max(reachedAsked, position + count);
        if (refusesFrom >= 0 && position >= refusesFrom)
            return -1;
        int64 end = refusesFrom >= 0 ? std::min(holds, refusesFrom) : holds;
        const int64 n = std::max<int64>(0, std::min(count, end - position));
        for (int64 i = 0; i < n; ++i)
            static_cast<uint8*>(buffer)[i] = patternAt(position + i);
        position += n;
        delivered += n;
        return n;
    }
    int64 write(const void*, int64) override { return 0; }
    int64 seek(int64 offset, int32 mode) override
    {
        if (mode == 2 && claimed < 0)
            return -1;
        position = (mode == 0 ? 0 : mode == 1 ? position : claimed) + offset;
        return position;
    }
    int64 tell() override { return position; }

    static uint8 patternAt(int64 at) { return uint8((at * 7 + 3) & 0xFF); }

    const int64 claimed;
    const int64 holds;
    const int64 refusesFrom;
    int64 position = 0;
    int64 delivered = 0;
    int64 reachedAsked = 0;
};

} // namespace streamtest
