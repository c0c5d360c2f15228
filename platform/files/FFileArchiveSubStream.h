// The window on an archive entry's stored bytes that the archive hands out. It holds references to the
// stream it reads and to its archive, so it stays usable whatever happens to them first, and counts
// itself in the archive's number of open entry streams.
#pragma once

#include "persistence/streams/FStreamProxy.h"

class FFileArchive;

class FFileArchiveSubStream : public FStreamProxy
{
    CM_CLASS(FFileArchiveSubStream, FStreamProxy)
public:
    FFileArchiveSubStream() : archive(nullptr), stream(nullptr), ownStream(false) {}
    // With ownStream the stream was opened for this window alone and is closed with it.
    FFileArchiveSubStream(FFileArchive* archive, FStream* stream, int64 offset, int64 size, int32 mode,
                          bool ownStream);
    ~FFileArchiveSubStream();

    FFileArchive* getArchive() const { return archive; }
    bool hasOwnStream() const { return ownStream; }

private:
    FFileArchiveSubStream(const FFileArchiveSubStream&) = delete;

    FFileArchive* archive;
    FStream* stream;
    bool ownStream;
};
