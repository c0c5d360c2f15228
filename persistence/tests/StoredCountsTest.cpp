// Every reader of a stored count or size, given a short stored form that claims the largest values: the
// read fails or keeps only what the bytes hold, the memory it takes is bounded by the form's length, and
// its work (reads and seeks of the stream, counted) by the same length. Each form is read from a stream
// that tells its size and from one that cannot (as a network or compression stream).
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
#include "persistence/tests/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace stored_counts {

// Counts every read and seek; when it cannot tell its size it cannot seek either.
class CountedStream : public FMemoryStream
{
    CM_CLASS_UNREGISTERED(CountedStream, FMemoryStream)
public:
    explicit CountedStream(bool tellsSize) : tellsSize(tellsSize) {}
    int64 read(void* buffer, int64 count) override
    {
        ++calls;
        return FMemoryStream::read(buffer, count);
    }
    int64 seek(int64 offset, int32 mode) override
    {
        ++calls;
        return tellsSize ? FMemoryStream::seek(offset, mode) : -1;
    }
    bool tellsSize;
    int64 calls = 0;
};

// What a reader made of the form: whether it answered success, the bytes of content it kept, and the
// memory it took for them.
struct Outcome
{
    bool read;
    int64 kept;
    int64 memory;
};

struct CountRow
{
    const char* reader;
    // The stored form around a claimed count or size, followed by a few bytes.
    std::function<void(FStream&, uint32 claim)> write;
    std::function<Outcome(FStream&)> read;
    // The reader's own largest accepted value, where it has one below the largest int32.
    uint32 ownLargest;
};

const char kTail[] = "abc"; // the bytes the short form holds after its count

void writeTail(FStream& stream) { ASSERT_EQ(stream.write(kTail, sizeof kTail), int64(sizeof kTail)); }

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
    int64 end = stream.tell();
    stream.seek(0, 0);
    ASSERT_TRUE(stream.writeInt32(int32(step)));
    stream.seek(end, 0);
}

