// A whole file, or the rest of a stream, read into one memory block within a bound. The length a stream
// claims refuses early when it is past the bound and otherwise only sizes the first block; a stream that
// cannot tell its length grows the block as its bytes arrive. The block never grows past the bound, and
// an allocation that cannot be had is a failed read, never an exception. A file opened here is closed
// again whatever the read gives.
#pragma once

#include "core/CmTypes.h"

class CmByteBuffer;
class FFileSystem;
class FPath;
class FStream;

class FWholeFile
{
public:
    enum Result : int32 {
        kRead,       // the bytes are in the block
        kMissing,    // the file does not open
        kEmpty,      // nothing to read
        kTooLarge,   // more bytes than the bound
        kUnreadable, // a read failed
        kNoMemory    // the block could not be had
    };
    // The most a data file of the program read whole may hold: the start-up translation, the skins'
    // translation files together, the help map, the ReWire device description.
    enum : uint32 { kDataFileLimit = 16 * 1024 * 1024 };

    // The bytes from the stream's position to its end into `out` (its fill is their count) when there are
    // at most `limit` of them; otherwise `out` stays as it was.
    [[nodiscard]] static Result readStream(FStream& stream, uint32 limit, CmByteBuffer& out);
    // The file opened for shared reading through the file system, read as above and closed.
    [[nodiscard]] static Result readFile(FFileSystem& files, FPath& path, uint32 limit, CmByteBuffer& out);
};
