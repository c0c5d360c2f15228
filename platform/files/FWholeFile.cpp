#include "platform/files/FWholeFile.h"

#include "core/CmByteBuffer.h"
#include "persistence/streams/FStream.h"
#include "platform/files/FFileSystem.h"

namespace {

// The first block for a stream that cannot tell its length; it doubles from there.
const uint32 kFirstBlock = 0x10000;

} // namespace

FWholeFile::Result FWholeFile::readStream(FStream& stream, uint32 limit, CmByteBuffer& out)
{
    const int64 left = stream.getRemaining();
    if (left > int64(limit))
        return kTooLarge;
    if (left == 0)
        return kEmpty;
    // Room for one byte past the bound: a stream that fills it holds too much.
    const uint64 most = uint64(limit) + 1 < 0xFFFFFFFFu ? uint64(limit) + 1 : 0xFFFFFFFFu;
    // A stream that tells its length gets room for one byte more, which finds a file grown meanwhile.
    const uint64 first = left > 0 ? uint64(left) + 1 : kFirstBlock;
    CmByteBuffer block;
    uint32 got = 0;
    for (;;) {
        if (got == block.size) {
            const uint64 wanted = got == 0 ? first : uint64(got) * 2;
            const uint32 size = uint32(wanted < most ? wanted : most);
            if (size <= got) {
                // Full at the largest block there can be: one more byte means too many.
                char extra = 0;
                const int64 more = stream.read(&extra, 1);
                if (more < 0)
                    return kUnreadable;
                if (more > 0)
                    return kTooLarge;
                break;
            }
            if (!block.setSize(size))
                return kNoMemory;
        }
        const int64 n = stream.read(block.data + got, int64(block.size - got));
        if (n < 0)
            return kUnreadable;
        if (n == 0)
            break;
        got += uint32(n);
        if (got > limit)
            return kTooLarge;
    }
    if (got == 0)
        return kEmpty;
    block.fill = got;
    out.take(block);
    return kRead;
}

FWholeFile::Result FWholeFile::readFile(FFileSystem& files, FPath& path, uint32 limit, CmByteBuffer& out)
{
    FStream* stream = files.openStream(&path, kStreamRead | kStreamShareRead, nullptr);
    if (!stream)
        return kMissing;
    const Result result = readStream(*stream, limit, out);
    files.closeStream(stream);
    return result;
}
