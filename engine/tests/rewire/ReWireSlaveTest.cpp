// The slave in this process, with the stand-in device DLL as the device side, the test instrument
// loaded through the plug-in list and the UI controller made as the application makes it: description
// lookup, opening, routing, reconfiguration while rendering, the controller's timer and quit, hybrid MIDI.
#include "core/FMessage.h"
#include "core/tests/CmTestWaitUntil.h"
#include "core/FMessenger.h"
#include "engine/midi/OrbeluneMidi.h"
#include "studio/events/PMidiEvent.h"
#include "engine/plugin/ZolInterface.h"
#include "engine/plugin/ZolPlug.h"
#include "engine/plugin/ZolTimeRecord.h"
#include "engine/rewire/ReWireDeviceDescription.h"
#include "engine/rewire/ReWireLibrary.h"
#include "engine/rewire/ReWireSlave.h"
#include "engine/tests/EngineTestApplication.h"
#include "engine/tests/plugin/ZolPlugTestSupport.h"
#include "engine/tests/rewire/RwDeviceSide.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace rwslave_test {

std::string description(const std::string& ipc, const std::string& signature)
{
    return "<ReWireDeviceDescription><ReWireDeviceInfos>"
           "<info name=\"deviceDLLName\" value=\"WexaloReWire\"/>"
           "<info name=\"deviceIPCName\" value=\"" + ipc + "\"/>"
           "<info name=\"deviceSignature\" value=\"" + signature + "\"/>"
           "</ReWireDeviceInfos></ReWireDeviceDescription>";
}

// A program folder of its own: the library, the device DLL and (optionally) the description; the test
// instrument comes from the plug-in list of the fixture; the controller exists from the start.
class ReWireSlaveTest : public zolplug_test::ZolPlugFixture
{
protected:
    rwtest::TempFolder folder;
    rwtest::DeviceSide device;
    std::string ipc = rwtest::uniqueName("RwSlaveTest");
    std::string signature = rwtest::uniqueName("SlaveSig");
    std::unique_ptr<enginetest::TestController> controller;

    void SetUp() override
    {
        controller.reset(new enginetest::TestController());
        ZolPlugFixture::SetUp();
        ASSERT_TRUE(device.loaded());
        for (const char* file : {"ReWire.dll", "WexaloReWire.dll"})
            ASSERT_TRUE(CopyFileA((rwtest::programFolder() + file).c_str(), folder.file(file).c_str(), FALSE));
        setReWireProgramFolder(folder.path().c_str());
    }
    void TearDown() override
    {
        ReWireSlave::destroyInstance();
        EXPECT_EQ(nullptr, ReWireIPCPanel::getCurrent());
        setReWireProgramFolder(nullptr);
        EXPECT_FALSE(isReWireOpen());
        ZolPlugFixture::TearDown();
        controller.reset();
    }
    // Counts of the event blocks the plug-in received, in order.
    std::vector<int32> eventBlocks()
    {
        std::vector<int32> out;
        for (const ZolInstrumentLogEntry& e : zolplug_test::entriesOf(log(), kZolLogEvents))
            out.push_back(e.value);
        return out;
    }
    int processCalls() { return (int)zolplug_test::entriesOf(log(), kZolLogProcess).size(); }
    void writeDescription()
    {
        char path[MAX_PATH * 2];
        ReWireSlave::getDescriptionPath(path, sizeof path);
        ASSERT_TRUE(rwtest::writeFile(path, description(ipc, signature)));
    }
    // Opened slave with an attached plug-in and applied audio information.
    ReWireSlave* startSlave(ZolPlug* plug, int32 k, int32 f, int32 blockSize)
    {
        writeDescription();
        if (!plug || !device.openDevice(ipc, signature, k, f))
            return nullptr;
        ReWireSlave* slave = ReWireSlave::getInstance();
        if (!slave->open())
            return nullptr;
        slave->setPlugin(plug);
        device.sendAudioInfo(blockSize, 44100.0f);
        slave->idle();
        return slave;
    }
    void runBlock(int32 frames, uint32 requested, const std::vector<ReWireEventRecord>& events = {})
    {
        ReWireControlBlock* c = device.block();
        memset(c->served, 0, sizeof c->served);
        memset(c->requested, 0, sizeof c->requested);
        c->requested[0] = requested;
        c->framesToRender = frames;
        c->eventCount = (int32)events.size();
        c->tempo = 120000;
        c->sigNumerator = 4;
        c->sigDenominator = 4;
        if (!events.empty())
            memcpy(device.events(), events.data(), events.size() * sizeof(ReWireEventRecord));
        device.start();
        EXPECT_EQ(1, device.waitStop(testwait::kHangGuardMs));
    }
};

