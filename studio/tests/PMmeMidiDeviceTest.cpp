// The Windows MIDI device over a scripted system: ports from the system's list, opening only while active
// and connected, short messages and system-exclusive bytes delivered from the system's thread with their
// time stamps, malformed input, and the MIDI reset of the input port.
#include "core/FMessage.h"
#include "core/FUID.h"
#include "studio/devices/PStudio.h"
#include "studio/events/PSysexEvent.h"
#include "studio/midi/PDirectMusicDevice.h"
#include "studio/midi/PMidiInput.h"
#include "studio/midi/PMidiListener.h"
#include "studio/midi/PMmeMidiDevice.h"
#include "studio/midi/PMmeMidiInSocket.h"
#include "studio/ports/PPort.h"
#include "studio/ports/PPortFilter.h"
#include "studio/ports/PPortRegistry.h"
#include "studio/tests/support/ScriptedMidiSystem.h"
#include "ui/controls/values/UValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace {

// A copy of what the listener saw at the moment of delivery, so that a test can look at it after
// the event itself is gone. The sysex bytes stay empty for short messages, and thread is the
// thread that made the delivery.
struct MmeTestEvent {
    uint8 status, data1, data2;
    double time;
    uint16 flags;
    std::vector<uint8> sysex;
    DWORD thread;
};

// Played messages reach receive() on the system's thread, while take() runs on the test's. Both
// hold the same lock while they touch the event list.
class MmeTestListener : public PMidiListener
{
public:
    void receive(uint32 context, PEvent* event) override
    {
        // Every event that comes here is treated as a PMidiEvent. System-exclusive events are too,
        // and are told apart below by their class.
        PMidiEvent* e = static_cast<PMidiEvent*>(event);
        MmeTestEvent got{e->getStatus(), e->getData1(), e->getData2(), e->getTime(), e->getFlags(), {},
                         GetCurrentThreadId()};
        if (PSysexEvent* sysex = cmCast<PSysexEvent>(e))
            got.sysex.assign(sysex->getData(), sysex->getData() + sysex->getByteCount());
        // The event is copied before the lock is taken, so the lock covers only the two appends.
        std::lock_guard<std::mutex> hold(guard);
        contexts.push_back(context);
        events.push_back(got);
    }
    // Swapping empties the list, so each call returns only what arrived since the last one. The
    // contexts are not cleared and go on growing over the whole test.
    std::vector<MmeTestEvent> take()
    {
        std::lock_guard<std::mutex> hold(guard);
        std::vector<MmeTestEvent> out;
        out.swap(events);
        return out;
    }
    // Read without the lock, so a test may look at it only when no message is being played.
    std::vector<uint32> contexts;

private:
    std::mutex guard;
    std::vector<MmeTestEvent> events;
};

typedef ScriptedMidiSystem::Step MmeStep;

class PMmeMidiDeviceTest : public ::testing::Test
{
protected:
    // "Broken" gets no port at all, "Pads" gets a port that the system refuses to open, and "Time
    // Base" gets one that is kept out of the registry. Only "Keys" is an ordinary input.
    PMmeMidiDeviceTest()
        : system({{"Keys"}, {"Pads", false, true}, {"Broken", true}, {"Time Base"}})
    {
    }
    void SetUp() override
    {
        // The scripted system has to be in place before the device is built, because the device
        // makes its ports from the system's list in its constructor.
        PMmeMidiSystem::set(&system);
        device = new PMmeMidiDevice();
        // The 7 is the context that the input hands back to the listener with each event.
        input = new PMidiInput(nullptr, "TestIn", "midi", &listener, 7);
    }
    // The input lets go of the sockets before either side is released. The device is closed and
    // released while the scripted system is still set, and only then is the pointer to it cleared,
    // since the system is a member that dies with the fixture.
    void TearDown() override
    {
        input->disconnectAll();
        input->release();
        device->close();
        device->release();
        PMmeMidiSystem::set(nullptr);
    }
    // The index counts the device's ports, not the system's inputs: socket(2) is "Time Base",
    // which is number 3 in the system.
    PMmeMidiInSocket* socket(int32 index) { return static_cast<PMmeMidiInSocket*>(device->getOutput(index)); }
    // The "Keys" port, open and connected to the test input.
    PMmeMidiInSocket* openKeys()
    {
        device->open();
        EXPECT_TRUE(input->connect(socket(0)));
        EXPECT_TRUE(socket(0)->isOpen());
        return socket(0);
    }

