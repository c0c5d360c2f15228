// The MIDI glue: time order under concurrent delivery, the drain into an event block with note-offs
// before repeated note-ons, the maximum per block and the bound of the list, a flood against the audio
// thread's wait and heap; connecting to the stored
// port of the studio's Windows MIDI device (a scripted system), of two ports of one name by identifier,
// keeping a choice whose port is absent; events from the system's thread, reset.
#include "core/FUID.h"
#include "engine/audio/OrbeluneSettings.h"
#include "engine/midi/OrbeluneMidi.h"
#include "engine/plugin/ZolInterface.h"
#include "engine/tests/audio/OrbeluneAudioTestSupport.h"
#include "engine/tests/support/HeapCallWatch.h"
#include "studio/devices/PDevice.h"
#include "studio/devices/PStudio.h"
#include "studio/events/PMidiEvent.h"
#include "studio/midi/PMidiInput.h"
#include "studio/ports/PPort.h"
#include "studio/tests/support/ScriptedMidiSystem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// An event as a test hands it in; time decides its place in the queue, not the order of sending.
struct Sent {
    uint8 status, data1, data2;
    double time;
};

// An event as it comes out of a block. It has no time, so order is checked by comparing whole
// vectors of these.
struct Got {
    uint8 status, data1, data2;
    bool operator==(const Got& o) const { return status == o.status && data1 == o.data1 && data2 == o.data2; }
};

std::ostream& operator<<(std::ostream& out, const Got& g)
{
    // Prints the bytes as hex numbers in failure messages; the casts keep uint8 from printing as
    // characters, and std::dec restores the stream for what follows.
    return out << std::hex << "{" << (int)g.status << " " << (int)g.data1 << " " << (int)g.data2 << "}" << std::dec;
}

