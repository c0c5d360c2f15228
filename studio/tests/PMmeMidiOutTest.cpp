// The Windows MIDI outputs over a scripted system: ports from the system's list, opening only while active
// and connected, sending at once and on time, generated note offs, flushing, long messages in pieces with
// real-time messages overtaking them, late and held headers, and the time base thread that is joined on
// close even while it waits for a header.
#include "core/FMessage.h"
#include "core/tests/CmTestWaitUntil.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "studio/events/PSysexEvent.h"
#include "studio/midi/PMidiOutput.h"
#include "studio/midi/PMmeMidiDevice.h"
#include "studio/midi/PMmeMidiInSocket.h"
#include "studio/midi/PMmeMidiOutSocket.h"
#include "studio/tests/support/ScriptedMidiSystem.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

namespace {

typedef ScriptedMidiSystem::Sent OutSent;

// The caller owns the one reference that new gives and has to release it. In these tests a
// negative time means "send at once", and a positive length asks the output for a note off at time
// + length.
PMidiEvent* outTestNote(uint8 status, uint8 key, uint8 velocity, double time, double length = 0.0)
{
    PMidiEvent* e = new PMidiEvent(status, key, velocity);
    e->setTime(time);
    e->setLength(length);
    return e;
}

// Packs a short message as the MME functions take it: status in the low byte, then the two data
// bytes. 0x91, 60, 100 becomes 0x00643C91. The top byte stays zero.
DWORD outTestWord(uint8 status, uint8 data1, uint8 data2)
{
    return (DWORD)status | ((DWORD)data1 << 8) | ((DWORD)data2 << 16);
}

// A long message becomes 0xFFFFFFFF, a word that outTestWord cannot make because its top byte is
// zero. A long message among short ones therefore breaks the comparison instead of passing
// unnoticed.
std::vector<DWORD> outTestShorts(const std::vector<OutSent>& sent)
{
    std::vector<DWORD> out;
    for (const OutSent& s : sent)
        out.push_back(s.isLong ? 0xFFFFFFFFu : s.message);
    return out;
}

class PMmeMidiOutTest : public ::testing::Test
{
protected:
    // No system inputs and four outputs. "Broken" cannot be read and gets no port, so from there
    // on port and system indexes differ: "Busy" is port 2 but system output 3. "Busy" can be read
    // but refuses to open.
    PMmeMidiOutTest() : system({}, {{"Synth"}, {"Broken", true}, {"Time Base"}, {"Busy", false, true}}) {}
    void SetUp() override
    {
        // The scripted system has to be in place before the device is made, because the device's
        // ports come from the system's list.
        PMmeMidiSystem::set(&system);
        device = new PMmeMidiDevice();
        feed = new PMidiOutput(nullptr, "feed", "test");
    }
    // The order matters: the feed lets go of its sockets first, then the device closes and goes
    // while the scripted system can still answer it. The global pointer is cleared last, as the
    // system is a member that dies with the fixture.
    void TearDown() override
    {
        feed->disconnectAll();
        feed->release();
        device->close();
        device->release();
        PMmeMidiSystem::set(nullptr);
    }
    // The index counts the device's ports, not the system's outputs; they agree for "Synth", which
    // is 0 in both.
    PMmeMidiOutSocket* socket(int32 index) { return static_cast<PMmeMidiOutSocket*>(device->getInput(index)); }
    // "Synth", active and connected to the feed, without the time base: the test ticks it.
    PMmeMidiOutSocket* openSynth()
    {
        PMmeMidiOutSocket* synth = socket(0);
        synth->activate();
        EXPECT_TRUE(feed->connect(synth));
        EXPECT_TRUE(synth->isOpen());
        return synth;
    }
    // Drops the test's reference right after delivery. An event that is due later must therefore
    // be kept alive, or copied, by the socket itself.
    void send(PMidiEvent* e)
    {
        feed->deliver(e);
        e->release();
    }
    PSysexEvent* sysex(uint32 length, bool withStart = true)
    {
        PSysexEvent* e = new PSysexEvent();
        // The start byte wins over the end byte: length 1 with a start gives F0 alone, without a
        // start F7 alone. Length 3 without a start gives 00 01 F7. Bytes in between are masked to
        // 7 bits, so none can look like a status byte.
        for (uint32 i = 0; i < length; ++i)
            e->append(i == 0 && withStart ? (uint8)0xF0 : i + 1 == length ? (uint8)0xF7 : (uint8)(i & 0x7F));
        return e;
    }

