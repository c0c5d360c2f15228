/*
 * Checks a growable in-memory stream by writing bytes and comparing size, capacity, position and
 * contents with literal values. A refused growth is lasting in these tests: isValid turns false
 * and later writes return 0, while the bytes already held stay readable. The archive tests send
 * streams through a PlainArchive, where a length precedes the bytes, and read them back in both
 * byte orders and from damaged input. The remaining tests cover copying, handing over the block,
 * and the reference counts seen by components that use the stream through its interfaces.
 */
#include "persistence/tests/StreamTestSupport.h"

#include "core/CmRef.h"
#include "persistence/streams/FStreamInterface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using streamtest::contentsOf;
using streamtest::fill;

TEST(FMemoryStream, GrowsInStepsOf4096AndTruncates)
{
    auto stream = cmNew<FMemoryStream>();
    EXPECT_EQ(stream->write("x", 1), 1);
    // Capacity is rounded up to a multiple of 4096, so 1 byte gives 4096 and the 4097 bytes held
    // after the next write give 8192.
    EXPECT_EQ(stream->getCapacity(), 4096);
    std::string more(4096, 'y');
    EXPECT_EQ(stream->write(more.data(), 4096), 4096);
    EXPECT_EQ(stream->getSize(), 4097);
    EXPECT_EQ(stream->getCapacity(), 8192);

    // Truncating cuts at the current position and, unlike setSize, gives up the spare capacity
    // too: both size and capacity become 10.
    stream->seek(10, 0);
    EXPECT_TRUE(stream->truncate());
    EXPECT_EQ(stream->getSize(), 10);
    EXPECT_EQ(stream->getCapacity(), 10);

    EXPECT_TRUE(stream->setSize(4)); // the capacity never shrinks in setSize
    EXPECT_EQ(stream->getCapacity(), 10);
    // Size 0 is the exception to the kept capacity: the block itself goes, so a pointer taken from
    // getData earlier must not be used after this.
    EXPECT_TRUE(stream->setSize(0));
    EXPECT_EQ(stream->getData(), nullptr);
    EXPECT_EQ(stream->tell(), 0);
}

TEST(FMemoryStream, LentBlockThatIsTooSmallFailsTheStream)
{
    char block[16];
    std::memset(block, '.', sizeof block);
    {
        // A lent block counts as already full of data, with size 16 and position 0. The first 16
        // bytes therefore overwrite it in place, and only the 17th needs a growth that a lent
        // block cannot have.
        auto stream = cmNew<FMemoryStream>(block, 16);
        EXPECT_FALSE(stream->ownsBlock());
        EXPECT_EQ(stream->getSize(), 16);
        std::string sixteen(16, 'a');
        EXPECT_EQ(stream->write(sixteen.data(), 16), 16);
        EXPECT_TRUE(stream->isValid());
        EXPECT_EQ(stream->write("b", 1), 0);
        EXPECT_FALSE(stream->isValid());
        // Going back to the start leaves room for a byte, yet the write is still refused: the
        // failure belongs to the stream, not to the position.
        stream->rewind();
        EXPECT_EQ(stream->write("c", 1), 0); // refused from now on
        EXPECT_FALSE(stream->compact());

        streamtest::PlainArchive archive(stream, true);
        // Asked twice because reading the status must not clear the failure.
        EXPECT_EQ(archive.getStatus(), kArchiveStreamFailed);
        EXPECT_EQ(archive.getStatus(), kArchiveStreamFailed);
    }
    EXPECT_EQ(std::string(block, 16), std::string(16, 'a')); // written in place, never freed
}

TEST(FMemoryStream, GrowthThatFailsKeepsTheData)
{
    auto stream = cmNew<FMemoryStream>();
    stream->write("keep", 4);
    // Kept to show that a failed growth leaves the old block where it was, so pointers into it
    // stay good.
    uint8* before = stream->getData();
    EXPECT_FALSE(stream->setSize(int64(0xFFFFF000u))); // more than a 32-bit heap can give
    EXPECT_FALSE(stream->isValid());
    EXPECT_EQ(stream->getData(), before);
    EXPECT_EQ(contentsOf(*stream), "keep");
    EXPECT_EQ(stream->tell(), 4);
    EXPECT_EQ(stream->write("more", 4), 0);

    auto other = cmNew<FMemoryStream>();
    other->seek(int64(1) << 40, 0); // a write this far out cannot be had
    EXPECT_EQ(other->write("x", 1), 0);
    EXPECT_FALSE(other->isValid());
}

