// The DirectMusic MIDI device and its sockets against the stand-in DirectMusic (loaded through the DLL
// override of the test run): enumeration and its filters, the input thread that opens and reads input
// ports, stamps of output events and system-exclusive pieces, thru connections, failures, and the MIDI
// set-up of the studio with and without DirectMusic.
#include "core/CmRef.h"
#include "core/tests/CmTestWaitUntil.h"
#include "core/CmString.h"
#include "core/FMessage.h"
#include "core/containers/CmArray.h"
#include "core/threads/FLock.h"
#include "platform/UAlert.h"
#include "studio/devices/PStudio.h"
#include "studio/events/PSysexEvent.h"
#include "studio/midi/PDirectMusicDevice.h"
#include "studio/midi/PDirectMusicInSocket.h"
#include "studio/midi/PDirectMusicOutSocket.h"
#include "studio/midi/PMidiInput.h"
#include "studio/midi/PMidiListener.h"
#include "studio/midi/PMidiOutput.h"
#include "studio/tests/support/ScopedSettingsFolder.h"
#include "standins/dmusic/StandinDirectMusicControl.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>
#include <objbase.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Runs the DirectMusic device against a control table in the same process. A test describes ports
// to the table, makes the device, whose constructor takes the ports in, then feeds input or sends
// output; what was played is read back from the table, and what was received from Collector, which
// the input thread fills under a lock. Directions cross: a DirectMusic input is an output port of
// the device, and a DirectMusic output is one of its inputs. Sockets open when a port is connected
// to them, and input sockets also need the device to be open.
bool directMusicDisabled() { return getenv("ORB_DIRECTMUSIC_DISABLED") != nullptr; }

// The stand-in's control table; the stand-in is loaded from its folder beside the test program, the same
// module the DirectMusic class is served from.
StandinDirectMusicControl* standin()
{
    // Resolved once, on the first call. A missing DLL or export gives null and stays null for the
    // run, so callers check the result. The module is not freed here, which keeps the table valid.
    static StandinDirectMusicControl* control = [] {
        char path[MAX_PATH];
        GetModuleFileNameA(nullptr, path, MAX_PATH);
        std::string file(path);
        // Keeps the path up to and including the last backslash: "C:\bin\run.exe" becomes
        // "C:\bin\" before the folder and file are added.
        file = file.substr(0, file.find_last_of('\\') + 1) + "dmusic-standin\\dmusic.dll";
        HMODULE module = LoadLibraryA(file.c_str());
        auto get = module ? reinterpret_cast<StandinDirectMusicGetControlFunction>(
                                GetProcAddress(module, "StandinDirectMusicGetControl"))
                          : nullptr;
        return get ? get() : nullptr;
    }();
    return control;
}

void initializeCom()
{
    // The static makes the call run once, however many tests ask for it; the apartment then stays
    // for the tests that follow on this thread.
    static const HRESULT done = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    (void)done;
}

// Describes one port. In these tests portClass 0 is an input and 1 an output; type 2 belongs to
// the kernel pass and 0 to the emulated pass. The number must differ between the ports of a test,
// as it alone tells their identifiers apart.
StandinMusicPortInfo portInfo(uint8 number, uint32 portClass, uint32 type, const char* name, uint32 flags = 0,
                              uint32 audioChannels = 0)
{
    StandinMusicPortInfo info = {};
    info.portClass = portClass;
    info.type = type;
    info.flags = flags;
    info.maxAudioChannels = audioChannels;
    info.guid[0] = number;
    info.guid[15] = 0x5A;
    // Leaves the last byte untouched; info was zeroed, so a name that is too long is cut and still
    // ends in a zero.
    strncpy(info.name, name, sizeof(info.name) - 1);
    return info;
}

// Overwrites all 16 bytes, the number given to portInfo included.
void useGuid(StandinMusicPortInfo& info, const FUID& id) { memcpy(info.guid, id.bytes(), 16); }

// The device knows these two identifiers. The first marks the input whose socket stays
// unregistered; the second lets "Time Base Out" through the emulated pass, where "Time Base Other"
// is dropped.
const FUID kTimeBaseInput(0x1D6BDE90, 0xA1DF4570, 0x9407BA2F, 0x6DC61586);
const FUID kTimeBaseOutput(0x52698C80, 0x131A4E7D, 0x9E044AA2, 0x1AF9DE54);

// Holds what an event carried on arrival, by value, since the collector keeps no reference to the
// event itself. sysex stays empty for short messages.
struct Received {
    uint8 status, data1, data2;
    double time;
    uint16 flags;
    std::vector<uint8> sysex;
};

