// The audio engine with the test instrument and the stand-in driver: driver choice and its fallbacks,
// failures at every step, active outputs, the mix, the time information, persistence and the reset.
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "engine/audio/OrbeluneAudio.h"
#include "engine/audio/ZolPlugRouting.h"
#include "engine/drex/DrexHost.h"
#include "engine/drex/DrexInterface.h"
#include "engine/midi/OrbeluneMidi.h"
#include "studio/events/PMidiEvent.h"
#include "engine/plugin/ZolPlug.h"
#include "engine/plugin/ZolTimeRecord.h"
#include "engine/tests/audio/OrbeluneAudioTestSupport.h"
#include "engine/tests/support/HeapCallWatch.h"
#include "platform/crashlog/tests/FTestFaults.h"

namespace {

using namespace audio_test;
using drex_test::kMainDriver;
using drex_test::kSecondDriver;
using drex_test::standin;
using drex_test::standinState;

class OrbeluneAudioTest : public AudioFixture
{
protected:
    // A glue that the engine drains, with a note-on or note-off queued.
    void playNote(uint8 status, uint8 key, uint8 velocity)
    {
        if (!midi) {
            midi = new OrbeluneMidi();
            OrbeluneMidi::setInstance(midi);
        }
        PMidiEvent* event = new PMidiEvent(status, key, velocity);
        event->setTime(0.0);
        midi->receiveEvent(nullptr, event);
        event->release();
    }
    std::vector<bool> activeOutputs(int32 count)
    {
        std::vector<bool> active;
        for (int32 c = 0; c < count; ++c)
            active.push_back(DrexHost::getInstance()->isOutputActive(c));
        return active;
    }
    std::string routingGroup(ZolPlug* plug, const char* driver)
    {
        return std::string("ZolPlugRouting\\") + plug->getName() + "\\" + driver;
    }
};

TEST_F(OrbeluneAudioTest, StartOpensTheStoredDriverOrTheDefault)
{
    struct Row {
        const char* stored;  // null: nothing stored
        int32 index;
    };
    const Row rows[] = {{nullptr, 0}, {"", 0}, {kSecondDriver, 1}, {"Drex Driver That Was Removed", 0}};
    ZolPlug* plug = loadInstrument("outputs=2");
    ASSERT_NE(nullptr, plug);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored ? row.stored : "(none)");
        settings.clear();
        if (row.stored)
            settings.setString("OrbeluneAudio", "Drex Driver", row.stored);
        ASSERT_TRUE(drex_test::configure("clock=manual"));
        ASSERT_TRUE(OrbeluneAudio::start(plug)) << OrbeluneAudio::getStartError();
        EXPECT_STREQ("", OrbeluneAudio::getStartError());
        ASSERT_NE(nullptr, engine());
        ASSERT_NE(nullptr, DrexHost::getInstance());
        EXPECT_EQ(row.index, DrexHost::getInstance()->getOpenDriverIndex());
        EXPECT_TRUE(DrexHost::getInstance()->isStarted());
        EXPECT_FALSE(plug->isSuspended());
        stopEngine();
        EXPECT_EQ(nullptr, engine());
        EXPECT_EQ(nullptr, DrexHost::getInstance());
        EXPECT_TRUE(plug->isSuspended());
        // The open driver's name is stored for the next start.
        EXPECT_EQ(row.index == 1 ? kSecondDriver : kMainDriver, settings.textOf("OrbeluneAudio", "Drex Driver"));
    }
}

