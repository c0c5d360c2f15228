#include "engine/rewire/ReWireFormats.h"
#include "core/tests/CmTestWaitUntil.h"
#include "engine/rewire/ReWireIPCDevice.h"
#include "engine/rewire/ReWireLibrary.h"
#include "engine/rewire/ReWireOS.h"
#include "engine/rewire/ReWirePort.h"
#include "engine/tests/rewire/RwDeviceSide.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace rwipc_test {

// Records the panel's callbacks for the tests. Plain ints do for the message counters, as the
// tests read them after idle() has returned on the same thread.
class TestDevice : public ReWireIPCDevice
{
public:
    std::vector<std::string> errors;
    int quits = 0;
    int registrations = 0;
    int audioInfos = 0;
    // Atomic because the render thread adds to it while the test reads it with the loop still
    // running.
    std::atomic<int> rendered{0};
    // Null means that no loop was started or that it has been joined; startThread and stopThread
    // both decide by it.
    HANDLE thread = nullptr;

    void quit() override { quits++; }
    void reportError(const char* text) override { errors.push_back(text); }
    void registerDevice() override { registrations++; }
    void setAudioInfo(const uint8* payload) override
    {
        audioInfos++;
        // The base version still runs, so counting does not replace the panel's own handling of
        // the block size and sample rate.
        ReWireIPCDevice::setAudioInfo(payload);
    }
    // When set, renderBlock signals `entered` and waits for `release` first.
    HANDLE entered = nullptr;
    HANDLE release = nullptr;
    void renderBlock(ReWireControlBlock* control, float** channels, void*) override
    {
        if (entered) {
            // The signal comes before the wait: the test learns that the thread is inside the
            // block and can hold it there for as long as it needs.
            SetEvent(entered);
            WaitForSingleObject(release, INFINITE);
        }
        // Marks the first sample of every mapped channel and serves channel 0.
        for (int i = 0; i < 256 && channels[i]; i++)
            channels[i][0] = (float)(i + 1);
        // Channel 1 gets a marker sample but no served bit; writing a channel and reporting it as
        // served are separate steps.
        rwSetBit(control->served, 0);
        rendered++;
    }
    // CreateThread takes a plain function, so this is static and receives the object as its
    // parameter.
    static DWORD WINAPI threadMain(LPVOID self)
    {
        static_cast<TestDevice*>(self)->runRenderLoop();
        return 0;
    }
    // A repeated call while the handle is held does nothing, which keeps it to one loop per panel.
    void startThread() override
    {
        if (!thread)
            thread = CreateThread(nullptr, 0, threadMain, this, 0, nullptr);
    }
    // Waits without a limit, so the loop must already have been told to end, and the render thread
    // must not call this itself: it would wait for its own end.
    void stopThread() override
    {
        if (thread) {
            WaitForSingleObject(thread, INFINITE);
            CloseHandle(thread);
            thread = nullptr;
        }
    }
    // The zero timeout polls without blocking. A thread that was joined or never started counts as
    // ended.
    bool threadEnded() { return !thread || WaitForSingleObject(thread, 0) == WAIT_OBJECT_0; }
};

// A device side, a running mixer and a connected panel whose buffers are mapped.
class ReWireIPCTest : public ::testing::Test
{
protected:
    rwtest::DeviceSide device;
    rwtest::MixerRunning mixer;
    TestDevice* panel = nullptr;
    // Named objects can be seen by other processes, so fixed names could collide with a test run
    // going on at the same time.
    std::string ipc = rwtest::uniqueName("RwIpcTest");
    std::string signature = rwtest::uniqueName("Sig");