// Filled on the input thread and read on the test's thread, so events is touched only while guard
// is held.
class Collector : public PMidiListener
{
public:
    void receive(uint32, PEvent* event) override
    {
        // The cast is unchecked: this listener relies on being given PMidiEvent objects or ones
        // derived from them.
        PMidiEvent* e = static_cast<PMidiEvent*>(event);
        Received got{e->getStatus(), e->getData1(), e->getData2(), e->getTime(), e->getFlags(), {}};
        if (PSysexEvent* sysex = cmCast<PSysexEvent>(e))
            got.sysex.assign(sysex->getData(), sysex->getData() + sysex->getByteCount());
        // Taken only after the copy is complete, so the input thread holds the lock just for the
        // push.
        std::lock_guard<std::mutex> hold(guard);
        events.push_back(got);
    }
    // Waits until `count` events arrived; answers what arrived (fewer only when the hang guard ended the
    // wait, which has failed the test then: the caller's checks show what did arrive).
    std::vector<Received> waitFor(size_t count)
    {
        // The lock is taken anew for each look and let go before the sleep; receive needs it to
        // add the very events being waited for.
        static_cast<void>(testwait::until(std::to_string(count) + " MIDI events to arrive", [&] {
            std::lock_guard<std::mutex> hold(guard);
            return events.size() >= count;
        }, [] { Sleep(1); }));
        // The answer is a copy, which later arrivals do not change. It may hold more than count
        // events.
        std::lock_guard<std::mutex> hold(guard);
        return events;
    }
    void clear()
    {
        // Wait for the earlier events before calling this: one still on its way would be counted
        // with the next batch.
        std::lock_guard<std::mutex> hold(guard);
        events.clear();
    }

private:
    std::mutex guard;
    std::vector<Received> events;
};

// The fixture holds one reference each to device, receiver and sender. A test that releases the
// device itself must set the pointer to null, or TearDown releases it a second time.
class DirectMusicTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        initializeCom();
        control = standin();
        // A failure here skips the test body but not TearDown, which is why TearDown checks each
        // pointer before it uses it.
        ASSERT_NE(nullptr, control) << "the stand-in DirectMusic is not loaded";
        // Starts with an empty table, whatever the test before left in it.
        control->reset();
    }
    void TearDown() override
    {
        // Ports are disconnected before they are released, and the device goes after them.
        if (receiver) {
            receiver->disconnectAll();
            receiver->release();
        }
        if (sender) {
            sender->disconnectAll();
            sender->release();
        }
        if (device)
            device->release();
        if (control) {
            // Counted only once the device is gone, because its sockets hold the ports and
            // buffers. Anything still alive now is a reference that was not given back.
            EXPECT_EQ(0, control->countLivePorts());
            EXPECT_EQ(0, control->countLiveBuffers());
            EXPECT_EQ(0, control->countLiveObjects());
            control->reset();
        }
    }
    // Add the ports to the table first: the constructor enumerates them. A test that needs a
    // second device releases the first one before calling this again.
    PDirectMusicDevice* makeDevice()
    {
        device = new PDirectMusicDevice();
        return device;
    }
    std::vector<std::string> socketNames(bool inputSockets) const
    {
        std::vector<std::string> out;
        // An input socket delivers events to the program, so it stands among the device's outputs.
        const int32 count = inputSockets ? device->countOutputs() : device->countInputs();
        for (int32 i = 0; i < count; ++i)
            out.push_back((inputSockets ? device->getOutput(i) : device->getInput(i))->getName().text());
        return out;
    }
    PDirectMusicInSocket* inSocket(int32 index) { return cmCast<PDirectMusicInSocket>(device->getOutput(index)); }
    PDirectMusicOutSocket* outSocket(int32 index) { return cmCast<PDirectMusicOutSocket>(device->getInput(index)); }
    // Connects the collector's input port to an input socket.
    void listenTo(PPort* socket)
    {
        // Made on first use and kept, so a test can disconnect it and connect the same receiver
        // again.
        if (!receiver)
            receiver = new PMidiInput(nullptr, "collector", "virtual", &collector, 0);
        receiver->connect(socket);
    }
    // time is on the DirectMusic clock in units of 100 ns, so 60000000 means 6.0 s.
    void feed(const StandinMusicPortInfo& info, int64 time, std::vector<uint8> bytes)
    {
        EXPECT_TRUE(control->feedInput(info.guid, time, bytes.data(), (uint32)bytes.size()));
    }
    // Copies what was played on the port since the last reset, in the order it was handed over.
    std::vector<StandinMusicEvent> played(const StandinMusicPortInfo& info)
    {
        std::vector<StandinMusicEvent> out(control->countPlayed(info.guid));
        for (size_t i = 0; i < out.size(); ++i)
            control->getPlayed(info.guid, (int32)i, &out[i]);
        return out;
    }
    // An output socket opened by a connected source port.
    PDirectMusicOutSocket* openOutput(int32 index)
    {
        if (!sender)
            sender = new PMidiOutput(nullptr, "sender", "virtual");
        sender->connect(device->getInput(index));
        // Answers the socket whether or not it could be opened; callers check isOpen themselves.
        return outSocket(index);
    }

    // Belongs to the loaded module, so the fixture resets it but does not release it.
    StandinDirectMusicControl* control = nullptr;
    PDirectMusicDevice* device = nullptr;
    PMidiInput* receiver = nullptr;
    PMidiOutput* sender = nullptr;
    // The receiver is given a pointer to this member; TearDown releases the receiver while the
    // collector still exists.
    Collector collector;
};