    ScriptedMidiSystem system;
    PMmeMidiDevice* device = nullptr;
    PMidiOutput* feed = nullptr;
};

TEST_F(PMmeMidiOutTest, OneInputPortPerReadableSystemOutputOpenWhileActiveAndConnected)
{
    ASSERT_EQ(3, device->countInputs());
    const char* names[] = {"Synth", "Time Base", "Busy"};
    for (int32 i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_STREQ(names[i], socket(i)->getName().text());
        EXPECT_FALSE(socket(i)->isSource());
        EXPECT_TRUE(socket(i)->hasRole("system"));
        EXPECT_TRUE(socket(i)->getFlags() & PPort::kPortNoPassThrough);
        // "Time Base" at index 1 is the one port expected without the registered flag.
        EXPECT_EQ(i != 1, (socket(i)->getFlags() & PPort::kPortIsRegistered) != 0);
    }
    PMmeMidiOutSocket* synth = socket(0);
    // Each condition is tried alone: connected but inactive stays closed, activating then opens
    // the port, and losing the connection closes it although it is still active.
    EXPECT_TRUE(feed->connect(synth));
    EXPECT_FALSE(synth->isOpen());
    synth->activate();
    EXPECT_TRUE(synth->isOpen());
    // Opening prepares ten headers for long messages. The tests of late headers below rely on this
    // number when they use them all up.
    EXPECT_EQ(10, system.outPreparedHeaders(0));
    feed->disconnect(synth);
    EXPECT_FALSE(synth->isOpen());
    EXPECT_FALSE(system.isOutOpen(0));

    // A port the system refuses stays closed.
    socket(2)->activate();
    // Connecting succeeds although the system refuses to open the port, so a true result from
    // connect says nothing about isOpen.
    EXPECT_TRUE(feed->connect(socket(2)));
    EXPECT_FALSE(socket(2)->isOpen());
}

TEST_F(PMmeMidiOutTest, TimedNotesAreSentWhenDueWithTheirNoteOffs)
{
    PMmeMidiOutSocket* synth = openSynth();
    send(outTestNote(0x91, 60, 100, 5.0, 0.5));
    send(outTestNote(0x91, 62, 90, -1.0, 0.5));  // at once: no note off
    PMidiEvent* held = outTestNote(0x91, 64, 80, 6.0, 0.5);
    // Without this flag the note would get a note off at 6.5, which the last check would find.
    held->addFlags(PEvent::kNoAutoNoteOff);
    send(held);
    // A sysex event without bytes is accepted but adds nothing: it shows up neither among the sent
    // messages nor in the count of three below. A plain PEvent, which is no MIDI event, is
    // refused.
    PMidiEvent* other = new PSysexEvent();
    EXPECT_TRUE(synth->receive(other));
    other->release();
    PEvent plain;
    EXPECT_FALSE(synth->receive(&plain));

    EXPECT_EQ(std::vector<DWORD>{outTestWord(0x91, 62, 90)}, outTestShorts(system.takeSent(0)));
    // The three are the note on at 5.0, its note off at 5.5 and the held note at 6.0. A note off
    // is queued together with its note, not when the note is sent.
    EXPECT_EQ(3, synth->getScheduledCount());
    // The limit is exclusive: an event at exactly 5.0 stays queued at 5.0 and leaves at 5.1.
    EXPECT_EQ(0.0, synth->processDue(5.0));  // nothing before 5.0 yet
    EXPECT_TRUE(system.takeSent(0).empty());
    EXPECT_EQ(5.0, synth->processDue(5.1));
    EXPECT_EQ(std::vector<DWORD>{outTestWord(0x91, 60, 100)}, outTestShorts(system.takeSent(0)));
    // By 7.0 the note off of key 60 (5.0 + 0.5) and the held note at 6.0 are due and leave in
    // order of time. The queue is then empty, which the special return value reports.
    EXPECT_EQ(PMidiOutSocket::kNothingDue, synth->processDue(7.0));
    EXPECT_EQ((std::vector<DWORD>{outTestWord(0x81, 60, 0), outTestWord(0x91, 64, 80)}),
              outTestShorts(system.takeSent(0)));
    // This is the time of the last event sent, not the 7.0 passed to processDue.
    EXPECT_EQ(6.0, synth->getLastSentTime());
}

TEST_F(PMmeMidiOutTest, AllNotesOffSendsThePendingNoteOffsAtOnce)
{
    PMmeMidiOutSocket* synth = openSynth();
    send(outTestNote(0x90, 60, 100, 1.0, 1.0));
    // Sends the note on of 1.0 and leaves its note off queued for 2.0.
    synth->processDue(1.5);
    send(outTestNote(0x90, 62, 100, 3.0, 1.0));  // not started yet
    // Taking the messages empties the record, so the note on does not appear in the check below.
    system.takeSent(0);
    // Controller 123 is All Notes Off in MIDI. The note on for key 62, due at 3.0, must vanish
    // with it, or the note would start after everything was silenced.
    send(outTestNote(0xB0, 123, 0, -1.0));
    // The MME output sends every note off, that of the note not started too, then the control change.
    EXPECT_EQ((std::vector<DWORD>{outTestWord(0x80, 60, 0), outTestWord(0x80, 62, 0), outTestWord(0xB0, 123, 0)}),
              outTestShorts(system.takeSent(0)));
    EXPECT_EQ(0, synth->getScheduledCount());
}

// The base output: note offs whose note has not started are not sent.
class OutTestSocket : public PMidiOutSocket
{
    CM_CLASS_UNREGISTERED (OutTestSocket, PMidiOutSocket)
public:
    OutTestSocket() : PMidiOutSocket(nullptr, "base") {}
    // Records the event instead of sending it. The cast is unchecked, so this socket may be given
    // short MIDI events only.
    void sendNow(PEvent* e) override
    {
        PMidiEvent* m = static_cast<PMidiEvent*>(e);
        sent.push_back(outTestWord(m->getStatus(), m->getData1(), m->getData2()));
        times.push_back(e->getTime());
    }
    void flush() override { ++flushes; }
    std::vector<DWORD> sent;
    std::vector<double> times;
    int32 flushes = 0;
};

TEST(PMidiOutSocket, FlushingDropsTheNoteOffsOfNotesNotStartedAndForwardingSendsASourcesNoteOffs)
{
    OutTestSocket* out = new OutTestSocket();
    PMidiEvent* started = outTestNote(0x90, 60, 100, 1.0, 1.0);
    out->receive(started);
    // Key 60 has started now, with its note off queued for 2.0. Key 62, received next, is still
    // wholly in the future.
    out->processDue(1.5);
    out->receive(outTestNote(0x90, 62, 100, 3.0, 1.0));
    out->sent.clear();
    out->times.clear();
    out->flushNotes();
    EXPECT_EQ(std::vector<DWORD>{outTestWord(0x80, 60, 0)}, out->sent);
    // The note off is brought forward from 2.0 to 1.1, just after the note's start at 1.0.
    EXPECT_DOUBLE_EQ(1.1, out->times[0]);
    EXPECT_EQ(0, out->getScheduledCount());

    // Forwarding: the note offs of one source leave at once, its other events are dropped.
    int sourceA = 0, sourceB = 0;
    PMidiEvent* a = outTestNote(0x90, 40, 1, 4.0, 1.0);
    // The addresses of two local integers serve as distinct keys. No CmObject lies behind them, so
    // a source may be compared here but not used.
    a->setSource(reinterpret_cast<CmObject*>(&sourceA));
    PMidiEvent* b = outTestNote(0x90, 41, 1, 4.0, 1.0);
    b->setSource(reinterpret_cast<CmObject*>(&sourceB));
    out->receive(a);
    out->receive(b);
    out->sent.clear();
    out->forwardThroughDevice(reinterpret_cast<CmObject*>(&sourceA));
    EXPECT_EQ(std::vector<DWORD>{outTestWord(0x80, 40, 0)}, out->sent);
    // What remains is the note on and note off of source B. Of source A, the note off was sent and
    // the note on at 4.0 dropped.
    EXPECT_EQ(2, out->getScheduledCount());
    started->release();
    a->release();
    b->release();
    out->release();
}

TEST_F(PMmeMidiOutTest, ALongMessageLeavesInPiecesAndRealTimeMessagesOvertakeIt)
{
    PMmeMidiOutSocket* synth = openSynth();
    // 300 bytes leave as 128 + 128 + 44. The first piece goes at delivery, the others one per
    // tick.
    PSysexEvent* message = sysex(300);
    message->setTime(-1.0);
    feed->deliver(message);
    // A channel message inside an unfinished sysex would end it for the receiver, so it has to
    // wait. F8 is the MIDI timing clock, a real-time message that may come between sysex bytes.
    send(outTestNote(0x90, 60, 100, -1.0));  // waits behind the long message
    send(outTestNote(0xF8, 0, 0, -1.0));     // overtakes it
    std::vector<OutSent> sent = system.takeSent(0);
    ASSERT_EQ(2u, sent.size());
    ASSERT_TRUE(sent[0].isLong);
    EXPECT_EQ(std::vector<uint8>(message->getData(), message->getData() + 128), sent[0].bytes);
    EXPECT_EQ(outTestWord(0xF8, 0, 0), sent[1].message);
    EXPECT_TRUE(synth->isSendingLong());
    EXPECT_EQ(1, synth->getWaitingCount());

    synth->processDue(1.0);
    synth->processDue(1.0);
    sent = system.takeSent(0);
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(128u, sent[0].bytes.size());
    EXPECT_EQ(std::vector<uint8>(message->getData() + 256, message->getData() + 300), sent[1].bytes);
    EXPECT_FALSE(synth->isSendingLong());
    // The waiting note does not leave in the tick that sends the last piece; it needs one more.
    synth->processDue(1.0);
    EXPECT_EQ(std::vector<DWORD>{outTestWord(0x90, 60, 100)}, outTestShorts(system.takeSent(0)));
    message->release();

    // Bytes that do not begin with F0 get one in front.
    PSysexEvent* bare = sysex(3, false);
    // The three bytes 00 01 F7 grow to four with the added F0 and still fit in one piece.
    feed->deliver(bare);
    synth->processDue(1.0);
    sent = system.takeSent(0);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(std::vector<uint8>({0xF0, 0x00, 0x01, 0xF7}), sent[0].bytes);
    EXPECT_FALSE(synth->isSendingLong());
    bare->release();
}

TEST_F(PMmeMidiOutTest, ALongMessageOfAnyLengthEndsAndTheNextMessageFollowsIt)
{
    struct Row {
        uint32 length;
        bool withStart;
        std::vector<uint32> pieces;  // sizes of the long messages sent
    };
    // The added F0 counts towards the piece size: 128 bytes without it make 129, so 128 + 1, while
    // 255 make 256, exactly two full pieces with no empty third. The rows sit on both sides of
    // each such border.
    const Row rows[] = {
        {1, false, {2}},         {1, true, {1}},           {2, false, {3}},        {2, true, {2}},
        {127, false, {128}},     {128, false, {128, 1}},   {128, true, {128}},     {129, true, {128, 1}},
        {255, false, {128, 128}}, {256, false, {128, 128, 1}},
    };
    PMmeMidiOutSocket* synth = openSynth();
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "length " << row.length << (row.withStart ? " with F0" : " without F0"));
        PSysexEvent* message = sysex(row.length, row.withStart);
        feed->deliver(message);
        // Released while pieces may still be outstanding: the socket must hold what it has yet to
        // send.
        message->release();
        send(outTestNote(0x90, 60, 100, -1.0));  // waits behind the long message
        // The bound turns a message that never ends into a failed check instead of an endless
        // loop. The longest row has three pieces, and the note behind it takes another tick, so
        // ten ticks are plenty.
        for (int32 tick = 0; tick < 10 && (synth->isSendingLong() || synth->getWaitingCount() > 0); ++tick)
            synth->processDue(1.0);
        EXPECT_FALSE(synth->isSendingLong());
        EXPECT_EQ(0, synth->getWaitingCount());
        std::vector<OutSent> sent = system.takeSent(0);
        // One more than the pieces, for the note that waited; it has to be the last one sent.
        ASSERT_EQ(row.pieces.size() + 1, sent.size());
        for (size_t i = 0; i < row.pieces.size(); ++i) {
            ASSERT_TRUE(sent[i].isLong);
            EXPECT_EQ(row.pieces[i], sent[i].bytes.size());
        }
        EXPECT_EQ(0xF0, sent[0].bytes[0]);
        EXPECT_EQ(outTestWord(0x90, 60, 100), sent.back().message);
    }
}