TEST_F(OrbeluneAudioTest, StartTriesTheDefaultDriverOnceMore)
{
    drex_test::PrivateRegistry registry;
    ASSERT_TRUE(registry.ok());
    const std::string server = drex_test::besideProgram("DrexStandin.dll");
    registry.addDriver("A Second", "{8E4869A1-3F5D-4CFC-8D88-14BC7E422E76}", "Second", server.c_str());
    registry.addDriver("B Main", "{7272B5B7-AF2E-4BFA-95AB-0D5AA4A59A75}", kMainDriver, server.c_str());
    ZolPlug* plug = loadInstrument("outputs=2");
    ASSERT_TRUE(drex_test::configure("clock=manual"));

    struct Row {
        const char* stored;
        bool secondFails;
        int32 index;
    };
    const Row rows[] = {
        {nullptr, false, 1},          // nothing stored: the default driver, wherever it is listed
        {"Gone", false, 0},           // a name no longer registered: the first driver
        {"Second", false, 0},
        {"Second", true, 1},          // the stored driver fails: the default once more
        {"Gone", true, 1},            // the first driver fails: the default once more
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << (row.stored ? row.stored : "(none)") << " fails " << row.secondFails);
        registry.setDriverValue("A Second", "fail", row.secondFails ? "initialize" : "none");
        settings.clear();
        if (row.stored)
            settings.setString("OrbeluneAudio", "Drex Driver", row.stored);
        ASSERT_TRUE(OrbeluneAudio::start(plug)) << OrbeluneAudio::getStartError();
        EXPECT_EQ(row.index, DrexHost::getInstance()->getOpenDriverIndex());
        stopEngine();
    }
}

TEST_F(OrbeluneAudioTest, AChangeOfDriverThatFailsKeepsThePreviousOneOrStartsNone)
{
    drex_test::PrivateRegistry registry;
    ASSERT_TRUE(registry.ok());
    const std::string server = drex_test::besideProgram("DrexStandin.dll");
    registry.addDriver("A Second", "{8E4869A1-3F5D-4CFC-8D88-14BC7E422E76}", "Second", server.c_str());
    registry.addDriver("B Main", "{7272B5B7-AF2E-4BFA-95AB-0D5AA4A59A75}", kMainDriver, server.c_str());
    ZolPlug* plug = loadInstrument("outputs=2");
    ASSERT_NE(nullptr, plug);
    ASSERT_TRUE(drex_test::configure("clock=manual"));

    struct Row {
        const char* what;
        const char* secondFails;  // the chosen driver (index 0)
        const char* mainFailsLater; // the previous one (index 1), once it is open
        OrbeluneAudio::DriverChange result;
        int32 openIndex;          // -1: none
    };
    const Row rows[] = {
        {"the chosen driver opens", "none", "none", OrbeluneAudio::kDriverOpened, 0},
        {"it does not: the previous one streams again", "initialize", "none", OrbeluneAudio::kOtherDriverOpen, 1},
        {"neither opens: nothing streams", "initialize", "initialize", OrbeluneAudio::kNoDriverOpen, -1},
        {"it does not start: the previous one streams again", "startStreaming", "none", OrbeluneAudio::kOtherDriverOpen, 1},
        {"it does not start, the previous one does not open: nothing streams", "startStreaming", "initialize",
         OrbeluneAudio::kNoDriverOpen, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        registry.setDriverValue("A Second", "fail", "none");
        registry.setDriverValue("B Main", "fail", "none");
        settings.clear();
        // Routes stored for the chosen driver stay what they are when it does not open.
        settings.setInt(routingGroup(plug, "Second").c_str(), "Port0", 1);
        ASSERT_TRUE(OrbeluneAudio::start(plug)) << OrbeluneAudio::getStartError();
        DrexHost* host = DrexHost::getInstance();
        ASSERT_EQ(1, host->getOpenDriverIndex());
        registry.setDriverValue("A Second", "fail", row.secondFails);
        registry.setDriverValue("B Main", "fail", row.mainFailsLater);

        EXPECT_EQ(row.result, engine()->selectDriver(0));
        EXPECT_EQ(row.result != OrbeluneAudio::kNoDriverOpen, host->isStarted());
        if (row.openIndex >= 0) {
            EXPECT_EQ(row.openIndex, host->getOpenDriverIndex());
        }
        if (row.result == OrbeluneAudio::kNoDriverOpen) {
            EXPECT_FALSE(host->isInitialised());
        }
        EXPECT_EQ(1, settings.intOf(routingGroup(plug, "Second").c_str(), "Port0"));
        stopEngine();
        // Only a driver that was open is remembered for the next start.
        if (row.result == OrbeluneAudio::kNoDriverOpen) {
            EXPECT_NE("Second", settings.textOf("OrbeluneAudio", "Drex Driver"));
        } else {
            EXPECT_EQ(row.openIndex == 0 ? "Second" : kMainDriver, settings.textOf("OrbeluneAudio", "Drex Driver"));
        }
    }
}

TEST_F(OrbeluneAudioTest, BadStatesGiveAClearErrorAndLeaveAWorkingProgram)
{
    struct Row {
        const char* settings;  // null: no driver registered at all
        const char* error;
    };
    const Row rows[] = {
        {nullptr, "No Drex audio driver is installed."},
        {"fail=initialize; initError=The interface is unplugged",
         "The Drex audio driver could not be opened: The interface is unplugged"},
        {"fail=queryBufferSizes", "No Drex audio driver could be opened."},
        {"fail=createChannelBuffers", "The Drex audio driver \"Drex Multimedia Driver\" did not start."},
        {"fail=startStreaming", "The Drex audio driver \"Drex Multimedia Driver\" did not start."},
    };
    ZolPlug* plug = loadInstrument("outputs=2");
    ASSERT_NE(nullptr, plug);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.settings ? row.settings : "(no driver)");
        {
            std::unique_ptr<drex_test::PrivateRegistry> empty;
            if (!row.settings)
                empty.reset(new drex_test::PrivateRegistry());
            ASSERT_TRUE(drex_test::configure(std::string("clock=manual;") + (row.settings ? row.settings : "")));
            EXPECT_FALSE(OrbeluneAudio::start(plug));
            EXPECT_STREQ(row.error, OrbeluneAudio::getStartError());
            EXPECT_EQ(nullptr, engine());
            EXPECT_EQ(nullptr, DrexHost::getInstance());
            EXPECT_EQ(0, standinState().instancesAlive);
            EXPECT_TRUE(plug->isSuspended());
        }
        // The program goes on: the plug-in answers, and a working driver starts.
        EXPECT_EQ(2, plug->getOutputCount());
        ASSERT_TRUE(drex_test::configure("clock=manual"));
        ASSERT_TRUE(OrbeluneAudio::start(plug)) << OrbeluneAudio::getStartError();
        stopEngine();
    }
}

