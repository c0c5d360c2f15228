// The driver object against the stand-in driver: opening and its failures, buffers, streaming on the
// driver's thread and on the processing thread, active channels, the callbacks and the reset request.
#include "engine/drex/DrexDriverCalls.h"
#include "core/tests/CmTestWaitUntil.h"
#include "engine/drex/DrexDriverRegistry.h"
#include "engine/drex/DrexHost.h"
#include "engine/drex/DrexInterface.h"
#include "engine/tests/drex/DrexTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include <xmmintrin.h>

namespace {

using namespace drex_test;

// The search covers the whole call history, so a match says only that the call was made at some
// point. Checks of order compare client.calls as a whole or look at its last entry.
bool hasCall(const RecordingClient& client, const char* call)
{
    return std::find(client.calls.begin(), client.calls.end(), call) != client.calls.end();
}

// The bytes the driver should have received for `blocks` blocks of the client's pattern on a channel.
std::vector<uint8> expectedBytes(int32 type, int32 channel, int32 firstBlock, int32 blocks, int32 frames)
{
    DrexChannel format = {};
    // The format and the bytes come from the same functions that the format tests cover, so a
    // mismatch here points to the wrong block, channel or half rather than to the conversion rule.
    DrexHost::setupSampleType(format, type);
    std::vector<uint8> bytes;
    // Blocks are converted one by one because the pattern depends on the block number. Two blocks
    // of 8 frames in a 4-byte format give 2 * 8 * 4 = 64 bytes, in the order in which the driver
    // plays them.
    for (int32 b = firstBlock; b < firstBlock + blocks; ++b) {
        std::vector<float> work(frames);
        for (int32 f = 0; f < frames; ++f)
            work[f] = RecordingClient::value(b, channel, f);
        std::vector<uint8> out((size_t)(frames * drexSampleBytes(format)));
        drexConvertSamples(format, work.data(), out.data(), frames);
        bytes.insert(bytes.end(), out.begin(), out.end());
    }
    return bytes;
}

TEST(DrexHost, OpensTheDefaultDriverAndTakesItsFormat)
{
    ASSERT_TRUE(configure("bufferFrames=64; sampleRate=48000"));
    RecordingClient client;
    // With true the constructor opens a driver itself, which is why no openDriver call comes
    // before the checks. Tests that pass false open one by hand.
    DrexHost host(&client, true);
    EXPECT_EQ(&host, DrexHost::getInstance());
    EXPECT_EQ(3, host.getDriverCount());
    EXPECT_EQ(0, host.getOpenDriverIndex());
    EXPECT_TRUE(host.isInitialised());
    EXPECT_FALSE(host.isStarted());
    EXPECT_EQ(64, host.getBlockFrames());
    EXPECT_EQ(48000.0, host.getSampleRate());
    EXPECT_EQ(2, host.getOutputCount());
    EXPECT_TRUE(host.isOutputReadySupported());
    ASSERT_TRUE(hasCall(client, "format"));
    // The lists hold a single entry, so opening must tell the client its format exactly once.
    EXPECT_EQ((std::vector<int32>{64}), client.formatFrames);
    EXPECT_EQ((std::vector<double>{48000.0}), client.formatRates);

    char name[32];
    // Index -1 asks for the open driver, here the one at index 0. Without an open driver the same
    // call is refused.
    ASSERT_TRUE(host.getDriverName(name, -1));
    EXPECT_STREQ(kMainDriver, name);
    ASSERT_TRUE(host.getDriverName(name, 2));
    // The shortened name fills the array exactly: 28 characters of the name, three dots and the
    // terminating zero make 32 bytes.
    EXPECT_STREQ("Drex Standin Driver With A F...", name);
    EXPECT_FALSE(host.getDriverName(name, 3));
    EXPECT_FALSE(host.getDriverName(name, -2));
    EXPECT_EQ(1, host.findDriver(kSecondDriver));
    // A registered name starts with this word, so the -1 shows that a matching beginning is not
    // enough to find a driver.
    EXPECT_EQ(-1, host.findDriver("Drex"));
    EXPECT_EQ(-1, host.findDriver(nullptr));

    // Reopening the open driver changes nothing; another index switches over.
    const int32 created = standinState().instancesCreated;
    EXPECT_TRUE(host.openDriver(0));
    EXPECT_EQ(created, standinState().instancesCreated);
    EXPECT_TRUE(host.openDriver(1));
    EXPECT_EQ(1, host.getOpenDriverIndex());
    EXPECT_EQ(4, host.getOutputCount());
    // Switching must release the first driver's instance; two alive at this point would mean that
    // it leaked.
    EXPECT_EQ(1, standinState().instancesAlive);
    // An index past the end is refused without giving up the driver that is already open.
    EXPECT_FALSE(host.openDriver(5));
    EXPECT_EQ(1, host.getOpenDriverIndex());

    // Channel indices count from 0 but the driver's names count from 1, so index 3 is output 4,
    // the last one of this driver.
    ASSERT_TRUE(host.getOutputChannelName(name, 3));
    EXPECT_STREQ("Standin Out 4", name);
    // The known text shows that a refused channel index leaves the caller's buffer unwritten, so a
    // caller must look at the result before using the name.
    strcpy(name, "untouched");
    EXPECT_FALSE(host.getOutputChannelName(name, 4));
    EXPECT_FALSE(host.getOutputChannelName(name, -1));
    EXPECT_STREQ("untouched", name);
}

TEST(DrexHost, ARateOfZeroIsSetTo44100AndAskedAgain)
{
    struct Row {
        const char* settings;
        double hostRate;
        int32 changeCalls;
    };
    // A rate of 0 or a failed query makes the host request 44100 and ask again. In the second row
    // the answer is then 22050 and the host takes it; in the third it is still 0 and the host
    // falls back to 44100. A negative rate gives 44100 too, but without a change request, and a
    // usable rate such as 96000 is kept.
    const Row rows[] = {
        {"sampleRate=0; rateAfterChange=-1", 44100.0, 1},
        {"sampleRate=0; rateAfterChange=22050", 22050.0, 1},
        {"sampleRate=0; rateAfterChange=0", 44100.0, 1},
        {"sampleRate=0; rateAfterChange=-1; fail=changeSampleRate", 44100.0, 1},
        {"sampleRate=-8000", 44100.0, 0},
        {"sampleRate=96000", 96000.0, 0},
        {"fail=querySampleRate", 44100.0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.settings);
        ASSERT_TRUE(configure(row.settings));
        RecordingClient client;
        DrexHost host(&client, false);
        ASSERT_TRUE(host.openDriver(0));
        EXPECT_EQ(row.hostRate, host.getSampleRate());
        // The client hears only the settled rate, once. The unusable first answer must not reach
        // it.
        EXPECT_EQ((std::vector<double>{row.hostRate}), client.formatRates);
        EXPECT_EQ(row.changeCalls, standinState().changeRateCalls);
        if (row.changeCalls) {
            EXPECT_EQ(44100.0, standinState().lastRequestedRate);
        }
    }
}

TEST(DrexHost, DriverFailuresWhileOpeningLeaveNoDriver)
{
    struct Row {
        const char* settings;
        const char* error;
    };
    // Each row fails at another stage of opening. Only the failed initialisation comes with a text
    // from the driver; the later failures must leave the error text empty.
    const Row rows[] = {
        {"fail=initialize; initError=Interface unplugged", "Interface unplugged"},
        {"fail=queryChannelCounts", ""},
        {"fail=queryBufferSizes", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.settings);
        ASSERT_TRUE(configure(row.settings));
        RecordingClient client;
        DrexHost host(&client, false);
        EXPECT_FALSE(host.openDriver(0));
        EXPECT_EQ(-1, host.getOpenDriverIndex());
        EXPECT_FALSE(host.isInitialised());
        // A driver that fails halfway must be both released and forgotten. A pointer left here
        // would refer to an instance that is gone.
        EXPECT_EQ(nullptr, DrexDriverCalls::getCurrent());
        EXPECT_EQ(0, standinState().instancesAlive);
        EXPECT_STREQ(row.error, host.getLastDriverError());
        EXPECT_FALSE(hasCall(client, "format"));
        EXPECT_FALSE(host.start());
        char name[32] = "untouched";
        EXPECT_FALSE(host.getDriverName(name, -1));
        EXPECT_FALSE(host.getOutputChannelName(name, 0));
        EXPECT_FALSE(host.showControlPanel());

        // Once the driver works again it opens from scratch.
        ASSERT_TRUE(configure(""));
        EXPECT_TRUE(host.openDriver(0));
        EXPECT_TRUE(host.isInitialised());
        // A successful open must also clear the error text, or the first row's message would still
        // be reported for a working driver.
        EXPECT_STREQ("", host.getLastDriverError());
    }
}

TEST(DrexHost, WithoutRegisteredDriversNothingOpensAndNothingBreaks)
{
    PrivateRegistry registry;
    ASSERT_TRUE(registry.ok());
    RecordingClient client;
    // The constructor is told to open a driver although none is registered, so it has to come
    // through with nothing open.
    DrexHost host(&client, true);
    EXPECT_EQ(0, host.getDriverCount());
    EXPECT_EQ(-1, host.getOpenDriverIndex());
    EXPECT_FALSE(host.openDriver(0));
    EXPECT_FALSE(host.openFirstAvailable());
    EXPECT_FALSE(host.initDriver());
    EXPECT_FALSE(host.start());
    EXPECT_FALSE(host.isRunning());
    // True does not mean that the channel became active. With no driver the request is accepted
    // and has no effect, so callers who need to know must ask isOutputActive.
    EXPECT_TRUE(host.setOutputActive(2, true));
    EXPECT_FALSE(host.isOutputActive(0));
    EXPECT_EQ(nullptr, host.getOutputBuffer(0));
    // These calls have no result to check. The test is that each returns normally without a driver
    // behind it.
    host.idle();
    host.stop();
    host.closeDriver();
}

struct StreamMode {
    // With 1 the block is processed inside the driver's buffer switch; with 0 it is handed to the
    // processing thread.
    int32 processNow;
    int32 timeInfo;
};

TEST(DrexHost, StreamsBlocksInEveryChannelFormat)
{
    const StreamMode modes[] = {{1, 0}, {1, 1}, {0, 0}, {0, 1}};
    for (const StreamMode& mode : modes) {
        SCOPED_TRACE(testing::Message() << "processNow " << mode.processNow << " timeInfo " << mode.timeInfo);
        // The list must stay in step with the numbers in sampleType below: channel c is checked
        // against types[c]. The six formats cover containers of 2, 3 and 4 bytes, both byte
        // orders, a float and a shifted integer.
        const int32 types[] = {kDrexInt32LE, kDrexInt24LE, kDrexInt16BE, kDrexFloat32LE, kDrexIn32_20BE, kDrexInt24BE};
        ASSERT_TRUE(configure("clock=manual; capture=100; bufferFrames=16; outputs=6; sampleType=18,17,0,19,10,1; "
                              "processNow=" + std::to_string(mode.processNow) +
                              "; timeInfo=" + std::to_string(mode.timeInfo)));
        RecordingClient client;
        client.channelsToFill = 6;
        DrexHost host(&client, false);
        ASSERT_TRUE(host.openDriver(0));
        // Outputs switch in pairs, so channel 2 brings in 3 and channel 5 brings in 4. With 0 and
        // 1 active from the opening, that makes the six buffer slots checked below.
        ASSERT_TRUE(host.setOutputActive(2, true));
        ASSERT_TRUE(host.setOutputActive(5, true));
        ASSERT_TRUE(host.start());
        EXPECT_TRUE(host.isStarted());
        EXPECT_TRUE(host.isRunning());
        EXPECT_EQ(6, standinState().slotCount);
        // The order matters to a client: it learns the format before streaming starts. The leading
        // "stopped" comes even though nothing was running.
        EXPECT_EQ((std::vector<std::string>{"stopped", "format", "started"}), client.calls);

        const int32 blocks = 5;
        for (int32 b = 1; b <= blocks; ++b) {
            ASSERT_EQ(1, standin().step(1));
            // On the processing thread the block may still be unfinished when step returns.
            // Without this wait the next switch could find the thread busy and its block would be
            // dropped.
            if (mode.processNow == 0) {
                ASSERT_EQ(b, standin().waitDelivered(b, testwait::kHangGuardMs));
            }
            // The position is that of the block's first frame, so it lags the switch count by one
            // block: the third switch gives (3 - 1) * 16 = 32.
            EXPECT_EQ((double)((b - 1) * 16), DrexHost::getLastSamplePosition());
        }
        EXPECT_EQ(blocks, (int32)client.blocks);
        const DrexStandinState state = standinState();
        EXPECT_EQ(blocks, state.delivered);
        // Each block counts as delivered on the output-ready signal, not at the following switch,
        // so five switches deliver all five blocks.
        EXPECT_EQ(blocks, state.deliveredOnReady);
        EXPECT_EQ(0, state.timeAnswerMismatches);
        EXPECT_EQ(mode.timeInfo ? blocks : 0, state.timeRecordsSent);
        EXPECT_GT(DrexHost::getLastSystemTime(), 0.0);
        for (int32 c = 0; c < 6; ++c) {
            SCOPED_TRACE(c);
            EXPECT_EQ(expectedBytes(types[c], c, 0, blocks, 16), captured(c));
        }

        host.stop();
        EXPECT_FALSE(host.isStarted());
        EXPECT_FALSE(host.isRunning());
        // Stopping has to undo both steps of starting: the streaming and the driver's buffers. The
        // buffer pointers handed out before are void from here on, hence the null below.
        EXPECT_FALSE(host.hasBuffers());
        EXPECT_EQ(0, standinState().streaming);
        EXPECT_EQ(0, standinState().buffersCreated);
        EXPECT_EQ(nullptr, host.getOutputBuffer(0));
        EXPECT_EQ("stopped", client.calls.back());
    }
}

TEST(DrexHost, ChannelsOfUnsupportedTypesAreLeftAlone)
{
    // Type 20 is not in the table of supported formats, so the second channel gets a buffer but no
    // conversion, while the first one must keep working beside it.
    ASSERT_TRUE(configure("clock=manual; capture=10; bufferFrames=8; outputs=2; sampleType=18,20"));
    RecordingClient client;
    DrexHost host(&client, false);
    ASSERT_TRUE(host.openDriver(0));
    ASSERT_TRUE(host.start());
    EXPECT_TRUE(DrexHost::getOutputChannel(0).supported);
    EXPECT_FALSE(DrexHost::getOutputChannel(1).supported);
    ASSERT_EQ(2, standin().step(2));
    EXPECT_EQ(expectedBytes(kDrexInt32LE, 0, 0, 2, 8), captured(0));
    EXPECT_EQ(std::vector<uint8_t>(2 * 8 * 4, 0), captured(1));  // the driver's own (zeroed) buffers
}

// Blocks handed to the processing thread, whose client blocks inside the first one (half 0) until
// released; half 1 of both channels holds old audio from before, which no skipped block may leave behind.
class DrexHostBusyThread : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(configure("clock=manual; capture=10; bufferFrames=8; outputs=2; processNow=0"));
        // Both events reset themselves, so one SetEvent lets exactly one wait through and a later
        // block would stop again unless client.entered is cleared.
        entered = client.entered = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        client.release = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        host = new DrexHost(&client, false);
        ASSERT_TRUE(host->openDriver(0));
        ASSERT_TRUE(host->start());
        ASSERT_EQ(2, standin().slots(slots, 2));
        // The fill is non-zero so that silence can be told from a half nobody touched. It covers 8
        // frames of 4 bytes, 32 bytes for each channel.
        for (const DrexBufferSlot& slot : slots)
            memset(slot.buffers[1], 0x11, 8 * 4);
        // The first switch gives half 0 to the thread. Each test must begin with the client held
        // inside that block, so the set-up waits for it to say so.
        ASSERT_EQ(1, standin().step(1));
        ASSERT_TRUE(testwait::signalled(client.entered, "the client to be inside the block"));
    }
    void TearDown() override
    {
        // The release comes first because stop waits for the processing thread. If a test ended
        // early with the client still held, stop would otherwise hang.
        SetEvent(client.release);
        if (host)
            host->stop();
        // The host goes before the handles are closed, since the client's block waits on them
        // while the host can still run it.
        delete host;
        CloseHandle(entered);
        CloseHandle(client.release);
    }
    // The block the thread is in, converted into half 0.
    void expectFirstBlockInHalf0(const char* what)
    {
        const std::vector<uint8_t> block0 = expectedBytes(kDrexInt32LE, 0, 0, 1, 8);
        EXPECT_EQ(0, memcmp(block0.data(), slots[0].buffers[0], block0.size())) << what;
    }

    RecordingClient client;
    // The fixture keeps its own copy of this handle because the tests set client.entered to null
    // to stop the client from blocking. Without the copy TearDown could not close it.
    HANDLE entered = nullptr;
    DrexHost* host = nullptr;
    // One slot for each of the two output channels; in each, buffers[0] and buffers[1] are the
    // halves the driver switches between.
    DrexBufferSlot slots[2];
};