const std::vector<CountRow>& rows()
{
    static const std::vector<CountRow> table = {
        {"CmStringBuffer::readFrom",
         [](FStream& s, uint32 claim) {
             ASSERT_TRUE(s.writeInt32(int32(claim)));
             writeTail(s);
         },
         [](FStream& s) {
             CmStringBuffer text;
             bool read = text.readFrom(s);
             return Outcome{read, text.length(), text.length() + 1};
         },
         50000},
        {"FStream::readStr",
         [](FStream& s, uint32 claim) {
             ASSERT_TRUE(s.writeInt32(int32(claim)));
             writeTail(s);
         },
         [](FStream& s) {
             char* text = s.readStr();
             int64 length = text ? int64(std::strlen(text)) : 0;
             std::free(text);
             return Outcome{text != nullptr, length, text ? length + 1 : 0};
         },
         UINT32_MAX},
        {"CmBuffer::readFromStream (size and fill)",
         [](FStream& s, uint32 claim) {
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
         [](FStream& s, uint32 claim) {
             ASSERT_TRUE(s.writeUInt32(claim));
             writeTail(s);
         },
         [](FStream& s) {
             auto loaded = cmNew<FMemoryStream>();
             streamtest::PlainArchive archive(&s, false);
             bool read = loaded->load(archive);
             return Outcome{read, loaded->getSize(), loaded->getCapacity()};
         },
         UINT32_MAX},
        {"CmBitSet::load",
         [](FStream& s, uint32 claim) {
             ASSERT_TRUE(s.writeInt32(int32(claim)));
             ASSERT_TRUE(s.writeUInt32(0xA5A5A5A5u));
         },
         [](FStream& s) {
             CmBitSet bits;
             streamtest::PlainArchive archive(&s, false);
             bool read = bits.load(archive);
             int64 bytes = (int64(bits.getBitCount()) + 31) / 32 * 4;
             return Outcome{read, bytes, bytes};
         },
         UINT32_MAX},
        {"CmContainer::loadElements (element count)",
         [](FStream& s, uint32 claim) {
             ASSERT_TRUE(s.writeInt32(10)); // growth step
             ASSERT_TRUE(s.writeInt16(CmContainer::kOwnsElements));
             ASSERT_TRUE(s.writeInt32(int32(claim)));
             writeTail(s);
         },
         [](FStream& s) {
             auto array = cmNew<CmArray>();
             FBinaryArchive archive(&s, false);
             bool read = array->load(archive);
             return Outcome{read, int64(array->getCount()), int64(array->getSize()) * int64(sizeof(CmObject*))};
         },
         UINT32_MAX},
        {"CmArray::load (growth step, and the next growth after it)", writeArrayWithStep,
         [](FStream& s) {
             auto array = cmNew<CmArray>();
             array->setOwnership(CmContainer::kOwnsElements);
             FBinaryArchive archive(&s, false);
             bool read = array->load(archive);
             int64 kept = array->getCount();
             for (int32 i = 0; i < 16; ++i) // past any room the load made: the array grows once more
                 array->add(new CmString("more"));
             return Outcome{read, kept, int64(array->getSize()) * int64(sizeof(CmObject*))};
         },
         UINT32_MAX},
        {"FAttributeSet::load (entry count)",
         [](FStream& s, uint32 claim) {
             ASSERT_TRUE(s.writeInt32(int32(claim)));
             writeTail(s);
         },
         [](FStream& s) {
             FAttributeSet set;
             streamtest::PlainArchive archive(&s, false);
             bool read = set.load(archive);
             int64 entries = set.peekArray() ? set.peekArray()->getCount() : 0;
             return Outcome{read, entries, entries * int64(sizeof(FStringIDAttribute))};
         },
         UINT32_MAX},
    };
    return table;
}

// 16 M: held by a 32-bit process as bytes and as array slots.
const uint32 kAllocatable = 0x01000000u;

// Room for the fixed parts of a reader's own block (one memory-stream granule).
const int64 kFixedRoom = 4096;

TEST(StoredCounts, EveryStoredCountOrSizeAtItsLargestIsBoundedByTheBytesOfAShortForm)
{
    for (const CountRow& row : rows()) {
        // The largest values, and one the process can still allocate, which only a bound refuses.
        std::vector<uint32> claims = {uint32(INT32_MAX), 0x80000000u, UINT32_MAX, kAllocatable};
        if (row.ownLargest != UINT32_MAX)
            claims.push_back(row.ownLargest);
        for (uint32 claim : claims) {
            for (bool tellsSize : {true, false}) {
                SCOPED_TRACE(std::string(row.reader) + " claim " + std::to_string(claim) +
                             (tellsSize ? ", size told" : ", size unknown"));
                auto stream = cmNew<CountedStream>(true);
                row.write(*stream, claim);
                const int64 length = stream->getSize();
                stream->rewind();
                stream->tellsSize = tellsSize;
                stream->calls = 0;
                Outcome outcome{};
                ASSERT_NO_THROW(outcome = row.read(*stream));
                EXPECT_LE(outcome.kept, length);
                EXPECT_LE(outcome.memory, kFixedRoom + 2 * length);
                EXPECT_LE(stream->calls, 16 + length);
            }
        }
    }
}

// The same readers keep what a sound form of their own writer's size holds: the bounds refuse no sound
// file.
TEST(StoredCounts, ASoundFormStillReadsWhole)
{
    auto stream = cmNew<CountedStream>(false);
    writeArrayWithStep(*stream, 10);
    stream->rewind();
    auto array = cmNew<CmArray>();
    FBinaryArchive archive(stream, false);
    ASSERT_TRUE(array->load(archive));
    ASSERT_EQ(array->getCount(), 1);
    EXPECT_EQ(array->getGrowBy(), 10);

    auto bytes = cmNew<CountedStream>(true);
    const std::string content(10000, 'x');
    ASSERT_TRUE(bytes->writeUInt32(uint32(content.size())));
    ASSERT_EQ(bytes->write(content.data(), int64(content.size())), int64(content.size()));
    bytes->rewind();
    bytes->tellsSize = false;
    auto loaded = cmNew<FMemoryStream>();
    streamtest::PlainArchive plain(bytes, false);
    ASSERT_TRUE(loaded->load(plain));
    EXPECT_EQ(streamtest::contentsOf(*loaded), content);
}

} // namespace stored_counts
