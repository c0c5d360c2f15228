// MIDI events of the studio library as far as the engine uses them: bytes, command and channel, copies,
// and the pool they live in.
#include "core/containers/CmNodeSteps.h"
#include "core/tests/CmWorkGrowth.h"
#include "studio/events/PCrescendo.h"
#include "studio/events/PMidiEvent.h"
#include "studio/events/PMidiString.h"
#include "studio/events/PSmfEvent.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Below 0xF0 the command is the upper half of the status byte and the channel the lower half: 0x93
// gives 0x90 and 3. From 0xF0 on the command is the whole byte, while getChannel() still returns
// the lower half: 0xF2 gives 0xF2 and 2.
TEST(PMidiEvent, CommandAndChannelOfChannelAndSystemMessages)
{
    struct Row {
        uint8 status;
        uint8 command, channel;
    };
    const Row rows[] = {{0x93, 0x90, 3}, {0x80, 0x80, 0}, {0xEF, 0xE0, 15}, {0xF2, 0xF2, 2}, {0xF8, 0xF8, 8},
                        {0xFF, 0xFF, 15}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.status);
        PMidiEvent* event = new PMidiEvent(row.status, 60, 100);
        EXPECT_EQ(row.command, event->getCommand());
        EXPECT_EQ(row.channel, event->getChannel());
        EXPECT_EQ(60, event->getData1());
        EXPECT_EQ(100, event->getData2());
        EXPECT_EQ(0, event->getOffVelocity());
        // A time of -1.0 marks an event that has not been given one.
        EXPECT_EQ(-1.0, event->getTime());
        EXPECT_TRUE(event->getFlags() & PEvent::kMidiEvent);
        event->release();
    }
    PMidiEvent clock(0xF8, 0, 0);
    // A system message has no channel to set, so the status must stay 0xF8 and not become 0xF5.
    clock.setChannel(5);
    EXPECT_EQ(0xF8, clock.getStatus());
    PMidiEvent note(0x93, 0, 0);
    // Only the low four bits of the argument count: 0x25 becomes 5, and 0x93 turns into 0x95.
    note.setChannel(0x25);
    EXPECT_EQ(0x95, note.getStatus());
    // A channel command replaces the upper half and keeps channel 5, giving 0x85. A system command
    // replaces the whole byte, so 0xF0 below does not turn into 0xF5.
    note.setCommand(0x80);
    EXPECT_EQ(0x85, note.getStatus());
    note.setCommand(0xF0);
    EXPECT_EQ(0xF0, note.getStatus());
}

TEST(PMidiEvent, ACopyCarriesTimeBytesAndFlags)
{
    PMidiEvent* event = new PMidiEvent(0xB2, 7, 99);
    event->setTime(12.5);
    event->setLength(0.25);
    PMidiEvent* copy = new PMidiEvent(*event);
    // The original goes before the copy is read, so the values checked below must be the copy's
    // own.
    event->release();
    EXPECT_EQ(12.5, copy->getTime());
    EXPECT_EQ(0.25, copy->getLength());
    EXPECT_EQ(0xB2, copy->getStatus());
    EXPECT_EQ(7, copy->getData1());
    EXPECT_EQ(99, copy->getData2());
    // A copy starts outside any list and with a single reference, so the one release() below ends
    // it.
    EXPECT_EQ(nullptr, copy->getNext());
    EXPECT_EQ(1, copy->getRefCount());
    copy->release();
}

TEST(PMidiEvent, ThePoolKeepsAtMost2000FreeBlocksAndReusesThem)
{
    std::vector<PMidiEvent*> events;
    // 2600 is more than the pool can hold, so these events use up whatever free blocks earlier
    // tests left, and the count below is 0 in any order of tests. On release, the blocks beyond
    // the limit are not kept.
    for (int32 i = 0; i < 2600; ++i)
        events.push_back(new PMidiEvent(0x90, 60, 1));
    EXPECT_EQ(0, getMidiEventPoolFreeCount());
    for (PMidiEvent* e : events)
        e->release();
    EXPECT_EQ(kMidiEventPoolLimit, getMidiEventPoolFreeCount());
    // A new event takes the block released last.
    PMidiEvent* again = new PMidiEvent(0x80, 60, 0);
    // One block fewer is free, which shows that the new event came out of the pool and not from
    // fresh memory.
    EXPECT_EQ(kMidiEventPoolLimit - 1, getMidiEventPoolFreeCount());
    again->release();
    EXPECT_EQ(kMidiEventPoolLimit, getMidiEventPoolFreeCount());
}