TEST_F(OrbeluneAudioTest, APluginReportingMoreChannelsThanTheEngineTakesDoesNotStart)
{
    ZolPlug* plug = loadInstrument("outputs=1073741824");
    ASSERT_NE(nullptr, plug);
    ASSERT_EQ(1073741824, plug->getOutputCount());
    // The record's counts are the plug-in's to change: the test changes them as a plug-in would.
    ZolEffect* effect = const_cast<ZolEffect*>(plug->getEffect());
    struct Row {
        int32 inputs, outputs;
        const char* error;
    };
    const Row rows[] = {
        {0, 1073741824,
         "The audio engine could not start: the plug-in reports 0 inputs and 1073741824 outputs; it takes at "
         "most 256 of each."},
        {257, 2, "The audio engine could not start: the plug-in reports 257 inputs and 2 outputs; it takes at most "
                 "256 of each."},
        {0, -1, "The audio engine could not start: the plug-in reports 0 inputs and -1 outputs; it takes at most "
                "256 of each."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.error);
        effect->inputCount = row.inputs;
        effect->outputCount = row.outputs;
        ASSERT_TRUE(drex_test::configure("clock=manual"));
        EXPECT_FALSE(OrbeluneAudio::start(plug));
        EXPECT_STREQ(row.error, OrbeluneAudio::getStartError());
        EXPECT_EQ(nullptr, engine()) << "no pointer left to a freed engine";
        EXPECT_EQ(nullptr, DrexHost::getInstance());
        EXPECT_EQ(0, standinState().instancesAlive);
    }
    // At the limit it plays.
    effect->inputCount = 0;
    effect->outputCount = OrbeluneAudio::kMaxPluginChannels;
    ASSERT_TRUE(OrbeluneAudio::start(plug)) << OrbeluneAudio::getStartError();
    EXPECT_EQ(OrbeluneAudio::kMaxPluginChannels, engine()->getOutputCount());
    stopEngine();
    effect->outputCount = 2;
}

