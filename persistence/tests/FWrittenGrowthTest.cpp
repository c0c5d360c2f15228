// Streams and texts that grow with what is written or read a little at a time copy each byte a bounded
// number of times: the bytes copied for n and 10 n writes grow at most as n log n.
#include "core/CmBuffer.h"
#include "core/CmCString.h"
#include "core/CmRef.h"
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

const char kPiece[] = "0123456789abcdef";

} // namespace

TEST(FWrittenGrowth, StreamsAndPathsCopyEachByteBoundedTimes)
{
    const WrittenCase cases[] = {
        {"FMemoryStream::write", [](int32 n) {
             auto stream = cmNew<FMemoryStream>();
             int64_t copied = cmBytesCopiedBy([&] {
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
             int64_t copied = cmBytesCopiedBy([&] {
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
             int64_t copied = cmBytesCopiedBy([&] { EXPECT_TRUE(readPath(stream, path, true)); });
             EXPECT_EQ(path.length(), 8 * n - 1);
             EXPECT_EQ(std::string(path.getText(), 16), "segment\\segment\\");
             return copied;
         }},
    };
    for (const WrittenCase& c : cases) {
        std::string shown;
        EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(c.bytesCopied, 2000, 10, shown)) << c.road << ": " << shown;
    }
}
