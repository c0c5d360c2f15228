/*
 * Sizes chunks through the streamer. position is the size field's place when writing and the
 * chunk's end when reading, so nested chunks need a marker each.
 */
#include "persistence/streams/FChunkMarker.h"

#include "persistence/streams/FStreamer.h"

void FChunkMarker::begin()
{
    position = streamer->tell();
    streamer->writeInt32(0);
}

int32 FChunkMarker::end()
{
    if (position < 0)
        return 0;
    int64 current = streamer->tell();
    // The size field's own 4 bytes do not count: a field at 100 and an end at 124 give 20.
    int32 size = int32(uint32(current) - uint32(position) - 4u);
    streamer->seek(position, 0);
    streamer->writeInt32(size);
    streamer->seek(current, 0);
    return size;
}

int32 FChunkMarker::beginRead()
{
    int64 start = streamer->tell();
    int32 size = 0;
    streamer->readInt32(&size);
    position = start + int64(uint32(size) + 4u);
    return size;
}

void FChunkMarker::skip()
{
    if (position >= 0)
        streamer->seek(position, 0);
}