TEST_F(DirectMusicTest, TheKernelPassTakesUsablePortsAndTheTimeBaseStaysUnregistered)
{
    StandinMusicPortInfo timeBase = portInfo(9, 0, 2, "Time Base In");
    useGuid(timeBase, kTimeBaseInput);
    const std::vector<StandinMusicPortInfo> ports = {
        portInfo(1, 0, 2, "Keys In"),
        portInfo(2, 1, 2, "Synth Out"),
        portInfo(3, 0, 0, "Emulated In"),                     // other type: not in this pass
        portInfo(4, 2, 2, "Odd Class"),                       // neither input nor output
        portInfo(5, 1, 2, "Sound Out", 0x80),                 // DirectSound
        portInfo(6, 1, 2, "Wave Out", 0x800),
        portInfo(7, 1, 2, "Audio Out", 0, 2),                 // audio channels
        portInfo(8, 1, 2, "Memory Out", 0, 0x7FFFFFFF),       // the "system memory" count is no channel count
        portInfo(10, 0, 2, "Nurix Hub", 0x80),                // taken at once in this pass
        timeBase,
    };
    for (const StandinMusicPortInfo& info : ports)
        control->addPort(&info);
    makeDevice();
    EXPECT_TRUE(device->hasDirectMusic());
    // Both lists keep the order of the table. The flag 0x80 that drops "Sound Out" does not drop
    // "Nurix Hub".
    EXPECT_EQ((std::vector<std::string>{"Keys In", "Nurix Hub", "Time Base In"}), socketNames(true));
    EXPECT_EQ((std::vector<std::string>{"Synth Out", "Memory Out"}), socketNames(false));
    // Index 0 is "Keys In" and index 2 "Time Base In": both get a socket, but only the first is
    // registered.
    EXPECT_TRUE(device->getOutput(0)->getFlags() & PPort::kPortIsRegistered);
    EXPECT_FALSE(device->getOutput(2)->getFlags() & PPort::kPortIsRegistered);
    EXPECT_TRUE(device->getOutput(0)->hasRole("system"));
    FUID id;
    ASSERT_TRUE(device->getOutput(0)->getPortUID(id));
    // The socket reports the identifier from the port's description, byte for byte.
    EXPECT_TRUE(FUID::equal(id.bytes(), ports[0].guid));
    EXPECT_TRUE(device->areEmulatedPortsOff());
    EXPECT_EQ(device, PDirectMusicDevice::getCurrent());
}