// One tick of the time base on a thread of its own.
DWORD WINAPI outTestTick(LPVOID socket)
{
    // The argument must be a PMmeMidiOutSocket pointer, and the socket must live until the thread
    // has ended; the tests wait for the thread before they go on.
    static_cast<PMmeMidiOutSocket*>(socket)->processDue(1.0);
    return 0;
}

TEST_F(PMmeMidiOutTest, APieceWaitsForALateHeaderAndClosingEndsTheWait)
{
    PMmeMidiOutSocket* synth = openSynth();
    // The system now keeps each header it is given instead of reporting it done, so no header
    // becomes free for another piece.
    system.holdDone = true;
    // Eleven pieces, one more than the ten headers prepared at opening: the last piece finds none
    // free.
    PSysexEvent* message = sysex(11 * 128);
    feed->deliver(message);
    for (int32 i = 0; i < 9; ++i)
        synth->processDue(1.0);
    EXPECT_EQ(10u, system.takeSent(0).size());  // every header is in the system now

    // The late MOM_DONE lets the waiting piece go.
    HANDLE thread = CreateThread(nullptr, 0, &outTestTick, synth, 0, nullptr);
    ASSERT_NE(nullptr, thread);
    // It does not matter whether the tick is already waiting or has yet to start: once a header is
    // done, the eleventh piece can go.
    system.completeLong();
    EXPECT_TRUE(testwait::signalled(thread, "the tick to end once the late header is done"));
    CloseHandle(thread);
    EXPECT_EQ(1u, system.takeSent(0).size());
    message->release();

    // Held again: a tick waits for the header; closing the port ends the wait (the close takes the lock
    // that the tick holds while it waits).
    PSysexEvent* second = sysex(11 * 128);
    feed->deliver(second);
    for (int32 i = 0; i < 9; ++i)
        synth->processDue(1.0);
    system.takeSent(0);
    HANDLE waiting = CreateThread(nullptr, 0, &outTestTick, synth, 0, nullptr);
    ASSERT_NE(nullptr, waiting);
    // Gives the thread time to reach its wait, which makes it likely but not certain that the
    // close meets a waiting tick.
    Sleep(5);
    feed->disconnect(synth);  // the last connection: the port closes
    EXPECT_TRUE(testwait::signalled(waiting, "the tick waiting for a header to end at the close"));
    CloseHandle(waiting);
    EXPECT_FALSE(synth->isOpen());
    EXPECT_FALSE(system.isOutOpen(0));
    // Closing also drops the rest of the unfinished message, so nothing of it is left for a later
    // opening.
    EXPECT_FALSE(synth->isSendingLong());
    second->release();
}