    void SetUp() override
    {
        ASSERT_TRUE(device.loaded());
        panel = new TestDevice();
    }
    void TearDown() override
    {
        // Comes before destroy() because the render thread uses the panel and its mapped buffers.
        // It also runs for tests that started no thread or have stopped the loop already, so it
        // must tolerate both.
        panel->stopRenderLoop();
        panel->destroy();
        // No fixture test calls close(), so destroy() alone has to close ReWire and clear the
        // current panel.
        EXPECT_EQ(nullptr, ReWireIPCPanel::getCurrent());
        EXPECT_FALSE(isReWireOpen());
    }
    // Opens k channels of f frames. The defaults ask for 2 x 64 floats, or 512 bytes of audio.
    void connectAndMap(int32 k = 2, int32 f = 64)
    {
        ASSERT_TRUE(device.openDevice(ipc, signature, k, f));
        ASSERT_TRUE(panel->open());
        ASSERT_TRUE(panel->connect(signature.c_str()));
        ASSERT_TRUE(panel->mapBuffers(ipc.c_str()));
    }
};

}  // namespace rwipc_test

using rwipc_test::ReWireIPCTest;

// Uses no fixture, because the fixture would have a mixer running.
TEST(ReWireIPCPanel, OpenWithoutAMixerRegistersTheDeviceAndFails)
{
    rwipc_test::TestDevice* panel = new rwipc_test::TestDevice();
    EXPECT_EQ(panel, ReWireIPCPanel::getCurrent());
    EXPECT_TRUE(panel->isCloseOK());
    EXPECT_FALSE(panel->open());
    EXPECT_EQ(1, panel->registrations);
    ASSERT_EQ(1u, panel->errors.size());
    EXPECT_EQ("No ReWire Mixer application is present! Please start one.", panel->errors[0]);
    EXPECT_TRUE(panel->hasOpenedReWire());  // stays open until close
    EXPECT_TRUE(isReWireOpen());
    EXPECT_TRUE(panel->isCloseOK());
    // Adds a second error to the list, which is why the text is taken from the back.
    EXPECT_FALSE(panel->connect("NoDeviceHere"));
    EXPECT_EQ("Unable to connect to device!", panel->errors.back());
    EXPECT_FALSE(panel->send("x"));
    panel->close();
    EXPECT_FALSE(isReWireOpen());
    panel->destroy();
    EXPECT_EQ(nullptr, ReWireIPCPanel::getCurrent());
}

TEST(ReWireIPCPanel, OpenFailsWithoutTheLibrary)
{
    rwtest::TempFolder empty;
    // The folder setting outlives this test, so it is put back at the end for the tests that
    // follow.
    setReWireProgramFolder(empty.path().c_str());
    rwipc_test::TestDevice* panel = new rwipc_test::TestDevice();
    EXPECT_FALSE(panel->open());
    ASSERT_EQ(1u, panel->errors.size());
    EXPECT_EQ("Failed to open ReWire Subsystem! Please reinstall the application.", panel->errors[0]);
    // Opening fails before it gets as far as looking for a mixer, the point at which the previous
    // test saw a registration.
    EXPECT_EQ(0, panel->registrations);
    panel->destroy();
    setReWireProgramFolder(nullptr);
}

TEST_F(ReWireIPCTest, MapsTheChannelRuns)
{
    connectAndMap(3, 64);
    ReWireIPCBuffers& b = panel->getBuffers();
    float** channels = b.getChannelPointers();
    EXPECT_EQ(b.getAudioView(), channels[0]);
    EXPECT_EQ(b.getAudioView() + 64, channels[1]);
    EXPECT_EQ(b.getAudioView() + 128, channels[2]);
    // The null entries matter to renderers: TestDevice::renderBlock stops at the first one.
    for (int i = 3; i < 256; i++)
        ASSERT_EQ(nullptr, channels[i]);
    EXPECT_EQ(3, b.getMappedChannels());
    EXPECT_EQ(64, b.getMappedFrames());
    // Compared with "at least" because Windows maps whole pages, so a measured view can be larger
    // than the size asked for.
    EXPECT_GE(b.getControlSize(), 128u);
    EXPECT_GE(b.getEventSize(), 2048u * 16u);
}