TEST_F(DrexHostBusyThread, ADroppedBlockPlaysSilenceAndTheBusyThreadFillsItsOwnHalf)
{
    ASSERT_EQ(1, standin().step(1));  // half 1 arrives while the thread is busy: dropped
    // The count stays at 1 because a dropped block does not reach the client at all; it is not
    // queued for later.
    EXPECT_EQ(1, (int32)client.blocks);
    SetEvent(client.release);
    ASSERT_EQ(2, standin().waitDelivered(2, testwait::kHangGuardMs));

    expectFirstBlockInHalf0("the thread converted another half");
    const std::vector<uint8_t> ch0 = captured(0);
    // Two delivered blocks of 8 frames at 4 bytes make 64 bytes. The first 32 were taken while the
    // thread was still writing, so only the last 32 are compared.
    ASSERT_EQ(2u * 8 * 4, ch0.size());
    // Half 0 was delivered at the second switch, before it was ready; half 1 (dropped) by the output-ready
    // signal of the late block, and it carries silence.
    EXPECT_EQ(std::vector<uint8_t>(32, 0), std::vector<uint8_t>(ch0.begin() + 32, ch0.end()));

    // The next block is processed normally.
    client.entered = nullptr;
    ASSERT_EQ(1, standin().step(1));
    ASSERT_EQ(3, standin().waitDelivered(3, testwait::kHangGuardMs));
    // Three switches gave two client blocks, the first and this one. The dropped switch is not
    // made up for.
    EXPECT_EQ(2, (int32)client.blocks);
}