ReWireEventRecord noteOn(int32 offset, uint8 note = 60)
{
    ReWireEventRecord r = {};
    r.frameOffset = offset;
    r.status = 0x90;
    r.data1 = note;
    r.data2 = 100;
    return r;
}

}  // namespace rwslave_test

using rwslave_test::ReWireSlaveTest;

TEST_F(ReWireSlaveTest, LooksForItsDescriptionBesideTheProgram)
{
    char path[MAX_PATH * 2];
    ReWireSlave::getDescriptionPath(path, sizeof path);
    EXPECT_EQ(folder.file("engine_testsReWire.rwdef"), path);

    ReWireSlave* slave = ReWireSlave::getInstance();
    EXPECT_EQ(slave, ReWireSlave::getInstance());
    EXPECT_FALSE(ReWireDeviceDescription::getInstance().valid);
    ReWireSlave::destroyInstance();

    writeDescription();
    slave = ReWireSlave::getInstance();
    EXPECT_TRUE(ReWireDeviceDescription::getInstance().valid);
    EXPECT_EQ(ipc, ReWireDeviceDescription::getInstance().deviceIPCName);
}

TEST_F(ReWireSlaveTest, WithoutAMixerTheDeviceDllIsRegisteredAndOpenFails)
{
    for (bool withDescription : {false, true}) {
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\ReWireStandIn\\Devices");
        if (withDescription)
            writeDescription();
        ReWireSlave* slave = ReWireSlave::getInstance();
        EXPECT_FALSE(slave->open());
        EXPECT_TRUE(slave->hasTimer());  // stays until close
        HKEY key;
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\ReWireStandIn\\Devices", 0, KEY_READ, &key));
        // Without a description the default name "WexaloReWire" is registered; with one, its DLL name.
        EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, folder.file("WexaloReWire.dll").c_str(), nullptr, nullptr, nullptr, nullptr));
        RegCloseKey(key);
        slave->close();
        EXPECT_FALSE(slave->hasTimer());
        ReWireSlave::destroyInstance();
    }
}

TEST_F(ReWireSlaveTest, OpenFailsWithoutDescriptionOrDevice)
{
    rwtest::MixerRunning mixer;
    ReWireSlave* slave = ReWireSlave::getInstance();
    EXPECT_FALSE(slave->open());  // no description
    slave->close();
    ReWireSlave::destroyInstance();

    writeDescription();
    slave = ReWireSlave::getInstance();
    EXPECT_FALSE(slave->open());  // no device side to connect to
    slave->close();
    slave->close();  // a second close finds nothing to do
    EXPECT_FALSE(isReWireOpen());
}

TEST_F(ReWireSlaveTest, RoutesOutputsToChannelsAndTheDummy)
{
    rwtest::MixerRunning mixer;
    ZolPlug* plug = load("marker=1\noutputs=4\n");
    ASSERT_NE(nullptr, plug);
    ReWireSlave* slave = startSlave(plug, 2, 128, 128);
    ASSERT_NE(nullptr, slave);
    ASSERT_TRUE(slave->isReady());
    EXPECT_EQ(plug, slave->getPlugin());
    EXPECT_FALSE(plug->isSuspended());
    float* const* outputs = slave->getOutputPointers();
    float** channels = slave->getBuffers().getChannelPointers();
    EXPECT_EQ(channels[0], outputs[0]);
    EXPECT_EQ(channels[1], outputs[1]);
    EXPECT_EQ(slave->getDummyOutput(), outputs[2]);
    EXPECT_EQ(slave->getDummyOutput(), outputs[3]);

    runBlock(100, 0xF, {rwslave_test::noteOn(0)});
    // Outputs 2 and 3 went to the dummy: only channels 0 and 1 can be served.
    EXPECT_EQ(0x3u, device.block()->served[0]);
    EXPECT_EQ(1.0f / 64.0f, ((float*)device.audio())[0]);
    EXPECT_EQ(7.0f / 64.0f, slave->getDummyOutput()[0]);  // outputs 2 and 3 share the dummy
    EXPECT_EQ(100.0, slave->getSamplePosition());
    // The plug-in list's time information, as the plug-in reads it: the position before the block, the
    // audio information's rate and the mixer's tempo and time signature.
    const ZolTimeInfo* time = zolTimeRecord();
    EXPECT_EQ(0.0, time->samplePosition);
    EXPECT_EQ(44100.0, time->sampleRate);
    EXPECT_EQ(120.0, time->tempo);
    const auto process = zolplug_test::entriesOf(log(), kZolLogProcess);
    ASSERT_EQ(1u, process.size());
    EXPECT_EQ(44100.0, process[0].time.sampleRate);
    EXPECT_EQ(1, process[0].index);  // overwriting

    // A new "AInf" starts the sample position again, and the wrapper takes the new settings suspended.
    hook()->clearLog();
    device.sendAudioInfo(256, 48000.0f);
    slave->idle();
    EXPECT_EQ(0.0, slave->getSamplePosition());
    EXPECT_EQ((std::vector<int32_t>{kZolOpSuspendResume, kZolOpSetBlockSize, kZolOpSetSampleRate, kZolOpSuspendResume}),
              zolplug_test::dispatchedOpcodes(log()));
    const auto settings = zolplug_test::entriesOf(log(), kZolLogDispatch);
    EXPECT_EQ(0, settings[0].value);
    EXPECT_EQ(256, settings[1].value);
    EXPECT_EQ(48000.0f, settings[2].opt);
    EXPECT_EQ(1, settings[3].value);
    EXPECT_FALSE(plug->isSuspended());
    slave->close();
}