TEST_F(ReWireIPCTest, ChannelCountsOutsideTheLimitsAndTheMapping)
{
    struct Case
    {
        // In the first row 300 runs of 16 bytes fit exactly into 4800 bytes, so the 256 comes from
        // the pointer table and not from the memory. In the last row a run is 0x40000000 x 4
        // bytes, which wraps to 0 in 32 bits; a product of that width would let all eight channels
        // through.
        int32 k, f, audioBytes, expectedChannels;
    } cases[] = {
        {300, 4, 300 * 16, 256},     // more than 256 channels: 256 pointers
        {0, 64, 4096, 0},            // none
        {-5, 64, 4096, 0},
        {4, -1, 4096, 0},            // negative frames: none
        {1000, 1000, 8192, 2},       // only the runs that lie inside the audio buffer (2 x 4000 bytes)
        {8, 0x40000000, 4096, 0},    // a run larger than the whole buffer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        // A new name for each row keeps a mapping from finding the objects of the row before.
        std::string name = rwtest::uniqueName("RwIpcLimits");
        ASSERT_TRUE(device.openDevice(name, signature, c.k, c.f, c.audioBytes));
        ReWireIPCBuffers buffers;
        // Bad counts do not make the mapping fail; they just leave fewer channel pointers.
        ASSERT_TRUE(buffers.mapBuffers(name.c_str()));
        int count = 0;
        // Walks the whole table instead of stopping at the first null, so a stray pointer behind a
        // gap would be counted too.
        for (int i = 0; i < 256; i++)
            if (buffers.getChannelPointers()[i]) {
                count++;
                // Every run lies wholly inside the measured view.
                uint8* start = (uint8*)buffers.getChannelPointers()[i];
                EXPECT_LE(start + (size_t)c.f * 4, (uint8*)buffers.getAudioView() + buffers.getAudioSize());
            }
        EXPECT_EQ(c.expectedChannels, count);
        EXPECT_EQ(c.expectedChannels, buffers.getMappedChannels());
        buffers.closeAll();
        EXPECT_EQ(nullptr, buffers.getControlBlock());
        EXPECT_EQ(0u, buffers.getAudioSize());
    }
}

TEST_F(ReWireIPCTest, MissingObjectsAndOverlongNames)
{
    ReWireIPCBuffers buffers;
    EXPECT_FALSE(buffers.mapBuffers("NoSuchRwObjects"));
    // Without an event buffer every object opened so far is closed again.
    std::string name = rwtest::uniqueName("RwIpcNoEvents");
    // The fifth argument is the audio size, as in the test above; the final 0 leaves out the event
    // buffer.
    ASSERT_TRUE(device.openDevice(name, signature, 2, 64, -1, 0));
    EXPECT_FALSE(buffers.mapBuffers(name.c_str()));
    EXPECT_EQ(nullptr, buffers.getControlBlock());
    EXPECT_EQ(nullptr, buffers.getStartSignal());
    EXPECT_EQ(nullptr, buffers.getAudioView());
    EXPECT_FALSE(buffers.mapBuffers(std::string(189, 'n').c_str()));
    EXPECT_FALSE(buffers.mapBuffers(nullptr));
}

TEST_F(ReWireIPCTest, AudioInfoIsAnsweredOnce)
{
    connectAndMap();
    device.sendAudioInfo(256, 48000.0f);
    panel->idle();
    EXPECT_EQ(1, panel->audioInfos);
    EXPECT_EQ(256, panel->getBlockSize());
    EXPECT_EQ(48000.0f, panel->getSampleRate());
    // Taking the answers also empties the list, which the check for no further answers at the end
    // depends on.
    auto answers = device.received();
    ASSERT_EQ(1u, answers.size());
    EXPECT_EQ(kReWireMsgPanelReady, answers[0].first);
    EXPECT_EQ(12u, answers[0].second);

    // Ignored: a size word of 16, a size word of 20 on a message that is shorter, a wrong signature.
    device.sendAudioInfo(128, 22050.0f, 16, 16);
    // The last two arguments are the size word and the bytes really sent: here 20 is claimed and
    // 16 arrive.
    device.sendAudioInfo(128, 22050.0f, 20, 16);
    device.sendMessage(kReWireMsgAudioInfo, 20, 20, nullptr, 0, 0x12345678);
    device.sendMessage(rwFourCC('x', 'y', 'z', 'w'), 12, 12);
    device.sendMessage(kReWireMsgQuit, 12, 8);  // too short to hold a header
    panel->idle();
    EXPECT_EQ(1, panel->audioInfos);
    // The ignored messages carried 128 and 22050, so a wrongly accepted one would show here as
    // well as in the count.
    EXPECT_EQ(256, panel->getBlockSize());
    EXPECT_EQ(0, panel->quits);
    EXPECT_TRUE(device.received().empty());
}