// A driver that mixes the process-now flag: a process-now switch that arrives while the processing thread
// runs the step skips its block instead of running the step a second time at once. Its half plays
// silence unless it is the half being written, which the running step finishes.
TEST_F(DrexHostBusyThread, TheStepHasOneOwnerAtATime)
{
    client.entered = nullptr;     // a second step would now run through at once
    DrexHost::bufferReady(1, 1);  // process-now on the driver's thread while the step runs
    DrexHost::bufferReady(0, 1);  // ... and for the half being written
    EXPECT_EQ(1, (int32)client.blocks);
    // Both calls count as skipped blocks, although only the one for half 1 clears its buffers.
    EXPECT_EQ(2, host->getSkippedBlocks());
    for (const DrexBufferSlot& slot : slots)
        EXPECT_EQ(std::vector<uint8>(32, 0), std::vector<uint8>((uint8*)slot.buffers[1], (uint8*)slot.buffers[1] + 32));
    SetEvent(client.release);
    ASSERT_EQ(1, standin().waitDelivered(1, testwait::kHangGuardMs));
    expectFirstBlockInHalf0("half 0 was cleared under its step");

    // Once the step is free, process-now runs it again.
    DrexHost::bufferReady(1, 1);
    // A process-now switch runs the block before it returns, so no wait is needed, and the skip
    // count stays where it was.
    EXPECT_EQ(2, (int32)client.blocks);
    EXPECT_EQ(2, host->getSkippedBlocks());
}