    ScriptedMidiSystem system;
    PMmeMidiDevice* device = nullptr;
    PMidiInput* input = nullptr;
    MmeTestListener listener;
};

TEST_F(PMmeMidiDeviceTest, OneSourcePortPerReadableSystemInput)
{
    EXPECT_STREQ("Windows MIDI", device->getName().text());
    EXPECT_STREQ("MIDI", device->getDeviceTypeName());
    ASSERT_EQ(3, device->countOutputs());
    EXPECT_EQ(0, device->countInputs());
    const char* names[] = {"Keys", "Pads", "Time Base"};
    // The skipped input keeps its place in the system's numbering, so the third port has number 3
    // and not 2. Opening by port index would reach the wrong input.
    const uint32 numbers[] = {0, 1, 3};
    for (int32 i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        PMmeMidiInSocket* s = socket(i);
        EXPECT_STREQ(names[i], s->getName().text());
        EXPECT_EQ(numbers[i], s->getDeviceNumber());
        EXPECT_TRUE(s->isSource());
        EXPECT_TRUE(s->isType("midi"));
        EXPECT_TRUE(s->hasRole("system"));
        EXPECT_TRUE(s->getFlags() & PPort::kPortNoPassThrough);
        EXPECT_EQ(device, s->getOwner());
        // The time-base port stays out of the registry.
        EXPECT_EQ(i != 2, (s->getFlags() & PPort::kPortIsRegistered) != 0);
    }
    CmArray found(0, 10);
    // The search by type finds a registered port only. "Time Base" also has the type "midi" and
    // still must not turn up.
    PPortRegistry::instance()->findPorts(PPortFilter(0, "midi"), found);
    EXPECT_TRUE(found.containsIdentical(socket(0)));
    EXPECT_FALSE(found.containsIdentical(socket(2)));
    found.removeAll();
}

TEST_F(PMmeMidiDeviceTest, ThePortIsOpenOnlyWhileActiveAndConnected)
{
    PMmeMidiInSocket* keys = socket(0);
    // Connecting before the device is open is allowed and is remembered: the open below then opens
    // the port without another connect.
    EXPECT_TRUE(input->connect(keys));
    EXPECT_FALSE(keys->isOpen());  // not active yet
    EXPECT_FALSE(system.isOpen(0));

    device->open();
    EXPECT_TRUE(keys->isOpen());
    EXPECT_TRUE(system.isOpen(0));
    // Opening prepares four buffers and queues them all, so the system has somewhere to put long
    // messages from the start.
    EXPECT_EQ(4, system.queuedBuffers(0));
    EXPECT_EQ(4, system.preparedBuffers(0));
    EXPECT_FALSE(system.isOpen(3));  // active but unconnected

    EXPECT_TRUE(input->disconnect(keys));
    EXPECT_FALSE(keys->isOpen());
    EXPECT_FALSE(system.isOpen(0));  // reset, unprepared and closed

    // The device is still active, so connecting alone is enough to open the port again. The open
    // count of 2 shows that it was really closed in between.
    EXPECT_TRUE(input->connect(keys));
    EXPECT_TRUE(system.isOpen(0));
    EXPECT_EQ(2, system.openCount(0));
    device->close();
    EXPECT_FALSE(keys->isOpen());
    EXPECT_FALSE(system.isOpen(0));

    // A port the system refuses stays closed.
    PMmeMidiInSocket* pads = socket(1);
    device->open();
    // The connection succeeds even though the port cannot be opened, so a connected port must not
    // be taken for an open one.
    EXPECT_TRUE(input->connect(pads));
    EXPECT_FALSE(pads->isOpen());
    EXPECT_FALSE(system.isOpen(1));
}

