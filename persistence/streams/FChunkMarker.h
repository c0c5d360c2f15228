// Writes a 32-bit size in front of a chunk once its contents are known, and finds the end of a chunk
// when reading. Chunks nest.
#pragma once

#include "core/CmTypes.h"

class FStreamer;

class FChunkMarker
{
public:
    explicit FChunkMarker(FStreamer* streamer) : streamer(streamer), position(-1) {}

    // Notes the position and writes a zero size as placeholder.
    void begin();
    // Writes the size of what followed the placeholder and answers it; 0 without an open chunk.
    int32 end();
    // Reads a chunk's size and remembers where the chunk ends; answers the size.
    int32 beginRead();
    // Seeks to the end of the chunk being read.
    void skip();

    int64 getPosition() const { return position; }

private:
    FStreamer* streamer;
    int64 position;
};