// This runs on a thread of its own because the call does not return until the client is released,
// and the test has to make further callbacks in the meantime. The calling convention is the one
// CreateThread requires.
DWORD __attribute__((stdcall)) switchHalf0Now(void*)
{
    DrexHost::bufferReady(0, 1);
    return 0;
}

// A driver that calls back on a second thread while a process-now block is being dispatched: that block is
// not processed, and its half plays silence rather than what it held before; the half being dispatched is
// left to its own step.
TEST(DrexHost, ACallbackOnASecondThreadDuringADispatchPlaysSilence)
{
    ASSERT_TRUE(configure("clock=manual; capture=10; bufferFrames=8; outputs=2; processNow=1"));
    RecordingClient client;
    client.entered = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    client.release = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    DrexHost* host = new DrexHost(&client, false);
    ASSERT_TRUE(host->openDriver(0));
    ASSERT_TRUE(host->start());
    DrexBufferSlot slots[2];
    ASSERT_EQ(2, standin().slots(slots, 2));
    HANDLE driverThread = CreateThread(nullptr, 0, &switchHalf0Now, nullptr, 0, nullptr);
    // The callbacks below only test the overlap if the first dispatch is already under way, so the
    // test goes on once the client has reported that it is inside the block.
    ASSERT_TRUE(testwait::signalled(client.entered, "the client to be inside the driver thread's block"));

    // The block must be skipped whether it asks to be processed at once or to be handed to the
    // thread. Half 1 is filled again on each pass, so the second pass has to show its own
    // clearing.
    for (int32 processNow : {1, 0}) {
        SCOPED_TRACE(processNow);
        for (const DrexBufferSlot& slot : slots)
            memset(slot.buffers[1], 0x11, 8 * 4);
        DrexHost::bufferReady(1, processNow);
        for (const DrexBufferSlot& slot : slots)
            EXPECT_EQ(std::vector<uint8>(32, 0), std::vector<uint8>((uint8*)slot.buffers[1], (uint8*)slot.buffers[1] + 32));
    }
    DrexHost::bufferReady(0, 1);  // the half being dispatched
    EXPECT_EQ(1, (int32)client.blocks);
    // Three callbacks were refused by now but the counter stands at 2, so on this path it does not
    // count each refusal.
    EXPECT_EQ(2, host->getSkippedBlocks());

    SetEvent(client.release);
    // The driver thread must have left its buffer switch before half 0 is read and before the host
    // and the events go away.
    EXPECT_TRUE(testwait::signalled(driverThread, "the driver thread to end its buffer switch"));
    CloseHandle(driverThread);
    const std::vector<uint8_t> block0 = expectedBytes(kDrexInt32LE, 0, 0, 1, 8);
    EXPECT_EQ(0, memcmp(block0.data(), slots[0].buffers[0], block0.size())) << "half 0 was cleared under its step";
    host->stop();
    delete host;
    CloseHandle(client.entered);
    CloseHandle(client.release);
}