TEST_F(PMmeMidiOutTest, TheTimeBaseSendsWhatIsDueAndIsJoinedOnCloseEvenWhileWaitingForAHeader)
{
    // The test does not activate the port itself: opening the device has to bring up the connected
    // port as well as start the thread.
    EXPECT_TRUE(feed->connect(socket(0)));
    device->open();
    ASSERT_TRUE(PMmeMidiDevice::isTimeBaseRunning());
    // The test relies on this clock value lying past both 9.5 and the note off at 9.75, so that
    // both are due at once.
    system.clock = 10000;
    send(outTestNote(0x90, 60, 100, 9.5, 0.25));  // due: the time base sends it and its note off
    std::vector<OutSent> sent;
    EXPECT_TRUE(testwait::until("the time base to send the note and its note off", [&] {
        std::vector<OutSent> more = system.takeSent(0);
        // The note and its note off may fall into different polls, and each poll empties the
        // system's record, so the parts are collected here.
        sent.insert(sent.end(), more.begin(), more.end());
        return sent.size() >= 2;
    }, [] { Sleep(1); }));
    EXPECT_EQ((std::vector<DWORD>{outTestWord(0x90, 60, 100), outTestWord(0x80, 60, 0)}), outTestShorts(sent));

    // The thread waits for a header that the system holds; closing ends the wait and joins the thread.
    system.holdDone = true;
    // Twelve pieces against ten headers: with every completion held back, the thread runs out of
    // headers and has to wait.
    PSysexEvent* message = sysex(12 * 128);
    feed->deliver(message);
    EXPECT_TRUE(testwait::until("the time base to send the first piece of the message",
                                [&] { return !system.takeSent(0).empty(); }, [] { Sleep(1); }));
    // If closing did not end the wait for a header, joining the thread would hang here.
    device->close();
    EXPECT_FALSE(PMmeMidiDevice::isTimeBaseRunning());
    EXPECT_FALSE(socket(0)->isOpen());
    message->release();

    // Opened again: a new thread.
    device->open();
    EXPECT_TRUE(PMmeMidiDevice::isTimeBaseRunning());
    device->close();
}

