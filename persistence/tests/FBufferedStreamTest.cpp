/*
 * Checks a stream that keeps one block of its target in memory, for reading or, with the third
 * constructor argument true, for writing as well. The recording target logs each transfer as a
 * pair of offset and requested length, and the tests compare that log with the smallest set of
 * transfers that would do. Changed bytes stay in the block until it is full, a large write comes
 * or flush is called, so a test flushes before it looks at small writes in the target. The
 * remaining tests cover the observer, a stream without a target, cloning and the buffer pool.
 */
#include "persistence/tests/FilterTestSupport.h"
#include "persistence/tests/StreamTestSupport.h"

#include "core/CmRef.h"
#include "core/CmBuffer.h"
#include "core/CmBufferPool.h"
#include "persistence/streams/FBufferedStream.h"

#include <gtest/gtest.h>

using filtertest::counting;
using filtertest::RecordingStream;
using streamtest::contentsOf;

namespace {

CmRef<RecordingStream> recordingOf(const std::string& bytes)
{
    auto target = cmNew<RecordingStream>();
    target->write(bytes.data(), int64(bytes.size()));
    target->rewind();
    // The set-up write would otherwise stand first in the log that the tests compare.
    target->writes.clear();
    return target;
}

} // namespace

TEST(FBufferedStream, ReadsSmallPiecesThroughOneBlockAtATime)
{
    auto target = recordingOf(counting(40));
    auto stream = cmNew<FBufferedStream>(target, 16, false);
    std::string all;
    char piece[5];
    for (int i = 0; i < 8; ++i) {
        // Some pieces span two blocks: the fourth covers offsets 15 to 19, one byte from block 0
        // and four from block 1.
        ASSERT_EQ(stream->read(piece, 5), 5) << i;
        all.append(piece, 5);
    }
    EXPECT_EQ(all, counting(40));
    EXPECT_EQ(stream->read(piece, 5), 0); // the ninth read
    // The last entry shows the 16 bytes asked for, though only 8 were left. The ninth read adds no
    // entry, so the short block is enough to know that the data has ended.
    std::vector<std::pair<int64, int64>> expected = {{0, 16}, {16, 16}, {32, 16}};
    EXPECT_EQ(target->reads, expected);
}

TEST(FBufferedStream, LargeReadsGoStraightToTheTarget)
{
    auto target = recordingOf(counting(200));
    auto stream = cmNew<FBufferedStream>(target, 16, false);
    // Offset 7 is not on a block boundary: the direct read starts right there and is not split or
    // aligned to blocks of 16.
    stream->seek(7, 0);
    std::string got(100, '\0');
    EXPECT_EQ(stream->read(&got[0], 100), 100);
    EXPECT_EQ(got, counting(200).substr(7, 100));
    ASSERT_EQ(target->reads.size(), 1u);
    EXPECT_EQ(target->reads[0], std::make_pair(int64(7), int64(100)));
    EXPECT_EQ(stream->tell(), 107);
    EXPECT_EQ(target->tell(), 107);
}

TEST(FBufferedStream, WritesCollectPerBlockAndFlush)
{
    auto target = cmNew<RecordingStream>();
    auto stream = cmNew<FBufferedStream>(target, 8, true);
    EXPECT_EQ(stream->write("abc", 3), 3);
    EXPECT_EQ(stream->write("defgh", 5), 5); // fills block 0 and crosses into block 1
    // 3 + 5 bytes end exactly at offset 8, and the full block goes out without waiting for a
    // flush.
    EXPECT_EQ(target->writes.size(), 1u);
    EXPECT_EQ(stream->write("ij", 2), 2);
    stream->flush();
    EXPECT_EQ(contentsOf(*target), "abcdefghij");
    std::vector<std::pair<int64, int64>> expected = {{0, 8}, {8, 2}};
    EXPECT_EQ(target->writes, expected);

    // Overwriting inside a block writes only the changed range.
    target->writes.clear();
    stream->seek(2, 0);
    stream->write("XY", 2);
    stream->flush();
    EXPECT_EQ(contentsOf(*target), "abXYefghij");
    ASSERT_EQ(target->writes.size(), 1u);
    EXPECT_EQ(target->writes[0], std::make_pair(int64(2), int64(2)));

    // A write larger than the block goes out at once, after the pending bytes.
    stream->seek(10, 0);
    stream->write("k", 1);
    std::string big(20, 'z');
    // The pending "k" belongs at offset 10 and the 20 bytes at 11, so the end position is 10 + 1 +
    // 20 = 31.
    EXPECT_EQ(stream->write(big.data(), 20), 20);
    EXPECT_EQ(contentsOf(*target), "abXYefghijk" + big);
    EXPECT_EQ(stream->tell(), 31);
}

TEST(FBufferedStream, SeparateRangesInOneBlockKeepTheBytesBetween)
{
    auto target = recordingOf("0123456789");
    target->seek(0, 0);
    auto stream = cmNew<FBufferedStream>(target, 16, true);
    stream->write("AB", 2);
    stream->seek(6, 0);
    // The changed ranges are 0 to 1 and 6 to 7. Writing one range from 0 to 7 is only right if the
    // block holds the target's own "2345" in between.
    stream->write("CD", 2);
    stream->flush();
    EXPECT_EQ(contentsOf(*target), "AB2345CD89");
}