// The rate the driver reports on its own thread is read as one value, never half of one and half of the
// other (the two rates differ in both 32-bit words). The reporter runs from the first read until the last,
// so that the two meet however the machine schedules them.
struct RateReports
{
    // The reader sets this to let the reporter begin, and sets stop when it has finished. Both are
    // volatile so that the loops on the other thread read them afresh on each round.
    volatile long reading = 0;
    volatile long stop = 0;
};

DWORD __attribute__((stdcall)) reportRates(void* arg)
{
    RateReports* reports = static_cast<RateReports*>(arg);
    // Both 44100.0 and 96000.0 have an all-zero low word as doubles. A mix of their halves would
    // then look like one of the two whole values, so the second rate is moved up by one step,
    // which sets its lowest bit.
    const double rates[2] = {44100.0, std::nextafter(96000.0, 1.0e6)};
    while (!reports->reading)
        Sleep(0);
    for (int32 i = 0; !reports->stop; ++i)
        DrexHost::sampleRateChanged(rates[i & 1]);
    return 0;
}

TEST(DrexHost, TheDriversRateIsReadAsOneValue)
{
    // The starting rate is one of the two reported values, so a read that comes before the first
    // report also counts as whole.
    ASSERT_TRUE(configure("clock=manual; bufferFrames=8; sampleRate=44100"));
    RecordingClient client;
    DrexHost host(&client, true);
    RateReports reports;
    HANDLE reporter = CreateThread(nullptr, 0, &reportRates, &reports, 0, nullptr);
    ASSERT_NE(nullptr, reporter);
    InterlockedExchange(&reports.reading, 1);
    int32 torn = 0;
    for (int32 i = 0; i < 200000; ++i) {
        const double rate = host.getSampleRate();
        // A value that is neither of the two rates can only be put together from halves of both,
        // and each one adds 1 to the count.
        torn += rate != 44100.0 && rate != std::nextafter(96000.0, 1.0e6);
    }
    // The reporter loops until this is set, and it works on a struct on this stack, so it must be
    // told to stop and be waited for before the test returns.
    InterlockedExchange(&reports.stop, 1);
    EXPECT_TRUE(testwait::signalled(reporter, "the rate reporting thread to end"));
    CloseHandle(reporter);
    EXPECT_EQ(0, torn);
}

