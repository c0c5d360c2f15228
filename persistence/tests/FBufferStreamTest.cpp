/*
 * Checks a stream laid over a caller's buffer, where the buffer's fill is the stream position:
 * reads and writes start at the fill and move it on. The stream works on that buffer itself and
 * not on a copy, so the tests set the fill directly and look at the buffer afterwards.
 */
#include "persistence/streams/FBufferStream.h"

#include "core/CmBuffer.h"
#include "core/CmRef.h"

#include <gtest/gtest.h>

TEST(FBufferStream, ReadsUpToTheAllocatedSize)
{
    CmBuffer buffer("0123456789", 10);
    buffer.getBlock().fill = 4;
    auto stream = cmNew<FBufferStream>(&buffer);
    char out[20] = {};
    EXPECT_EQ(stream->read(out, 20), 6);
    EXPECT_EQ(std::string(out, 6), "456789");
    EXPECT_EQ(buffer.getFill(), 10u);
    EXPECT_EQ(stream->read(out, 20), 0); // nothing left: the fill goes back to 0
    EXPECT_EQ(buffer.getFill(), 0u);
}

TEST(FBufferStream, WritesAppendAtTheFill)
{
    CmBuffer buffer("abcdef", 6);
    buffer.getBlock().fill = 2;
    auto stream = cmNew<FBufferStream>(&buffer);
    EXPECT_EQ(stream->write("XY", 2), 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.getData()), 6), "abXYef");
    EXPECT_EQ(stream->tell(), 4);
    // The fill is 4, so 3 more bytes need 7 where 6 are allocated.
    EXPECT_EQ(stream->write("123", 3), 3); // grows by the buffer's own rule
    EXPECT_EQ(buffer.getFill(), 7u);
    EXPECT_GT(buffer.getSize(), 7u);
    EXPECT_EQ(stream->write(nullptr, 3), 0);
}

TEST(FBufferStream, Seeking)
{
    CmBuffer buffer(uint32(8));
    auto stream = cmNew<FBufferStream>(&buffer);
    EXPECT_EQ(stream->seek(20, 0), 20); // grows the buffer to the offset
    EXPECT_GE(buffer.getSize(), 20u);
    EXPECT_EQ(stream->seek(-5, 1), 15);
    EXPECT_EQ(stream->seek(3, 2), int64(buffer.getSize()) - 3); // counts back from the end
    // One byte more than the size would land before the start, so the position stays where it was.
    EXPECT_EQ(stream->seek(int64(buffer.getSize()) + 1, 2), int64(buffer.getSize()) - 3); // refused
    stream->rewind();
    EXPECT_EQ(stream->tell(), 0);

    auto copy = CmRef<CmObject>::adopt(stream->clone());
    // The clone works on the same buffer, so the two streams also share the fill, and with it the
    // position.
    EXPECT_EQ(static_cast<FBufferStream*>(copy.get())->getBuffer(), &buffer);
}

TEST(FBufferStream, WithoutBufferNothingMoves)
{
    auto stream = cmNew<FBufferStream>();
    char c;
    EXPECT_EQ(stream->read(&c, 1), 0);
    EXPECT_EQ(stream->write("a", 1), 0);
    EXPECT_EQ(stream->seek(5, 0), 0);
    EXPECT_EQ(stream->tell(), 0);
    stream->rewind();
}