TEST_F(PMmeMidiOutTest, ResetMidiAndPriority)
{
    PMmeMidiOutSocket* synth = openSynth();
    FMessage reset("Reset MIDI");
    // Channels count from 1 in the message but from 0 in the status byte, so channel 3 gives B2,
    // D2 and E2.
    reset.setInt("Channel", 3);
    EXPECT_EQ(1, synth->handleMessage(reset));
    // In MIDI terms: modulation, breath and sustain to zero, reset all controllers, all notes off,
    // channel pressure zero, and pitch bend to its centre (0 + 64 * 128 = 8192). The order is
    // checked too.
    const std::vector<DWORD> expected = {outTestWord(0xB2, 1, 0),   outTestWord(0xB2, 2, 0),
                                         outTestWord(0xB2, 64, 0),  outTestWord(0xB2, 121, 0),
                                         outTestWord(0xB2, 123, 0), outTestWord(0xD2, 0, 127),
                                         outTestWord(0xE2, 0, 64)};
    EXPECT_EQ(expected, outTestShorts(system.takeSent(0)));

    // Level 0 gives the highest normal priority, level 1 time critical. The device is not open in
    // this test, so the setting can be changed and read without a running time base.
    FMessage priority("UpdatePriority");
    priority.setInt("level", 0);
    EXPECT_EQ(1, device->handleMessage(priority));
    EXPECT_EQ(THREAD_PRIORITY_HIGHEST, PMmeMidiDevice::getThreadPriority());
    priority.setInt("level", 1);
    EXPECT_EQ(1, device->handleMessage(priority));
    EXPECT_EQ(THREAD_PRIORITY_TIME_CRITICAL, PMmeMidiDevice::getThreadPriority());
}