// Denormals are flushed while the step runs: for good on the processing thread, and on the driver's own
// thread only for the step, its mode restored afterwards.
TEST(DrexHost, TheStepFlushesDenormalsAndLeavesTheDriversModeAlone)
{
    // These are bit 15 (0x8000) and bit 6 (0x0040) of the SSE control register, MXCSR.
    const uint32 flush = 0x8040;  // flush-to-zero, denormals-are-zero
    for (int32 processNow : {1, 0}) {
        SCOPED_TRACE(processNow);
        ASSERT_TRUE(configure("clock=manual; bufferFrames=8; outputs=2; processNow=" + std::to_string(processNow)));
        RecordingClient client;
        DrexHost host(&client, false);
        ASSERT_TRUE(host.openDriver(0));
        ASSERT_TRUE(host.start());
        const uint32 mode = _mm_getcsr();
        // Both bits must be clear beforehand, or a mode left switched on by the step would go
        // unnoticed in the last comparison.
        ASSERT_EQ(0u, mode & flush);
        ASSERT_EQ(1, standin().step(1));
        if (!processNow) {
            ASSERT_EQ(1, standin().waitDelivered(1, testwait::kHangGuardMs));
        }
        EXPECT_EQ(1, (int32)client.blocks);
        EXPECT_EQ(flush, client.floatMode & flush);
        // The register belongs to the thread, so this reads the mode of the test's own thread,
        // which made the manual step. It is compared whole, so a change to the rounding mode or
        // the exception bits would fail as well.
        EXPECT_EQ(mode, _mm_getcsr());
        host.stop();
    }
}

// Stop is called from a second thread because it has to block: the test's own thread must stay
// free to see that it is waiting and then to release the client.
DWORD __attribute__((stdcall)) stopOnOtherThread(void* host)
{
    static_cast<DrexHost*>(host)->stop();
    return 0;
}

TEST(DrexHost, StopWaitsForTheProcessingThreadBeforeFreeingBuffers)
{
    ASSERT_TRUE(configure("clock=manual; bufferFrames=8; outputs=2; processNow=0"));
    RecordingClient client;
    client.entered = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    client.release = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    DrexHost host(&client, false);
    ASSERT_TRUE(host.openDriver(0));
    ASSERT_TRUE(host.start());
    ASSERT_EQ(1, standin().step(1));
    ASSERT_TRUE(testwait::signalled(client.entered, "the client to be inside the block"));
    HANDLE stopper = CreateThread(nullptr, 0, &stopOnOtherThread, &host, 0, nullptr);
    // Longer than any time-out a stop might give up after: it must still be waiting.
    EXPECT_EQ((DWORD)WAIT_TIMEOUT, WaitForSingleObject(stopper, 1500));
    // Only now can the block return, which in turn lets the processing thread and then the stop
    // finish.
    SetEvent(client.release);
    ASSERT_TRUE(testwait::signalled(stopper, "the stop on the other thread to end"));
    CloseHandle(stopper);
    EXPECT_EQ(1, (int32)client.stoppedAfterReturn) << "buffers were freed while the block still ran";
    EXPECT_FALSE(host.isRunning());
    CloseHandle(client.entered);
    CloseHandle(client.release);
}

TEST(DrexHost, OutputsActivateInPairsWithinTheDriversChannels)
{
    ASSERT_TRUE(configure("clock=manual; outputs=4"));
    RecordingClient client;
    DrexHost host(&client, false);
    // The result is true here as well, and for the channels out of range below; it does not say
    // that the output was switched on.
    EXPECT_TRUE(host.setOutputActive(2, true));  // not initialised: nothing happens
    EXPECT_FALSE(host.isOutputActive(2));
    ASSERT_TRUE(host.openDriver(0));
    EXPECT_TRUE(host.isOutputActive(0));
    EXPECT_TRUE(host.isOutputActive(1));
    ASSERT_TRUE(host.start());
    // Later checks are relative to this count, so they see only the restarts that a change of
    // outputs causes.
    const int32 starts = standinState().startCalls;

    // Naming the odd channel switches on the whole pair, 2 and 3. New channels need new buffers,
    // which is why a running driver is stopped and started again.
    EXPECT_TRUE(host.setOutputActive(3, true));
    EXPECT_TRUE(host.isOutputActive(2));
    EXPECT_TRUE(host.isOutputActive(3));
    EXPECT_TRUE(host.isStarted());
    EXPECT_EQ(starts + 1, standinState().startCalls);  // stopped and started again
    EXPECT_EQ(4, standinState().slotCount);

    EXPECT_TRUE(host.setOutputActive(2, true));  // unchanged: no restart
    EXPECT_EQ(starts + 1, standinState().startCalls);
    EXPECT_TRUE(host.setOutputActive(4, true));  // beyond the driver's outputs
    EXPECT_FALSE(host.isOutputActive(4));
    EXPECT_TRUE(host.setOutputActive(-1, true));
    EXPECT_EQ(4, standinState().slotCount);

    // Switching off either channel drops its partner too, so the slots go from 4 to 2 and only
    // channels 2 and 3 keep buffers.
    EXPECT_TRUE(host.setOutputActive(0, false));
    EXPECT_FALSE(host.isOutputActive(1));
    EXPECT_EQ(nullptr, host.getOutputBuffer(0));
    EXPECT_EQ(2, standinState().slotCount);
    EXPECT_NE(nullptr, host.getOutputBuffer(2));
    EXPECT_EQ(nullptr, host.getOutputBuffer(-1));
}