TEST_F(ReWireSlaveTest, APlugInWithoutOutputsOrInputs)
{
    rwtest::MixerRunning mixer;
    ReWireSlave* slave = startSlave(load("outputs=0\ninputs=0\n"), 2, 128, 128);
    ASSERT_NE(nullptr, slave);
    runBlock(64, 0x3);
    EXPECT_EQ(0u, device.block()->served[0]);
    EXPECT_EQ(1, processCalls());
    slave->close();
}

TEST_F(ReWireSlaveTest, ReconfiguresWhileTheMixerKeepsRendering)
{
    rwtest::MixerRunning mixer;
    ZolPlug* plug = load("marker=1\ninputs=2\n");
    ReWireSlave* slave = startSlave(plug, 2, 512, 256);
    ASSERT_NE(nullptr, slave);
    ReWireControlBlock* c = device.block();
    c->requested[0] = 3;
    c->framesToRender = 64;
    c->eventCount = 0;
    std::atomic<int> answered{0};
    std::atomic<bool> done{false};
    struct Mixer
    {
        rwtest::DeviceSide* device;
        std::atomic<int>* answered;
        std::atomic<bool>* done;
        static DWORD WINAPI run(LPVOID p)
        {
            Mixer* m = (Mixer*)p;
            for (int i = 0; i < 200; i++) {
                m->device->start();
                if (m->device->waitStop(testwait::kHangGuardMs))
                    (*m->answered)++;
            }
            *m->done = true;
            return 0;
        }
    } mixerThread{&device, &answered, &done};
    HANDLE t = CreateThread(nullptr, 0, Mixer::run, &mixerThread, 0, nullptr);
    // The audio settings change again and again, and the plug-in comes and goes, while blocks run.
    for (int i = 0; !done; i++) {
        device.sendAudioInfo(64 + (i % 4) * 64, 44100.0f);
        slave->idle();
        if (i % 5 == 0)
            slave->setPlugin(i % 10 == 0 ? nullptr : plug);
        device.received();
        Sleep(1);
    }
    EXPECT_TRUE(testwait::signalled(t, "the mixer's thread to end its blocks"));
    CloseHandle(t);
    EXPECT_EQ(200, answered.load());
    slave->close();
    EXPECT_FALSE(slave->hasThread());
}

