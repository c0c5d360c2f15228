// Bit sets and identifier sets: growth and shrinking, the searches, the binary form and its robustness
// against stored counts that the data does not hold.
#include "core/CmBitSet.h"
#include "core/FIDSet.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/tests/StreamTestSupport.h"

#include <cstring>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

std::string cmBitSetTestBits(const CmBitSet& set)
{
    // Bit 0 is the leftmost character, the reverse of how a binary number is written: a set of 4
    // bits with just bit 3 set gives "0001".
    std::string s;
    for (int32 i = 0; i < set.getBitCount(); ++i)
        s += set.isSet(i) ? '1' : '0';
    return s;
}

std::string cmBitSetTestSaved(CmBitSet& set, uint16 byteOrder)
{
    FMemoryStream stream;
    // Set before the save, because the count is written in the stream's order.
    stream.byteOrder = byteOrder;
    streamtest::PlainArchive archive(&stream, true);
    EXPECT_TRUE(set.save(archive));
    EXPECT_EQ(stream.byteOrder, byteOrder) << "the stream's byte order comes back";
    return streamtest::contentsOf(stream);
}

} // namespace

TEST(CmBitSet, GrowsOnDemandAndKeepsBitsAboveTheCountClear)
{
    CmBitSet set;
    EXPECT_EQ(set.getBitCount(), 0);
    EXPECT_EQ(set.getWords(), nullptr);
    // Setting a bit past the end grows the set just far enough: bit 40 needs 41 bits, which take
    // two 32-bit words. Reading bit 41 afterwards answers false and does not grow it.
    set.setBit(40);
    EXPECT_EQ(set.getBitCount(), 41);
    EXPECT_EQ(set.getWordCount(), 2);
    EXPECT_TRUE(set.isSet(40));
    EXPECT_FALSE(set.isSet(41));
    EXPECT_EQ(set.countSet(), 1);
    // Negative positions are ignored by all three changes, and the count stays at 41.
    set.setBit(-1);
    set.clearBit(-5);
    set.toggleBit(-3);
    EXPECT_FALSE(set.isSet(-1));
    EXPECT_EQ(set.getBitCount(), 41);

    CmBitSet ten(10);
    ten.setAll();
    // setAll must stop at the count: 0x3FF is ten ones. Ones left above it would turn into set
    // bits when the set grows to 20.
    EXPECT_EQ(ten.getWords()[0], 0x3FFu);
    ten.setBitCount(20);
    EXPECT_EQ(cmBitSetTestBits(ten), "11111111110000000000");

    CmBitSet wide(64);
    wide.setAll();
    // Going from 64 to 20 bits drops the second word and clears bits 20 to 31 of the first. After
    // growing back, these must read 0 and not their old values.
    wide.setBitCount(20);
    wide.setBitCount(64);
    EXPECT_EQ(wide.countSet(), 20);
    EXPECT_EQ(wide.firstClear(), 20);
    EXPECT_EQ(wide.getWords()[1], 0u);

    // Shrinking within one word clears the bits left behind.
    CmBitSet word(30);
    word.setAll();
    word.setBitCount(5);
    EXPECT_EQ(word.getWords()[0], 0x1Fu);
    word.setBitCount(30);
    EXPECT_EQ(word.countSet(), 5);
    // Without bits the set holds no block at all, and a negative count is taken as 0.
    word.setBitCount(0);
    EXPECT_EQ(word.getWordCount(), 0);
    EXPECT_EQ(word.getWords(), nullptr);
    word.setBitCount(-4);
    EXPECT_EQ(word.getBitCount(), 0);

    CmBitSet toggled;
    toggled.toggleBit(3);
    EXPECT_EQ(cmBitSetTestBits(toggled), "0001");
    toggled.toggleBit(3);
    // Clearing a bit past the end grows the set as well: bit 6 gives 7 bits, though none of them
    // is set.
    toggled.clearBit(6);
    EXPECT_EQ(cmBitSetTestBits(toggled), "0000000");
}