TEST_F(OrbeluneAudioTest, StereoPairsActivateDriverPairsAndMixAsRouted)
{
    ZolPlug* plug = loadInstrument("outputs=2");
    ASSERT_TRUE(drex_test::configure("clock=manual; capture=20; bufferFrames=16; outputs=8"));
    ASSERT_TRUE(OrbeluneAudio::start(plug));
    EXPECT_EQ((std::vector<bool>{true, true, false, false, false, false, false, false}), activeOutputs(8));
    EXPECT_EQ(2, standinState().slotCount);

    playNote(0x90, 60, 100);
    ASSERT_EQ(1, standin().step(1));
    EXPECT_EQ(constantBytes(kDrexInt32LE, 1.0f / 64, 16), capturedBlock(0, kDrexInt32LE, 0, 16));
    EXPECT_EQ(constantBytes(kDrexInt32LE, 2.0f / 64, 16), capturedBlock(1, kDrexInt32LE, 0, 16));

    // The right output alone on channel 5: channels 4 and 5 become active, 4 carries silence.
    ZolPlugRouting* routing = engine()->getRouting();
    routing->getChannels()[1] = 5;
    engine()->updateActiveOutputs();
    EXPECT_EQ((std::vector<bool>{true, true, false, false, true, true, false, false}), activeOutputs(8));
    EXPECT_TRUE(DrexHost::getInstance()->isStarted());
    playNote(0x90, 60, 100);  // the restart suspended the plug-in, which ended its notes
    ASSERT_EQ(1, standin().step(1));  // buffers were made anew: captures start again
    EXPECT_EQ(constantBytes(kDrexInt32LE, 1.0f / 64, 16), capturedBlock(0, kDrexInt32LE, 0, 16));
    EXPECT_EQ(constantBytes(kDrexInt32LE, 0.0f, 16), capturedBlock(1, kDrexInt32LE, 0, 16));
    EXPECT_EQ(constantBytes(kDrexInt32LE, 0.0f, 16), capturedBlock(4, kDrexInt32LE, 0, 16));
    EXPECT_EQ(constantBytes(kDrexInt32LE, 2.0f / 64, 16), capturedBlock(5, kDrexInt32LE, 0, 16));

    // Both outputs on channel 0 are summed there.
    routing->getChannels()[1] = 0;
    engine()->updateActiveOutputs();
    EXPECT_EQ((std::vector<bool>{true, true, false, false, false, false, false, false}), activeOutputs(8));
    playNote(0x90, 60, 100);
    ASSERT_EQ(1, standin().step(1));
    EXPECT_EQ(constantBytes(kDrexInt32LE, 3.0f / 64, 16), capturedBlock(0, kDrexInt32LE, 0, 16));
    EXPECT_EQ(constantBytes(kDrexInt32LE, 0.0f, 16), capturedBlock(1, kDrexInt32LE, 0, 16));
}

TEST_F(OrbeluneAudioTest, StoredRoutingIsAppliedWithinTheDriversChannels)
{
    ZolPlug* plug = loadInstrument("outputs=4");
    const std::string group = routingGroup(plug, kMainDriver);
    settings.setInt(group.c_str(), "Port0", 6);
    settings.setInt(group.c_str(), "Port1", 7);
    settings.setInt(group.c_str(), "Port2", -3);   // no channel there is: refused, its default (0) stands
    settings.setInt(group.c_str(), "Port3", 12);   // beyond the driver's outputs: back to its default (1)
    ASSERT_TRUE(drex_test::configure("clock=manual; capture=20; bufferFrames=8; outputs=8"));
    ASSERT_TRUE(OrbeluneAudio::start(plug));
    const int32* channels = engine()->getRouting()->getChannels();
    EXPECT_EQ((std::vector<int32>{6, 7, 0, 1}), std::vector<int32>(channels, channels + 4));
    EXPECT_EQ((std::vector<bool>{true, true, false, false, false, false, true, true}), activeOutputs(8));

    playNote(0x90, 64, 90);
    ASSERT_EQ(1, standin().step(1));
    EXPECT_EQ(constantBytes(kDrexInt32LE, 3.0f / 64, 8), capturedBlock(0, kDrexInt32LE, 0, 8));
    EXPECT_EQ(constantBytes(kDrexInt32LE, 4.0f / 64, 8), capturedBlock(1, kDrexInt32LE, 0, 8));
    EXPECT_EQ(constantBytes(kDrexInt32LE, 1.0f / 64, 8), capturedBlock(6, kDrexInt32LE, 0, 8));
    EXPECT_EQ(constantBytes(kDrexInt32LE, 2.0f / 64, 8), capturedBlock(7, kDrexInt32LE, 0, 8));

    // At the end the routing is stored under the driver's name, as it stands.
    engine()->getRouting()->getChannels()[0] = 2;
    stopEngine();
    EXPECT_EQ(2, settings.intOf(group.c_str(), "Port0"));
    EXPECT_EQ(0, settings.intOf(group.c_str(), "Port2"));
    EXPECT_EQ(1, settings.intOf(group.c_str(), "Port3"));
}