// Quit is recognised by its type alone: a size word of 9999 on a 40-byte message still counts.
TEST_F(ReWireIPCTest, QuitWhateverItsSizeWord)
{
    connectAndMap();
    device.sendMessage(kReWireMsgQuit, 12, 12);
    device.sendMessage(kReWireMsgQuit, 9999, 40);
    panel->idle();
    EXPECT_EQ(2, panel->quits);
}

TEST_F(ReWireIPCTest, ALostConnectionDropsTheHandle)
{
    connectAndMap();
    // Shows that sending works before the drop, so the later failure comes from the lost
    // connection.
    EXPECT_TRUE(rwSendPlainMessage(*panel, kReWireMsgRenderInfo));
    device.drop();
    // The panel notices the loss while pumping, and that is when its handle becomes 0.
    panel->idle();
    EXPECT_EQ(0u, panel->getPort()->getHandle());
    EXPECT_FALSE(rwSendPlainMessage(*panel, kReWireMsgRenderInfo));
    // Starts at 7 so that the 0 below proves that a failed read writes the count.
    uint16 count = 7;
    EXPECT_EQ(110, panel->getPort()->read(0, ReWirePort::getReceiveBuffer(), count));
    EXPECT_EQ(0, count);
    EXPECT_EQ(110, panel->getPort()->send(0, "x", 1));
    EXPECT_EQ(0, panel->getPort()->bytesAvailable(0));
}

TEST_F(ReWireIPCTest, AMessageLargerThanTheReceiveBufferIsNeverRead)
{
    connectAndMap();
    device.sendMessage(rwFourCC('j', 'u', 'n', 'k'), 9000, 9000);
    device.sendMessage(kReWireMsgQuit, 12, 12);
    panel->idle();
    EXPECT_EQ(0u, panel->getPort()->getHandle());
    // The quit queued behind the large message is lost with the connection; the panel does not
    // skip ahead to it.
    EXPECT_EQ(0, panel->quits);
}

TEST_F(ReWireIPCTest, OnePumpHandlesABoundedNumberOfMessages)
{
    connectAndMap();
    for (int i = 0; i < 100; i++)
        device.sendMessage(kReWireMsgQuit, 12, 12);
    panel->idle();
    // The pump returns with messages still waiting. The next one clears the rest, which for 100
    // messages needs a limit of at least 50.
    EXPECT_EQ(ReWirePort::kMaxMessagesPerPump, panel->quits);
    panel->idle();
    EXPECT_EQ(100, panel->quits);
}

TEST_F(ReWireIPCTest, RenderLoopAnswersEachStartSignal)
{
    connectAndMap(2, 64);
    panel->startThread();
    for (int block = 1; block <= 3; block++) {
        device.start();
        // Each block is awaited before the next start, because an event holds one signal and not a
        // count: two quick starts could merge into one block.
        ASSERT_EQ(1, device.waitStop(testwait::kHangGuardMs));
        EXPECT_EQ(block, panel->rendered.load());
    }
    // The device's own view of the shared memory; with 64 frames per channel, channel 1 begins at
    // float 64.
    float* audio = (float*)device.audio();
    EXPECT_EQ(1.0f, audio[0]);
    EXPECT_EQ(2.0f, audio[64]);
    EXPECT_TRUE(rwTestBit(device.block()->served, 0));

    // Stopping while the loop waits: it wakes, sees the flag and ends without rendering.
    panel->stopRenderLoop();
    EXPECT_TRUE(panel->threadEnded());
    EXPECT_EQ(3, panel->rendered.load());
    // Ending the loop must not look like an answered block, so no stop signal may be left over.
    EXPECT_EQ(0, device.waitStop(0));
    EXPECT_EQ(nullptr, panel->getBuffers().getControlBlock());
}