TEST(DrexHost, ChannelTablesHold128AndChannelsWithoutBuffersAreSkipped)
{
    {
        ASSERT_TRUE(configure("clock=manual; capture=4; bufferFrames=8; outputs=200; inputs=300"));
        RecordingClient client;
        client.channelsToFill = 130;
        DrexHost host(&client, false);
        ASSERT_TRUE(host.openDriver(0));
        // The count reported is the driver's own and is not cut to the table's 128, so code that
        // loops up to it will meet channels that cannot be active and have no buffer.
        EXPECT_EQ(200, host.getOutputCount());
        // Channels 126 and 127 are the last pair that fits the table. The next pair is ignored
        // although the driver has it, so four slots remain: 0, 1, 126 and 127.
        EXPECT_TRUE(host.setOutputActive(126, true));
        EXPECT_TRUE(host.setOutputActive(128, true));
        EXPECT_FALSE(host.isOutputActive(128));
        EXPECT_FALSE(host.isOutputActive(150));
        ASSERT_TRUE(host.start());
        EXPECT_EQ(4, standinState().slotCount);
        EXPECT_NE(nullptr, host.getOutputBuffer(127));
        EXPECT_EQ(nullptr, host.getOutputBuffer(128));
        ASSERT_EQ(2, standin().step(2));
        EXPECT_EQ(expectedBytes(kDrexInt32LE, 127, 0, 2, 8), captured(127));
        char name[32];
        // Names are not bound by the table: the last of the 200 channels still has one.
        EXPECT_TRUE(host.getOutputChannelName(name, 199));
        EXPECT_STREQ("Standin Out 200", name);
    }
    {
        ASSERT_TRUE(configure("clock=manual; capture=4; bufferFrames=8; outputs=1"));
        RecordingClient client;
        DrexHost host(&client, false);
        ASSERT_TRUE(host.openDriver(0));
        ASSERT_TRUE(host.start());
        EXPECT_EQ(1, standinState().slotCount);
        EXPECT_FALSE(host.isOutputActive(1));
        EXPECT_EQ(nullptr, host.getOutputBuffer(1));  // active from the start, but the driver has no channel 1
        ASSERT_EQ(2, standin().step(2));
        EXPECT_EQ(expectedBytes(kDrexInt32LE, 0, 0, 2, 8), captured(0));
    }
}

TEST(DrexHost, BufferAndStreamingFailuresMakeStartFail)
{
    {
        // The first step of starting fails here, so nothing may be left behind and the client must
        // not hear that streaming began.
        ASSERT_TRUE(configure("clock=manual; fail=createChannelBuffers"));
        RecordingClient client;
        DrexHost host(&client, false);
        ASSERT_TRUE(host.openDriver(0));
        EXPECT_FALSE(host.start());
        EXPECT_FALSE(host.isRunning());
        EXPECT_FALSE(host.hasBuffers());
        EXPECT_FALSE(hasCall(client, "started"));
    }
    {
        ASSERT_TRUE(configure("clock=manual; fail=startStreaming"));
        RecordingClient client;
        DrexHost host(&client, false);
        ASSERT_TRUE(host.openDriver(0));
        EXPECT_FALSE(host.start());
        EXPECT_FALSE(host.isStarted());
        // In this case the buffers had been asked for before streaming failed. Calling stop after
        // a failed start must be allowed and must leave none of them with the driver.
        host.stop();
        EXPECT_FALSE(host.isRunning());
        EXPECT_EQ(0, standinState().buffersCreated);
    }
}