TEST(FBufferedStream, SeekFromTheEnd)
{
    auto target = recordingOf(counting(40));
    auto stream = cmNew<FBufferedStream>(target, 16, false);
    // An offset from the end is negative here: 40 - 4 = 36, which leaves 4 bytes for the read of 8
    // below.
    EXPECT_EQ(stream->seek(-4, 2), 36);
    char piece[8];
    EXPECT_EQ(stream->read(piece, 8), 4);
    EXPECT_EQ(piece[0], 36);

    // In write mode the end includes bytes not yet written.
    auto out = cmNew<RecordingStream>();
    auto writer = cmNew<FBufferedStream>(out, 16, true);
    writer->write("12345", 5);
    // The 5 bytes are still in the block and the target is empty, so the target's own size would
    // give 0.
    EXPECT_EQ(writer->seek(0, 2), 5);

    auto endless = cmNew<filtertest::EndlessStream>();
    auto blind = cmNew<FBufferedStream>(endless, 16, false);
    // Without a known end there is no position to count from, and the seek fails instead of
    // settling on some offset.
    EXPECT_EQ(blind->seek(0, 2), -1);
}

TEST(FBufferedStream, LookingAtTheEndKeepsTheBlock)
{
    // Readers check the bytes left before each counted read: that must not cost a block transfer.
    auto target = recordingOf(counting(40));
    auto stream = cmNew<FBufferedStream>(target, 16, false);
    char piece[4];
    std::string all;
    for (int i = 0; i < 6; ++i) {
        // Asking for the remaining bytes needs the end of the target, yet the position and the
        // held block must come through unchanged.
        EXPECT_EQ(stream->getRemaining(), 40 - 4 * i) << i;
        ASSERT_EQ(stream->read(piece, 4), 4) << i;
        all.append(piece, 4);
    }
    EXPECT_EQ(all, counting(24));
    std::vector<std::pair<int64, int64>> expected = {{0, 16}, {16, 16}};
    EXPECT_EQ(target->reads, expected);

    // Away and back to the held block without reading elsewhere: still no transfer.
    stream->seek(35, 0);
    stream->seek(17, 0);
    ASSERT_EQ(stream->read(piece, 2), 2);
    EXPECT_EQ(piece[0], 17);
    EXPECT_EQ(target->reads, expected);
    // Another block is read when a read needs it.
    stream->seek(34, 0);
    ASSERT_EQ(stream->read(piece, 4), 4);
    EXPECT_EQ(piece[0], 34);
    expected.emplace_back(32, 16);
    EXPECT_EQ(target->reads, expected);
}

TEST(FBufferedStream, AbortedObserverRefusesTransfers)
{
    auto target = recordingOf(counting(40));
    auto stream = cmNew<FBufferedStream>(target, 16, false);
    filtertest::RecordingNotifier notifier;
    bool abort = false;
    notifier.setAbortFlag(&abort);
    stream->setObserver(&notifier);
    char piece[4];
    EXPECT_EQ(stream->read(piece, 4), 4);
    EXPECT_EQ(notifier.value, 4); // the position goes to the observer
    abort = true;
    // Offsets 4 to 7 are already in the block, so the abort flag is looked at even when no
    // transfer from the target is needed.
    EXPECT_EQ(stream->read(piece, 4), -1);
    EXPECT_EQ(stream->write(piece, 4), -1);
}

TEST(FBufferedStream, WithoutTargetNothingMoves)
{
    auto stream = cmNew<FBufferedStream>();
    char piece[4];
    EXPECT_FALSE(stream->hasBuffer());
    // A missing target gives 0, unlike an abort, which gives -1.
    EXPECT_EQ(stream->read(piece, 4), 0);
    EXPECT_EQ(stream->write(piece, 4), 0);
}

TEST(FBufferedStream, CopyHasItsOwnBufferAndReference)
{
    auto target = recordingOf(counting(40));
    int32 before = target->getRefCount();
    auto stream = cmNew<FBufferedStream>(target, 16, false);
    char piece[3];
    stream->read(piece, 3);
    auto copy = CmRef<FBufferedStream>::adopt(static_cast<FBufferedStream*>(stream->clone()));
    // One reference is the stream's and one the clone's; both must be gone again at the end.
    EXPECT_EQ(target->getRefCount(), before + 2);
    EXPECT_EQ(copy->tell(), 3);
    // The clone starts at the position it copied, 3, and reading from it needs nothing of the
    // first stream's buffer.
    EXPECT_EQ(copy->read(piece, 3), 3);
    EXPECT_EQ(piece[0], 3);
    stream = nullptr;
    copy = nullptr;
    EXPECT_EQ(target->getRefCount(), before);
}

TEST(FBufferedStream, BlockComesFromThePoolAndGoesBack)
{
    // The pool is declared outside the inner scope because the stream hands its block back when it
    // is destroyed.
    CmBufferPool pool;
    pool.give(new CmBuffer(64));
    EXPECT_EQ(pool.getPooledCount(), 1);
    auto target = recordingOf(counting(40));
    {
        auto stream = cmNew<FBufferedStream>(target, 16, false, &pool);
        EXPECT_EQ(pool.getPooledCount(), 0);
        EXPECT_EQ(stream->getBlockSize(), 16u); // a larger pooled block still reads 16 bytes at a time
        char piece[5];
        stream->read(piece, 5);
        EXPECT_EQ(target->reads.back().second, 16);
    }
    EXPECT_EQ(pool.getPooledCount(), 1);
}