// Stopping blocks until the current block is done, so it needs a second thread while the test's
// own thread holds and then releases that block.
DWORD WINAPI stopPanel(LPVOID panel)
{
    static_cast<ReWireIPCDevice*>(panel)->stopRenderLoop();
    return 0;
}

// Stopping while a block renders: the stop waits for the block to end (the thread is joined, never cut
// off with the render lock held) and wakes the loop through its own signal, never through the mixer's
// start signal, which would be left set for the mixer's next block.
TEST_F(ReWireIPCTest, StopWaitsForTheBlockAndLeavesTheMixersStartSignalAlone)
{
    connectAndMap(2, 64);
    // Both are auto-reset events, created before the thread starts because renderBlock reads the
    // handles without a lock.
    panel->entered = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    panel->release = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    panel->startThread();
    device.start();
    ASSERT_TRUE(testwait::signalled(panel->entered, "the panel to be inside the block"));
    HANDLE stopper = CreateThread(nullptr, 0, stopPanel, panel, 0, nullptr);
    EXPECT_EQ((DWORD)WAIT_TIMEOUT, WaitForSingleObject(stopper, 50)) << "the stop did not wait for the block";
    // The loop used up the mixer's signal when it began the block, so a signal found here could
    // only have come from the stop.
    EXPECT_EQ((DWORD)WAIT_TIMEOUT, WaitForSingleObject((HANDLE)panel->getBuffers().getStartSignal(), 0));
    SetEvent(panel->release);
    ASSERT_TRUE(testwait::signalled(stopper, "the stop on the other thread to end"));
    CloseHandle(stopper);
    EXPECT_TRUE(panel->threadEnded());
    EXPECT_EQ(1, panel->rendered.load());
    EXPECT_EQ(1, device.waitStop(0));  // the block was answered before the loop ended
    // The handles are closed after the render thread has ended, since renderBlock waits on them.
    CloseHandle(panel->entered);
    CloseHandle(panel->release);
    panel->entered = panel->release = nullptr;
}

TEST(ReWireOS, TimerResolutionAndWrappers)
{
    restoreSystemTimerResolution();  // without a set: nothing
    setSystemTimerResolution();
    restoreSystemTimerResolution();
    // One set is matched by one restore; the extra call must do nothing.
    restoreSystemTimerResolution();

    void* event = nullptr;
    EXPECT_FALSE(rwOpenEvent("RwNoSuchEventAnywhere", event));
    EXPECT_EQ(nullptr, event);
    HANDLE created = CreateEventA(nullptr, FALSE, FALSE, "RwOsWrapperEvent");
    ASSERT_TRUE(rwOpenEvent("RwOsWrapperEvent", event));
    EXPECT_FALSE(rwWaitFor(event, 0));
    // Set through the opened handle and awaited through the created one, which proves that both
    // refer to the same event.
    EXPECT_TRUE(rwSetEvent(event));
    EXPECT_TRUE(rwWaitFor(created, 0));
    rwCloseHandle(event);
    // Closing clears the caller's variable. The created handle is a separate reference and is
    // closed on its own.
    EXPECT_EQ(nullptr, event);
    EXPECT_FALSE(rwSetEvent(nullptr));
    CloseHandle(created);
    volatile int32 cell = 3;
    EXPECT_EQ(3, rwAtomicExchange(cell, 9));
    EXPECT_EQ(9, cell);
}
