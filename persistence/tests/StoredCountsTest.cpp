// The readers of stored counts and sizes in the core and persistence layers, in the stored-count table
// (StoredCountTable.h).
#include "core/CmBitSet.h"
#include "core/CmBuffer.h"
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmOrderedArray.h"
#include "persistence/attributes/FAttributeSet.h"
#include "persistence/attributes/FAttributeValue.h"
#include "persistence/objects/FBinaryArchive.h"
#include "persistence/streams/FMemoryStream.h"
#include "persistence/tests/StoredCountTable.h"
#include "persistence/tests/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace stored_counts {

using storedcounts::CountRow;
using storedcounts::Outcome;
using streamtest::CountedStream;

// The array includes the terminating null, so sizeof gives a tail of four bytes.
const char kTail[] = "abc"; // the bytes the short form holds after its count

// The ASSERT macros return from the enclosing function without a value, so the writing helpers and
// lambdas that use them must return void.
void writeTail(FStream& stream) { ASSERT_EQ(stream.write(kTail, sizeof kTail), int64(sizeof kTail)); }

// The most common form: the count, then the tail.
void writeClaimThenTail(FStream& stream, uint32 claim)
{
    // Gives an eight-byte form: four for the count and four for the tail. The table then allows at
    // most 8 kept, 4096 + 2 * 8 = 4112 bytes of memory and 16 + 8 = 24 stream calls.
    ASSERT_TRUE(stream.writeUInt32(claim));
    writeTail(stream);
}

// An array of one string written by the project's own writer, its stored growth step then replaced.
void writeArrayWithStep(FStream& stream, uint32 step)
{
    auto array = cmNew<CmArray>();
    array->setOwnership(CmContainer::kOwnsElements);
    array->add(new CmString("one"));
    {
        FBinaryArchive archive(&stream, true);
        ASSERT_TRUE(array->save(archive));
    }
    // The end is remembered because the patch below moves the position back; restoring it leaves
    // the stream as if it had been written straight through.
    int64 end = stream.tell();
    stream.seek(0, 0);
    // Overwrites the first four bytes in place, which relies on CmArray::save storing the growth
    // step before its other fields. The rest of the form stays sound, so only the step is under
    // test.
    ASSERT_TRUE(stream.writeInt32(int32(step)));
    stream.seek(end, 0);
}