TEST(DrexHost, ADriverThatRefusesOutputReadyIsNeverSentIt)
{
    ASSERT_TRUE(configure("clock=manual; capture=10; bufferFrames=8; fail=signalOutputReady"));
    RecordingClient client;
    DrexHost host(&client, false);
    ASSERT_TRUE(host.openDriver(0));
    // The host already knows after opening, before any streaming, that this driver does not take
    // the signal.
    EXPECT_FALSE(host.isOutputReadySupported());
    ASSERT_TRUE(host.start());
    ASSERT_EQ(3, standin().step(3));
    const DrexStandinState state = standinState();
    EXPECT_EQ(0, state.deliveredOnReady);
    // Three switches deliver two blocks; the third would need a fourth switch to be played. This
    // is why only blocks 0 and 1 are compared below.
    EXPECT_EQ(2, state.delivered);  // each half is played at the next switch
    EXPECT_EQ(0, state.outputReadyRefused);  // counted since the buffers were made: none sent while streaming
    EXPECT_EQ(expectedBytes(kDrexInt32LE, 0, 0, 2, 8), captured(0));
}

TEST(DrexHost, MessagesAnswerAndAResetReopensTheDriver)
{
    struct Row {
        int32 selector, value, answer;
    };
    // Selector 1 asks whether the selector given as value is supported: yes for 2, 3 and 7, no for
    // 1, 4, 5 and 6. Selector 3 itself is not called here, because it requests a reset; it is sent
    // further down. No host exists yet, so the answers cannot depend on one.
    const Row rows[] = {{1, 2, 1}, {1, 3, 1}, {1, 7, 1}, {1, 1, 0}, {1, 4, 0}, {1, 5, 0}, {1, 6, 0},
                        {2, 0, 2}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}, {7, 0, 1}, {99, 0, 0}};
    for (const Row& row : rows)
        EXPECT_EQ(row.answer, DrexHost::message(row.selector, row.value, nullptr, nullptr))
            << row.selector << "/" << row.value;

    ASSERT_TRUE(configure("clock=manual; bufferFrames=32"));
    RecordingClient client;
    DrexHost host(&client, false);
    ASSERT_TRUE(host.openDriver(0));
    ASSERT_TRUE(host.start());
    const DrexStandinState state = standinState();
    // The array is indexed by selector, so the ones stand at 2, 3 and 7, the same answers as in
    // the table above.
    EXPECT_EQ((std::vector<int32>{0, 0, 1, 1, 0, 0, 0, 1}), std::vector<int32>(state.hostSupports, state.hostSupports + 8));
    EXPECT_EQ(2, state.hostVersion);

    // A rate reported by the driver takes effect at once, without a reopening.
    ASSERT_EQ(0, standin().reportRate(22050.0));
    EXPECT_EQ(22050.0, host.getSampleRate());

    int32 answer = 0;
    ASSERT_EQ(0, standin().sendMessage(3, 0, nullptr, nullptr, &answer));
    EXPECT_EQ(1, answer);
    // The message only leaves a request behind. The driver is replaced in idle, so a program that
    // does not call idle keeps the old instance.
    EXPECT_TRUE(host.isResetRequested());
    const int32 created = standinState().instancesCreated;
    // The changed block size proves that the reopening asks the driver again instead of keeping 32
    // from before.
    ASSERT_TRUE(configure("clock=manual; bufferFrames=48"));
    host.idle();
    EXPECT_FALSE(host.isResetRequested());
    EXPECT_EQ(created + 1, standinState().instancesCreated);
    EXPECT_TRUE(hasCall(client, "reopened"));
    // The host was streaming when the reset came, so the reopening has to start it again without
    // help from the client.
    EXPECT_TRUE(host.isStarted());
    EXPECT_EQ(48, host.getBlockFrames());
    EXPECT_EQ(1, standinState().streaming);
    host.idle();  // nothing requested: nothing happens
    EXPECT_EQ(created + 1, standinState().instancesCreated);

    // A reopen that fails leaves no driver and tells the client.
    ASSERT_EQ(0, standin().sendMessage(3, 0, nullptr, nullptr, &answer));
    ASSERT_TRUE(configure("fail=initialize"));
    host.idle();
    // The client is told of the failure by a different call, and it is the last one, so no
    // "started" follows it.
    EXPECT_EQ("reopened failed", client.calls.back());
    EXPECT_EQ(-1, host.getOpenDriverIndex());
    EXPECT_FALSE(host.isStarted());
}

TEST(DrexHost, ControlPanelAndChannelNames)
{
    {
        ASSERT_TRUE(configure("panel=0"));
        RecordingClient client;
        DrexHost host(&client, false);
        ASSERT_TRUE(host.openDriver(0));
        EXPECT_TRUE(host.showControlPanel());
        EXPECT_EQ(1, standinState().controlPanelCalls);
    }
    {
        ASSERT_TRUE(configure("panel=0; fail=openControlPanel,queryChannelInfo"));
        RecordingClient client;
        DrexHost host(&client, false);
        ASSERT_TRUE(host.openDriver(0));
        EXPECT_FALSE(host.showControlPanel());
        char name[32] = "untouched";
        EXPECT_FALSE(host.getOutputChannelName(name, 0));
        // Here the name is emptied although the call fails, unlike for a channel index out of
        // range, where the buffer keeps its text.
        EXPECT_STREQ("", name);
        // Without channel information the format is unknown: the channel is never converted.
        ASSERT_TRUE(host.start());
        EXPECT_FALSE(DrexHost::getOutputChannel(0).supported);
    }
}

} // namespace
