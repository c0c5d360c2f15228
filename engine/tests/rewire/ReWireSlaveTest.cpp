// The slave in this process, with the stand-in device DLL as the device side and the test instrument
// loaded here: description lookup, opening, routing, reconfiguration while rendering, hybrid MIDI.
#include "engine/plugin/ZolInterface.h"
#include "engine/rewire/ReWireDeviceDescription.h"
#include "engine/rewire/ReWireLibrary.h"
#include "engine/rewire/ReWireMidiSource.h"
#include "engine/rewire/ReWireSlave.h"
#include "engine/tests/rewire/RwDeviceSide.h"
#include "standins/instrument/ZolInstrumentHook.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace rwslave_test {

ZolTimeInfo timeInfo = ZolTimeInfo::initial();

int32_t ZOL_CALL host(ZolEffect*, int32_t opcode, int32_t, int32_t, void*, float)
{
    return opcode == kZolHostGetTimeInfo ? (int32_t)(intptr_t)&timeInfo : 0;
}

// The test instrument, loaded in this process.
struct Instrument
{
    HMODULE module = nullptr;
    const ZolInstrumentHook* hook = nullptr;
    ZolEffect* effect = nullptr;

    explicit Instrument(const char* config)
    {
        module = LoadLibraryA((rwtest::programFolder() + "Orbelune.dll").c_str());
        if (!module)
            return;
        hook = ((ZolInstrumentHookProc)GetProcAddress(module, kZolInstrumentHookName))();
        hook->reset();
        hook->configure(config);
        ZolMainEntry entry = (ZolMainEntry)GetProcAddress(module, "ZOLPluginMain");
        effect = entry(host);
        effect->dispatcher(effect, kZolOpOpen, 0, 0, nullptr, 0.0f);
    }
    ~Instrument()
    {
        if (effect)
            effect->dispatcher(effect, kZolOpClose, 0, 0, nullptr, 0.0f);
        if (module)
            FreeLibrary(module);
    }
    // Counts of the event blocks the plug-in received, in order.
    std::vector<int32> eventBlocks()
    {
        std::vector<int32> out;
        int32 n = hook->logCount();
        std::vector<ZolInstrumentLogEntry> log(n > 0 ? n : 1);
        n = hook->readLog(0, log.data(), n);
        for (int32 i = 0; i < n; i++)
            if (log[i].kind == kZolLogEvents)
                out.push_back(log[i].value);
        return out;
    }
    int processCalls()
    {
        int count = 0;
        int32 n = hook->logCount();
        std::vector<ZolInstrumentLogEntry> log(n > 0 ? n : 1);
        n = hook->readLog(0, log.data(), n);
        for (int32 i = 0; i < n; i++)
            count += log[i].kind == kZolLogProcess;
        return count;
    }
};

std::string description(const std::string& ipc, const std::string& signature)
{
    return "<ReWireDeviceDescription><ReWireDeviceInfos>"
           "<info name=\"deviceDLLName\" value=\"WexaloReWire\"/>"
           "<info name=\"deviceIPCName\" value=\"" + ipc + "\"/>"
           "<info name=\"deviceSignature\" value=\"" + signature + "\"/>"
           "</ReWireDeviceInfos></ReWireDeviceDescription>";
}

// A program folder of its own: the library, the device DLL and (optionally) the description.
class ReWireSlaveTest : public ::testing::Test
{
protected:
    rwtest::TempFolder folder;
    rwtest::DeviceSide device;
    std::string ipc = rwtest::uniqueName("RwSlaveTest");
    std::string signature = rwtest::uniqueName("SlaveSig");