TEST_F(OrbeluneAudioTest, RoutingToChannelsTheDriverLacksIsHarmless)
{
    ZolPlug* plug = loadInstrument("outputs=2");
    const std::string group = routingGroup(plug, kMainDriver);
    settings.setInt(group.c_str(), "Port0", 50);
    settings.setInt(group.c_str(), "Port1", 300);
    ASSERT_TRUE(drex_test::configure("clock=manual; capture=20; bufferFrames=8; outputs=1"));
    ASSERT_TRUE(OrbeluneAudio::start(plug));
    // Both back to their defaults; channel 1 does not exist on this driver and gets nothing.
    const int32* channels = engine()->getRouting()->getChannels();
    EXPECT_EQ((std::vector<int32>{0, 1}), std::vector<int32>(channels, channels + 2));
    playNote(0x90, 60, 100);
    ASSERT_EQ(2, standin().step(2));
    EXPECT_EQ(constantBytes(kDrexInt32LE, 1.0f / 64, 8), capturedBlock(0, kDrexInt32LE, 1, 8));

    // Set directly (as the setup dialog may), values beyond every table are skipped as well.
    engine()->getRouting()->getChannels()[0] = 500;
    engine()->getRouting()->getChannels()[1] = -7;
    ASSERT_EQ(1, standin().step(1));
    EXPECT_EQ(constantBytes(kDrexInt32LE, 0.0f, 8), capturedBlock(0, kDrexInt32LE, 2, 8));
}

// A block the engine cannot process plays silence, never what the driver's half held from an earlier
// block; the next good block plays again.
TEST_F(OrbeluneAudioTest, ABlockTheEngineCannotProcessPlaysSilence)
{
    ZolPlug* plug = loadInstrument("outputs=2");
    ASSERT_TRUE(drex_test::configure("clock=manual; capture=20; bufferFrames=8; sampleType=16"));
    ASSERT_TRUE(OrbeluneAudio::start(plug));
    playNote(0x90, 60, 100);
    ASSERT_EQ(2, standin().step(2));  // both halves hold sound
    EXPECT_EQ(constantBytes(kDrexInt16LE, 1.0f / 64, 8), capturedBlock(0, kDrexInt16LE, 1, 8));

    // Plug-in buffers shorter than the driver's block: the step cannot run.
    engine()->bufferFormatChanged(4, DrexHost::getInstance()->getSampleRate());
    ASSERT_EQ(2, standin().step(2));
    for (int32 block : {2, 3})
        for (int32 channel : {0, 1})
            EXPECT_EQ(constantBytes(kDrexInt16LE, 0.0f, 8), capturedBlock(channel, kDrexInt16LE, block, 8))
                << "block " << block << " channel " << channel;

    engine()->bufferFormatChanged(8, DrexHost::getInstance()->getSampleRate());
    ASSERT_EQ(1, standin().step(1));
    EXPECT_EQ(constantBytes(kDrexInt16LE, 1.0f / 64, 8), capturedBlock(0, kDrexInt16LE, 4, 8));
}

struct NoteFlood {
    OrbeluneMidi* midi;
    volatile long* running;
};

DWORD __attribute__((stdcall)) floodNotes(void* context)
{
    NoteFlood* flood = static_cast<NoteFlood*>(context);
    for (int32 i = 0; i < 3000; ++i) {
        PMidiEvent* e = new PMidiEvent((uint8)(0x90 | (i & 1)), (uint8)(i & 0x7F), 100);
        e->setTime((double)(i % 97));
        flood->midi->receiveEvent(nullptr, e);
        e->release();
    }
    InterlockedDecrement(flood->running);
    return 0;
}

