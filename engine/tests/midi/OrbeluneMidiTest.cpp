// The MIDI glue: time order under concurrent delivery, the drain into an event block with note-offs
// before repeated note-ons, the maximum per block and the bound of the list.
#include "engine/midi/OrbeluneMidi.h"
#include "engine/midi/PMidiEvent.h"
#include "engine/plugin/ZolInterface.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct Sent {
    uint8 status, data1, data2;
    double time;
};

struct Got {
    uint8 status, data1, data2;
    bool operator==(const Got& o) const { return status == o.status && data1 == o.data1 && data2 == o.data2; }
};

std::ostream& operator<<(std::ostream& out, const Got& g)
{
    return out << std::hex << "{" << (int)g.status << " " << (int)g.data1 << " " << (int)g.data2 << "}" << std::dec;
}

// A block of event records as the engine keeps one.
class Block
{
public:
    explicit Block(int32 capacity) : records(capacity), raw(zolEventBlockSize(capacity))
    {
        block = reinterpret_cast<ZolEventBlock*>(raw.data());
        block->count = -1;
        for (int32 i = 0; i < capacity; ++i) {
            records[i].type = kZolEventTypeMidi;
            records[i].recordSize = kZolMidiEventRecordSize;
            records[i].frameOffset = 77;
            block->events[i] = &records[i];
        }
    }
    std::vector<Got> events() const
    {
        std::vector<Got> out;
        for (int32 i = 0; i < block->count; ++i) {
            const ZolMidiEvent* e = block->events[i];
            EXPECT_EQ(0, e->frameOffset);
            EXPECT_EQ(kZolEventTypeMidi, e->type);
            out.push_back({e->status, e->data1, e->data2});
        }
        return out;
    }
    std::vector<ZolMidiEvent> records;
    std::vector<uint8> raw;
    ZolEventBlock* block;
};

class OrbeluneMidiTest : public ::testing::Test
{
protected:
    void SetUp() override { midi = new OrbeluneMidi(); }
    void TearDown() override { midi->release(); }
    void send(const std::vector<Sent>& events)
    {
        for (const Sent& s : events) {
            PMidiEvent* e = new PMidiEvent(s.status, s.data1, s.data2);
            e->setTime(s.time);
            midi->receiveEvent(nullptr, e);
            e->release();  // the glue keeps its own copy
        }
    }
    std::vector<Got> drain(int32 maximum = 4096)
    {
        Block block(maximum > 0 ? maximum : 1);
        const int32 count = midi->drainEvents(block.block, maximum);
        EXPECT_EQ(block.block->count, count);
        EXPECT_EQ(0, midi->getQueuedCount());
        return block.events();
    }
    OrbeluneMidi* midi = nullptr;
};

TEST_F(OrbeluneMidiTest, DrainRulesForNotes)
{
    struct Row {
        const char* name;
        std::vector<Sent> sent;
        std::vector<Got> got;
        int32 maximum;
    };
    const Row rows[] = {
        {"a repeated note-on gets a note-off first",
         {{0x91, 60, 100, 1.0}, {0x91, 60, 100, 2.0}},
         {{0x91, 60, 100}, {0x81, 60, 0}, {0x91, 60, 100}},
         4096},
        {"a note-on with velocity 0 ends a sounding note",
         {{0x91, 60, 100, 1.0}, {0x91, 60, 0, 2.0}, {0x91, 60, 100, 3.0}},
         {{0x91, 60, 100}, {0x91, 60, 0}, {0x91, 60, 100}},
         4096},
        {"a note-on with velocity 0 marks a silent key as sounding",
         {{0x92, 61, 0, 1.0}, {0x92, 61, 80, 2.0}},
         {{0x92, 61, 0}, {0x82, 61, 0}, {0x92, 61, 80}},
         4096},
        {"a note-off ends the note",
         {{0x90, 60, 100, 1.0}, {0x80, 60, 64, 2.0}, {0x90, 60, 100, 3.0}},
         {{0x90, 60, 100}, {0x80, 60, 64}, {0x90, 60, 100}},
         4096},
        {"channels and keys count apart",
         {{0x90, 60, 100, 1.0}, {0x91, 60, 100, 2.0}, {0x90, 61, 100, 3.0}},
         {{0x90, 60, 100}, {0x91, 60, 100}, {0x90, 61, 100}},
         4096},
        {"with maximum 1 a repeated note-on yields only the note-off",
         {{0x93, 40, 100, 1.0}},
         {{0x83, 40, 0}},
         1},
        {"other messages pass as stored",
         {{0xC3, 5, 0x7F, 1.0}, {0xB0, 7, 100, 2.0}, {0xF8, 0, 0, 3.0}, {0xE2, 0, 64, 4.0}},
         {{0xC3, 5, 0x7F}, {0xB0, 7, 100}, {0xF8, 0, 0}, {0xE2, 0, 64}},
         4096},
        {"a data byte above 127 names the key 0 .. 127",
         {{0x90, 0xBC, 100, 1.0}, {0x90, 0x3C, 100, 2.0}, {0x90, 0xFF, 100, 3.0}},
         {{0x90, 0xBC, 100}, {0x80, 0x3C, 0}, {0x90, 0x3C, 100}, {0x90, 0xFF, 100}},
         4096},
        {"events with equal times keep their arrival order",
         {{0xB0, 1, 1, 5.0}, {0xB0, 2, 2, 5.0}, {0xB0, 3, 3, 1.0}, {0xB0, 4, 4, 5.0}},
         {{0xB0, 3, 3}, {0xB0, 1, 1}, {0xB0, 2, 2}, {0xB0, 4, 4}},
         4096},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        midi->clearNotes();
        if (row.maximum == 1) {  // the key sounds from an earlier block
            send({{0x93, 40, 100, 0.0}});
            drain();
        }
        send(row.sent);
        EXPECT_EQ(row.got, drain(row.maximum));
    }
}

