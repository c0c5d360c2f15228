/*
 * Checks the raw byte block under the buffers, which is described by four public fields: data,
 * size, fill and growBy. Size is what is allocated and fill is how much of it counts as used;
 * appending works at the fill, while inserting in front, copying within and comparing work on the
 * whole block. The tests set fill directly to tell the two apart. Another thread running through
 * them is failure: a request that cannot be met returns false and leaves block, size and fill
 * untouched.
 */
#include "core/CmByteBuffer.h"
#include "core/CmCString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// An allocation size that no 32-bit heap can satisfy: lets the failure paths run without exhausting memory.
const uint32 kRefusedSize = 0xFFFFFFF0u;

std::string byteBufferBytes(const CmByteBuffer& b, uint32 count)
{
    // The count is passed in because the tests also look at bytes beyond the fill; it must not
    // exceed the size.
    return std::string(reinterpret_cast<const char*>(b.data), count);
}

} // namespace

TEST(CmByteBuffer, Constructors)
{
    CmByteBuffer empty;
    EXPECT_EQ(empty.data, nullptr);
    EXPECT_EQ(empty.size, 0u);
    EXPECT_EQ(empty.fill, 0u);
    EXPECT_EQ(empty.growBy, 4096u);

    const uint8 five[] = {1, 2, 3, 4, 5};
    CmByteBuffer given(five, 5);
    EXPECT_EQ(given.size, 5u);
    // Bytes handed to the constructor do not count as used, so an append right after it would
    // overwrite them from the start.
    EXPECT_EQ(given.fill, 0u);
    EXPECT_EQ(std::memcmp(given.data, five, 5), 0);

    CmByteBuffer filled(4, uint8(0xAB));
    EXPECT_EQ(filled.size, 4u);
    EXPECT_EQ(byteBufferBytes(filled, 4), std::string(4, '\xAB'));

    given.fill = 3;
    given.growBy = 7;
    CmByteBuffer copy(given);
    EXPECT_NE(copy.data, given.data);
    EXPECT_EQ(copy.size, 5u);
    EXPECT_EQ(copy.fill, 3u);
    EXPECT_EQ(copy.growBy, 7u);
    EXPECT_TRUE(copy.isEqual(given));
}

TEST(CmByteBuffer, ConstructorThatCannotAllocateLeavesAnEmptyRecord)
{
    CmByteBuffer huge(kRefusedSize);
    // A constructor has no result to report failure with, so a caller finds out by looking at data
    // or size.
    EXPECT_EQ(huge.data, nullptr);
    EXPECT_EQ(huge.size, 0u);
    CmByteBuffer hugeFilled(kRefusedSize, uint8(1));
    EXPECT_EQ(hugeFilled.data, nullptr);
    EXPECT_EQ(hugeFilled.size, 0u);
}

TEST(CmByteBuffer, SizeAndFill)
{
    CmByteBuffer b(10);
    EXPECT_TRUE(b.setFill(10));
    EXPECT_FALSE(b.setFill(11));
    EXPECT_EQ(b.fill, 10u);

    // Shrinking from 10 to 4 pulls the fill down from 10 to 4, which keeps fill at or below size.
    EXPECT_TRUE(b.setSize(4)); // below the fill
    EXPECT_EQ(b.size, 4u);
    EXPECT_EQ(b.fill, 4u);

    EXPECT_TRUE(b.reserve(2)); // smaller: nothing happens
    EXPECT_EQ(b.size, 4u);
    // Reserving grows to exactly the size asked for; growBy is not added here as it is in append.
    EXPECT_TRUE(b.reserve(8));
    EXPECT_EQ(b.size, 8u);

    EXPECT_TRUE(b.setSize(0));
    EXPECT_EQ(b.data, nullptr);
    EXPECT_EQ(b.fill, 0u);

    b.resetFill();
    EXPECT_EQ(b.fill, 0u);
}

TEST(CmByteBuffer, SetSizeAndFillSetsAllOrOnlyTheGrownBytes)
{
    CmByteBuffer b(2, uint8('a'));
    // With false just the two new bytes are set, so "aa" becomes "aazz"; with true the old bytes
    // are overwritten as well.
    EXPECT_TRUE(b.setSizeAndFill(4, uint8('z'), false));
    EXPECT_EQ(byteBufferBytes(b, 4), "aazz");
    EXPECT_TRUE(b.setSizeAndFill(5, uint8('q'), true));
    EXPECT_EQ(byteBufferBytes(b, 5), "qqqqq");

    b.fill = 2;
    // Fill 2 of size 5 leaves three unused bytes to set, while fillWith ignores the fill and sets
    // all five.
    b.fillUnused('-');
    EXPECT_EQ(byteBufferBytes(b, 5), "qq---");
    b.fillWith('x');
    EXPECT_EQ(byteBufferBytes(b, 5), "xxxxx");
}