TEST(PMmeMidiDevice, OpeningAppliesTheLegacyPortSettingsOnceAndThruConnectionsAreRefused)
{
    // The directions swap: the system's output "Synth" is an input port of the device, and the
    // system's input "Keys" is an output port. The setting names follow the device's view, "In
    // Synth" and "Out Keys".
    ScriptedMidiSystem system({{"Keys"}}, {{"Synth"}});
    PMmeMidiSystem::set(&system);
    FDefaultPool* pool = FDefaultPool::instance();
    pool->setString("Windows MIDI", "In Synth", "Lead");
    // Flag 1 hides the port, flag 0 leaves it visible, as the checks after opening show.
    pool->setInt("Windows MIDI", "In Flags Synth", 1);
    pool->setString("Windows MIDI", "Out Keys", "Piano");
    pool->setInt("Windows MIDI", "Out Flags Keys", 0);
    PMmeMidiDevice* device = new PMmeMidiDevice();
    PPort* synth = device->getInput(0);
    PPort* keys = device->getOutput(0);
    device->open();
    EXPECT_STREQ("Lead", synth->getUserName().text());
    EXPECT_FALSE(synth->isVisible());
    EXPECT_STREQ("Piano", keys->getUserName().text());
    EXPECT_TRUE(keys->isVisible());
    FDefaults* group = pool->getDefaults("Windows MIDI", 0, false);
    ASSERT_NE(nullptr, group);
    // Applied entries are removed from the pool, so a later opening cannot find them again.
    EXPECT_EQ(nullptr, group->getString("In Synth"));
    EXPECT_EQ(nullptr, group->getString("Out Keys"));
    int32 flags = 0;
    EXPECT_FALSE(group->getInt("In Flags Synth", &flags));
    // Values that differ from the old settings: if the second opening applied those again, the
    // name would return to "Lead".
    synth->setUserName("");
    synth->setVisible(true);
    device->close();
    device->open();
    EXPECT_STREQ("", synth->getUserName().text());  // read once

    // Windows MIDI makes no thru connections; ports of the wrong kind are refused as well.
    FMessage thru("ConnectMidiThru");
    thru.setObject("Input", synth, false);
    thru.setObject("Output", keys, false);
    thru.setInt("SourceChannel", 1);
    thru.setInt("DestinationChannel", 2);
    // Both ports are of the right kind here, and the answer is still 0. The second message swaps
    // them, so each is in the wrong role.
    EXPECT_EQ(0, device->handleMessage(thru));
    FMessage swapped("DisconnectMidiThru");
    swapped.setObject("Input", keys, false);
    swapped.setObject("Output", synth, false);
    EXPECT_EQ(0, device->handleMessage(swapped));
    device->close();
    device->release();
    PMmeMidiSystem::set(nullptr);
}

} // namespace