// The whole process step (time information, MIDI drain, the plug-in, the mix and the conversion) while
// two MIDI threads flood the glue: the engine makes no heap call on the audio thread.
TEST_F(OrbeluneAudioTest, TheProcessStepMakesNoHeapCallUnderAMidiFlood)
{
    ZolPlug* plug = loadInstrument("outputs=4");
    ASSERT_TRUE(drex_test::configure("clock=manual; bufferFrames=64; outputs=4; sampleType=17"));
    ASSERT_TRUE(OrbeluneAudio::start(plug));
    playNote(0x90, 60, 100);
    engine()->getRouting()->getChannels()[2] = 0;  // a sum on channel 0 too
    volatile long running = 2;
    NoteFlood flood = {midi, &running};
    HANDLE threads[2];
    for (HANDLE& thread : threads)
        thread = CreateThread(nullptr, 0, &floodNotes, &flood, 0, nullptr);
    int32 blocks = 0, heapCalls = 0;
    for (bool last = false; !last;) {
        last = running == 0;
        HeapCallWatch watch;
        blocks += standin().step(1);
        heapCalls += watch.calls();
    }
    WaitForMultipleObjects(2, threads, TRUE, INFINITE);
    for (HANDLE thread : threads)
        CloseHandle(thread);
    EXPECT_GT(blocks, 0);
    EXPECT_EQ(0, heapCalls);
}

TEST_F(OrbeluneAudioTest, AnAccumulatingPluginGetsZeroedOutputsEveryBlock)
{
    ZolPlug* plug = loadInstrument("outputs=2; flags=0");
    ASSERT_FALSE(plug->canOverwrite());
    ASSERT_TRUE(drex_test::configure("clock=manual; capture=20; bufferFrames=8"));
    ASSERT_TRUE(OrbeluneAudio::start(plug));
    playNote(0x90, 60, 100);
    ASSERT_EQ(3, standin().step(3));
    for (int32 block = 0; block < 3; ++block)
        EXPECT_EQ(constantBytes(kDrexInt32LE, 2.0f / 64, 8), capturedBlock(1, kDrexInt32LE, block, 8)) << block;
    const auto process = zolplug_test::entriesOf(log(), kZolLogProcess);
    ASSERT_EQ(3u, process.size());
    EXPECT_EQ(0, process[0].index);  // accumulating
}

// A fault of the plug-in on the audio thread, in either of its calls there: the block that faulted and
// every later one play silence, the plug-in is not called again (not even at stop), and the wrapper's
// dependants hear of it once, on the thread that delivers posted messages.
TEST_F(OrbeluneAudioTest, APluginFaultOnTheAudioThreadSilencesItForTheRunAndIsToldOnce)
{
    struct Row {
        const char* what;
        const char* config;
        uint32 code;
    };
    const Row rows[] = {
        {"an access violation in the process call", "fault.process=av; fault.process.skip=1", 0xC0000005u},
        {"an exception raised in the process call", "fault.process=raise; fault.process.skip=1",
         kZolInstrumentFaultCode},
        {"an access violation in the event hand-over", "fault.op.25=av; fault.op.25.skip=1", 0xC0000005u},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ZolPlug* plug = loadInstrument((std::string("outputs=2;") + row.config).c_str());
        ASSERT_TRUE(drex_test::configure("clock=manual; capture=20; bufferFrames=8; sampleType=16"));
        ASSERT_TRUE(OrbeluneAudio::start(plug));
        zolplug_test::ChangeListener listener;
        plug->addDependent(&listener);
        playNote(0x90, 60, 100);
        ASSERT_EQ(1, standin().step(1));
        EXPECT_EQ(constantBytes(kDrexInt16LE, 1.0f / 64, 8), capturedBlock(0, kDrexInt16LE, 0, 8));
        EXPECT_FALSE(engine()->isPluginFaulted());

        playNote(0x90, 62, 100);  // the second block hands over an event
        hook()->clearLog();
        ASSERT_EQ(3, standin().step(3)) << "the driver keeps streaming";
        EXPECT_TRUE(engine()->isPluginFaulted());
        EXPECT_TRUE(plug->isFaulted());
        EXPECT_TRUE(row.code == plug->getFaultCode() ||
                    (row.code == 0xC0000005u && testfaults::isAccessFault(plug->getFaultCode())));
        for (int32 block : {1, 2, 3})
            EXPECT_EQ(constantBytes(kDrexInt16LE, 0.0f, 8), capturedBlock(0, kDrexInt16LE, block, 8)) << block;
        EXPECT_EQ(1u, zolplug_test::entriesOf(log(), kZolLogFault).size()) << "called once more: the faulting call";

        EXPECT_TRUE(listener.codes.empty()) << "nothing is told on the audio thread";
        EXPECT_TRUE(FMessenger::instance()->hasPosted(plug));
        FMessenger::instance()->dispatchPosted();
        EXPECT_EQ(std::vector<int32>({ZolPlug::kFaulted}), listener.codes);

        // A change of format and the stop leave the plug-in alone too.
        hook()->clearLog();
        engine()->bufferFormatChanged(16, 48000.0);
        DrexHost::getInstance()->stop();
        EXPECT_TRUE(log().empty());
        plug->removeDependent(&listener);
        stopEngine();
        list->removePlugin(plug);
        hook()->reset();
    }
}