TEST_F(DirectMusicTest, MarkerFilesBringInEmulatedPortsAndTheDuplicateTest)
{
    StandinMusicPortInfo nurixTimeBase = portInfo(6, 1, 0, "Time Base Out");
    useGuid(nurixTimeBase, kTimeBaseOutput);
    const std::vector<StandinMusicPortInfo> ports = {
        portInfo(1, 0, 2, "Keys"),
        portInfo(2, 0, 0, "Keys [Emulated]"),  // begins with a kernel input's name
        portInfo(3, 1, 0, "Keys Out"),         // an output: compared with the outputs only
        portInfo(4, 0, 0, "Nurix Emulated"),
        portInfo(5, 1, 0, "Time Base Other"),  // not the time-base identifier
        nurixTimeBase,
        portInfo(7, 1, 0, "Emulated Wave", 0x800),
    };
    for (const StandinMusicPortInfo& info : ports)
        control->addPort(&info);
    // The kernel pass runs in the constructor, so "Keys" already has a socket when the emulated
    // names are compared with it.
    makeDevice();
    ScopedSettingsFolder folder("dmusic-markers");
    ASSERT_FALSE(folder.path().empty());

    struct Row {
        const char* what;
        const char* marker;
        bool ignores, emulatedOff;
        std::vector<std::string> names;
    };
    // The first marker lets emulated ports in but keeps the filter, so its names equal those of
    // the first row. The second does both and so admits "Keys [Emulated]". "Nurix Emulated", "Time
    // Base Other" and "Emulated Wave" stay out in all three rows.
    const std::vector<Row> rows = {
        {"no marker", nullptr, false, true, {"Keys Out", "Time Base Out"}},
        {"enableemulated", "enableemulated", false, false, {"Keys Out", "Time Base Out"}},
        {"ignoreportfilter", "ignoreportfilter", true, false, {"Keys [Emulated]", "Keys Out", "Time Base Out"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::string marker;
        if (row.marker) {
            marker = folder.path() + "\\" + row.marker;
            // The stream is a temporary: it closes the file at the end of the statement, before
            // the device looks for it.
            std::ofstream(marker.c_str()) << "";
        }
        // Both settings must follow the files present now, so each row deletes its marker before
        // the next one reads the folder.
        device->readMarkerFiles(folder.path().c_str());
        EXPECT_EQ(row.ignores, device->ignoresPortFilter());
        EXPECT_EQ(row.emulatedOff, device->areEmulatedPortsOff());
        CmArray names(0, 10);
        // The pass fills the array with new strings; owning them lets the array delete them at the
        // end of each row.
        names.setOwnership(CmContainer::kOwnsElements);
        // Given an array, the pass collects names and makes no sockets.
        device->enumeratePorts(PDirectMusicDevice::kEmulatedPass, device, &names);
        std::vector<std::string> got;
        for (int32 i = 0; i < names.getCount(); ++i)
            got.push_back(static_cast<CmString*>(names.at(i))->text());
        EXPECT_EQ(row.names, got);
        if (!marker.empty())
            DeleteFileA(marker.c_str());
    }

    // The collected emulated names know no duplicate test.
    CmArray names(0, 10);
    names.setOwnership(CmContainer::kOwnsElements);
    device->collectEmulatedPortNames(names);
    EXPECT_EQ(3, names.getCount());
    EXPECT_EQ(1, device->countOutputs());  // no socket was made by either
}

TEST_F(DirectMusicTest, InputIsReadOnItsThreadStampedAndDelivered)
{
    const StandinMusicPortInfo keys = portInfo(1, 0, 2, "Keys");
    control->addPort(&keys);
    // The clock stands still at this value, so the offset expected below is the system's time at
    // the opening less exactly 5.0.
    control->setClock(true, 50000000);  // 5 s
    makeDevice();
    // The system's time at the opening less the clock's, whatever the opening took.
    const double openedFrom = (double)(DWORD)timeGetTime() / 1000.0 - 5.0;
    ASSERT_TRUE(device->open());
    const double openedUntil = (double)(DWORD)timeGetTime() / 1000.0 - 5.0;
    EXPECT_TRUE(device->isInputThreadRunning());
    EXPECT_GE(device->getClockOffset(), openedFrom);
    EXPECT_LE(device->getClockOffset(), openedUntil);
    // The free function gives the offset used throughout the program; opening the device has to
    // set it to the same value.
    EXPECT_EQ(device->getClockOffset(), *getClockOffset());
    listenTo(device->getOutput(0));
    // The input thread opens the port while the connecting call waits for its answer, so the state
    // can be checked at once.
    ASSERT_TRUE(inSocket(0)->isOpen());
    // One entry belongs to the thread itself and one to the open port. The count falls to 1 when
    // the port closes and to 0 when the device does.
    EXPECT_EQ(2, device->countWaitEntries());
    EXPECT_EQ(1, control->countLivePorts());
    EXPECT_EQ(THREAD_PRIORITY_TIME_CRITICAL, control->getFeederPriority(keys.guid));

    const double offset = device->getClockOffset();
    struct Row {
        std::vector<uint8> bytes;
        int64 time;
    };
    const std::vector<Row> input = {
        {{0x90, 60, 100}, 60000000},
        {{0xF2, 1, 2}, 60000100},        // song position: nothing
        {{0xF1, 0x25}, 61000000},
        {{0x05, 0x06}, 61000100},        // continuation without a start: dropped
        {{0xF0, 0x01, 0x02}, 62000000},
        {{0xF7}, 63000000},              // completes the message begun at 6.2 s
        {{0xC3, 7}, 64000000},
        {{0xF8}, 65000000},
        {{0xFE}, 65000100},              // active sensing: nothing
    };
    for (const Row& row : input)
        feed(keys, row.time, row.bytes);
    // Nine packets make five messages: F2, the stray 05 06 and FE are dropped, and the packets F0
    // 01 02 and F7 join into one.
    const std::vector<Received> got = collector.waitFor(5);
    ASSERT_EQ(5u, got.size());
    struct Expected {
        uint8 status, data1, data2;
        double seconds;
    };
    const std::vector<Expected> expected = {
        {0x90, 60, 100, 6.0}, {0xF1, 0x25, 0, 6.1}, {0xF0, 0, 0, 6.2}, {0xC3, 7, 0, 6.4}, {0xF8, 0, 0, 6.5}};
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].status, got[i].status);
        EXPECT_EQ(expected[i].data1, got[i].data1);
        EXPECT_EQ(expected[i].data2, got[i].data2);
        // A stamp is the clock time in seconds plus the offset. The long message carries 6.2, the
        // time of its first packet, not the 6.3 of the packet that ended it.
        EXPECT_NEAR(expected[i].seconds + offset, got[i].time, 1e-6);
    }
    EXPECT_EQ((std::vector<uint8>{0xF0, 0x01, 0x02, 0xF7}), got[2].sysex);
    EXPECT_TRUE(got[0].flags & PEvent::kFromInput);

    // With "useSystemTimestamp" every event carries its arrival time.
    collector.clear();
    device->setUseSystemTimestamp(true);
    const double before = (double)(DWORD)timeGetTime() / 1000.0;
    // By the clock, time 1 would give a stamp about five seconds before the opening; one between
    // before and after shows that the fed time was ignored.
    feed(keys, 1, {0x80, 60, 0});
    const std::vector<Received> stamped = collector.waitFor(1);
    const double after = (double)(DWORD)timeGetTime() / 1000.0;
    ASSERT_EQ(1u, stamped.size());
    EXPECT_GE(stamped[0].time, before);
    EXPECT_LE(stamped[0].time, after);

    // The priority follows "UpdatePriority", and changes only when the level does.
    FMessage lower("UpdatePriority");
    // Level 0 lowers the thread to THREAD_PRIORITY_HIGHEST, and level 1 takes it back to
    // THREAD_PRIORITY_TIME_CRITICAL.
    lower.setInt("level", 0);
    EXPECT_EQ(1, device->handleMessage(lower));
    EXPECT_EQ(THREAD_PRIORITY_HIGHEST, device->getThreadPriority());
    EXPECT_EQ(THREAD_PRIORITY_HIGHEST, control->getFeederPriority(keys.guid));
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
    // The same level a second time is still answered with 1 and leaves the priority as it was.
    EXPECT_EQ(1, device->handleMessage(lower));
    EXPECT_EQ(THREAD_PRIORITY_HIGHEST, control->getFeederPriority(keys.guid));
    FMessage raise("UpdatePriority");
    raise.setInt("level", 1);
    device->handleMessage(raise);
    EXPECT_EQ(THREAD_PRIORITY_TIME_CRITICAL, control->getFeederPriority(keys.guid));

    // Losing the last connection closes the port; the device's close joins the thread.
    receiver->disconnectAll();
    EXPECT_FALSE(inSocket(0)->isOpen());
    EXPECT_EQ(1, device->countWaitEntries());
    EXPECT_EQ(0, control->countLivePorts());
    listenTo(device->getOutput(0));
    EXPECT_TRUE(inSocket(0)->isOpen());
    // The receiver is still connected here: closing the device shuts the socket without waiting
    // for the connection to go.
    EXPECT_TRUE(device->close());
    EXPECT_FALSE(device->isInputThreadRunning());
    EXPECT_FALSE(inSocket(0)->isOpen());
    EXPECT_EQ(0, device->countWaitEntries());
    EXPECT_EQ(0, control->countLivePorts());
    // Without the thread no input port opens, and a second close changes nothing.
    receiver->disconnectAll();
    // The receiver was disconnected first, so this is a first connection again and does ask for
    // the port to be opened.
    listenTo(device->getOutput(0));
    EXPECT_FALSE(inSocket(0)->isOpen());
    EXPECT_TRUE(device->close());
}