TEST_F(OrbeluneMidiTest, NotesSoundAcrossBlocksUntilCleared)
{
    send({{0x90, 60, 100, 1.0}});
    drain();
    EXPECT_EQ(1, midi->getSoundingCount(0, 60));
    send({{0x90, 60, 100, 2.0}});
    EXPECT_EQ((std::vector<Got>{{0x80, 60, 0}, {0x90, 60, 100}}), drain());
    midi->clearNotes();
    EXPECT_EQ(0, midi->getSoundingCount(0, 60));
    send({{0x90, 60, 100, 3.0}});
    EXPECT_EQ((std::vector<Got>{{0x90, 60, 100}}), drain());
}

TEST_F(OrbeluneMidiTest, AnEmptyListGivesAnEmptyBlock)
{
    Block block(4);
    EXPECT_EQ(0, midi->drainEvents(block.block, 4));
    EXPECT_EQ(0, block.block->count);
    EXPECT_EQ(0, midi->drainEvents(nullptr, 4));
    // Without room nothing is written, and the events are dropped as beyond the maximum.
    send({{0x90, 60, 100, 1.0}});
    EXPECT_EQ(0, midi->drainEvents(block.block, 0));
    EXPECT_EQ(0, block.block->count);
    EXPECT_EQ(0, midi->getQueuedCount());
    midi->receiveEvent(nullptr, nullptr);
    EXPECT_EQ(0, midi->getQueuedCount());
}

TEST_F(OrbeluneMidiTest, ABlockTakesTheFirst4096InTimeOrderAndDropsTheRest)
{
    // 5000 controller events with times in a scrambled order: the 4096 earliest reach the block.
    std::vector<Sent> sent;
    for (int32 i = 0; i < 5000; ++i) {
        const int32 t = (i * 1237) % 5000;
        sent.push_back({0xB0, (uint8)(t & 0x7F), (uint8)((t >> 7) & 0x7F), (double)t});
    }
    send(sent);
    EXPECT_EQ(OrbeluneMidi::kMaxQueuedEvents, midi->getQueuedCount());
    const std::vector<Got> got = drain(4096);
    ASSERT_EQ(4096u, got.size());
    for (int32 t = 0; t < 4096; ++t)
        ASSERT_EQ((Got{0xB0, (uint8)(t & 0x7F), (uint8)((t >> 7) & 0x7F)}), got[t]) << t;
    EXPECT_EQ(0u, drain().size());
}

TEST_F(OrbeluneMidiTest, ListStaysBoundedWhileNoBlockDrainsIt)
{
    std::vector<Sent> sent;
    for (int32 i = 0; i < 20000; ++i)
        sent.push_back({0xF8, 0, 0, (double)i});
    send(sent);
    EXPECT_EQ(OrbeluneMidi::kMaxQueuedEvents, midi->getQueuedCount());
    send({{0xFA, 0, 0, -1.0}});  // earlier than all: kept, the latest goes
    const std::vector<Got> got = drain(2);
    EXPECT_EQ((std::vector<Got>{{0xFA, 0, 0}, {0xF8, 0, 0}}), got);
}

struct Sender {
    OrbeluneMidi* midi;
    int32 base;
};

DWORD __attribute__((stdcall)) sendFromThread(void* context)
{
    Sender* s = static_cast<Sender*>(context);
    for (int32 i = 0; i < 500; ++i) {
        PMidiEvent* e = new PMidiEvent(0xB0, (uint8)(s->base), (uint8)(i & 0x7F));
        e->setTime((double)i);
        s->midi->receiveEvent(nullptr, e);
        e->release();
    }
    return 0;
}

TEST_F(OrbeluneMidiTest, EventsFromSeveralThreadsWhileBlocksDrain)
{
    Sender senders[4] = {{midi, 0}, {midi, 1}, {midi, 2}, {midi, 3}};
    HANDLE threads[4];
    for (int32 t = 0; t < 4; ++t)
        threads[t] = CreateThread(nullptr, 0, &sendFromThread, &senders[t], 0, nullptr);
    std::vector<int32> perSender(4, 0);
    Block block(4096);
    auto take = [&]() {
        midi->drainEvents(block.block, 4096);
        for (const Got& g : block.events())
            ++perSender[g.data1];
    };
    while (WaitForMultipleObjects(4, threads, TRUE, 0) == WAIT_TIMEOUT)
        take();
    take();
    for (HANDLE h : threads)
        CloseHandle(h);
    EXPECT_EQ(std::vector<int32>(4, 500), perSender);
}

} // namespace
