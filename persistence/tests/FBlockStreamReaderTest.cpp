/*
 * Checks a stream that fetches its target one block at a time and serves small reads and short
 * seeks from the block it holds. Each test fills a recording target with counting bytes, so a
 * byte's value is also its offset, and reads it through blocks of 8. The first two tests also look
 * at the reads or seeks the target logged, which shows when the reader had to go back to it.
 */
#include "persistence/tests/FilterTestSupport.h"

#include "core/CmRef.h"
#include "persistence/streams/FBlockStreamReader.h"

#include <gtest/gtest.h>

using filtertest::counting;
using filtertest::RecordingStream;

namespace {

CmRef<RecordingStream> blockTarget(int n)
{
    auto target = cmNew<RecordingStream>();
    std::string bytes = counting(n);
    target->write(bytes.data(), n);
    target->rewind();
    return target;
}

std::string readText(FStream& s, int n)
{
    std::string out(size_t(n), '\0');
    int64 got = s.read(&out[0], n);
    // A refused read (-1) gives an empty string, just as the end of the data does.
    out.resize(got > 0 ? size_t(got) : 0);
    return out;
}

} // namespace

TEST(FBlockStreamReader, MovesInsideTheLastBlockWithoutTheTarget)
{
    auto target = blockTarget(20);
    auto reader = cmNew<FBlockStreamReader>(target, 8);
    EXPECT_EQ(readText(*reader, 3), std::string("\x00\x01\x02", 3));
    EXPECT_EQ(target->reads.size(), 1u);
    EXPECT_EQ(reader->getBack(), 3u);
    EXPECT_EQ(reader->getAhead(), 5u);

    int seeks = target->seeks;
    EXPECT_EQ(reader->seek(1, 0), 1);
    EXPECT_EQ(target->seeks, seeks); // inside the buffer
    EXPECT_EQ(readText(*reader, 4), "\x01\x02\x03\x04");

    // The held block covers offsets 0 to 7, so 12 lies outside it and the target has to seek.
    EXPECT_EQ(reader->seek(12, 0), 12);
    EXPECT_EQ(target->seeks, seeks + 1);
    EXPECT_EQ(reader->seek(10, 0), 10); // nothing before the position is kept
    EXPECT_EQ(target->seeks, seeks + 2);
    EXPECT_EQ(readText(*reader, 2), "\x0a\x0b");
    EXPECT_EQ(reader->seek(-1, 1), 11);
    EXPECT_EQ(readText(*reader, 1), "\x0b");
    EXPECT_EQ(reader->seek(0, 2), -1);
}

TEST(FBlockStreamReader, LargeReadsPassWholeBlocksStraightThrough)
{
    auto target = blockTarget(20);
    auto reader = cmNew<FBlockStreamReader>(target, 8);
    EXPECT_EQ(readText(*reader, 18), counting(18));
    // Two whole blocks straight into the caller's buffer, then one block into the buffer.
    ASSERT_EQ(target->reads.size(), 3u);
    // The third fetch starts at offset 16, where only 4 bytes are left: 2 complete the 18 and 2
    // stay ahead.
    EXPECT_EQ(reader->getBack(), 2u);
    EXPECT_EQ(reader->getAhead(), 2u);
    EXPECT_EQ(readText(*reader, 10), counting(20).substr(18));
    EXPECT_EQ(reader->tell(), 20);
    EXPECT_EQ(readText(*reader, 1), "");
    char x = 0;
    EXPECT_EQ(reader->write(&x, 1), 0);
}

TEST(FBlockStreamReader, FlushDropsTheBufferedBytes)
{
    auto target = blockTarget(20);
    auto reader = cmNew<FBlockStreamReader>(target, 8);
    readText(*reader, 2);
    reader->flush();
    EXPECT_EQ(reader->getAhead(), 0u);
    EXPECT_EQ(reader->tell(), 8); // where the target stands
    // The first read fetched offsets 0 to 7 and used 2 of them, so the flush skips 2 to 7.
    EXPECT_EQ(readText(*reader, 1), "\x08");
    auto empty = cmNew<FBlockStreamReader>();
    EXPECT_EQ(readText(*empty, 4), "");
}