TEST_F(DirectMusicTest, AtMost63InputPortsAreOpenAtOnce)
{
    const StandinMusicPortInfo first = portInfo(1, 0, 2, "First");
    const StandinMusicPortInfo second = portInfo(2, 0, 2, "Second");
    control->addPort(&first);
    control->addPort(&second);
    makeDevice();
    device->open();
    // The wait list filled up to one entry below the most one wait takes.
    std::vector<HANDLE> others;
    {
        // The input thread uses the same list, so entries are added and removed under the input
        // lock. refreshInputWait comes after the lock is let go and makes the thread take up the
        // changed list.
        FScopedLock hold(device->getInputLock());
        // Stops at 63 entries. The thread's own entry is among them, so 62 events are added and
        // one place stays free.
        while (device->countWaitEntries() < PDirectMusicDevice::kMaxWaitEntries - 1) {
            others.push_back(CreateEventA(nullptr, FALSE, FALSE, nullptr));
            ASSERT_TRUE(device->addWaitEntry(others.back(), nullptr));
        }
    }
    device->refreshInputWait();
    listenTo(device->getOutput(0));
    listenTo(device->getOutput(1));
    // The first port takes the 64th place. The second finds none and stays closed, with no
    // DirectMusic port left alive for it.
    EXPECT_TRUE(inSocket(0)->isOpen());
    EXPECT_FALSE(inSocket(1)->isOpen());
    EXPECT_EQ(PDirectMusicDevice::kMaxWaitEntries, device->countWaitEntries());
    EXPECT_EQ(1, control->countLivePorts());
    // The thread waits on all 64: the last entry's port is read.
    feed(first, 10000000, {0x90, 1, 1});
    EXPECT_EQ(1u, collector.waitFor(1).size());
    {
        FScopedLock hold(device->getInputLock());
        // The first port still holds the last place, so the full list has to refuse another entry.
        EXPECT_FALSE(device->addWaitEntry(others.front(), nullptr));
        for (HANDLE other : others)
            EXPECT_TRUE(device->removeWaitEntry(other));
    }
    // The thread must have given up the events before their handles are closed; a wait on a closed
    // handle fails, and a failed wait ends the thread.
    device->refreshInputWait();
    for (HANDLE other : others)
        CloseHandle(other);
    device->close();
    EXPECT_EQ(0, control->countLivePorts());
}

TEST_F(DirectMusicTest, AFailedWaitEndsTheInputThreadAndRequestsDoNotHang)
{
    const StandinMusicPortInfo keys = portInfo(1, 0, 2, "Keys");
    control->addPort(&keys);
    makeDevice();
    device->open();
    // A handle the system does not know makes the thread's next wait fail.
    HANDLE bogus = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x7FFF0FF0));
    {
        FScopedLock hold(device->getInputLock());
        ASSERT_TRUE(device->addWaitEntry(bogus, nullptr));
    }
    device->refreshInputWait();
    // The thread has left its loop: an open request is answered (closed) instead of waiting forever.
    listenTo(device->getOutput(0));
    EXPECT_FALSE(inSocket(0)->isOpen());
    EXPECT_EQ(0, control->countLivePorts());
    {
        FScopedLock hold(device->getInputLock());
        EXPECT_TRUE(device->removeWaitEntry(bogus));
    }
    // Closing has to work even though the thread has already ended by itself, and must leave the
    // device ready to start a new one.
    EXPECT_TRUE(device->close());
    EXPECT_FALSE(device->isInputThreadRunning());
    // Opened again, the device reads as before.
    device->open();
    // The receiver is still connected to the closed socket; only a new connection asks for the
    // port again.
    receiver->disconnectAll();
    listenTo(device->getOutput(0));
    EXPECT_TRUE(inSocket(0)->isOpen());
    device->close();
}

