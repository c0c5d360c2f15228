// System-exclusive events: the empty event, appending, the chunk shared between copies, and the chunk's
// stored forms with their limits.
#include "persistence/attributes/FAttributes.h"
#include "persistence/objects/FBinaryArchive.h"
#include "persistence/streams/FMemoryStream.h"
#include "studio/events/PSysexChunk.h"
#include "studio/events/PSysexEvent.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(PSysexEvent, AnEventWithoutBytesHasNoChunk)
{
    // Events are reference counted, so the test gives up its own reference with release() instead
    // of deleting the object.
    PSysexEvent* event = new PSysexEvent();
    EXPECT_EQ(0xF0, event->getStatus());
    EXPECT_EQ(0u, event->getByteCount());
    EXPECT_FALSE(event->isComplete());
    // Even with no chunk, getData() points at two readable bytes, F0 F7. They are not counted:
    // getByteCount() stays 0 and byteAt(0) answers 0, not 0xF0.
    EXPECT_EQ(0xF0, event->getData()[0]);
    EXPECT_EQ(0xF7, event->getData()[1]);
    EXPECT_EQ(0, event->byteAt(0));
    EXPECT_EQ(nullptr, event->getAttachment());
    EXPECT_TRUE(event->getFlags() & PEvent::kMidiEvent);
    event->release();
}

TEST(PSysexEvent, AppendedBytesAndCompleteness)
{
    PSysexEvent* event = new PSysexEvent();
    const uint8 body[] = {0x43, 0x10, 0x4C};
    EXPECT_TRUE(event->append(0xF0));
    EXPECT_FALSE(event->isComplete());
    EXPECT_TRUE(event->append(body, 3));
    // Longer than one 32-byte step of the chunk's block.
    for (int32 i = 0; i < 40; ++i)
        EXPECT_TRUE(event->append((uint8)i));
    EXPECT_TRUE(event->append(0xF7));
    // 1 start byte + 3 body bytes + 40 loop bytes + 1 end byte = 45. The loop value i lands at
    // index i + 4, so index 43 holds 39, the F7 sits at 44, and index 45 is past the end and reads
    // as 0.
    EXPECT_EQ(45u, event->getByteCount());
    EXPECT_TRUE(event->isComplete());
    EXPECT_EQ(0x4C, event->byteAt(3));
    EXPECT_EQ(39, event->byteAt(43));
    EXPECT_EQ(0, event->byteAt(45));
    EXPECT_EQ(0x43, event->getData()[1]);
    event->release();
}

TEST(PSysexEvent, CopiesShareTheChunkUntilTheLastGoes)
{
    PSysexEvent* first = new PSysexEvent();
    first->append(0xF0);
    // The first append creates the chunk. This pointer is borrowed and takes no reference, which
    // is why the count below is 2 for two events and not 3.
    PSysexChunk* chunk = static_cast<PSysexChunk*>(first->getAttachment());
    ASSERT_NE(nullptr, chunk);
    PSysexEvent* copy = new PSysexEvent(*first);
    EXPECT_EQ(chunk, copy->getAttachment());
    EXPECT_EQ(2, chunk->getRefCount());
    // Appending through the copy writes into the shared chunk, not into a private one. The first
    // event therefore grows too, from F0 to F0 01 F7, and becomes complete.
    copy->append(0x01);
    copy->append(0xF7);
    EXPECT_EQ(3u, first->getByteCount());
    EXPECT_TRUE(first->isComplete());
    first->release();
    // The copy's reference still keeps the chunk alive here. After copy->release() below, the
    // borrowed pointer must not be used any more.
    EXPECT_EQ(1, chunk->getRefCount());
    EXPECT_EQ(0x01, copy->byteAt(1));
    copy->release();
}

TEST(PSysexEvent, APlainCopyOfASysexEventHoldsNoChunk)
{
    PSysexEvent* sysex = new PSysexEvent();
    const uint8 bytes[] = {0xF0, 0x01, 0xF7};
    sysex->append(bytes, 3);
    sysex->setTime(3.0);
    // Copying into the base type takes over status and time but not the attachment. The checks run
    // after the source event is released, so they also show that the plain event needs nothing
    // from it.
    PMidiEvent* plain = new PMidiEvent(*sysex);
    sysex->release();  // the chunk goes with its only event
    EXPECT_EQ(nullptr, plain->getAttachment());
    EXPECT_EQ(0xF0, plain->getStatus());
    EXPECT_EQ(3.0, plain->getTime());
    plain->release();
}