TEST(CmBitSet, Searches)
{
    struct Case
    {
        const char* bits; // "" is a set without bits
        bool empty;
        // The negative answers differ: firstSet and lastSet give -2 when no bit is set. firstClear
        // gives -2 for a set without bits but -1 for a full one, as with "1111".
        int32 firstSet, lastSet, firstClear, count;
    };
    const Case cases[] = {
        {"", true, -2, -2, -2, 0},
        {"0000", true, -2, -2, 0, 0},
        {"1111", false, 0, 3, -1, 4},
        {"0110", false, 1, 2, 0, 2},
        {"1101", false, 0, 3, 2, 3},
        {"00000000000000000000000000000000001", false, 34, 34, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        CmBitSet set(int32(std::strlen(c.bits)));
        for (int32 i = 0; c.bits[i]; ++i)
            if (c.bits[i] == '1')
                set.setBit(i);
        EXPECT_EQ(set.isEmpty(), c.empty);
        EXPECT_EQ(set.firstSet(), c.firstSet);
        EXPECT_EQ(set.lastSet(), c.lastSet);
        EXPECT_EQ(set.firstClear(), c.firstClear);
        EXPECT_EQ(set.countSet(), c.count);
        // A negative limit counts the whole set. Otherwise the limit is a number of leading bits,
        // cut to the size: of three set bits, limit 5 counts 3 and limit 2 counts 2.
        EXPECT_EQ(set.countSet(-1), c.count);
    }
    CmBitSet three(3);
    three.setAll();
    EXPECT_EQ(three.countSet(5), 3);
    EXPECT_EQ(three.countSet(2), 2);
    EXPECT_EQ(three.countSet(0), 0);
}

TEST(CmBitSet, CopiesAndComparison)
{
    // Bit 32 is the single bit in the second word of a 33-bit set, so a comparison that stopped
    // after the first word would miss it.
    CmBitSet a(33), b(33), c(32);
    a.setBit(32);
    EXPECT_NE(a, b);
    b.setBit(32);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c) << "bit counts differ";
    // a and b are equal by operator==, yet isEqual tells them apart because they are two objects.
    EXPECT_FALSE(a.isEqual(&b)) << "isEqual keeps identity";

    CmBitSet copy(a);
    EXPECT_EQ(copy, a);
    // The bits are copied but the reference count is not: a new object starts at 1.
    EXPECT_EQ(copy.getRefCount(), 1);
    c = a;
    EXPECT_EQ(c, a);
    // Self-assignment must not release the words before they are read.
    c = c;
    EXPECT_EQ(c, a);
    CmRef<CmBitSet> cloned = CmRef<CmBitSet>::adopt(static_cast<CmBitSet*>(a.clone()));
    EXPECT_TRUE(cloned->isClass("CmBitSet"));
    EXPECT_EQ(*cloned, a);
    CmBitSet none;
    c = none;
    EXPECT_EQ(c.getBitCount(), 0);
    EXPECT_EQ(c.getWords(), nullptr);
}

TEST(CmBitSet, BinaryFormRoundTripsInBothByteOrders)
{
    CmBitSet set(33);
    set.setBit(0);
    set.setBit(32);
    // The count follows the stream's byte order; the words are always little-endian.
    EXPECT_EQ(cmBitSetTestSaved(set, 0), std::string("\x21\0\0\0\x01\0\0\0\x01\0\0\0", 12));
    EXPECT_EQ(cmBitSetTestSaved(set, 1), std::string("\0\0\0\x21\x01\0\0\0\x01\0\0\0", 12));
    CmBitSet empty;
    EXPECT_EQ(cmBitSetTestSaved(empty, 0), std::string("\0\0\0\0", 4));

    for (uint16 order : {0, 1}) {
        FMemoryStream stream;
        stream.byteOrder = order;
        streamtest::fill(stream, cmBitSetTestSaved(set, order));
        streamtest::PlainArchive archive(&stream, false);
        // Starts with another size, so the load has to replace the count as well as the words.
        CmBitSet loaded(5);
        EXPECT_TRUE(loaded.load(archive));
        EXPECT_EQ(loaded, set);
        EXPECT_EQ(stream.byteOrder, order);
    }
}