TEST_F(DirectMusicTest, OutputStampsKeepTheirOrderAndLongMessagesLeaveInPieces)
{
    const StandinMusicPortInfo synth = portInfo(2, 1, 2, "Synth");
    control->addPort(&synth);
    makeDevice();
    device->open();
    PDirectMusicOutSocket* socket = openOutput(0);
    ASSERT_TRUE(socket->isOpen());

    // Events without a time, then timed ones with equal times.
    for (uint8 note : {60, 61, 62}) {
        auto e = CmRef<PMidiEvent>::adopt(new PMidiEvent(0x90, note, 100));
        e->setTime(-1.0);
        socket->sendNow(e);
    }
    // Clock time 3.0 s written as system time. The device takes the offset off again, which gives
    // 30000000 units.
    const double at = device->getClockOffset() + 3.0;
    for (uint8 note : {70, 71}) {
        auto e = CmRef<PMidiEvent>::adopt(new PMidiEvent(0x90, note, 100));
        e->setTime(at);
        socket->sendNow(e);
    }
    // Events may still be gathered in a buffer, so the record is read only after the flush.
    socket->flush();
    std::vector<StandinMusicEvent> out = played(synth);
    ASSERT_EQ(5u, out.size());
    // Each event without a time is stamped 100 units, or 10 microseconds, after the one before it.
    // Equal stamps would leave the order of the three notes open.
    EXPECT_EQ(10000100, out[0].time);
    EXPECT_EQ(10000200, out[1].time);
    EXPECT_EQ(10000300, out[2].time);
    // Adding the offset and taking it off again in floating point can shift the result slightly,
    // hence the two units of slack. The second timed note is compared with the first and so has to
    // be exact.
    EXPECT_NEAR(30000000.0, (double)out[3].time, 2.0);
    EXPECT_EQ(out[3].time + 100, out[4].time);
    EXPECT_EQ(1u, out[0].structured);
    EXPECT_EQ((std::vector<uint8>{0x90, 60, 100}), std::vector<uint8>(out[0].bytes, out[0].bytes + 3));
    EXPECT_EQ(0u, out[0].channelGroup);

    // A message of 600 bytes leaves in three pieces; a note given meanwhile waits for its end.
    control->reset();
    auto sysex = CmRef<PSysexEvent>::adopt(new PSysexEvent());
    std::vector<uint8> bytes(600, 0x11);
    bytes.front() = 0xF0;
    bytes.back() = 0xF7;
    sysex->append(bytes.data(), (uint32)bytes.size());
    sysex->setTime(-1.0);
    // Sends the first 256 bytes. The note's sendNow moves the next 256 and the first processDue
    // the last 88, which makes 600.
    socket->sendNow(sysex);
    EXPECT_TRUE(socket->isSendingLong());
    EXPECT_FALSE(socket->isIdle());
    auto note = CmRef<PMidiEvent>::adopt(new PMidiEvent(0x80, 60, 0));
    note->setTime(-1.0);
    socket->sendNow(note);  // waits; the call sends the message's next piece
    EXPECT_EQ(1, socket->getWaitingCount());
    EXPECT_EQ(0.0, socket->processDue(0.0));  // the last piece
    EXPECT_FALSE(socket->isSendingLong());
    EXPECT_EQ(-1.0, socket->processDue(0.0));  // the waiting note, answered with its time
    socket->flush();
    EXPECT_TRUE(socket->isIdle());
    out = played(synth);
    ASSERT_EQ(4u, out.size());
    // The note comes last although it was given after the first piece: in MIDI a note message must
    // not fall inside a system-exclusive one.
    EXPECT_EQ((std::vector<uint32>{256, 256, 88, 3}),
              (std::vector<uint32>{out[0].length, out[1].length, out[2].length, out[3].length}));
    EXPECT_EQ(0xF0, out[0].bytes[0]);
    // Byte 87 of the third piece is byte 512 + 87 = 599 of the message, its last.
    EXPECT_EQ(0xF7, out[2].bytes[87]);
    EXPECT_EQ(0x80, out[3].bytes[0]);

    // A message that does not begin with F0 gets one in front, counted in its first piece.
    struct Row {
        uint32 length;
        std::vector<uint32> pieces;
    };
    // The added F0 takes one of the 256 places in the first piece: 255 bytes just fill it, while
    // 256 leave one byte for a second piece.
    const Row rows[] = {{1, {2}}, {10, {11}}, {255, {256}}, {256, {256, 1}}, {600, {256, 256, 89}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.length);
        control->reset();
        auto bare = CmRef<PSysexEvent>::adopt(new PSysexEvent());
        bare->append(bytes.data() + 1, row.length);
        bare->setTime(-1.0);
        socket->sendNow(bare);
        // Limited to ten calls, so a message that does not finish fails the check below instead of
        // hanging the test.
        for (int32 call = 0; call < 10 && socket->isSendingLong(); ++call)
            socket->processDue(0.0);
        EXPECT_TRUE(socket->isIdle());
        out = played(synth);
        ASSERT_EQ(row.pieces.size(), out.size());
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_EQ(row.pieces[i], out[i].length) << i;
        EXPECT_EQ(0xF0, out[0].bytes[0]);
        EXPECT_EQ(0x11, out[0].bytes[1]);
    }
}