// A block of event records as the engine keeps one.
class Block
{
public:
    // The block ends in an array of pointers, so zolEventBlockSize gives its bytes for this
    // capacity and raw supplies them. block points into raw and its entries point into records, so
    // neither vector may be resized afterwards.
    explicit Block(int32 capacity) : records(capacity), raw(zolEventBlockSize(capacity))
    {
        block = reinterpret_cast<ZolEventBlock*>(raw.data());
        // No drain returns -1, so a count of 0 afterwards proves that the drain wrote it.
        block->count = -1;
        for (int32 i = 0; i < capacity; ++i) {
            records[i].type = kZolEventTypeMidi;
            records[i].recordSize = kZolMidiEventRecordSize;
            // A value the drain has to overwrite: events() expects 0, so a record whose offset was
            // left alone fails there.
            records[i].frameOffset = 77;
            block->events[i] = &records[i];
        }
    }
    // Copies the filled records out and checks their fixed fields on the way. A block that was
    // never drained still has count -1 and yields an empty vector.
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
    // Delivers the events on the calling thread in the order given, with no source port, just as a
    // connected port would from its own thread.
    void send(const std::vector<Sent>& events)
    {
        for (const Sent& s : events) {
            PMidiEvent* e = new PMidiEvent(s.status, s.data1, s.data2);
            e->setTime(s.time);
            midi->receiveEvent(nullptr, e);
            e->release();  // the glue keeps its own copy
        }
    }
    // Drains into a fresh block and checks two rules for each caller: the returned count matches
    // the block's, and the queue is empty afterwards even when more events were waiting than
    // maximum allows.
    std::vector<Got> drain(int32 maximum = 4096)
    {
        // The block keeps room for one record even when maximum is 0 or less.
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
    // One case: what is sent, what the block must hold and the room the drain is given. The rows
    // share one glue object.
    struct Row {
        const char* name;
        std::vector<Sent> sent;
        std::vector<Got> got;
        int32 maximum;
    };
    // Two rows need a trace. With maximum 1, key 40 already sounds, so the note-on needs two
    // records, its note-off and itself; only the note-off fits and the note-on is lost. In the row
    // with bytes above 127, 0xBC & 0x7F is 0x3C, so the second event finds its key sounding and
    // gets a note-off for 0x3C, while 0xFF names key 127, which is silent and needs none. The
    // bytes themselves still pass through unmasked.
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
        // Sounding notes outlive a drain, so without this a key left on by one row would add a
        // note-off to the next.
        midi->clearNotes();
        // Only one row uses maximum 1, so the value also picks out the row that needs this
        // preparation. The extra drain empties the queue but leaves the key marked as sounding.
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
    // The sounding state belongs to the glue and not to the block: the second note-on arrives in a
    // later block and still gets its note-off first.
    send({{0x90, 60, 100, 1.0}});
    drain();
    EXPECT_EQ(1, midi->getSoundingCount(0, 60));
    send({{0x90, 60, 100, 2.0}});
    EXPECT_EQ((std::vector<Got>{{0x80, 60, 0}, {0x90, 60, 100}}), drain());
    // Clearing forgets the notes without queuing note-offs for them, as the next block holds the
    // new note-on alone.
    midi->clearNotes();
    EXPECT_EQ(0, midi->getSoundingCount(0, 60));
    send({{0x90, 60, 100, 3.0}});
    EXPECT_EQ((std::vector<Got>{{0x90, 60, 100}}), drain());
}

TEST_F(OrbeluneMidiTest, AnEmptyListGivesAnEmptyBlock)
{
    Block block(4);
    // An empty queue must still write the count, here from the initial -1 to 0.
    EXPECT_EQ(0, midi->drainEvents(block.block, 4));
    EXPECT_EQ(0, block.block->count);
    // A null block is accepted and gives 0; the queue is empty at this point.
    EXPECT_EQ(0, midi->drainEvents(nullptr, 4));
    // Without room nothing is written, and the events are dropped as beyond the maximum.
    send({{0x90, 60, 100, 1.0}});
    EXPECT_EQ(0, midi->drainEvents(block.block, 0));
    EXPECT_EQ(0, block.block->count);
    EXPECT_EQ(0, midi->getQueuedCount());
    // A null event is ignored and takes no place in the queue.
    midi->receiveEvent(nullptr, nullptr);
    EXPECT_EQ(0, midi->getQueuedCount());
}

TEST_F(OrbeluneMidiTest, ABlockTakesTheFirst4096InTimeOrderAndDropsTheRest)
{
    // 5000 controller events with times in a scrambled order: the 4096 earliest reach the block.
    std::vector<Sent> sent;
    for (int32 i = 0; i < 5000; ++i) {
        // 1237 shares no factor with 5000, so each time from 0 to 4999 occurs exactly once. Event
        // 4 gets time 4948 and event 5 gets 1185, so late and early events alternate in arrival.
        const int32 t = (i * 1237) % 5000;
        // The two data bytes carry the time in 7-bit halves, so an event can be recognised without
        // its time: 300 becomes 44 and 2, as 2 * 128 + 44 = 300.
        sent.push_back({0xB0, (uint8)(t & 0x7F), (uint8)((t >> 7) & 0x7F), (double)t});
    }
    send(sent);
    // More events were sent than the queue holds. It stands at its bound, and the check below
    // shows that the events with the latest times gave way, whatever their order of arrival.
    EXPECT_EQ(OrbeluneMidi::kMaxQueuedEvents, midi->getQueuedCount());
    const std::vector<Got> got = drain(4096);
    ASSERT_EQ(4096u, got.size());
    for (int32 t = 0; t < 4096; ++t)
        ASSERT_EQ((Got{0xB0, (uint8)(t & 0x7F), (uint8)((t >> 7) & 0x7F)}), got[t]) << t;
    // The first drain dropped what lay beyond its maximum, so nothing is left over for a second
    // block.
    EXPECT_EQ(0u, drain().size());
}

TEST_F(OrbeluneMidiTest, ListStaysBoundedWhileNoBlockDrainsIt)
{
    std::vector<Sent> sent;
    // The times rise, so once the queue is full each newcomer is the latest of all.
    for (int32 i = 0; i < 20000; ++i)
        sent.push_back({0xF8, 0, 0, (double)i});
    send(sent);
    EXPECT_EQ(OrbeluneMidi::kMaxQueuedEvents, midi->getQueuedCount());
    send({{0xFA, 0, 0, -1.0}});  // earlier than all: kept, the latest goes
    // With room for two, the newcomer must come first and one of the earlier events second. A full
    // queue that simply refused new events would fail here. The helper also checks that the rest
    // was dropped.
    const std::vector<Got> got = drain(2);
    EXPECT_EQ((std::vector<Got>{{0xFA, 0, 0}, {0xF8, 0, 0}}), got);
}

// The argument of one sending thread. base travels as the first data byte and so tells the
// receiving side which thread sent an event.
struct Sender {
    OrbeluneMidi* midi;
    int32 base;
};

// CreateThread needs the stdcall convention for its entry function.
DWORD __attribute__((stdcall)) sendFromThread(void* context)
{
    Sender* s = static_cast<Sender*>(context);
    // Four threads send 2000 events in all, fewer than one block of 4096 takes, so no event may be
    // lost even if no drain runs until the end. That is why the test can ask for exact counts.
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
    // The threads hold pointers into this array, so it must outlive them; the loop below ends only
    // after all four have finished.
    Sender senders[4] = {{midi, 0}, {midi, 1}, {midi, 2}, {midi, 3}};
    HANDLE threads[4];
    for (int32 t = 0; t < 4; ++t)
        threads[t] = CreateThread(nullptr, 0, &sendFromThread, &senders[t], 0, nullptr);
    std::vector<int32> perSender(4, 0);
    Block block(4096);
    // The sender number in data1 serves directly as the index, so it must stay within 0 to 3.
    auto take = [&]() {
        midi->drainEvents(block.block, 4096);
        for (const Got& g : block.events())
            ++perSender[g.data1];
    };
    // A wait of 0 ms only asks whether all threads have ended, so the drains run back to back and
    // compete with the deliveries.
    while (WaitForMultipleObjects(4, threads, TRUE, 0) == WAIT_TIMEOUT)
        take();
    // Events that arrived between the last drain in the loop and the end of the threads are still
    // queued.
    take();
    for (HANDLE h : threads)
        CloseHandle(h);
    EXPECT_EQ(std::vector<int32>(4, 500), perSender);
}

// The argument of one flooding thread; running points to a counter that all of them share and each
// lowers once when done.
struct Flooder {
    OrbeluneMidi* midi;
    int32 base;
    int32 count;
    volatile long* running;
};

// Events in a scrambled time order, so that insertions land anywhere in the queue.
DWORD __attribute__((stdcall)) floodFromThread(void* context)
{
    Flooder* f = static_cast<Flooder*>(context);
    for (int32 i = 0; i < f->count; ++i) {
        PMidiEvent* e = new PMidiEvent(0xB0, (uint8)f->base, (uint8)(i & 0x7F));
        // 10007 is prime and larger than the number of events per thread, so a thread's times are
        // all different: 0, 7919, 5831, 3743 and so on. The other threads use the same times, so
        // equal times meet in the queue as well.
        e->setTime((double)((i * 7919) % 10007));
        f->midi->receiveEvent(nullptr, e);
        e->release();
    }
    // Lowered only after the thread's last delivery, so a reader who sees 0 knows that no more
    // events will come.
    InterlockedDecrement(f->running);
    return 0;
}

// Four MIDI threads flood the queue past its bound while the audio thread drains block after block: the
// audio thread makes no heap call, an insertion takes at most log2(4096) heap steps under the lock, and
// the longest wait of a drain for the lock is reported.
TEST_F(OrbeluneMidiTest, AFloodKeepsTheAudioThreadsWaitShortAndItsHeapUntouched)
{
    // 24000 events in all may exceed what the queue holds between two drains, so losses are
    // allowed and the counts per sender are only checked from above.
    const int32 perThread = 6000;
    volatile long running = 4;
    Flooder flooders[4] = {{midi, 0, perThread, &running}, {midi, 1, perThread, &running},
                           {midi, 2, perThread, &running}, {midi, 3, perThread, &running}};
    // The block and the counters are allocated before the loop, so the drain needs no memory from
    // the test while heap calls are counted.
    Block block(4096);
    std::vector<int32> perSender(4, 0);
    HANDLE threads[4];
    for (int32 t = 0; t < 4; ++t)
        threads[t] = CreateThread(nullptr, 0, &floodFromThread, &flooders[t], 0, nullptr);
    int32 drains = 0, heapCalls = 0;
    for (bool last = false; !last;) {
        // Read before the drain. If the counter is already 0, everything has been delivered and
        // this drain takes the remainder; read after the drain, it could end the loop with events
        // still queued.
        last = running == 0;
        int32 count;
        {
            // The scope holds the drain alone, so heap use by the test's own code is not counted.
            HeapCallWatch watch;
            count = midi->drainEvents(block.block, 4096);
            heapCalls += watch.calls();
        }
        // Reads the records directly, as events() would build a vector for each block. The mask
        // keeps the index within the four counters whatever the byte holds.
        for (int32 i = 0; i < count; ++i)
            ++perSender[block.block->events[i]->data1 & 3];
        ++drains;
    }
    // A thread lowers the counter shortly before it returns, so it may still be running here; its
    // Flooder and the counter live on this stack.
    WaitForMultipleObjects(4, threads, TRUE, INFINITE);
    for (HANDLE h : threads)
        CloseHandle(h);

    const double wait = midi->getLongestDrainWait();
    // The wait is in seconds, and 1e6 turns it into microseconds. It is only reported, because a
    // fixed limit would depend on how the machine schedules the threads.
    RecordProperty("LongestDrainWaitMicroseconds", (int)(wait * 1e6));
    printf("MIDI flood: %d drains, longest wait for the lock %.1f us, longest insertion %d heap steps\n",
           (int)drains, wait * 1e6, (int)midi->getLongestInsertSteps());
    EXPECT_EQ(0, heapCalls);
    // 12 is log2(4096), the depth of a binary heap of that size.
    EXPECT_LE(midi->getLongestInsertSteps(), 12);
    // Guards the check above: a counter that never moved would meet the upper limit too.
    EXPECT_GT(midi->getLongestInsertSteps(), 0);
    for (int32 t = 0; t < 4; ++t)
        EXPECT_LE(perSender[t], perThread) << t;
    EXPECT_EQ(0, midi->getQueuedCount());
}

// Connecting through the studio library

class OrbeluneMidiConnectTest : public OrbeluneMidiTest
{
protected:
    // The position in this list is the device number used throughout: 0 is "Keys", 1 and 2 are the
    // two "Pads".
    OrbeluneMidiConnectTest() : system({{"Keys"}, {"Pads"}, {"Pads"}}) {}
    void SetUp() override
    {
        // The scripted system and the settings in memory are installed before the studio and the
        // glue are made, so that neither reaches the machine's real ports or settings.
        PMmeMidiSystem::set(&system);
        OrbeluneSettings::setStore(&settings);
        studio = new PStudio();
        OrbeluneMidiTest::SetUp();
    }
    void TearDown() override
    {
        // Disconnecting stores the port choice, so it has to come while the settings are still
        // installed. Tests may already have disconnected midi or never connected it.
        midi->disconnect();
        OrbeluneMidiTest::TearDown();
        // The devices go while the scripted system is still set; the globals are reset last, since
        // both objects end with the fixture.
        studio->removeAllDevices();
        studio->release();
        OrbeluneSettings::setStore(nullptr);
        PMmeMidiSystem::set(nullptr);
    }
    ScriptedMidiSystem system;
    audio_test::MemorySettings settings;
    PStudio* studio = nullptr;
};

TEST_F(OrbeluneMidiConnectTest, ConnectsToTheStoredPortAndStoresItAgainOnDisconnect)
{
    // connectedDevice is the only system device that may be open after connect(), and storedAfter
    // is the port name expected once disconnect() has written the choice back.
    struct Row {
        const char* what;
        const char* stored;  // null: no setting
        int32 connectedDevice;  // -1: stays unconnected
        const char* storedAfter;
    };
    const Row rows[] = {
        {"stored port", "Keys", 0, "Keys"},
        {"the first of two ports of the name", "Pads", 1, "Pads"},
        {"a port that is absent keeps its choice", "Drums", -1, "Drums"},
        {"no setting", nullptr, -1, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // disconnect() writes the setting, so each row starts by removing what the previous one
        // stored.
        settings.clear();
        if (row.stored)
            settings.setString("OrbeluneMidi", "MIDI Port", row.stored);
        // A glue of the row's own stands for one program start; the fixture's midi stays
        // unconnected throughout.
        OrbeluneMidi* glue = new OrbeluneMidi();
        ASSERT_NE(nullptr, glue->getInput());
        EXPECT_STREQ("OrbeluneMidiIn", glue->getInput()->getName().text());
        EXPECT_TRUE(glue->getInput()->isType("midi"));
        glue->connect();
        // The studio opens in every row, also when no port is found to connect.
        EXPECT_TRUE(studio->isOpen());
        ASSERT_NE(nullptr, PStudio::findDevice("Windows MIDI"));
        // Checks all three devices, so a second port opened by mistake fails as well.
        for (UINT device = 0; device < 3; ++device)
            EXPECT_EQ((int32)device == row.connectedDevice, system.isOpen(device)) << device;
        EXPECT_EQ(row.connectedDevice >= 0 ? 1 : 0, glue->getInput()->getConnectionCount());

        glue->disconnect();
        // The input goes with the connection, so anything asked of getInput() has to be asked
        // before this call.
        EXPECT_EQ(nullptr, glue->getInput());
        EXPECT_FALSE(studio->isOpen());
        EXPECT_FALSE(system.isOpen(0) || system.isOpen(1) || system.isOpen(2));
        ASSERT_NE(nullptr, settings.getString("OrbeluneMidi", "MIDI Port"));
        EXPECT_STREQ(row.storedAfter, settings.getString("OrbeluneMidi", "MIDI Port"));
        glue->resetMidi();  // without an input: nothing
        glue->release();
    }
}

// The identifier of the Windows MIDI device's source port at the system's device number.
std::string portUIDText(int32 index)
{
    PDevice* device = PStudio::findDevice("Windows MIDI");
    PPort* port = device ? device->getOutput(index) : nullptr;
    FUID id;
    // Room for the 32 characters of an identifier and the terminating null. Callers check for that
    // length, so a port that was not found shows up there.
    char text[33] = "";
    if (port && port->getPortUID(id))
        id.toString(text);
    return text;
}

TEST_F(OrbeluneMidiConnectTest, OfTwoPortsOfOneNameTheStoredIdentifierDecides)
{
    // Learn the identifiers the device keeps for the two "Pads" ports (devices 1 and 2).
    midi->connect();
    // The device exists in the studio only after a connect, so the identifiers are read before the
    // rows run. No row removes the devices, and the values stay valid for all of them.
    const std::string first = portUIDText(1), second = portUIDText(2);
    ASSERT_EQ(32u, second.size());
    ASSERT_NE(first, second);
    midi->disconnect();
    // opened is the one device that must open, and storedAfter is the identifier that must be in
    // the settings after disconnect(). The port name is "Pads" in each row, so only the identifier
    // can make the difference.
    struct Row {
        const char* what;
        std::string storedUID;
        UINT opened;
        std::string storedAfter;
    };
    const std::string unknown = "0123456789ABCDEF0123456789ABCDEF";
    const Row rows[] = {
        {"the second port's identifier", second, 2, second},
        {"the first port's identifier", first, 1, first},
        {"an identifier no port has: the name decides for this run, the choice stays", unknown, 1, unknown},
        {"no identifier (an older setting): the name decides", "", 1, first},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Also removes what the disconnect above stored for the fixture's own glue.
        settings.clear();
        settings.setString("OrbeluneMidi", "MIDI Port", "Pads");
        settings.setString("OrbeluneMidi", "MIDI Port UID", row.storedUID.c_str());
        OrbeluneMidi* glue = new OrbeluneMidi();
        glue->connect();
        for (UINT device = 0; device < 3; ++device)
            EXPECT_EQ(device == row.opened, system.isOpen(device)) << device;
        glue->disconnect();
        EXPECT_STREQ("Pads", settings.getString("OrbeluneMidi", "MIDI Port"));
        // When the name had to decide, the outcomes differ: an identifier that matched no port is
        // kept for a later start, while a setting without one receives that of the port it opened.
        EXPECT_EQ(row.storedAfter, settings.getString("OrbeluneMidi", "MIDI Port UID"));
        glue->release();
    }
}

TEST_F(OrbeluneMidiConnectTest, TheSecondOfTwoSameNamedPortsStaysChosenAcrossAStartWithoutIt)
{
    // Start 1: both "Pads" are plugged in and the person chooses the second.
    OrbeluneMidi* glue = new OrbeluneMidi();
    glue->connect();
    PDevice* device = PStudio::findDevice("Windows MIDI");
    ASSERT_NE(nullptr, device);
    // Kept as text, since the device that knows it is removed before the next start.
    const std::string second = portUIDText(2);
    ASSERT_EQ(32u, second.size());
    EXPECT_TRUE(glue->selectPort(device->getOutput(2)));
    glue->disconnect();
    glue->release();
    // Removing the devices stands for the end of the program: the next connect builds the device
    // anew from whichever system is set by then.
    studio->removeAllDevices();
    EXPECT_EQ(second, settings.getString("OrbeluneMidi", "MIDI Port UID"));

    // Start 2: one "Pads" only; it takes the first's identifier, stands in for this run and is not stored.
    ScriptedMidiSystem onePads({{"Keys"}, {"Pads"}});
    PMmeMidiSystem::set(&onePads);
    glue = new OrbeluneMidi();
    glue->connect();
    EXPECT_TRUE(onePads.isOpen(1));
    // A port is connected, yet the glue still reports a kept choice, because the open port is only
    // a substitute.
    EXPECT_TRUE(glue->isKeepingAbsentChoice());
    glue->disconnect();
    glue->release();
    // onePads is local to this test, so the device built from it goes before the system is
    // switched back.
    studio->removeAllDevices();
    EXPECT_STREQ("Pads", settings.getString("OrbeluneMidi", "MIDI Port"));
    EXPECT_EQ(second, settings.getString("OrbeluneMidi", "MIDI Port UID"));

    // Start 3: both again; the second opens.
    PMmeMidiSystem::set(&system);
    glue = new OrbeluneMidi();
    glue->connect();
    // Both ports bear the same name, so only the identifier kept through start 2 can lead to
    // device 2 here.
    EXPECT_FALSE(system.isOpen(1));
    EXPECT_TRUE(system.isOpen(2));
    EXPECT_FALSE(glue->isKeepingAbsentChoice());
    glue->disconnect();
    glue->release();
    EXPECT_EQ(second, settings.getString("OrbeluneMidi", "MIDI Port UID"));
}

TEST_F(OrbeluneMidiConnectTest, AChosenPortThePersonHidIsConnected)
{
    // This connect serves only to create the device, so that its port can be hidden. The device
    // stays in the studio after the disconnect, and the hidden state with it.
    midi->connect();
    PDevice* device = PStudio::findDevice("Windows MIDI");
    ASSERT_NE(nullptr, device);
    device->getOutput(0)->setVisible(false);
    midi->disconnect();
    ASSERT_FALSE(device->getOutput(0)->isVisible());

    // Set after the disconnect above, which would otherwise overwrite it with its own choice.
    settings.setString("OrbeluneMidi", "MIDI Port", "Keys");
    OrbeluneMidi* glue = new OrbeluneMidi();
    glue->connect();
    EXPECT_TRUE(system.isOpen(0));
    EXPECT_EQ(1, glue->getInput()->getConnectionCount());
    EXPECT_FALSE(glue->isKeepingAbsentChoice());
    glue->disconnect();
    glue->release();
    EXPECT_STREQ("Keys", settings.getString("OrbeluneMidi", "MIDI Port"));
    device->getOutput(0)->setVisible(true);
}

TEST_F(OrbeluneMidiConnectTest, AChoiceWhosePortIsAbsentAtOneStartIsFoundAtTheNext)
{
    // The first start: only "Keys" is plugged in.
    ScriptedMidiSystem keysOnly({{"Keys"}});
    PMmeMidiSystem::set(&keysOnly);
    settings.setString("OrbeluneMidi", "MIDI Port", "Pads");
    OrbeluneMidi* glue = new OrbeluneMidi();
    glue->connect();
    // No other port takes the place of the missing one: "Keys" is present but stays unconnected.
    EXPECT_EQ(0, glue->getInput()->getConnectionCount());
    EXPECT_TRUE(glue->isKeepingAbsentChoice());
    glue->disconnect();
    glue->release();
    EXPECT_STREQ("Pads", settings.getString("OrbeluneMidi", "MIDI Port"));
    // Without this the device built for one port would still be in the studio when the full system
    // returns.
    studio->removeAllDevices();

    // The next start, with the keyboard plugged in again.
    PMmeMidiSystem::set(&system);
    glue = new OrbeluneMidi();
    glue->connect();
    EXPECT_TRUE(system.isOpen(1));
    EXPECT_FALSE(glue->isKeepingAbsentChoice());
    glue->disconnect();
    glue->release();
    EXPECT_STREQ("Pads", settings.getString("OrbeluneMidi", "MIDI Port"));
    // The setting began with a name only; once the port was found, its identifier was stored
    // beside it.
    EXPECT_EQ(portUIDText(1), settings.getString("OrbeluneMidi", "MIDI Port UID"));
}

TEST_F(OrbeluneMidiConnectTest, ChoosingAPortOrNoneReplacesAKeptChoice)
{
    struct Row {
        const char* what;
        // The device number of the port to choose; a negative value makes the test pass a null
        // port to selectPort.
        int32 chosen;  // -1: "Not Connected"
        const char* storedAfter;
    };
    const Row rows[] = {{"none", -1, ""}, {"Keys", 0, "Keys"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        settings.clear();
        settings.setString("OrbeluneMidi", "MIDI Port", "Drums");
        OrbeluneMidi* glue = new OrbeluneMidi();
        glue->connect();
        // The row means something only if "Drums" is really being kept at this point.
        ASSERT_TRUE(glue->isKeepingAbsentChoice());
        PDevice* device = PStudio::findDevice("Windows MIDI");
        ASSERT_NE(nullptr, device);
        EXPECT_TRUE(glue->selectPort(row.chosen < 0 ? nullptr : device->getOutput(row.chosen)));
        // The choice takes effect at once, before disconnect() stores it; "Drums" must not come
        // back when the settings are written.
        EXPECT_FALSE(glue->isKeepingAbsentChoice());
        EXPECT_EQ(row.chosen < 0 ? 0 : 1, glue->getInput()->getConnectionCount());
        glue->disconnect();
        EXPECT_STREQ(row.storedAfter, settings.getString("OrbeluneMidi", "MIDI Port"));
        glue->release();
    }
}

TEST_F(OrbeluneMidiConnectTest, EventsFromTheSystemThreadLandInTimeOrder)
{
    settings.setString("OrbeluneMidi", "MIDI Port", "Keys");
    system.clock = 0;
    midi->connect();
    ASSERT_TRUE(system.isOpen(0));
    // Each step gives a time, then the message. The second data byte repeats the time in the
    // controller steps, which makes the expected order easy to read.
    std::vector<ScriptedMidiSystem::Step> steps = {
        ScriptedMidiSystem::shortMessage(30, 0xB0, 1, 30),
        ScriptedMidiSystem::shortMessage(10, 0xB0, 2, 10),
        ScriptedMidiSystem::shortMessage(20, 0xFE, 0, 0),    // active sensing: no event
        ScriptedMidiSystem::shortMessage(20, 0xB0, 3, 20),
        ScriptedMidiSystem::shortMessage(10, 0xB0, 4, 10),   // after the earlier event of its time
        ScriptedMidiSystem::shortMessage(5, 0x40, 0x40, 0),  // no status byte: no event
        ScriptedMidiSystem::sysexBytes(25, {0xF0, 0x7E, 0xF7}),
        ScriptedMidiSystem::shortMessage(40, 0x99, 0xBC, 0xFF),  // data bytes above 127 as given
    };
    ASSERT_TRUE(system.play(0, steps));
    // Sorted by time, the steps give 10, 10, 20, 25, 30 and 40. The two events at 10 stay in order
    // of arrival, and the system exclusive message at 25 appears as its status byte with both data
    // bytes 0.
    const std::vector<Got> expected = {{0xB0, 2, 10}, {0xB0, 4, 10}, {0xB0, 3, 20}, {0xF0, 0, 0},
                                       {0xB0, 1, 30}, {0x99, 0xBC, 0xFF}};
    EXPECT_EQ(expected, drain());
}

TEST_F(OrbeluneMidiConnectTest, ResetMidiReachesTheLibraryAndComesBackAsControllers)
{
    settings.setString("OrbeluneMidi", "MIDI Port", "Keys");
    midi->connect();
    midi->resetMidi();
    const std::vector<Got> got = drain();
    // 16 channels with 7 messages each make 112.
    ASSERT_EQ(112u, got.size());
    // Controllers 1, 2 and 64 go to 0, then come 121 (reset all controllers) and 123 (all notes
    // off), channel pressure 0 and a centred pitch bend, as 64 * 128 = 8192 is its middle.
    const std::vector<Got> firstChannel = {{0xB0, 1, 0}, {0xB0, 2, 0}, {0xB0, 64, 0}, {0xB0, 121, 0},
                                           {0xB0, 123, 0}, {0xD0, 0, 127}, {0xE0, 0, 64}};
    EXPECT_EQ(firstChannel, std::vector<Got>(got.begin(), got.begin() + 7));
    // The last message is the pitch bend of the sixteenth channel, which shows that the reset went
    // through all of them.
    EXPECT_EQ((Got{0xEF, 0, 64}), got.back());
}

} // namespace