TEST(CmBitSet, LoadOfBadDataFailsAndKeepsTheSet)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        bool ok;
        const char* bits; // the set afterwards
    };
    // 33 bits need two words, 8 bytes, so 4 bytes or none after the count make the load fail. A
    // negative count succeeds without changing the set. A count of 3 followed by 32 ones keeps the
    // low three, giving "111".
    const Case cases[] = {
        {"count without words", std::string("\x21\0\0\0", 4), false, "101"},
        {"one word short", std::string("\x21\0\0\0\x01\0\0\0", 8), false, "101"},
        {"huge count", std::string("\xFF\xFF\xFF\x7F\x01\0\0\0", 8), false, "101"},
        {"truncated count", std::string("\x21\0", 2), false, "101"},
        {"negative count leaves the set", std::string("\xFF\xFF\xFF\xFF", 4), true, "101"},
        {"bits above the count are dropped", std::string("\x03\0\0\0\xFF\xFF\xFF\xFF", 8), true, "111"},
        {"zero count", std::string("\0\0\0\0", 4), true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The outcome must not depend on whether the stream can seek, so each case runs on both
        // kinds.
        for (bool seekable : {true, false}) {
            SCOPED_TRACE(seekable ? "seekable" : "unseekable");
            streamtest::UnseekableStream unseekable;
            FMemoryStream plain;
            FMemoryStream& stream = seekable ? plain : unseekable;
            streamtest::fill(stream, c.bytes);
            streamtest::PlainArchive archive(&stream, false);
            CmBitSet set(3);
            set.setBit(0);
            set.setBit(2);
            EXPECT_EQ(set.load(archive), c.ok);
            EXPECT_EQ(archive.getStatus() == kArchiveOk, c.ok);
            EXPECT_EQ(cmBitSetTestBits(set), c.bits);
            // The shift leaves whatever lies above the count in the last word. It works for these
            // cases because the sets have at most 3 bits; a shift by 32 or more would be
            // undefined. A set without words has no last word to read.
            if (set.getWordCount()) {
                EXPECT_EQ(set.getWords()[set.getWordCount() - 1] >> set.getBitCount(), 0u);
            }
        }
    }
}

TEST(FIDSet, AllocatesTheLowestFreeIdAndGrows)
{
    FIDSet ids(100, 256);
    EXPECT_EQ(ids.getBitCount(), 256);
    EXPECT_EQ(ids.allocateId(), 100);
    EXPECT_EQ(ids.allocateId(), 101);
    EXPECT_EQ(ids.allocateId(), 102);
    // Bit i stands for identifier base + i, so 101 is bit 1. Once released it is the lowest clear
    // bit and is handed out again before 103.
    ids.releaseId(101);
    EXPECT_EQ(ids.allocateId(), 101);
    // Bits 0 to 2 are taken, so this hands out 103 to 355 and fills the set without growing it.
    for (int32 i = 3; i < 256; ++i)
        EXPECT_EQ(ids.allocateId(), 100 + i);
    EXPECT_EQ(ids.getBitCount(), 256);
    // No clear bit is left, so the set grows by its step from 256 to 512 bits, and bit 256 gives
    // 100 + 256.
    EXPECT_EQ(ids.allocateId(), 356) << "the 257th identifier";
    EXPECT_EQ(ids.getBitCount(), 512);
    ids.releaseId(5); // below the base: ignored
    EXPECT_EQ(ids.countSet(), 257);

    EXPECT_TRUE(ids.isClass("FIDSet"));
    EXPECT_TRUE(ids.isTypeOf("CmBitSet"));
    // The set answers to its own class name although its class record is the one of CmBitSet.
    EXPECT_EQ(ids.getClassRecord(), CmBitSet::staticRecord());
    CmRef<FIDSet> copy = CmRef<FIDSet>::adopt(static_cast<FIDSet*>(ids.clone()));
    EXPECT_EQ(copy->getBaseId(), 100);
    EXPECT_EQ(copy->getGrowStep(), 256);
    // The clone takes over the allocated bits, so both sets give 357, each marking it in its own
    // bits.
    EXPECT_EQ(copy->allocateId(), ids.allocateId());

    FIDSet messenger(1000, 128);
    EXPECT_EQ(messenger.allocateId(), 1000);
}