TEST_F(PMmeMidiDeviceTest, ShortMessagesArriveStampedOnTheSystemThread)
{
    system.clock = 5000;  // the open time
    openKeys();
    // The clock is moved on after the port was opened. A stamp taken from the current clock would
    // then be near 10 seconds, not near 5.
    system.clock = 9999;
    struct Row {
        const char* what;
        uint8 status, data1, data2;
        bool delivered;
    };
    // The first byte must be a status byte, and active sensing is filtered out. Nothing else is
    // checked: data bytes above 127 and undefined system messages pass unchanged.
    const std::vector<Row> rows = {
        {"note on", 0x91, 60, 100, true},
        {"active sensing", 0xFE, 0, 0, false},
        {"clock", 0xF8, 0, 0, true},
        {"data byte where the status belongs", 0x45, 60, 100, false},
        {"data bytes above 127 as given", 0x80, 0xC5, 0xFF, true},
        {"undefined system status", 0xF4, 1, 2, true},
        {"program change", 0xC3, 5, 0, true},
    };
    std::vector<MmeStep> steps;
    for (size_t i = 0; i < rows.size(); ++i)
        steps.push_back(ScriptedMidiSystem::shortMessage((DWORD)(10 * i), rows[i].status, rows[i].data1, rows[i].data2));
    ASSERT_TRUE(system.play(0, steps));

    // The events are taken right after play(), which relies on it returning only when all the
    // steps have been delivered.
    const std::vector<MmeTestEvent> got = listener.take();
    // Here i counts the messages sent and at those that arrived. They drift apart after the first
    // dropped row, so the time is worked out from i.
    size_t at = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].what);
        if (!rows[i].delivered)
            continue;
        ASSERT_LT(at, got.size());
        const MmeTestEvent& e = got[at++];
        EXPECT_EQ(rows[i].status, e.status);
        EXPECT_EQ(rows[i].data1, e.data1);
        EXPECT_EQ(rows[i].data2, e.data2);
        // Time is in seconds: the open time plus the message's own milliseconds. The clock row has
        // i = 2, which gives (5000 + 20) / 1000 = 5.02.
        EXPECT_DOUBLE_EQ((5000 + 10.0 * i) / 1000.0, e.time);
        // The flags are compared as a whole, so an extra one would fail as well.
        EXPECT_EQ(PEvent::kMidiEvent | PEvent::kFromInput, e.flags);
        EXPECT_NE(GetCurrentThreadId(), e.thread);
    }
    // Anything delivered beyond the expected rows would be left over here.
    EXPECT_EQ(at, got.size());
    for (uint32 context : listener.contexts)
        EXPECT_EQ(7u, context);

    // With the system's time stamp (the device's named on/off value): the arrival time.
    UValue* useSystemTime = cmCast<UValue>(device->getObjectByName("useSystemTimestamp"));
    ASSERT_NE(nullptr, useSystemTime);
    EXPECT_EQ(0, useSystemTime->getValue());
    EXPECT_EQ(nullptr, device->getObjectByName("other"));
    // The port stays open while the value changes, so the switch must take effect with the next
    // message.
    useSystemTime->setValue(1);
    EXPECT_TRUE(device->getUseSystemTimestamp());
    system.clock = 123456;
    ASSERT_TRUE(system.play(0, {ScriptedMidiSystem::shortMessage(10, 0x90, 1, 1)}));
    const std::vector<MmeTestEvent> late = listener.take();
    ASSERT_EQ(1u, late.size());
    // The system's clock of 123456 ms is used alone. The message's own time of 10 is not added.
    EXPECT_DOUBLE_EQ(123.456, late[0].time);
}