TEST(CmByteBuffer, GrowthThatFailsKeepsTheOldBlock)
{
    CmByteBuffer b("abc", 3);
    b.fill = 2;
    uint8* before = b.data;

    EXPECT_FALSE(b.setSize(kRefusedSize));
    EXPECT_EQ(b.data, before);
    EXPECT_EQ(b.size, 3u);
    EXPECT_EQ(b.fill, 2u);
    EXPECT_EQ(byteBufferBytes(b, 3), "abc");

    EXPECT_FALSE(b.reserve(kRefusedSize));
    EXPECT_FALSE(b.setSizeAndFill(kRefusedSize, 0, true));
    EXPECT_FALSE(b.insertSpace(kRefusedSize, true));
    // Two bytes at offset 0xFFFFFFE8 would need a block of 0xFFFFFFEA bytes, so this fails in the
    // growth step, before anything is copied.
    EXPECT_FALSE(b.copyWithin(0, kRefusedSize - 8, 2));
    EXPECT_FALSE(b.append("x", kRefusedSize)); // would need a block of about 4 GB
    EXPECT_EQ(b.size, 3u);
    EXPECT_EQ(b.fill, 2u);
    EXPECT_EQ(byteBufferBytes(b, 3), "abc");
}

TEST(CmByteBuffer, AtAnswersTheScratchByteOutsideTheBlock)
{
    CmByteBuffer b("abc", 3);
    *b.at(1) = 'B';
    EXPECT_EQ(byteBufferBytes(b, 3), "aBc");

    // Index 3 is the first one outside a block of three. The answer is still a pointer that can be
    // written to, but the write does not reach the block.
    uint8* scratch = b.at(3);
    EXPECT_EQ(*scratch, 0);
    *scratch = 'Z';
    EXPECT_EQ(byteBufferBytes(b, 3), "aBc");
    EXPECT_EQ(*b.at(1000), 0); // zeroed again on every call

    CmByteBuffer empty;
    EXPECT_EQ(*empty.at(0), 0);
}

TEST(CmByteBuffer, Append)
{
    CmByteBuffer empty;
    // Appending nothing fails while there is no block and succeeds once there is one, as the next
    // buffer shows.
    EXPECT_FALSE(empty.append("", 0));
    EXPECT_FALSE(empty.append(nullptr, 3));

    CmByteBuffer b(4);
    EXPECT_TRUE(b.append("", 0));
    EXPECT_EQ(b.fill, 0u);
    EXPECT_EQ(b.size, 4u);

    EXPECT_TRUE(b.append("abcdef", 6)); // grows by growBy plus what it needs
    EXPECT_EQ(b.fill, 6u);
    // The whole length is added to the step, not just the two bytes that do not fit: 4 + 4096 + 6
    // = 4106.
    EXPECT_EQ(b.size, 4u + 4096u + 6u);
    EXPECT_EQ(byteBufferBytes(b, 6), "abcdef");

    EXPECT_FALSE(b.appendText(nullptr));
    EXPECT_TRUE(b.appendText("gh"));
    EXPECT_EQ(b.fill, 8u);
    EXPECT_EQ(byteBufferBytes(b, 8), "abcdefgh");
}

TEST(CmByteBuffer, AppendStringAddsTheTerminatingZero)
{
    CmByteBuffer b;
    EXPECT_TRUE(b.appendString(CmCString()));
    EXPECT_EQ(b.fill, 1u);
    EXPECT_EQ(b.data[0], 0);
    EXPECT_TRUE(b.appendString(CmCString("ab")));
    EXPECT_EQ(b.fill, 4u);
    EXPECT_EQ(byteBufferBytes(b, 4), std::string("\0ab\0", 4));
}

TEST(CmByteBuffer, AppendByteGrowsByTheStep)
{
    CmByteBuffer b;
    EXPECT_TRUE(b.appendByte('a'));
    EXPECT_EQ(b.size, 4096u);
    // With the 'a' before it, the loop brings the fill to exactly 4096. A full block is not grown
    // until another byte arrives.
    for (int i = 1; i < 4096; ++i)
        b.appendByte(uint8(i));
    EXPECT_EQ(b.size, 4096u);
    EXPECT_EQ(b.fill, 4096u);
    b.appendByte('z'); // the 4,097th
    EXPECT_EQ(b.size, 8192u);
    EXPECT_EQ(b.fill, 4097u);
    EXPECT_EQ(b.data[0], 'a');
    EXPECT_EQ(b.data[4096], 'z');
}