TEST_F(DirectMusicTest, FlushingNotesDropsAWaitingLongMessageAndAFailedPieceFailsTheMessage)
{
    const StandinMusicPortInfo synth = portInfo(2, 1, 2, "Synth");
    control->addPort(&synth);
    makeDevice();
    device->open();
    PDirectMusicOutSocket* socket = openOutput(0);
    // length must be at least 2, so that F0 and F7 each have a byte of their own.
    auto makeSysex = [](uint32 length) {
        auto e = CmRef<PSysexEvent>::adopt(new PSysexEvent());
        std::vector<uint8> bytes(length, 0x22);
        bytes.front() = 0xF0;
        bytes.back() = 0xF7;
        e->append(bytes.data(), length);
        e->setTime(-1.0);
        return e;
    };
    auto first = makeSysex(600);
    auto second = makeSysex(20);
    auto note = CmRef<PMidiEvent>::adopt(new PMidiEvent(0x90, 64, 1));
    note->setTime(-1.0);
    socket->sendNow(first);   // first piece
    socket->sendNow(note);    // waits; second piece
    socket->sendNow(second);  // waits behind the note; last piece of the first message
    EXPECT_FALSE(socket->isSendingLong());
    EXPECT_EQ(2, socket->getWaitingCount());
    // Waiting short messages are sent and waiting long ones discarded: the note goes out with its
    // 3 bytes, the 20-byte message not at all.
    socket->flushNotes();
    EXPECT_TRUE(socket->isIdle());
    std::vector<StandinMusicEvent> out = played(synth);
    // The first message whole and the note; the waiting message is dropped.
    ASSERT_EQ(4u, out.size());
    EXPECT_EQ((std::vector<uint32>{256, 256, 88, 3}),
              (std::vector<uint32>{out[0].length, out[1].length, out[2].length, out[3].length}));
    // The same mark the single notes carry in the test before; it shows that the last record is
    // the note.
    EXPECT_EQ(1u, out[3].structured);

    // A piece the buffer refuses is not counted as sent: the message ends there.
    control->reset();
    auto failing = makeSysex(600);
    socket->sendNow(failing);
    ASSERT_TRUE(socket->isSendingLong());
    // Packing fails from here on, so the second piece is refused. Once the failure is lifted,
    // another processDue must not resume the message, and the record holds the first piece alone.
    control->setFailures(StandinDirectMusicControl::kPack);
    socket->processDue(0.0);
    EXPECT_FALSE(socket->isSendingLong());
    control->setFailures(0);
    socket->processDue(0.0);
    EXPECT_EQ(1, control->countPlayed(synth.guid));
}

TEST_F(DirectMusicTest, ThruConnectsAnInputPortToAnOutputPort)
{
    const StandinMusicPortInfo keys = portInfo(1, 0, 2, "Keys");
    const StandinMusicPortInfo synth = portInfo(2, 1, 2, "Synth");
    control->addPort(&keys);
    control->addPort(&synth);
    makeDevice();
    device->open();
    listenTo(device->getOutput(0));
    PDirectMusicOutSocket* output = openOutput(0);
    PDirectMusicInSocket* input = inSocket(0);

    // -1 stands for all sixteen source channels. Each gets its own record, so the record at index
    // 15 is source channel 15, and all lead to channel 3.
    EXPECT_TRUE(input->connectThru(output, -1, 3));
    EXPECT_EQ(16, control->countThru());
    StandinThruRecord record;
    ASSERT_TRUE(control->getThru(15, &record));
    EXPECT_EQ(15u, record.sourceChannel);
    EXPECT_EQ(1u, record.sourceGroup);
    EXPECT_EQ(3u, record.destinationChannel);
    EXPECT_EQ(0, memcmp(record.destinationPort, synth.guid, 16));
    EXPECT_EQ(0, memcmp(record.sourcePort, keys.guid, 16));

    EXPECT_TRUE(input->disconnectThru(output, 5, 3));
    // A disconnection is one more record and does not remove an earlier one: the count goes from
    // 16 to 17, and the new record names no destination port.
    ASSERT_EQ(17, control->countThru());
    ASSERT_TRUE(control->getThru(16, &record));
    EXPECT_EQ(5u, record.sourceChannel);
    const uint8 none[16] = {};
    EXPECT_EQ(0, memcmp(record.destinationPort, none, 16));

    // Not a DirectMusic output, or no output: refused. "ConnectMidiThru" connects nothing here.
    auto other = CmRef<PMidiOutSocket>::adopt(new PMidiOutSocket(nullptr, "other"));
    EXPECT_FALSE(input->connectThru(other, -1, 0));
    EXPECT_FALSE(input->connectThru(nullptr, -1, 0));
    FMessage message("ConnectMidiThru");
    // The names are seen from the device: an output socket is one of its inputs, and an input
    // socket one of its outputs.
    message.setObject("Input", output, false);
    message.setObject("Output", input, false);
    EXPECT_EQ(0, device->handleMessage(message));
    EXPECT_EQ(17, control->countThru());
}