TEST(FMemoryStream, Positions)
{
    auto stream = cmNew<FMemoryStream>();
    fill(*stream, "abcdef");
    // The second argument picks the base: 0 the start, 1 the current position, 2 the end. From the
    // end at 6, -2 gives 4 and then -1 from there gives 3; an unknown base such as 9 leaves the
    // position alone.
    EXPECT_EQ(stream->seek(5, 2), 6); // beyond the end: stays at the end
    EXPECT_EQ(stream->seek(-2, 2), 4);
    EXPECT_EQ(stream->seek(-1, 1), 3);
    EXPECT_EQ(stream->seek(0, 9), 3);

    char c = 0;
    stream->seek(0, 2);
    EXPECT_EQ(stream->read(&c, 1), 0);
    EXPECT_EQ(stream->tell(), 6);
    // Seeking past the end is allowed, since a write may follow. A read there gives nothing and
    // pulls the position back to the end, here from 100 to 6.
    stream->seek(100, 0);
    EXPECT_EQ(stream->read(&c, 1), 0);
    EXPECT_EQ(stream->tell(), 6);
    stream->seek(-3, 0);
    EXPECT_EQ(stream->read(&c, 1), 0);

    stream->seek(9, 0); // writing beyond the end fills the gap with zeros
    EXPECT_EQ(stream->write("z", 1), 1);
    EXPECT_EQ(stream->getSize(), 10);
    EXPECT_EQ(contentsOf(*stream), std::string("abcdef\0\0\0z", 10));
}

TEST(FMemoryStream, CopiesAssignmentAndTake)
{
    auto stream = cmNew<FMemoryStream>();
    stream->byteOrder = 1;
    fill(*stream, "abc");
    FMemoryStream copy(*stream);
    EXPECT_EQ(contentsOf(copy), "abc");
    // The copy has a block of its own, but position and byte order come along with the bytes.
    EXPECT_NE(copy.getData(), stream->getData());
    EXPECT_EQ(copy.tell(), 3);
    EXPECT_EQ(copy.byteOrder, 1);

    auto cloned = CmRef<CmObject>::adopt(stream->clone());
    ASSERT_TRUE(cloned);
    EXPECT_TRUE(cloned->isClass("FMemoryStream"));
    EXPECT_EQ(contentsOf(*static_cast<FMemoryStream*>(cloned.get())), "abc");

    FMemoryStream assigned;
    assigned.write("old", 3);
    assigned = copy;
    EXPECT_EQ(contentsOf(assigned), "abc");
    EXPECT_EQ(assigned.tell(), 3);

    FMemoryStream taker;
    uint8* block = assigned.getData();
    // Taking moves the block instead of copying it, so the pointer stays the same and the giver is
    // left empty, as an owner with no block.
    taker.take(assigned);
    EXPECT_EQ(taker.getData(), block);
    EXPECT_EQ(taker.tell(), 3);
    EXPECT_EQ(assigned.getData(), nullptr);
    EXPECT_EQ(assigned.getSize(), 0);
    EXPECT_TRUE(assigned.ownsBlock());
}

TEST(FMemoryStream, CopyToWritesTheWholeBlock)
{
    auto stream = cmNew<FMemoryStream>();
    fill(*stream, "0123456789");
    // The position is set to 4 to show that copyTo ignores it and writes all ten bytes.
    stream->seek(4, 0);
    auto target = cmNew<FMemoryStream>();
    EXPECT_TRUE(stream->copyTo(target));
    EXPECT_EQ(contentsOf(*target), "0123456789");
    auto small = cmNew<streamtest::LimitedStream>(5);
    EXPECT_FALSE(stream->copyTo(small));
}

TEST(FMemoryStream, ArchiveForm)
{
    for (uint16 order : {0, 1}) {
        auto archiveStream = cmNew<FMemoryStream>();
        archiveStream->byteOrder = order;
        auto empty = cmNew<FMemoryStream>();
        auto data = cmNew<FMemoryStream>();
        fill(*data, "hello");
        {
            streamtest::PlainArchive writer(archiveStream, true);
            EXPECT_TRUE(empty->save(writer));
            EXPECT_TRUE(data->save(writer));
            EXPECT_EQ(writer.getStatus(), 0);
        }
        // The stored form is a four-byte count in the stream's byte order, then the bytes. The
        // empty stream is therefore four zeros, and "hello" has the 5 last in order 1 and first in
        // order 0.
        std::string count = order ? std::string("\0\0\0\x05", 4) : std::string("\x05\0\0\0", 4);
        EXPECT_EQ(contentsOf(*archiveStream), std::string(4, '\0') + count + "hello");

        archiveStream->rewind();
        streamtest::PlainArchive reader(archiveStream, false);
        // A count of 0 loads successfully without touching the target, so the old contents remain.
        auto first = cmNew<FMemoryStream>();
        fill(*first, "unchanged");
        EXPECT_TRUE(first->load(reader));
        EXPECT_EQ(contentsOf(*first), "unchanged");
        auto second = cmNew<FMemoryStream>();
        EXPECT_TRUE(second->load(reader));
        EXPECT_EQ(contentsOf(*second), "hello");
        EXPECT_EQ(second->tell(), 0);
        EXPECT_EQ(reader.getStatus(), 0);
    }
}

