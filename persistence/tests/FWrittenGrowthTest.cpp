// Streams and texts that grow with what is written or read a little at a time copy each byte a bounded
// number of times: the bytes copied for n and 10 n writes grow at most as n log n.
#include "core/CmBuffer.h"
#include "core/CmCString.h"
#include "core/CmRef.h"
#include "core/containers/CmGrowth.h"
#include "core/tests/CmWorkGrowth.h"
#include "persistence/objects/FNodeID.h"
#include "persistence/streams/FBufferStream.h"
#include "persistence/streams/FMemoryStream.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

struct WrittenCase
{
    const char* road;
    std::function<int64_t(int32 n)> bytesCopied; // while n pieces are written or read
};

int64_t bytesCopiedBy(const std::function<void()>& work)
{
    const int64 before = cmBytesCopied();
    work();
    return cmBytesCopied() - before;
}

const char kPiece[] = "0123456789abcdef";

} // namespace

TEST(FWrittenGrowth, StreamsAndPathsCopyEachByteBoundedTimes)
{
    const WrittenCase cases[] = {
        {"FMemoryStream::write", [](int32 n) {
             auto stream = cmNew<FMemoryStream>();
             int64_t copied = bytesCopiedBy([&] {
                 for (int32 i = 0; i < n; ++i)
                     EXPECT_EQ(stream->write(kPiece, 16), 16);
             });
             EXPECT_EQ(stream->getSize(), 16 * int64(n));
             EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream->getData()) + 16 * (n - 1), 16), kPiece);
             return copied;
         }},
        {"FBufferStream::write", [](int32 n) {
             CmBuffer buffer;
             auto stream = cmNew<FBufferStream>(&buffer);
             int64_t copied = bytesCopiedBy([&] {
                 for (int32 i = 0; i < n; ++i)
                     EXPECT_EQ(stream->write(kPiece, 16), 16);
             });
             EXPECT_EQ(buffer.getBlock().fill, uint32(16 * n));
             return copied;
         }},
        {"readPath", [](int32 n) {
             auto stream = cmNew<FMemoryStream>();
             for (int32 i = 0; i < n; ++i) {
                 EXPECT_TRUE(stream->writeUInt32(0x434F4E54));
                 EXPECT_TRUE(stream->writeStr("segment"));
             }
             EXPECT_TRUE(stream->writeUInt32(0));
             CmCString path;
             int64_t copied = bytesCopiedBy([&] { EXPECT_TRUE(readPath(stream, path, true)); });
             EXPECT_EQ(path.length(), 8 * n - 1);
             EXPECT_EQ(std::string(path.getText(), 16), "segment\\segment\\");
             return copied;
         }},
    };
    const int32 n = 2000;
    for (const WrittenCase& c : cases) {
        const int64_t small = c.bytesCopied(n);
        const int64_t large = c.bytesCopied(10 * n);
        EXPECT_TRUE(cmWorkGrowsAtMostNLogN(small, large, n, 10)) << c.road << ": " << small << " -> " << large;
    }
}