TEST(PSysexEvent, AChunkRefusesBytesBeyondItsLimit)
{
    PSysexChunk* chunk = new PSysexChunk();
    // One byte short of the limit, so that the single F7 below fills the chunk exactly and the
    // next byte is the first one over.
    std::vector<uint8> block(PSysexChunk::kMaxBytes - 1, 0x11);
    EXPECT_TRUE(chunk->appendBytes(block.data(), (uint32)block.size()));
    EXPECT_TRUE(chunk->appendByte(0xF7));
    EXPECT_FALSE(chunk->appendByte(0x01));
    EXPECT_FALSE(chunk->appendBytes(block.data(), 2));
    // The refused calls leave the count at the limit and F7 as the last byte, so the chunk still
    // counts as complete.
    EXPECT_EQ((uint32)PSysexChunk::kMaxBytes, chunk->getByteCount());
    EXPECT_TRUE(chunk->isComplete());
    chunk->release();
}

class PSysexChunkStoreTest : public ::testing::Test
{
protected:
    static std::vector<uint8> save(PSysexChunk* chunk)
    {
        FMemoryStream* stream = new FMemoryStream();
        {
            // The inner block ends the archive before the stream's bytes are copied and the stream
            // is released. The flag is true for writing here and false for reading in load().
            FBinaryArchive archive(stream, true);
            EXPECT_TRUE(chunk->save(archive));
        }
        // After writing, tell() stands just behind the last byte and so gives the stored length.
        // The copy has to be made before release(), because it reads the stream's own memory.
        std::vector<uint8> out(stream->getData(), stream->getData() + stream->tell());
        stream->release();
        return out;
    }
    static bool load(PSysexChunk* chunk, std::vector<uint8> bytes)
    {
        FMemoryStream* stream = new FMemoryStream();
        stream->write(bytes.data(), (int64)bytes.size());
        // Writing leaves the position at the end, so without the rewind the archive would find
        // nothing to read.
        stream->rewind();
        bool loaded;
        {
            FBinaryArchive archive(stream, false);
            loaded = chunk->load(archive);
        }
        stream->release();
        return loaded;
    }
    static std::vector<uint8> word(uint32 value)
    {
        // Lowest byte first: word(10) gives 0A 00 00 00.
        return {(uint8)value, (uint8)(value >> 8), (uint8)(value >> 16), (uint8)(value >> 24)};
    }
};