TEST(CmByteBuffer, FrontInsertionsWorkOnTheWholeBlock)
{
    CmByteBuffer b("abc", 3);
    // One used byte out of three: the unused "bc" must move along too. Size goes from 3 to 5 and
    // fill from 1 to 3, with no growth step added.
    b.fill = 1;
    EXPECT_FALSE(b.prependText(""));
    EXPECT_FALSE(b.prependText(nullptr));
    EXPECT_TRUE(b.prependText("xy"));
    EXPECT_EQ(b.size, 5u);
    EXPECT_EQ(b.fill, 3u);
    EXPECT_EQ(byteBufferBytes(b, 5), "xyabc");

    EXPECT_TRUE(b.prependByte('!'));
    EXPECT_EQ(b.size, 6u);
    EXPECT_EQ(b.fill, 4u);
    EXPECT_EQ(byteBufferBytes(b, 6), "!xyabc");

    EXPECT_TRUE(b.insertSpace(2, true));
    EXPECT_EQ(b.size, 8u);
    EXPECT_EQ(b.fill, 6u);
    EXPECT_EQ(byteBufferBytes(b, 8), std::string("\0\0!xyabc", 8));

    CmByteBuffer empty;
    EXPECT_TRUE(empty.prependByte('q'));
    EXPECT_EQ(empty.size, 1u);
    EXPECT_EQ(empty.fill, 1u);
    EXPECT_EQ(empty.data[0], 'q');
}

TEST(CmByteBuffer, CopyWithin)
{
    // Copying 1 2 3 4 from offset 0 to 2 must give 1 2 1 2 3 4, which a plain forward copy would
    // spoil by reading bytes it has already overwritten. Offset 6 plus 4 bytes grows the block to
    // 10. Offset 4 plus 3 ends at 7, beyond the 6 there are, and the copy is refused as a whole.
    struct Case
    {
        uint32 from, to, count;
        bool result;
        uint32 size;
        const char* bytes;
    } cases[] = {
        {0, 2, 4, true, 6, "\1\2\1\2\3\4"},         // overlapping upwards
        {2, 0, 4, true, 6, "\3\4\5\6\5\6"},         // overlapping downwards
        {2, 6, 4, true, 10, "\1\2\3\4\5\6\3\4\5\6"}, // grows the block first
        {0, 1, 0, false, 6, "\1\2\3\4\5\6"},        // nothing to copy
        {4, 0, 3, false, 6, "\1\2\3\4\5\6"},        // source beyond the block
    };
    for (const Case& c : cases) {
        CmByteBuffer b("\1\2\3\4\5\6", 6);
        b.fill = 2;
        EXPECT_EQ(b.copyWithin(c.from, c.to, c.count), c.result) << c.from << "->" << c.to;
        // Stops the test on a wrong size, because the next line reads that many bytes from the
        // block.
        ASSERT_EQ(b.size, c.size);
        EXPECT_EQ(byteBufferBytes(b, c.size), std::string(c.bytes, c.size)) << c.from << "->" << c.to;
        EXPECT_EQ(b.fill, 2u);
    }
}

TEST(CmByteBuffer, TakeDetachAssign)
{
    CmByteBuffer source("hello", 5);
    source.fill = 4;
    source.growBy = 9;
    uint8* block = source.data;

    CmByteBuffer target(3);
    // The block moves by pointer and the source is emptied, so that it has one owner at a time.
    target.take(source);
    EXPECT_EQ(target.data, block);
    EXPECT_EQ(target.size, 5u);
    EXPECT_EQ(target.fill, 4u);
    EXPECT_EQ(target.growBy, 4096u); // neither growth step changes
    EXPECT_EQ(source.data, nullptr);
    EXPECT_EQ(source.size, 0u);
    EXPECT_EQ(source.fill, 0u);
    EXPECT_EQ(source.growBy, 9u);

    CmByteBuffer copy;
    copy.growBy = 1;
    EXPECT_TRUE(copy.assign(target));
    EXPECT_EQ(byteBufferBytes(copy, 5), "hello");
    EXPECT_EQ(copy.fill, 4u);
    // Unlike take, assign brings the source's growth step along, here 4096 in place of 1.
    EXPECT_EQ(copy.growBy, 4096u);
    EXPECT_TRUE(copy.assign(copy));

    uint8* detached = target.detach();
    EXPECT_EQ(detached, block);
    EXPECT_EQ(target.data, nullptr);
    EXPECT_EQ(target.size, 0u);
    // After detach the caller owns the block, and it has to be released with free, not delete.
    std::free(detached);
}

TEST(CmByteBuffer, EqualityComparesAllocatedBytes)
{
    CmByteBuffer a("abcd", 4);
    CmByteBuffer b("abcd", 4);
    a.fill = 1;
    EXPECT_TRUE(a.isEqual(b)); // fill is not compared
    b.data[3] = 'x';
    EXPECT_FALSE(a.isEqual(b));
    CmByteBuffer c("abc", 3);
    EXPECT_FALSE(a.isEqual(c));
    EXPECT_TRUE(CmByteBuffer().isEqual(CmByteBuffer()));
}