// A fault of the plug-in in a call of the engine's start or stop (the routing's question about its
// outputs, the block size and sample rate of the driver's format, the resume and the suspend): the engine
// starts and streams silence, or stops, as without the fault; the plug-in is not called again, and the
// wrapper's dependants hear of it once, on the thread that delivers posted messages.
TEST_F(OrbeluneAudioTest, APluginFaultWhileTheEngineStartsOrStopsCostsNothingButItsSound)
{
    struct Row {
        const char* fault;
        bool atStop;
    };
    const Row rows[] = {
        {"op.34", false}, {"op.11", false}, {"op.10", false}, {"op.12", false}, {"op.12;fault.op.12.skip=1", true},
    };
    for (const Row& row : rows) {
        for (const char* kind : {"av", "raise"}) {
            SCOPED_TRACE(std::string(row.fault) + " " + kind);
            hook()->reset();
            ZolPlug* plug = loadInstrument("outputs=2");
            ASSERT_NE(nullptr, plug);
            zolplug_test::ChangeListener listener;
            plug->addDependent(&listener);
            configure(zolInstrumentFault(row.fault, kind).c_str());
            ASSERT_TRUE(
                drex_test::configure("clock=manual; capture=20; bufferFrames=8; sampleType=16; sampleRate=48000"));
            ASSERT_TRUE(OrbeluneAudio::start(plug)) << OrbeluneAudio::getStartError();
            EXPECT_EQ(!row.atStop, plug->isFaulted());
            playNote(0x90, 60, 100);
            ASSERT_EQ(2, standin().step(2)) << "the driver streams";
            const float level = row.atStop ? 1.0f / 64 : 0.0f;
            EXPECT_EQ(constantBytes(kDrexInt16LE, level, 8), capturedBlock(0, kDrexInt16LE, 1, 8));
            stopEngine();
            EXPECT_TRUE(plug->isFaulted());
            EXPECT_EQ(1u, zolplug_test::entriesOf(log(), kZolLogFault).size());
            EXPECT_TRUE(settings.has("OrbeluneAudio", "Drex Driver")) << "the engine stored its driver";
            FMessenger::instance()->dispatchPosted();
            EXPECT_EQ(std::vector<int32>({ZolPlug::kFaulted}), listener.codes);
            plug->removeDependent(&listener);
            list->removePlugin(plug);
            settings.clear();
        }
    }
}

