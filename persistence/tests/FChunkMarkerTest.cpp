/*
 * Checks a marker that puts a 4-byte size in front of a run of bytes. When writing, begin leaves
 * room for the size and end fills it in and returns it; when reading, beginRead takes the size and
 * works out the chunk's end, and skip goes there. The size leaves out its own 4 bytes and follows
 * the stream's byte order.
 */
#include "persistence/streams/FChunkMarker.h"

#include "persistence/tests/StreamTestSupport.h"

#include "core/CmRef.h"

#include <gtest/gtest.h>

using streamtest::contentsOf;

TEST(FChunkMarker, WritesTheSizeInFrontOfTheContents)
{
    auto stream = cmNew<FMemoryStream>();
    stream->byteOrder = 1;
    FChunkMarker marker(stream);
    marker.begin();
    stream->write("0123456789", 10);
    EXPECT_EQ(marker.end(), 10);
    EXPECT_EQ(stream->tell(), 14);
    // Byte order 1 puts the high byte first. The explicit length 4 keeps the zero bytes in the
    // string.
    EXPECT_EQ(contentsOf(*stream), std::string("\0\0\0\x0A", 4) + "0123456789");
}

TEST(FChunkMarker, ChunksNest)
{
    auto stream = cmNew<FMemoryStream>();
    FChunkMarker outer(stream);
    outer.begin();
    stream->write("ab", 2);
    FChunkMarker inner(stream);
    inner.begin();
    stream->write("xyz", 3);
    EXPECT_EQ(inner.end(), 3);
    stream->write("c", 1);
    // The inner size field counts as contents of the outer chunk, so the inner chunk is closed
    // before the outer size is taken.
    EXPECT_EQ(outer.end(), 2 + 4 + 3 + 1);
    EXPECT_EQ(contentsOf(*stream),
              std::string("\x0A\0\0\0", 4) + "ab" + std::string("\x03\0\0\0", 4) + "xyz" + "c");

    stream->rewind();
    FChunkMarker reader(stream);
    EXPECT_EQ(reader.beginRead(), 10);
    FChunkMarker innerReader(stream);
    // Steps over "ab" to the inner size at offset 6; the inner chunk then ends at 6 + 4 + 3 = 13.
    stream->seek(2, 1);
    EXPECT_EQ(innerReader.beginRead(), 3);
    innerReader.skip();
    EXPECT_EQ(stream->tell(), 13);
    reader.skip();
    EXPECT_EQ(stream->tell(), 14);
}

TEST(FChunkMarker, BeginReadFindsTheEndWhateverWasRead)
{
    auto stream = cmNew<FMemoryStream>();
    std::string data(100, '-');
    stream->write(data.data(), 100);
    stream->writeInt32(6);
    stream->write("abcdef", 6);
    stream->seek(100, 0);
    FChunkMarker marker(stream);
    EXPECT_EQ(marker.beginRead(), 6);
    // After beginRead the marker's position is the chunk's end: 100 + 4 + 6 = 110.
    EXPECT_EQ(marker.getPosition(), 110);
    char c;
    stream->read(&c, 1);
    marker.skip();
    EXPECT_EQ(stream->tell(), 110);
}

TEST(FChunkMarker, WithoutAnOpenChunk)
{
    auto stream = cmNew<FMemoryStream>();
    FChunkMarker marker(stream);
    EXPECT_EQ(marker.end(), 0);
    EXPECT_EQ(stream->getSize(), 0);
    marker.skip();
    EXPECT_EQ(stream->tell(), 0);

    // A size that cannot be read counts as 0.
    EXPECT_EQ(marker.beginRead(), 0);
    // The end still counts the size field: 0 + 4 + 0.
    EXPECT_EQ(marker.getPosition(), 4);
}