// The lowest clear bit is found from where the last search stopped: every change that clears a bit below
// it, or brings in clear bits, is seen by the next search.
TEST(CmBitSet, FirstClearSeesEveryChangeBelowTheLastSearch)
{
    struct Case
    {
        const char* what;
        // Applied to a full set of 70 bits between two searches; firstClear is the answer expected
        // afterwards.
        std::function<void(CmBitSet&)> change;
        int32 firstClear;
    };
    // Growing to 80 brings in clear bits from 70 on. Clearing bit 75 also grows the set, and the
    // gap starts at 70, not 75. Shrinking to 40 and growing to 41 leaves bit 40 clear.
    const Case cases[] = {
        {"nothing", [](CmBitSet&) {}, -1},
        {"a bit cleared", [](CmBitSet& s) { s.clearBit(37); }, 37},
        {"a bit toggled", [](CmBitSet& s) { s.toggleBit(3); }, 3},
        {"all cleared", [](CmBitSet& s) { s.clearAll(); }, 0},
        {"grown", [](CmBitSet& s) { s.setBitCount(80); }, 70},
        {"grown by a bit cleared beyond", [](CmBitSet& s) { s.clearBit(75); }, 70},
        {"shrunk and grown", [](CmBitSet& s) { s.setBitCount(40); s.setBitCount(41); }, 40},
        {"assigned", [](CmBitSet& s) { CmBitSet other(70); other.setAll(); other.clearBit(12); s = other; }, 12},
        {"loaded", [](CmBitSet& s) {
             FMemoryStream stream;
             // 0x46 is 70 bits, so three words follow. The sixth byte is 0xFE, which leaves its
             // lowest bit clear: 5 * 8 + 0 = bit 40.
             streamtest::fill(stream, std::string("\x46\0\0\0\xFF\xFF\xFF\xFF\xFF\xFE\xFF\xFF\xFF\xFF\xFF\xFF", 16));
             streamtest::PlainArchive archive(&stream, false);
             EXPECT_TRUE(s.load(archive));
         }, 40},
        {"restored", [](CmBitSet& s) {
             CmBitSet stored(70);
             stored.setAll();
             stored.clearBit(65);
             CmRef<FAttributes> attributes = cmNew<FAttributes>();
             EXPECT_TRUE(stored.storeAttributes(*attributes));
             EXPECT_TRUE(s.restoreAttributes(*attributes));
         }, 65},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CmBitSet set(70);
        set.setAll();
        // This search has to come first: it runs through the full set, so a remembered position
        // stands at the end when the change is made. Without it the cases would prove nothing.
        EXPECT_EQ(set.firstClear(), -1);
        c.change(set);
        EXPECT_EQ(set.firstClear(), c.firstClear);
        EXPECT_EQ(set.firstClear(), c.firstClear) << "a second search finds the same";
    }

    // Bits gained by growing start clear, whatever the block held before.
    CmBitSet grown;
    for (int32 i = 0; i < 1000; ++i)
        grown.setBit(i);
    // Down to one word from 32. Growing again may reach memory that held ones, so the new words
    // must be cleared and the ten kept bits must be the only ones set.
    grown.setBitCount(10);
    EXPECT_EQ(grown.getWordCount(), 1);
    grown.setBitCount(1000);
    EXPECT_EQ(grown.countSet(), 10);
    EXPECT_EQ(grown.firstClear(), 10);
    EXPECT_EQ(grown.lastSet(), 9);
}