// A fault of the plug-in on the ReWire thread (the process call, the event hand-over) or while the slave
// sets it up for the mixer's audio settings (suspend, block size, sample rate, resume): the slave serves
// no channel from then on, never calls the plug-in again (not for new audio settings either), and the
// wrapper's dependants hear of it once, on the thread that delivers posted messages.
TEST_F(ReWireSlaveTest, APluginFaultOnTheReWireThreadSilencesItForTheRunAndIsToldOnce)
{
    struct Row {
        const char* what;
        const char* config;
        bool atSetUp;  // the fault comes as the plug-in is attached
    };
    const Row rows[] = {
        {"an access violation in the process call", "fault.process=av\nfault.process.skip=1\n", false},
        {"an exception raised in the process call", "fault.process=raise\nfault.process.skip=1\n", false},
        {"an access violation in the event hand-over", "fault.op.25=av\nfault.op.25.skip=1\n", false},
        {"an exception raised in the event hand-over", "fault.op.25=raise\nfault.op.25.skip=1\n", false},
        // The load sends the first block size and sample rate.
        {"an access violation in the block size", "fault.op.11=av\nfault.op.11.skip=1\n", true},
        {"an exception raised in the sample rate", "fault.op.10=raise\nfault.op.10.skip=1\n", true},
        {"an access violation in the resume", "fault.op.12=av\n", true},
        {"an exception raised in the resume", "fault.op.12=raise\n", true},
    };
    rwtest::MixerRunning mixer;
    ReWireSlave* slave = startSlave(load("marker=1\n"), 2, 128, 128);
    ASSERT_NE(nullptr, slave);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ZolPlug* plug = load((std::string("marker=1\n") + row.config).c_str());
        ASSERT_NE(nullptr, plug);
        zolplug_test::ChangeListener listener;
        plug->addDependent(&listener);
        slave->setPlugin(plug);
        ASSERT_TRUE(slave->isReady());
        if (!row.atSetUp) {
            runBlock(64, 0x3, {rwslave_test::noteOn(0)});
            EXPECT_EQ(0x3u, device.block()->served[0]);
            EXPECT_FALSE(plug->isFaulted());
        }

        runBlock(64, 0x3, {rwslave_test::noteOn(0)});
        EXPECT_TRUE(plug->isFaulted());
        EXPECT_EQ(0u, device.block()->served[0]) << "the faulting block serves nothing";
        hook()->clearLog();
        runBlock(64, 0x3, {rwslave_test::noteOn(0)});
        EXPECT_EQ(0u, device.block()->served[0]);
        device.sendAudioInfo(256, 48000.0f);
        slave->idle();
        EXPECT_TRUE(log().empty()) << "the plug-in is not called again";

        EXPECT_TRUE(listener.codes.empty()) << "nothing is told on the ReWire thread";
        FMessenger::instance()->dispatchPosted();
        EXPECT_EQ(std::vector<int32>({ZolPlug::kFaulted}), listener.codes);
        plug->removeDependent(&listener);
        slave->setPlugin(nullptr);
        list->removePlugin(plug);
        hook()->reset();  // the fault counters start again
    }
    slave->close();
}

TEST_F(ReWireSlaveTest, HybridModeAddsTheLiveMidiToEveryBlock)
{
    rwtest::MixerRunning mixer;
    ReWireSlave* slave = startSlave(load("marker=1\n"), 2, 128, 128);
    ASSERT_NE(nullptr, slave);
    OrbeluneMidi* midi = new OrbeluneMidi();
    OrbeluneMidi::setInstance(midi);
    auto queue = [midi](int32 count, uint8 status) {
        for (int32 i = 0; i < count; i++) {
            PMidiEvent* event = new PMidiEvent(status, (uint8)(i & 0x7F), 64);
            event->setTime((double)i);
            midi->receiveEvent(nullptr, event);
            event->release();
        }
    };
    queue(1, 0x91);
    runBlock(32, 3, {rwslave_test::noteOn(4), rwslave_test::noteOn(8, 61)});
    runBlock(32, 3);  // nothing from either side: no block at all
    queue(1100, 0xB0);
    runBlock(32, 3, {rwslave_test::noteOn(1)});
    OrbeluneMidi::setInstance(nullptr);
    queue(1, 0x92);
    runBlock(32, 3, {rwslave_test::noteOn(1)});
    // The device's events, then the glue's (at most 1024 a block, the rest dropped); without a glue only
    // the device's.
    EXPECT_EQ((std::vector<int32>{2, 1, 1, 1024, 1}), eventBlocks());
    EXPECT_EQ(1, midi->getQueuedCount());  // queued after the glue was taken away: nobody drained it
    std::vector<ZolInstrumentEventCopy> second(1);
    ASSERT_EQ(1, hook()->readEvents(2, second.data(), 1));
    EXPECT_EQ(0x91, second[0].status);
    EXPECT_EQ(0, second[0].frameOffset);
    slave->close();
    midi->release();
}