TEST_F(PMmeMidiDeviceTest, SystemExclusiveBytesAreAssembledAcrossBuffers)
{
    system.clock = 2000;
    PMmeMidiInSocket* keys = openKeys();
    struct Row {
        const char* what;
        // Each inner list is one buffer as the system returns it; messages holds what should come
        // out of them, with F0 and F7 included.
        std::vector<std::vector<uint8>> buffers;
        std::vector<std::vector<uint8>> messages;
    };
    const std::vector<Row> rows = {
        {"one buffer", {{0xF0, 0x01, 0xF7}}, {{0xF0, 0x01, 0xF7}}},
        {"split over two buffers", {{0xF0, 0x01}, {0xF7}}, {{0xF0, 0x01, 0xF7}}},
        {"data before F0 dropped", {{0x05, 0x06, 0xF0, 0x7F, 0xF7}}, {{0xF0, 0x7F, 0xF7}}},
        {"an unfinished message is dropped at the next F0", {{0xF0, 0x01, 0xF0, 0x02, 0xF7}}, {{0xF0, 0x02, 0xF7}}},
        {"status and real-time bytes inside are ignored", {{0xF0, 0x01, 0xF8, 0x90, 0x02, 0xFF, 0xF7}},
         {{0xF0, 0x01, 0x02, 0xF7}}},
        {"two messages in one buffer", {{0xF0, 0x01, 0xF7, 0xF0, 0x02, 0xF7}}, {{0xF0, 0x01, 0xF7}, {0xF0, 0x02, 0xF7}}},
        {"F7 without F0", {{0xF7, 0x01, 0xF7}}, {}},
        {"an empty buffer", {{}}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<MmeStep> steps;
        // The buffers are stamped 100, 101 and so on, so a message that ends in the second one can
        // show which time it carries.
        for (size_t i = 0; i < row.buffers.size(); ++i)
            steps.push_back(ScriptedMidiSystem::sysexBytes((DWORD)(100 + i), row.buffers[i]));
        ASSERT_TRUE(system.play(0, steps));
        const std::vector<MmeTestEvent> got = listener.take();
        ASSERT_EQ(row.messages.size(), got.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(row.messages[i], got[i].sysex);
            EXPECT_EQ(0xF0, got[i].status);
            // 2000 ms at opening plus 100 ms gives 2.1 seconds, also for the split message whose
            // F7 came at 101.
            EXPECT_DOUBLE_EQ(2.1, got[i].time);  // the time of the buffer that held F0
            EXPECT_NE(GetCurrentThreadId(), got[i].thread);
        }
        // Every buffer goes back to the system.
        EXPECT_EQ(4, system.queuedBuffers(0));
        // Reopened: whatever the row left unfinished is dropped.
        input->disconnect(keys);
        // Reconnecting opens the port afresh and with the same clock, so the next row again starts
        // from 2000 ms and without leftover bytes.
        input->connect(keys);
    }
    // A buffer error hands the buffer back to the system too.
    MmeStep error;
    error.kind = MIM_LONGERROR;
    ASSERT_TRUE(system.play(0, {error}));
    EXPECT_EQ(4, system.queuedBuffers(0));
}

TEST_F(PMmeMidiDeviceTest, ALongMessageUpToTheLimitArrivesAndOneWithoutItsEndIsDropped)
{
    openKeys();
    // body bytes between F0 and F7, spread over full 8192-byte buffers
    struct Row {
        const char* what;
        uint32 body;
        bool delivered;
    };
    // The limit counts the whole message with F0 and F7, hence the 2 taken off. A body of 8190
    // bytes makes 8192 in all, exactly one buffer.
    const Row rows[] = {
        {"one full buffer", 8190, true},
        {"exactly the limit", PMidiInSocket::kMaxSysexBytes - 2, true},
        {"one byte over the limit", PMidiInSocket::kMaxSysexBytes - 1, false},
        {"never ending", 9 * 8192, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<uint8> message(1, 0xF0);
        message.resize(row.body + 1, 0x35);
        // The body of the last row doubles as its mark: that message gets no F7.
        if (row.body < 9 * 8192)
            message.push_back(0xF7);
        std::vector<MmeStep> steps;
        // The endless row has 9 * 8192 + 1 bytes and needs ten steps, while only four buffers
        // exist. It can be played through only if buffers are queued again while a message is
        // still incomplete.
        for (size_t at = 0; at < message.size(); at += 8192) {
            const size_t end = std::min(message.size(), at + 8192);
            steps.push_back(ScriptedMidiSystem::sysexBytes(
                (DWORD)at, std::vector<uint8>(message.begin() + at, message.begin() + end)));
        }
        // The next message comes through whatever happened to this one.
        steps.push_back(ScriptedMidiSystem::sysexBytes(9999, {0xF0, 0x42, 0xF7}));
        ASSERT_TRUE(system.play(0, steps));
        const std::vector<MmeTestEvent> got = listener.take();
        // The short message at the end always arrives, so a dropped long one leaves one event and
        // a delivered one leaves two.
        ASSERT_EQ(row.delivered ? 2u : 1u, got.size());
        if (row.delivered) {
            EXPECT_EQ(message, got[0].sysex);
        }
        EXPECT_EQ(std::vector<uint8>({0xF0, 0x42, 0xF7}), got.back().sysex);
        EXPECT_EQ(4, system.queuedBuffers(0));
    }
}

TEST_F(PMmeMidiDeviceTest, ADriverThatClaimsMoreBytesThanTheBufferHoldsIsReadOnlyToItsEnd)
{
    openKeys();
    // A message that fills the buffer to its last byte, with F7 at the very end. Stopping one byte
    // early would lose the message, and trusting the claimed 1 << 20 bytes would read past the
    // buffer.
    std::vector<uint8> full(PMmeMidiInSocket::kBufferBytes, 0x11);
    full.front() = 0xF0;
    full.back() = 0xF7;
    ASSERT_TRUE(system.play(0, {ScriptedMidiSystem::sysexBytes(1, full, 1 << 20),
                                ScriptedMidiSystem::sysexBytes(2, {0xF0, 0x22}, 1 << 20)}));
    const std::vector<MmeTestEvent> got = listener.take();
    // The second step holds only F0 and one data byte, so it must not produce an event whatever
    // length is claimed for it.
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(full, got[0].sysex);
    EXPECT_EQ(4, system.queuedBuffers(0));
}

TEST_F(PMmeMidiDeviceTest, ClosingDoesNotQueueTheReturnedBuffersAgain)
{
    PMmeMidiInSocket* keys = openKeys();
    // The message is left without its end, so the socket has both an unfinished message and queued
    // buffers when it closes.
    ASSERT_TRUE(system.play(0, {ScriptedMidiSystem::sysexBytes(1, {0xF0, 0x01})}));
    EXPECT_TRUE(keys->close());
    // The scripted system refuses to close while buffers are queued or prepared.
    EXPECT_FALSE(system.isOpen(0));
    EXPECT_TRUE(listener.take().empty());  // the unfinished message went with the socket
    // Closing a port that is already closed succeeds and does nothing more.
    EXPECT_TRUE(keys->close());
}

TEST_F(PMmeMidiDeviceTest, ResetMidiSendsTheResetControllersToTheInput)
{
    struct Row {
        const char* what;
        int64 channel;  // -1: absent
        int64 reduced;
        // The count is channels times messages for each: 16 * 7 = 112 in full, 16 * 2 = 32 when
        // reduced.
        size_t count;
        // These count from 0 while the message's channel counts from 1, so channel 3 is expected
        // as 2.
        int32 firstChannel, lastChannel;
    };
    const std::vector<Row> rows = {
        {"all channels", -1, 0, 112, 0, 15},
        {"channel 0 means all", 0, 0, 112, 0, 15},
        {"channel 3 is the third", 3, 0, 7, 2, 2},
        {"channel 16", 16, 0, 7, 15, 15},
        {"reduced", -1, 1, 32, 0, 15},
        {"reduced on one channel", 1, 1, 2, 0, 0},
    };
    // The messages in the order they are sent on each channel, with the channel bits still zero.
    // The reduced form sends only rows 3 and 4.
    const uint8 fullRows[7][3] = {{0xB0, 1, 0}, {0xB0, 2, 0}, {0xB0, 64, 0}, {0xB0, 121, 0},
                                  {0xB0, 123, 0}, {0xD0, 0, 127}, {0xE0, 0, 64}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FMessage message("Reset MIDI");
        // For -1 the attribute is left out altogether, which must mean the same as the 0 of the
        // second row.
        if (row.channel >= 0)
            message.setInt("Channel", row.channel);
        message.setInt("Reduced", row.reduced);
        // The message goes straight to the input, with no device open or connected, and the
        // listener is called on the way.
        EXPECT_EQ(1, input->handleMessage(message));
        const std::vector<MmeTestEvent> got = listener.take();
        ASSERT_EQ(row.count, got.size());
        const size_t perChannel = row.reduced ? 2 : 7;
        for (size_t i = 0; i < got.size(); ++i) {
            // All messages of one channel come before those of the next. In full, event 30 is
            // channel 30 / 7 = 4 and row 30 % 7 = 2, so 0xB4, 64, 0. Reduced, event 5 is channel 2
            // and row 3 + 1 = 4, so 0xB2, 123, 0.
            const int32 channel = row.firstChannel + (int32)(i / perChannel);
            const uint8* expected = row.reduced ? fullRows[3 + (i % 2)] : fullRows[i % 7];
            EXPECT_EQ(expected[0] | channel, got[i].status) << i;
            EXPECT_EQ(expected[1], got[i].data1) << i;
            EXPECT_EQ(expected[2], got[i].data2) << i;
            EXPECT_EQ(-1.0, got[i].time);
            // Generated events carry no time and lack the kFromInput flag, so a receiver can tell
            // them from messages that were played.
            EXPECT_EQ(PEvent::kMidiEvent | PEvent::kGenerated | PEvent::kGeneratedReset, got[i].flags);
        }
        EXPECT_EQ(row.lastChannel, got.back().status & 0x0F);
    }
}

TEST(PMmeMidiDevice, CreatedIntoTheStudioOnlyWhenOneExists)
{
    ScriptedMidiSystem system({{"Keys"}});
    PMmeMidiSystem::set(&system);
    // With no studio there is nothing to add the devices to, so the call reports false.
    EXPECT_FALSE(createMidiDevices());
    PStudio* studio = new PStudio();
    EXPECT_TRUE(createMidiDevices());
    EXPECT_TRUE(createMidiDevices());  // a studio that has the devices keeps them
    // Where DirectMusic is present its device comes first.
    ASSERT_EQ(PStudio::findDevice("DirectMusic") ? 2 : 1, studio->countDevices());
    PDevice* device = PStudio::findDevice("Windows MIDI");
    ASSERT_NE(nullptr, device);
    // Masking and comparing with the same value demands that both bits of 0x82 are set; a plain
    // test for non-zero would accept one.
    EXPECT_EQ(0x82u, device->getNodeFlags() & 0x82u);
    EXPECT_EQ(1, device->countOutputs("midi"));
    // The studio goes first, with its devices, while the scripted system they use is still set.
    studio->release();
    PMmeMidiSystem::set(nullptr);
}

// Identifiers are kept per port across a new device (a new run); two ports of one name keep two of their
// own, in the system's order, in both directions.
TEST(PMmeMidiDevice, PortsOfOneNameKeepIdentifiersOfTheirOwn)
{
    // The first list holds the system's inputs, the second its outputs. Each has a repeated name,
    // so the name alone cannot yield a distinct identifier.
    ScriptedMidiSystem system({{"Keys"}, {"Pads"}, {"Pads"}}, {{"Synth"}, {"Synth"}});
    PMmeMidiSystem::set(&system);
    PStudio* studio = new PStudio();
    // in holds the identifiers of the system's inputs, which are the device's outputs, and out
    // those of the system's outputs, which are the device's inputs.
    struct Ids {
        FUID in[3], out[2];
    } runs[2];
    // Each pass builds a new device and releases it before the next, so identifiers that match
    // between passes cannot have been kept in the device object.
    for (Ids& ids : runs) {
        PMmeMidiDevice* device = new PMmeMidiDevice();
        ASSERT_EQ(3, device->countOutputs());
        ASSERT_EQ(2, device->countInputs());
        for (int32 i = 0; i < 3; ++i)
            EXPECT_TRUE(device->getOutput(i)->getPortUID(ids.in[i]));
        for (int32 i = 0; i < 2; ++i)
            EXPECT_TRUE(device->getInput(i)->getPortUID(ids.out[i]));
        device->release();
    }
    for (int32 i = 0; i < 3; ++i) {
        EXPECT_TRUE(runs[0].in[i].isValid()) << i;
        // Equal by position between the two runs, including the two "Pads" ports: the first keeps
        // the first identifier and the second keeps the second.
        EXPECT_EQ(runs[0].in[i], runs[1].in[i]) << i;
    }
    // Within one run the two ports of the same name must differ, or a stored connection could not
    // tell them apart.
    EXPECT_NE(runs[0].in[1], runs[0].in[2]);
    EXPECT_NE(runs[0].in[0], runs[0].in[1]);
    EXPECT_EQ(runs[0].out[0], runs[1].out[0]);
    EXPECT_EQ(runs[0].out[1], runs[1].out[1]);
    EXPECT_NE(runs[0].out[0], runs[0].out[1]);
    studio->release();
    PMmeMidiSystem::set(nullptr);
}

} // namespace