TEST(FMemoryStream, LoadOfCorruptCountsFails)
{
    struct Case
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"count cut off", std::string("\x05\0", 2)},
        {"count beyond the data", std::string("\x05\0\0\0", 4) + "abc"},
        {"count of about 4 GB", std::string("\xF0\xFF\xFF\xFF", 4) + "abc"},
    };
    for (const Case& c : cases) {
        auto archiveStream = cmNew<FMemoryStream>();
        fill(*archiveStream, c.bytes);
        streamtest::PlainArchive reader(archiveStream, false);
        auto target = cmNew<FMemoryStream>();
        EXPECT_FALSE(target->load(reader)) << c.what;
        EXPECT_EQ(reader.getStatus(), kArchiveStreamFailed) << c.what;
        // The failure is recorded in the archive, while the target stream stays usable.
        EXPECT_TRUE(target->isValid()) << c.what;
    }

    // A source that cannot tell its size and ends early: the copy fails.
    auto unseekable = cmNew<streamtest::UnseekableStream>();
    // Read low byte first, the count is 9, but only three bytes follow it.
    unseekable->write("\x09\0\0\0abc", 7);
    unseekable->rewind();
    streamtest::PlainArchive reader(unseekable, false);
    auto target = cmNew<FMemoryStream>();
    EXPECT_FALSE(target->load(reader));
    EXPECT_EQ(reader.getStatus(), kArchiveStreamFailed);
}

TEST(FMemoryStream, ComponentsCreateMemoryStreamsThroughTheHostInstance)
{
    FInterface* unknown = FMemoryStream::createHostInstance();
    ASSERT_NE(unknown, nullptr);
    FStreamInterface* face = nullptr;
    ASSERT_EQ(unknown->queryInterface(FStreamInterface::iid, reinterpret_cast<void**>(&face)), kResultOk);
    int32 done = 0;
    EXPECT_EQ(face->write("abc", 3, &done), kResultOk);
    FInterface* again = nullptr;
    EXPECT_EQ(face->queryInterface(FMemoryStreamInterface::iid, reinterpret_cast<void**>(&again)), kResultOk);
    EXPECT_EQ(again, unknown);
    FMemoryStream* stream = cmCastInterface<FMemoryStream>(unknown);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(contentsOf(*stream), "abc");
    // Creation gave one reference and each queryInterface another, three in all; the cast added
    // none. The releases therefore count down 2, 1, 0, and the last one ends the stream.
    EXPECT_EQ(again->release(), 2u);
    EXPECT_EQ(face->release(), 1u);
    EXPECT_EQ(unknown->release(), 0u);
}

TEST(FMemoryStream, HugeCountsReadOnlyTheBytesLeft)
{
    auto stream = cmNew<FMemoryStream>();
    ASSERT_EQ(stream->write("0123456789", 10), 10);
    char buffer[16];
    // Position 4 plus either of the first two counts exceeds the int64 range, so the limit has to
    // come from the 6 bytes left, not from adding. 11 is merely too many and 6 fits exactly.
    for (int64 count : {int64(INT64_MAX), INT64_MAX - 3, int64(11), int64(6)}) {
        std::memset(buffer, '-', sizeof buffer);
        stream->seek(4, 0);
        EXPECT_EQ(stream->read(buffer, count), 6) << count;
        EXPECT_EQ(std::string(buffer, 7), "456789-") << count << ": nothing past the bytes left";
        EXPECT_EQ(stream->tell(), 10);
    }
    stream->seek(12, 0);
    EXPECT_EQ(stream->read(buffer, INT64_MAX), 0);
    EXPECT_EQ(stream->write("x", INT64_MAX), 0) << "a write whose end does not fit is refused";
}