TEST(CmBitSet, AttributeForm)
{
    CmBitSet set(33);
    set.setBit(0);
    set.setBit(9);
    set.setBit(32);
    CmRef<FAttributes> attributes = cmNew<FAttributes>();
    EXPECT_TRUE(set.storeAttributes(*attributes));
    int64 size = 0;
    EXPECT_TRUE(attributes->getInt64("Bitsize", size));
    EXPECT_EQ(size, 33);
    // Whole words are stored: 33 bits take 8 bytes. The ASSERT also guards the 8-byte read below.
    ASSERT_EQ(attributes->getBinarySize("Bits"), 8u);
    const uint8* bytes = static_cast<const uint8*>(attributes->getBinaryData("Bits"));
    // Lowest bit first within each byte: bit 9 is bit 1 of the second byte, hence 0x02, and bit 32
    // opens the fifth byte.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 8), std::string("\x01\x02\0\0\x01\0\0\0", 8));
    CmBitSet back(3);
    EXPECT_TRUE(back.restoreAttributes(*attributes));
    EXPECT_EQ(back, set);

    // No bits: no members; restoring from nothing empties the set.
    CmBitSet none;
    CmRef<FAttributes> empty = cmNew<FAttributes>();
    EXPECT_TRUE(none.storeAttributes(*empty));
    EXPECT_EQ(empty->countMembers(), 0);
    EXPECT_TRUE(back.restoreAttributes(*empty));
    EXPECT_EQ(back.getBitCount(), 0);

    // Bytes missing at the end of the last word count as 0; stray bits above the count are dropped.
    CmRef<FAttributes> partial = cmNew<FAttributes>();
    partial->setInt("Bitsize", 32);
    // 0xFF and 0x01 hold 9 ones; the two missing bytes of the word count as zeros. With the size
    // cut to 4, the same bytes give just 0xF.
    partial->setBinary("Bits", "\xFF\x01", 2, true);
    EXPECT_TRUE(back.restoreAttributes(*partial));
    EXPECT_EQ(back.getBitCount(), 32);
    EXPECT_EQ(back.countSet(), 9);
    partial->setInt("Bitsize", 4);
    EXPECT_TRUE(back.restoreAttributes(*partial));
    EXPECT_EQ(cmBitSetTestBits(back), "1111");
    EXPECT_EQ(back.getWords()[0], 0xFu);
}

// The stored size is bounded by the bytes stored for the bits: a size beyond them, up to the largest a
// stored integer gives, is refused before anything is allocated and leaves the set as it was.
TEST(CmBitSet, AStoredSizeBeyondItsStoredBitsIsRefusedAndKeepsTheSet)
{
    struct Case
    {
        int64 size;
        const char* bits;
        uint32 length;
    };
    // 33 bits need two words and 4 bytes hold one. Two bytes still count as one started word,
    // enough for 32 bits but not for 40. 0x7FFFFFFF is the largest int32, where rounding up to
    // whole words by adding 31 would overflow.
    const Case cases[] = {
        {33, "\x01\x02\0\0", 4},
        {40, "\xFF\x01", 2},
        {64, "", 0},
        {int64(0x7FFFFFFF), "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8},
        {int64(0x10000000), "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        CmBitSet set(5);
        set.setBit(3);
        CmRef<FAttributes> stored = cmNew<FAttributes>();
        stored->setInt("Bitsize", c.size);
        // A length of 0 leaves the member out altogether, so those cases test a size with no
        // stored bits.
        if (c.length)
            stored->setBinary("Bits", c.bits, c.length, true);
        EXPECT_FALSE(set.restoreAttributes(*stored));
        EXPECT_EQ(cmBitSetTestBits(set), "00010");
    }
}