TEST_F(DirectMusicTest, FailuresLeaveSocketsClosedOrTheDeviceWithoutPorts)
{
    const StandinMusicPortInfo keys = portInfo(1, 0, 2, "Keys");
    const StandinMusicPortInfo synth = portInfo(2, 1, 2, "Synth");
    control->addPort(&keys);
    control->addPort(&synth);

    struct PortRow {
        const char* what;
        uint32 failure;
    };
    for (const PortRow& row : {PortRow{"port", StandinDirectMusicControl::kCreatePort},
                               PortRow{"activation", StandinDirectMusicControl::kActivatePort},
                               PortRow{"buffer", StandinDirectMusicControl::kCreateBuffer}}) {
        SCOPED_TRACE(row.what);
        makeDevice();
        device->open();
        // Set after the device is open, so that its thread is running and only the opening of the
        // ports can fail.
        control->setFailures(row.failure);
        listenTo(device->getOutput(0));
        EXPECT_FALSE(inSocket(0)->isOpen());
        EXPECT_FALSE(openOutput(0)->isOpen());
        // The later two failures strike after the port was created, so the socket has to let go of
        // it again.
        EXPECT_EQ(0, control->countLivePorts());
        // Only the thread's own entry remains; an input that failed to open must not stay in the
        // list.
        EXPECT_EQ(1, device->countWaitEntries());
        control->setFailures(0);
        // receiver and sender are kept for the next row, so they must let go of this device's
        // sockets before it is released.
        receiver->disconnectAll();
        sender->disconnectAll();
        device->release();
        // Keeps TearDown from releasing the device again.
        device = nullptr;
    }

    // The hook's lambda captures nothing, so it can reach these two only because they are static.
    // told is set back to 0 for each row.
    static int told = 0;
    static std::string message;
    UAlert::ShowHook previous = UAlert::setShowHook([](const char* text) {
        ++told;
        message = text;
    });
    struct DeviceRow {
        const char* what;
        uint32 failure;
        int alerts;
    };
    // A missing interface is told to the user once, while a failed activation stays silent. Both
    // leave the device without ports.
    for (const DeviceRow& row : {DeviceRow{"no interface", StandinDirectMusicControl::kNoInterface, 1},
                                 DeviceRow{"activation", StandinDirectMusicControl::kActivate, 0}}) {
        SCOPED_TRACE(row.what);
        told = 0;
        // Set before the device is made, since the constructor is what has to meet the failure.
        control->setFailures(row.failure);
        makeDevice();
        EXPECT_EQ(0, device->countInputs() + device->countOutputs());
        EXPECT_EQ(row.alerts, told);
        if (row.alerts) {
            EXPECT_EQ("DirectMusic is not installed!", message);
        }
        // Opening may succeed or fail here; if it succeeds, no entry besides the thread's own may
        // exist.
        EXPECT_FALSE(device->open() && device->countWaitEntries() > 1);
        device->release();
        device = nullptr;
        control->setFailures(0);
    }
    // The hook is global to the program, so the one found before is put back for the tests that
    // follow.
    UAlert::setShowHook(previous);
}

// The program's MIDI set-up: with DirectMusic its device and the Windows MIDI device, without it (the run
// with DirectMusic disabled) the Windows MIDI device alone.
TEST(PMidiSetup, CreatesTheDirectMusicDeviceWhereDirectMusicIsPresent)
{
    initializeCom();
    if (!directMusicDisabled()) {
        ASSERT_NE(nullptr, standin());
        // This test does not use the fixture, so it clears the table itself.
        standin()->reset();
    }
    // Without a studio there is nothing to add devices to, and the set-up reports failure.
    EXPECT_FALSE(createMidiDevices());
    PStudio* studio = new PStudio();
    EXPECT_TRUE(createMidiDevices());
    std::vector<std::string> names;
    for (int32 i = 0; i < studio->countDevices(); ++i)
        names.push_back(studio->getDevice(i)->getName().text());
    if (directMusicDisabled()) {
        EXPECT_EQ(std::vector<std::string>{"Windows MIDI"}, names);
    } else {
        EXPECT_EQ((std::vector<std::string>{"DirectMusic", "Windows MIDI"}), names);
    }
    // Comparing the masked value with the mask requires both bits to be set; a plain non-zero test
    // would accept either one.
    for (int32 i = 0; i < studio->countDevices(); ++i)
        EXPECT_EQ(0x82u, studio->getDevice(i)->getNodeFlags() & 0x82u);
    // Repeating the set-up succeeds and adds no second set of devices.
    EXPECT_TRUE(createMidiDevices());
    EXPECT_EQ((int32)names.size(), studio->countDevices());
    EXPECT_TRUE(studio->open());
    EXPECT_TRUE(studio->close());
    studio->release();
    if (!directMusicDisabled()) {
        // Checked after the studio is released, as its devices, and the DirectMusic objects they
        // hold, go with it.
        EXPECT_EQ(0, standin()->countLiveObjects());
    }
    // With the device gone, the current pointer is null again and the program's clock offset is
    // back to 0.0. Both also hold in the run where no DirectMusic device was made.
    EXPECT_EQ(nullptr, PDirectMusicDevice::getCurrent());
    EXPECT_EQ(0.0, *getClockOffset());
}

} // namespace