TEST_F(ReWireSlaveTest, TheTimerMessagePumpsTheMessages)
{
    rwtest::MixerRunning mixer;
    writeDescription();
    ZolPlug* plug = load("marker=1\n");
    ASSERT_TRUE(device.openDevice(ipc, signature, 2, 128));
    ReWireSlave* slave = ReWireSlave::getInstance();
    ASSERT_TRUE(slave->open());
    slave->setPlugin(plug);
    device.sendAudioInfo(128, 44100.0f);
    struct Row {
        const char* name;
        int32 answer;
        bool ready;
    };
    const Row rows[] = {{"Idle", 0, false}, {"Timer", 1, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FMessage* message = new FMessage(row.name);
        EXPECT_EQ(row.answer, slave->handleMessage(*message));
        message->release();
        EXPECT_EQ(row.ready, slave->isReady());
    }

    // The controller's timer is the one that sends "Timer": its tick applies the next audio information.
    device.sendAudioInfo(256, 48000.0f);
    ASSERT_TRUE(slave->hasTimer());
    (*controller)->dispatchTimer(slave->getTimer());
    EXPECT_EQ(256, state(plug).blockSize);
    EXPECT_EQ(48000.0f, state(plug).sampleRate);
    slave->close();
}

TEST_F(ReWireSlaveTest, TheTimerAndQuitGoThroughTheController)
{
    for (bool withController : {true, false}) {
        SCOPED_TRACE(withController ? "with a controller" : "without a controller");
        if (!withController)
            controller.reset();
        ReWireSlave* slave = ReWireSlave::getInstance();
        EXPECT_FALSE(slave->hasTimer());
        EXPECT_FALSE(slave->open());  // no mixer
        ASSERT_EQ(withController, slave->hasTimer());
        if (withController) {
            // A 20 ms timer of the controller, with the slave as its target and the argument 0.
            UTimer* timer = slave->getTimer();
            EXPECT_EQ(static_cast<CmObject*>(slave), timer->getTarget());
            EXPECT_EQ(0, timer->getArgument());
            EXPECT_EQ(20u, timer->getInterval());
            EXPECT_NE(0u, timer->getTimerId());
            // Opening again keeps the one timer.
            EXPECT_FALSE(slave->open());
            EXPECT_EQ(timer, slave->getTimer());
            EXPECT_FALSE((*controller)->isQuitFlagSet());
        }
        // Quit sets the controller's quit flag; without a controller there is no loop and nothing happens.
        slave->quit();
        if (withController) {
            EXPECT_TRUE((*controller)->isQuitFlagSet());
        }
        slave->close();
        EXPECT_FALSE(slave->hasTimer());
        ReWireSlave::destroyInstance();
    }
}

TEST_F(ReWireSlaveTest, CloseAndTheDestructorRemoveTheTimer)
{
    for (bool byClose : {true, false}) {
        SCOPED_TRACE(byClose ? "close" : "destructor");
        ReWireSlave* slave = ReWireSlave::getInstance();
        EXPECT_FALSE(slave->open());
        UTimer* timer = slave->getTimer();
        ASSERT_NE(nullptr, timer);
        timer->incRef();  // readable after the removal
        if (byClose)
            slave->close();
        ReWireSlave::destroyInstance();
        EXPECT_EQ(0u, timer->getTimerId());
        timer->decRef();
    }
}

TEST_F(ReWireSlaveTest, CloseSendsTheKillMessageOnceAndStopsEverything)
{
    rwtest::MixerRunning mixer;
    ReWireSlave* slave = startSlave(load("marker=1\n"), 2, 128, 128);
    ASSERT_NE(nullptr, slave);
    auto messages = device.received();
    ASSERT_EQ(2u, messages.size());
    EXPECT_EQ(kReWireMsgRenderInfo, messages[0].first);
    EXPECT_EQ(kReWireMsgPanelReady, messages[1].first);
    EXPECT_TRUE(slave->hasThread());
    slave->close();
    messages = device.received();
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ(kReWireMsgPanelKill, messages[0].first);
    EXPECT_FALSE(slave->hasThread());
    EXPECT_FALSE(slave->hasTimer());
    EXPECT_EQ(nullptr, slave->getBuffers().getControlBlock());
    EXPECT_FALSE(isReWireOpen());
    device.start();
    EXPECT_EQ(0, device.waitStop(200));  // nobody answers any more
    // Disconnecting again (the application's start-up and its shut-down both may) changes nothing.
    slave->close();
    EXPECT_TRUE(device.received().empty());
    EXPECT_FALSE(isReWireOpen());
}

TEST_F(ReWireSlaveTest, QuitEndsTheMessageLoop)
{
    rwtest::MixerRunning mixer;
    ReWireSlave* slave = startSlave(load(""), 2, 128, 128);
    ASSERT_NE(nullptr, slave);
    EXPECT_FALSE((*controller)->isQuitFlagSet());
    device.sendMessage(kReWireMsgQuit, 12, 12);
    // The application's loop pumps the ReWire messages with the controller's 20 ms timer; the mixer's
    // "quit" ends it.
    EXPECT_TRUE(controller->runUntilQuit(testwait::kHangGuardMs));
    EXPECT_TRUE((*controller)->isQuitFlagSet());
    slave->close();
}