TEST_F(OrbeluneAudioTest, TheBlockFollowsTheDriversFormatAndTime)
{
    ZolPlug* plug = loadInstrument("outputs=2");
    setTimeInfo(0.0, 90.0, 3, 4);  // no rate: the record keeps its start value until the driver gives one
    ASSERT_TRUE(drex_test::configure("clock=manual; bufferFrames=32; sampleRate=96000"));
    ASSERT_TRUE(OrbeluneAudio::start(plug));
    EXPECT_EQ(32, engine()->getBlockFrames());
    EXPECT_EQ(96000.0, engine()->getSampleRate());
    EXPECT_EQ(96000.0, zolTimeRecord()->sampleRate);
    const ZolInstrumentState state = this->state(plug);
    EXPECT_EQ(32, state.blockSize);
    EXPECT_EQ(96000.0f, state.sampleRate);
    hook()->clearLog();
    ASSERT_EQ(3, standin().step(3));
    const auto process = zolplug_test::entriesOf(log(), kZolLogProcess);
    ASSERT_EQ(3u, process.size());
    for (int32 b = 0; b < 3; ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(32, process[b].value);
        EXPECT_EQ(1, process[b].index);  // overwriting
        const ZolTimeInfo& t = process[b].time;
        EXPECT_EQ(32.0 * b, t.samplePosition);
        EXPECT_EQ(96000.0, t.sampleRate);
        EXPECT_DOUBLE_EQ(32.0 * b / 96000.0 * 90.0 / 60.0, t.quarterPosition);
        EXPECT_EQ(0, t.flags & kZolTimeTransportRunning);
    }

    // A rate the driver reports while streaming reaches the time information from the next block on,
    // by the record's rule (nothing below 16000); tempo and time signature stay.
    struct Reported {
        double rate;
        double recordRate;
    };
    const Reported reports[] = {{48000.0, 48000.0}, {8000.0, 48000.0}, {88200.0, 88200.0}};
    for (const Reported& report : reports) {
        SCOPED_TRACE(report.rate);
        ASSERT_EQ(0, standin().reportRate(report.rate));
        hook()->clearLog();
        ASSERT_EQ(1, standin().step(1));
        const auto blocks = zolplug_test::entriesOf(log(), kZolLogProcess);
        ASSERT_EQ(1u, blocks.size());
        const ZolTimeInfo& t = blocks[0].time;
        EXPECT_EQ(report.recordRate, t.sampleRate);
        EXPECT_DOUBLE_EQ(t.samplePosition / report.recordRate * 90.0 / 60.0, t.quarterPosition);
        EXPECT_EQ(90.0, t.tempo);
        EXPECT_EQ(3, t.sigNumerator);
    }
    setTimeInfo(48000.0, 120.0, 4, 4);
}

TEST_F(OrbeluneAudioTest, AResetRequestReopensTheDriverAndKeepsPlaying)
{
    ZolPlug* plug = loadInstrument("outputs=2");
    ASSERT_TRUE(drex_test::configure("clock=manual; capture=20; bufferFrames=8; outputs=4"));
    ASSERT_TRUE(OrbeluneAudio::start(plug));
    engine()->getRouting()->getChannels()[1] = 3;
    engine()->updateActiveOutputs();
    int32 answer = 0;
    ASSERT_EQ(0, standin().sendMessage(3, 0, nullptr, nullptr, &answer));
    // The reopened driver has two outputs now: output 1's channel 3 falls back to its default.
    ASSERT_TRUE(drex_test::configure("clock=manual; capture=20; bufferFrames=16; outputs=2"));
    FMessage* other = new FMessage("Other");
    EXPECT_EQ(0, engine()->handleMessage(*other));
    other->release();
    EXPECT_TRUE(DrexHost::getInstance()->isResetRequested());
    FMessage* idle = new FMessage("Idle");
    EXPECT_EQ(1, engine()->handleMessage(*idle));  // the idle pass reopens the driver
    idle->release();
    EXPECT_TRUE(DrexHost::getInstance()->isStarted());
    EXPECT_EQ(16, engine()->getBlockFrames());
    EXPECT_EQ(1, engine()->getRouting()->getChannel(1));
    playNote(0x90, 60, 100);
    ASSERT_EQ(1, standin().step(1));
    EXPECT_EQ(constantBytes(kDrexInt32LE, 2.0f / 64, 16), capturedBlock(1, kDrexInt32LE, 0, 16));

    // A reopen that finds no working driver resets the routing and leaves the engine without audio.
    ASSERT_EQ(0, standin().sendMessage(3, 0, nullptr, nullptr, &answer));
    ASSERT_TRUE(drex_test::configure("fail=initialize"));
    engine()->getRouting()->getChannels()[0] = 1;
    engine()->idle();
    EXPECT_FALSE(DrexHost::getInstance()->isStarted());
    EXPECT_EQ(0, engine()->getRouting()->getChannel(0));
    engine()->idle();
}

} // namespace