TEST(PMidiString, ACopyHoldsClonesOfTheEventsButNotTheTime)
{
    PMidiString* string = new PMidiString();
    string->setTime(4.0);
    string->appendEvent(new PMidiEvent(0x90, 60, 100));
    string->appendEvent(new PMidiEvent(0x80, 60, 0));
    PMidiString* copy = static_cast<PMidiString*>(string->clone());
    ASSERT_EQ(2, copy->getCount());
    EXPECT_NE(string->getEvent(0), copy->getEvent(0));
    EXPECT_EQ(0x80, static_cast<PMidiEvent*>(copy->getEvent(1))->getStatus());
    // An index past the end gives null, so a caller can walk the events without asking for the
    // count.
    EXPECT_EQ(nullptr, copy->getEvent(2));
    // The copy is back at the unset time -1.0 and not at the original's 4.0.
    EXPECT_EQ(-1.0, copy->getTime());
    EXPECT_TRUE(copy->isTypeOf("PMidiStringBase"));
    // The original string is released first. If the copy shared its events instead of cloning
    // them, the next read would depend on them outliving it.
    string->release();
    EXPECT_EQ(60, static_cast<PMidiEvent*>(copy->getEvent(0))->getData1());
    copy->release();
}

// A copy reaches each event once: the nodes it steps over grow at most as n log n from n events to ten
// times as many.
TEST(PMidiString, ACopyStepsOverEachEventOnce)
{
    // Builds a string of count events, clones it and returns the work of the clone alone. The data
    // byte runs through 0 to 127 again and again, so the last event can be recognised.
    auto stepsFor = [](int32 count) {
        PMidiString* string = new PMidiString();
        for (int32 i = 0; i < count; ++i)
            EXPECT_TRUE(string->appendEvent(new PMidiEvent(0x90, uint8(i & 0x7F), 100)));
        // The counter is read after the appending and again right after clone(), before getEvent()
        // walks to the last event. Neither of those may count as copying.
        const int64 before = cmNodeSteps();
        PMidiString* copy = static_cast<PMidiString*>(string->clone());
        // Adding count gives each event one unit of work, so the result is never zero and the
        // growth comparison has a base.
        const int64 steps = cmNodeSteps() - before + count;
        string->release();
        EXPECT_EQ(count, copy->getCount());
        if (PMidiEvent* last = static_cast<PMidiEvent*>(copy->getEvent(count - 1))) {
            // With 300 events the last index is 299, and 299 & 0x7F is 43.
            EXPECT_EQ((count - 1) & 0x7F, last->getData1());
        }
        copy->release();
        return steps;
    };
    std::string shown;
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(stepsFor, 30, 10, shown)) << shown;
}

TEST(PSmfEvent, LengthIsZeroAndCopiesOwnTheirBytes)
{
    PSmfEvent* event = new PSmfEvent();
    EXPECT_EQ(0x2F, event->getType());
    // The length is accepted but has no effect: this kind of event always reports 0.
    event->setLength(3.0);
    EXPECT_EQ(0.0, event->getLength());
    const uint8 tempo[] = {0x07, 0xA1, 0x20};
    event->setType(0x51);
    ASSERT_TRUE(event->setData(tempo, 3));
    PSmfEvent* copy = static_cast<PSmfEvent*>(event->clone());
    // The bytes are read from the copy after the original is gone, so the copy must hold a buffer
    // of its own.
    event->release();
    EXPECT_EQ(0x51, copy->getType());
    ASSERT_EQ(3u, copy->getDataLength());
    EXPECT_EQ(0x20, copy->getData()[2]);
    // Code that tests for PMidiEvent before reading status and data bytes will pass this event by.
    EXPECT_FALSE(copy->isTypeOf("PMidiEvent"));
    copy->release();
}

TEST(PCrescendo, DefaultsAndCopies)
{
    PCrescendo* event = new PCrescendo();
    EXPECT_EQ(100, event->startLevel);
    EXPECT_EQ(100, event->endLevel);
    // Both values are set before cloning, and 40 differs from the default 100, so a clone that
    // merely built a new event would fail.
    event->endLevel = 40;
    event->endValue = 2.5;
    PCrescendo* copy = static_cast<PCrescendo*>(event->clone());
    EXPECT_EQ(40, copy->endLevel);
    EXPECT_EQ(2.5, copy->endValue);
    EXPECT_TRUE(copy->getFlags() & PEvent::kMidiEvent);
    event->release();
    copy->release();
}

} // namespace