    void SetUp() override
    {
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
    }
    void writeDescription()
    {
        char path[MAX_PATH * 2];
        ReWireSlave::getDescriptionPath(path, sizeof path);
        ASSERT_TRUE(rwtest::writeFile(path, description(ipc, signature)));
    }
    // Opened slave with an attached plug-in and applied audio information.
    ReWireSlave* startSlave(Instrument& instrument, int32 k, int32 f, int32 blockSize)
    {
        writeDescription();
        if (!device.openDevice(ipc, signature, k, f))
            return nullptr;
        ReWireSlave* slave = ReWireSlave::getInstance();
        slave->setTimeInfo(&timeInfo);
        if (!slave->open())
            return nullptr;
        slave->setPlugin(instrument.effect);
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
        EXPECT_EQ(1, device.waitStop(10000));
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
    rwslave_test::Instrument instrument("marker=1\noutputs=4\n");
    ASSERT_NE(nullptr, instrument.effect);
    ReWireSlave* slave = startSlave(instrument, 2, 128, 128);
    ASSERT_NE(nullptr, slave);
    ASSERT_TRUE(slave->isReady());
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
    EXPECT_EQ(0.0, rwslave_test::timeInfo.samplePosition);  // the position before the block

    // A new "AInf" starts the sample position again.
    device.sendAudioInfo(128, 44100.0f);
    slave->idle();
    EXPECT_EQ(0.0, slave->getSamplePosition());
    slave->close();
}

TEST_F(ReWireSlaveTest, APlugInWithoutOutputsOrInputs)
{
    rwtest::MixerRunning mixer;
    rwslave_test::Instrument instrument("outputs=0\ninputs=0\n");
    ReWireSlave* slave = startSlave(instrument, 2, 128, 128);
    ASSERT_NE(nullptr, slave);
    runBlock(64, 0x3);
    EXPECT_EQ(0u, device.block()->served[0]);
    EXPECT_EQ(1, instrument.processCalls());
    slave->close();
}

TEST_F(ReWireSlaveTest, ReconfiguresWhileTheMixerKeepsRendering)
{
    rwtest::MixerRunning mixer;
    rwslave_test::Instrument instrument("marker=1\ninputs=2\n");
    ReWireSlave* slave = startSlave(instrument, 2, 512, 256);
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
                if (m->device->waitStop(10000))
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
            slave->setPlugin(i % 10 == 0 ? nullptr : instrument.effect);
        device.received();
        Sleep(1);
    }
    WaitForSingleObject(t, 30000);
    CloseHandle(t);
    EXPECT_EQ(200, answered.load());
    slave->close();
    EXPECT_FALSE(slave->hasThread());
}

namespace rwslave_test {

struct FakeMidi : ReWireMidiSource
{
    int calls = 0;
    int32 drainEvents(ZolEventBlock* block, int32 maxEvents) override
    {
        calls++;
        EXPECT_EQ(1024, maxEvents);
        block->events[0]->frameOffset = 0;
        block->events[0]->status = 0x91;
        block->events[0]->data1 = 70;
        block->events[0]->data2 = 99;
        block->count = 1;
        return calls == 2 ? 0 : 1;
    }
};

}  // namespace rwslave_test

TEST_F(ReWireSlaveTest, HybridModeAddsTheLiveMidiToEveryBlock)
{
    rwtest::MixerRunning mixer;
    rwslave_test::Instrument instrument("marker=1\n");
    ReWireSlave* slave = startSlave(instrument, 2, 128, 128);
    ASSERT_NE(nullptr, slave);
    rwslave_test::FakeMidi midi;
    slave->setMidiSource(&midi);
    runBlock(32, 3, {rwslave_test::noteOn(4), rwslave_test::noteOn(8, 61)});
    runBlock(32, 3);
    runBlock(32, 3, {rwslave_test::noteOn(1)});
    slave->setMidiSource(nullptr);
    runBlock(32, 3, {rwslave_test::noteOn(1)});
    EXPECT_EQ(3, midi.calls);
    // The device's events, then the drained ones; a drain of 0 sends nothing.
    EXPECT_EQ((std::vector<int32>{2, 1, 1, 1, 1}), instrument.eventBlocks());
    slave->close();
}

TEST_F(ReWireSlaveTest, CloseSendsTheKillMessageAndStopsEverything)
{
    rwtest::MixerRunning mixer;
    rwslave_test::Instrument instrument("marker=1\n");
    ReWireSlave* slave = startSlave(instrument, 2, 128, 128);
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
}

TEST_F(ReWireSlaveTest, QuitEndsTheMessageLoop)
{
    rwtest::MixerRunning mixer;
    rwslave_test::Instrument instrument("");
    ReWireSlave* slave = startSlave(instrument, 2, 128, 128);
    ASSERT_NE(nullptr, slave);
    device.sendMessage(kReWireMsgQuit, 12, 12);
    // The pump runs from a 20 ms timer of this thread's message loop.
    DWORD until = GetTickCount() + 10000;
    MSG msg;
    bool quit = false;
    while (!quit && (int32)(until - GetTickCount()) > 0) {
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                quit = true;
            else
                DispatchMessageA(&msg);
        } else {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        }
    }
    EXPECT_TRUE(quit);
    slave->close();
}