TEST_F(PSysexChunkStoreTest, BinaryFormRoundTripsAndRefusesWhatItNeverWrites)
{
    PSysexChunk* chunk = new PSysexChunk();
    const uint8 message[] = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
    chunk->appendBytes(message, 6);
    const std::vector<uint8> stored = save(chunk);
    // Two 32-bit words of 4 bytes each stand before the 6 message bytes, 14 in all. The rows below
    // build both words by hand with the same length.
    ASSERT_EQ(14u, stored.size());
    PSysexChunk* back = new PSysexChunk();
    EXPECT_TRUE(load(back, stored));
    ASSERT_EQ(6u, back->getByteCount());
    EXPECT_EQ(0, memcmp(message, back->getData(), 6));

    // The largest chunk a writer can make reads back.
    std::vector<uint8> full(PSysexChunk::kMaxBytes, 0x22);
    PSysexChunk* big = new PSysexChunk();
    ASSERT_TRUE(big->appendBytes(full.data(), (uint32)full.size()));
    // The chunk still holds the 6 bytes of the first load. A count of exactly kMaxBytes shows that
    // loading replaces the contents and does not append to them.
    EXPECT_TRUE(load(back, save(big)));
    EXPECT_EQ((uint32)PSysexChunk::kMaxBytes, back->getByteCount());

    struct Row {
        const char* what;
        std::vector<uint8> bytes;
    };
    // A length this close to the top of 32 bits wraps easily: rounded up to the next multiple of
    // 32 it becomes 0, so a size computed from it could look tiny.
    std::vector<uint8> huge = word(0xFFFFFFF0u);
    std::vector<uint8> tail = word(0xFFFFFFF0u);
    huge.insert(huge.end(), tail.begin(), tail.end());
    std::vector<uint8> overLimit = word(PSysexChunk::kMaxBytes + 1);
    tail = word(PSysexChunk::kMaxBytes + 1);
    overLimit.insert(overLimit.end(), tail.begin(), tail.end());
    // All the announced bytes are really present, so this row can only be refused for exceeding
    // the limit, not for running out of data.
    overLimit.resize(overLimit.size() + PSysexChunk::kMaxBytes + 1, 0x01);
    std::vector<uint8> shortBytes = word(10);
    tail = word(10);
    shortBytes.insert(shortBytes.end(), tail.begin(), tail.end());
    shortBytes.insert(shortBytes.end(), {0xF0, 0x01, 0x02});
    const std::vector<Row> rows = {
        {"a length near 4 GB", huge},
        {"one byte over the limit", overLimit},
        {"fewer bytes than the length", shortBytes},
        {"no second word", word(2)},
    };
    // The first row meets a chunk still full from the load above, so the count of 0 shows that a
    // failed load also empties what was there before.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_FALSE(load(back, row.bytes));
        EXPECT_EQ(0u, back->getByteCount());
    }
    chunk->release();
    back->release();
    big->release();
}

TEST_F(PSysexChunkStoreTest, AttributeFormReadsItsCountedChunksWithinTheStoredBytes)
{
    PSysexChunk* chunk = new PSysexChunk();
    const uint8 message[] = {0xF0, 0x01, 0xF7};
    chunk->appendBytes(message, 3);
    FAttributes stored;
    EXPECT_TRUE(chunk->storeAttributes(stored));
    // A small chunk is stored without a counter, and restoring accepts that: the missing counter
    // still leads to the bytes under index 0.
    EXPECT_FALSE(stored.hasMember("ChunkCounter"));
    EXPECT_EQ(3, stored.getInt64Value("ChunkSize0"));
    PSysexChunk* back = new PSysexChunk();
    EXPECT_TRUE(back->restoreAttributes(stored));
    EXPECT_EQ(3u, back->getByteCount());
    EXPECT_TRUE(back->isComplete());

    // Two counted chunks are joined.
    FAttributes two;
    two.setInt("ChunkCounter", 2);
    two.setInt("ChunkSize0", 2);
    two.setBinary("Chunk0", message, 2, true);
    two.setInt("ChunkSize1", 1);
    two.setBinary("Chunk1", message + 2, 1, true);
    // F0 01 from the first part and F7 from the second give 3 bytes. The 3 bytes restored before
    // are replaced, otherwise the count would be 6.
    EXPECT_TRUE(back->restoreAttributes(two));
    EXPECT_EQ(3u, back->getByteCount());

    FAttributes none;
    // A counter of 0 differs from a missing one: it succeeds and leaves the chunk empty.
    none.setInt("ChunkCounter", 0);
    EXPECT_TRUE(back->restoreAttributes(none));
    EXPECT_EQ(0u, back->getByteCount());

    struct Row {
        const char* what;
        int64 size;
        int64 counter;
    };
    // Each row breaks one rule only. The binary always holds 3 bytes, so size 4 is one too many,
    // while the last row has a correct size and fails on its counter, since 11 parts would run up
    // to index 10.
    const Row rows[] = {
        {"a size beyond the stored bytes", 4, 1},
        {"a negative size", -1, 1},
        {"a size beyond the limit", (int64)PSysexChunk::kMaxBytes + 1, 1},
        {"more chunks than keys can name", 3, 11},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FAttributes bad;
        bad.setInt("ChunkCounter", row.counter);
        bad.setInt("ChunkSize0", row.size);
        bad.setBinary("Chunk0", message, 3, true);
        EXPECT_FALSE(back->restoreAttributes(bad));
        EXPECT_EQ(0u, back->getByteCount());
    }
    chunk->release();
    back->release();
}

} // namespace
