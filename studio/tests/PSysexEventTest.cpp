// System-exclusive events: the empty event, appending, and the chunk shared between copies.
#include "studio/events/PSysexChunk.h"
#include "studio/events/PSysexEvent.h"

#include <gtest/gtest.h>

namespace {

TEST(PSysexEvent, AnEventWithoutBytesHasNoChunk)
{
    PSysexEvent* event = new PSysexEvent();
    EXPECT_EQ(0xF0, event->getStatus());
    EXPECT_EQ(0u, event->getByteCount());
    EXPECT_FALSE(event->isComplete());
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
    PSysexChunk* chunk = static_cast<PSysexChunk*>(first->getAttachment());
    ASSERT_NE(nullptr, chunk);
    PSysexEvent* copy = new PSysexEvent(*first);
    EXPECT_EQ(chunk, copy->getAttachment());
    EXPECT_EQ(2, chunk->getRefCount());
    copy->append(0x01);
    copy->append(0xF7);
    EXPECT_EQ(3u, first->getByteCount());
    EXPECT_TRUE(first->isComplete());
    first->release();
    EXPECT_EQ(1, chunk->getRefCount());
    EXPECT_EQ(0x01, copy->byteAt(1));
    copy->release();
}

} // namespace