const std::vector<CountRow>& rows()
{
    // The last column is a reader's own limit, tried as one more claim; UINT32_MAX means there is
    // none to add. A row therefore runs 4 claims * 2 stream kinds = 8 times, and the row with
    // 50000 runs 10 times.
    static const std::vector<CountRow> table = {
        {"CmStringBuffer::readFrom",
         writeClaimThenTail,
         [](FStream& s) {
             CmStringBuffer text;
             bool read = text.readFrom(s);
             return Outcome{read, text.length(), text.length() + 1};
         },
         50000},
        {"FStream::readStr",
         writeClaimThenTail,
         [](FStream& s) {
             // The caller owns the returned text and releases it with free. A null result counts
             // as nothing kept and no memory; otherwise the terminator adds one byte, so "abc"
             // counts as 3 kept and 4 taken.
             char* text = s.readStr();
             int64 length = text ? int64(std::strlen(text)) : 0;
             std::free(text);
             return Outcome{text != nullptr, length, text ? length + 1 : 0};
         },
         UINT32_MAX},
        {"CmBuffer::readFromStream (size and fill)",
         [](FStream& s, uint32 claim) {
             // Size and fill carry the same claim, so they agree with each other and comparing the
             // two cannot expose the form. Only the four bytes that follow contradict them.
             ASSERT_TRUE(s.writeUInt32(claim));
             ASSERT_TRUE(s.writeUInt32(claim));
             writeTail(s);
         },
         [](FStream& s) {
             CmBuffer buffer;
             bool read = buffer.readFromStream(&s);
             return Outcome{read, int64(buffer.getSize()), int64(buffer.getSize())};
         },
         UINT32_MAX},
        {"FMemoryStream::load",
         writeClaimThenTail,
         [](FStream& s) {
             auto loaded = cmNew<FMemoryStream>();
             streamtest::PlainArchive archive(&s, false);
             bool read = loaded->load(archive);
             // Capacity is reported as the memory, since it can exceed the size; the table's fixed
             // room covers one granule of such rounding.
             return Outcome{read, loaded->getSize(), loaded->getCapacity()};
         },
         UINT32_MAX},
        {"CmBitSet::load",
         [](FStream& s, uint32 claim) {
             // The claim counts bits, while a single 32-bit word of content follows. Claims from
             // 0x80000000 upward arrive as negative counts.
             ASSERT_TRUE(s.writeInt32(int32(claim)));
             ASSERT_TRUE(s.writeUInt32(0xA5A5A5A5u));
         },
         [](FStream& s) {
             CmBitSet bits;
             streamtest::PlainArchive archive(&s, false);
             bool read = bits.load(archive);
             // Rounds the bits up to whole 32-bit words: 33 bits give (33 + 31) / 32 = 2 words, or
             // 8 bytes. Widening first keeps the addition from overflowing for a count near
             // INT32_MAX.
             int64 bytes = (int64(bits.getBitCount()) + 31) / 32 * 4;
             return Outcome{read, bytes, bytes};
         },
         UINT32_MAX},
        {"CmContainer::loadElements (element count)",
         [](FStream& s, uint32 claim) {
             // The step and ownership are ordinary values, so only the element count is extreme.
             // The form is 4 + 2 + 4 + 4 = 14 bytes long.
             ASSERT_TRUE(s.writeInt32(10)); // growth step
             ASSERT_TRUE(s.writeInt16(CmContainer::kOwnsElements));
             ASSERT_TRUE(s.writeInt32(int32(claim)));
             writeTail(s);
         },
         [](FStream& s) {
             auto array = cmNew<CmArray>();
             FBinaryArchive archive(&s, false);
             bool read = array->load(archive);
             // Memory is taken from the allocated slots rather than the count, so room reserved
             // for elements that were never read shows up too.
             return Outcome{read, int64(array->getCount()), int64(array->getSize()) * int64(sizeof(CmObject*))};
         },
         UINT32_MAX},
        {"CmArray::load (growth step, and the next growth after it)", writeArrayWithStep,
         [](FStream& s) {
             auto array = cmNew<CmArray>();
             array->setOwnership(CmContainer::kOwnsElements);
             FBinaryArchive archive(&s, false);
             bool read = array->load(archive);
             // Taken before the additions below, since those strings do not come from the stored
             // form.
             int64 kept = array->getCount();
             // An oversized step may cost nothing during the load and only take memory at the next
             // growth, so the array is made to grow before its slots are measured.
             for (int32 i = 0; i < 16; ++i) // past any room the load made: the array grows once more
                 array->add(new CmString("more"));
             return Outcome{read, kept, int64(array->getSize()) * int64(sizeof(CmObject*))};
         },
         UINT32_MAX},
        {"FAttributeSet::load (entry count)",
         writeClaimThenTail,
         [](FStream& s) {
             FAttributeSet set;
             streamtest::PlainArchive archive(&s, false);
             bool read = set.load(archive);
             // The set may have no array when nothing was loaded, which counts as zero entries.
             // Memory here is worked out from the entries held, not from the array's capacity.
             int64 entries = set.peekArray() ? set.peekArray()->getCount() : 0;
             return Outcome{read, entries, entries * int64(sizeof(FStringIDAttribute))};
         },
         UINT32_MAX},
    };
    return table;
}

TEST(StoredCounts, EveryStoredCountOrSizeAtItsLargestIsBoundedByTheBytesOfAShortForm)
{
    storedcounts::checkEveryRow(rows());
}

// The same readers keep what a sound form of their own writer's size holds: the bounds refuse no sound
// file.
TEST(StoredCounts, ASoundFormStillReadsWhole)
{
    auto stream = cmNew<CountedStream>(false);
    // A modest step of 10 takes the same path as the extreme ones in the table, and must come back
    // unchanged from getGrowBy.
    writeArrayWithStep(*stream, 10);
    stream->rewind();
    auto array = cmNew<CmArray>();
    FBinaryArchive archive(stream, false);
    ASSERT_TRUE(array->load(archive));
    ASSERT_EQ(array->getCount(), 1);
    EXPECT_EQ(array->getGrowBy(), 10);

    auto bytes = cmNew<CountedStream>(true);
    // Longer than the 4096-byte granule, so a loader that stopped after its first block would lose
    // content.
    const std::string content(10000, 'x');
    ASSERT_TRUE(bytes->writeUInt32(uint32(content.size())));
    ASSERT_EQ(bytes->write(content.data(), int64(content.size())), int64(content.size()));
    bytes->rewind();
    // With the size unknown the loader cannot check the count against the stream's length up
    // front, yet it must still accept the true count and return all 10000 bytes.
    bytes->tellsSize = false;
    auto loaded = cmNew<FMemoryStream>();
    streamtest::PlainArchive plain(bytes, false);
    ASSERT_TRUE(loaded->load(plain));
    EXPECT_EQ(streamtest::contentsOf(*loaded), content);
}

} // namespace stored_counts
