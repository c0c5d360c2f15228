// Failure switches, argument checks, unusual rates, messages and the control panel of the stand-in.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "standins/audiodriver/tests/DrexTestHost.h"
#include "core/tests/CmTestWait.h"

namespace {

using drextest::hooks;
using drextest::TestHost;

// Exercises the driver's refusals and odd settings: switched failures, bad arguments, unusual
// rates, host messages, and hooks used without an instance. A test usually opens a TestHost with a
// settings string, then creates buffers, then starts streaming, because each of these steps needs
// the one before it. The calls behind hooks() work beside the driver interface: configure sets the
// switches, step drives the manual clock, and state returns counters to compare with the driver's
// own answers. The settings belong to the hooks and not to the host object, so a test can change
// them for a driver that already exists.
TEST(DrexStandinFailures, InitializeFailsWithTheConfiguredErrorText) {
    TestHost host;
    ASSERT_EQ(0, hooks().configure("fail=initialize; initError=Card unplugged"));
    ASSERT_EQ(S_OK, drextest::createDriver(drextest::kMainDriver, &host.driver));
    // Here 1 means success and 0 failure, the reverse of the other operations, where 0 is success.
    EXPECT_EQ(0, host.driver->initialize(nullptr));
    char text[124];
    // The fill leaves no terminator in the buffer, so the comparison passes only if the driver
    // writes its own.
    memset(text, 'x', sizeof(text));
    host.driver->readErrorText(text);
    EXPECT_STREQ("Card unplugged", text);
    int32_t inputs = 0, outputs = 0;
    // A failed initialize leaves the object in the same state as one that was never initialised,
    // so its operations answer kDrexNotPresent.
    EXPECT_EQ(kDrexNotPresent, host.driver->queryChannelCounts(&inputs, &outputs));
    EXPECT_EQ(1, hooks().state().initializeCalls);

    // The same object initialises once the switch is off; the error text is gone then.
    ASSERT_EQ(0, hooks().configure("fail=none"));
    EXPECT_EQ(1, host.driver->initialize(nullptr));
    // The buffer still holds the old message, so an empty string here shows that the driver
    // overwrote it.
    host.driver->readErrorText(text);
    EXPECT_STREQ("", text);
}

// Tries each of the ten switches against each of the ten operations, a hundred pairs, each on a
// host of its own so that no state carries over.
TEST(DrexStandinFailures, EachSwitchFailsItsOperationOnly) {
    struct Case {
        const char* operation;
        std::function<int32_t(TestHost&)> call;
        const char* dependsOn = nullptr;  // fails along with this operation
    };
    // The operation text is both the trace label and the name put after "fail=", so a new row must
    // use a name that configure accepts.
    const Case cases[] = {
        {"queryChannelCounts", [](TestHost& h) { int32_t a, b; return h.driver->queryChannelCounts(&a, &b); }},
        {"queryBufferSizes",
         [](TestHost& h) { int32_t a, b, c, d; return h.driver->queryBufferSizes(&a, &b, &c, &d); }},
        {"querySampleRate", [](TestHost& h) { double r; return h.driver->querySampleRate(&r); }},
        {"changeSampleRate", [](TestHost& h) { return h.driver->changeSampleRate(48000.0); }},
        {"querySamplePosition",
         [](TestHost& h) { DrexWord64 p, s; return h.driver->querySamplePosition(&p, &s); }},
        {"queryChannelInfo", [](TestHost& h) { DrexChannelQuery q = {}; return h.driver->queryChannelInfo(&q); }},
        {"signalOutputReady", [](TestHost& h) { return h.driver->signalOutputReady(); }},
        {"openControlPanel", [](TestHost& h) { return h.driver->openControlPanel(); }},
        {"createChannelBuffers", [](TestHost& h) { return h.createBuffers(2); }},
        {"startStreaming",
         [](TestHost& h) {
             // The result is ignored on purpose: when buffer creation is the failing switch,
             // startStreaming must still be called, and its answer is the one compared.
             h.createBuffers(2);
             return h.driver->startStreaming();
         },
         "createChannelBuffers"},
    };
    for (const Case& failing : cases) {
        SCOPED_TRACE(failing.operation);
        for (const Case& other : cases) {
            TestHost host;
            // The manual clock keeps a successful start from switching halves by itself, and
            // panel=0 lets openControlPanel answer without a window.
            const std::string settings = std::string("clock=manual; output=none; panel=0; fail=") + failing.operation;
            ASSERT_TRUE(host.open(settings.c_str()));
            const int32_t result = other.call(host);
            // With fail=createChannelBuffers the startStreaming row must fail too, as it has no
            // buffers to stream. The reverse does not hold: with fail=startStreaming, buffer
            // creation still succeeds. The names are compared as text because equal literals need
            // not share an address.
            if (&other == &failing || (other.dependsOn && strcmp(other.dependsOn, failing.operation) == 0))
                EXPECT_NE(0, result) << other.operation;
            else
                EXPECT_EQ(0, result) << other.operation;
        }
    }
}

TEST(DrexStandinFailures, FailedBufferCreationOrStartLeavesNothingRunning) {
    {
        TestHost host;
        ASSERT_TRUE(host.open("fail=createChannelBuffers; output=none"));
        // Non-null dummy pointers show whether the driver clears the slots when creation fails;
        // slots it left alone would keep the value 1.
        host.slots.assign(2, DrexBufferSlot{0, 0, {(void*)1, (void*)1}});
        // Both slots start as output 0, and a repeated output is refused in its own right. Channel
        // 1 makes the arguments good, so only the switch can cause the failure.
        host.slots[1].channel = 1;
        EXPECT_NE(0, host.driver->createChannelBuffers(host.slots.data(), 2, 256, &TestHost::callbacks));
        for (const DrexBufferSlot& slot : host.slots) {
            EXPECT_EQ(nullptr, slot.buffers[0]);
            EXPECT_EQ(nullptr, slot.buffers[1]);
        }
        EXPECT_EQ(0, hooks().state().buffersCreated);
        // Only creation is switched to fail, so this answer comes from the missing buffers.
        EXPECT_EQ(kDrexInvalidMode, host.driver->startStreaming());
    }
    {
        TestHost host;
        ASSERT_TRUE(host.open("fail=startStreaming; clock=manual; output=none"));
        ASSERT_EQ(0, host.createBuffers(2));
        EXPECT_NE(0, host.driver->startStreaming());
        EXPECT_EQ(0, hooks().state().streaming);
        // Zero means that an instance exists but is not streaming; without an instance step
        // answers -1.
        EXPECT_EQ(0, hooks().step(1));
        EXPECT_TRUE(host.halves.empty());
    }
}

TEST(DrexStandinFailures, CreateChannelBuffersChecksItsArguments) {
    // The first slot is an output in all rows; secondInput turns the second slot into an input.
    struct Case {
        const char* what;
        int32_t count;
        int32_t frames;
        bool callbacks;
        int32_t firstChannel, secondChannel, secondInput;
    };
    // Each row departs in one respect from a good call, which has two slots, 256 frames,
    // callbacks, and outputs 0 and 1. With two channels each way the valid numbers are 0 and 1, so
    // channel 2 is the first one refused.
    const Case cases[] = {
        {"no slots", 0, 256, true, 0, 1, 0},
        {"other frame count", 2, 128, true, 0, 1, 0},
        {"no callbacks", 2, 256, false, 0, 1, 0},
        {"output beyond the count", 2, 256, true, 0, 2, 0},
        {"negative channel", 2, 256, true, -1, 1, 0},
        {"input beyond the count", 2, 256, true, 0, 2, 1},
        {"the same output twice", 2, 256, true, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestHost host;
        ASSERT_TRUE(host.open("output=none; inputs=2; outputs=2"));
        DrexBufferSlot slots[2] = {{0, c.firstChannel, {nullptr, nullptr}}, {c.secondInput, c.secondChannel, {nullptr, nullptr}}};
        EXPECT_EQ(kDrexInvalidParameter,
                  host.driver->createChannelBuffers(slots, c.count, c.frames, c.callbacks ? &TestHost::callbacks : nullptr));
        EXPECT_EQ(nullptr, slots[0].buffers[0]);
        EXPECT_EQ(nullptr, slots[1].buffers[1]);
        EXPECT_EQ(0, hooks().state().buffersCreated);
    }
    // With good arguments the order of calls decides: a second creation, or a second release,
    // answers kDrexInvalidMode. Buffers must be released before they can be created again.
    TestHost host;
    ASSERT_TRUE(host.open("output=none"));
    ASSERT_EQ(0, host.createBuffers(2));
    EXPECT_EQ(kDrexInvalidMode, host.driver->createChannelBuffers(host.slots.data(), 2, 256, &TestHost::callbacks));
    EXPECT_EQ(0, host.driver->releaseChannelBuffers());
    EXPECT_EQ(kDrexInvalidMode, host.driver->releaseChannelBuffers());
    EXPECT_EQ(0, host.createBuffers(2));  // again after the release
}

TEST(DrexStandinFailures, ChannelInfoAnswersKnownChannelsOnly) {
    TestHost host;
    // Two types serve four outputs: channel 0 answers 19 and channel 3 answers 3, so a list
    // shorter than the channel count still gives the later channels a type.
    ASSERT_TRUE(host.open("output=none; inputs=1; outputs=4; sampleType=19,3"));
    struct Case {
        int32_t channel;
        int32_t isInput;
        int32_t result;
        int32_t type;
        const char* name;
    };
    // Channel numbers start at 0 but names at 1, so output 3 is "Standin Out 4". The limits are
    // separate: channel 1 is a valid output here but not a valid input.
    const Case cases[] = {
        {0, 0, kDrexOk, 19, "Standin Out 1"}, {3, 0, kDrexOk, 3, "Standin Out 4"},
        {0, 1, kDrexOk, 19, "Standin In 1"},  {4, 0, kDrexInvalidParameter, 0, ""},
        {1, 1, kDrexInvalidParameter, 0, ""}, {-1, 0, kDrexInvalidParameter, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channel << "/" << c.isInput);
        DrexChannelQuery query = {};
        query.channel = c.channel;
        query.isInput = c.isInput;
        EXPECT_EQ(c.result, host.driver->queryChannelInfo(&query));
        if (c.result == kDrexOk) {
            EXPECT_EQ(c.type, query.sampleType);
            EXPECT_STREQ(c.name, query.name);
            EXPECT_EQ(0, query.isActive);
        }
    }
    EXPECT_EQ(kDrexInvalidParameter, host.driver->queryChannelInfo(nullptr));
    // Only output 2 gets a buffer, which shows that isActive follows the created buffers and not
    // the mere existence of a channel.
    DrexBufferSlot slot = {0, 2, {nullptr, nullptr}};
    ASSERT_EQ(0, host.driver->createChannelBuffers(&slot, 1, 256, &TestHost::callbacks));
    for (int32_t channel = 0; channel < 4; ++channel) {
        DrexChannelQuery query = {};
        query.channel = channel;
        ASSERT_EQ(0, host.driver->queryChannelInfo(&query));
        EXPECT_EQ(channel == 2 ? 1 : 0, query.isActive) << channel;
    }
}

TEST(DrexStandinFailures, UnusualRatesAndRateChanges) {
    // "first" is the rate after opening, and "second" is the rate read back after the request.
    struct Case {
        const char* settings;
        double first;
        double request;
        int32_t changeResult;
        double second;
    };
    // A request can be accepted and still give another rate: in the second row the host asks for
    // 44100, gets kDrexOk and then reads 48000. Requests of 0 or below are refused and leave the
    // rate as it was.
    const Case cases[] = {
        {"sampleRate=0", 0.0, 44100.0, kDrexOk, 44100.0},                          // 0, then the host's value
        {"sampleRate=0; rateAfterChange=48000", 0.0, 44100.0, kDrexOk, 48000.0},   // 0, then its own value
        {"sampleRate=0; rateAfterChange=0", 0.0, 44100.0, kDrexOk, 0.0},           // stays 0
        {"sampleRate=-8000", -8000.0, 44100.0, kDrexOk, 44100.0},
        {"sampleRate=96000", 96000.0, 0.0, kDrexInvalidParameter, 96000.0},
        {"sampleRate=22050", 22050.0, -1.0, kDrexInvalidParameter, 22050.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        TestHost host;
        ASSERT_TRUE(host.open((std::string(c.settings) + "; output=none").c_str()));
        // No row expects 1.0, so a query that wrote nothing would be noticed, even in the rows
        // that expect 0.
        double rate = 1.0;
        ASSERT_EQ(0, host.driver->querySampleRate(&rate));
        EXPECT_EQ(c.first, rate);
        EXPECT_EQ(c.changeResult, host.driver->changeSampleRate(c.request));
        ASSERT_EQ(0, host.driver->querySampleRate(&rate));
        EXPECT_EQ(c.second, rate);
        const DrexStandinState state = hooks().state();
        // Refused requests are counted and remembered as well, so lastRequestedRate can differ
        // from the rate in force.
        EXPECT_EQ(1, state.changeRateCalls);
        EXPECT_EQ(c.request, state.lastRequestedRate);
    }
}

// A rate of 0 gives no length of time for a half, yet the driver's own clock must still deliver.
// The wait may see more than two halves because the clock keeps running, hence the "at least"
// check.
TEST(DrexStandinFailures, RealtimeClockWithRateZeroStillRuns) {
    TestHost host;
    ASSERT_TRUE(host.open("sampleRate=0; rateAfterChange=0; clock=realtime; bufferFrames=16; output=none"));
    ASSERT_EQ(0, host.createBuffers(2));
    ASSERT_EQ(0, host.driver->startStreaming());
    EXPECT_GE(hooks().waitDelivered(2, testwait::kHangGuardMs), 2);
    EXPECT_EQ(0, host.driver->stopStreaming());
}

TEST(DrexStandinFailures, AsksTheHostsMessagesAndSendsRequests) {
    TestHost host;
    ASSERT_TRUE(host.open("output=none"));
    int32_t answer = -5;
    // The return value says whether a message could be sent; the host's reply comes back through
    // the last argument. The callbacks arrive with createChannelBuffers, so before that call there
    // is nobody to ask.
    EXPECT_EQ(-1, hooks().sendMessage(3, 0, nullptr, nullptr, &answer));  // no callbacks yet
    EXPECT_EQ(-1, hooks().reportRate(48000.0));
    ASSERT_EQ(0, host.createBuffers(2));

    const DrexStandinState state = hooks().state();
    // The index is the selector asked about; entry 0 is not compared, as the loop starts at 1.
    const int32_t expectedSupport[8] = {0, 0, 1, 1, 0, 0, 0, 1};
    for (int32_t selector = 1; selector < 8; ++selector)
        EXPECT_EQ(expectedSupport[selector], state.hostSupports[selector]) << selector;
    EXPECT_EQ(2, state.hostVersion);
    // Creating the buffers sends eight messages: selector 1 with the values 1 to 7, whose answers
    // fill hostSupports, and then selector 2, whose answer is hostVersion.
    EXPECT_EQ((std::vector<int32_t>{1, 1, 1, 1, 1, 1, 1, 2}), host.messageSelectors);
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 0}), host.messageValues);

    struct Case {
        int32_t selector, value, answer;
    };
    const Case cases[] = {{3, 0, 1}, {1, 4, 0}, {2, 0, 2}, {5, 0, 0}};
    for (const Case& c : cases) {
        // Resetting to a value that no row expects keeps the previous row's answer from passing
        // for this one.
        answer = -5;
        EXPECT_EQ(0, hooks().sendMessage(c.selector, c.value, nullptr, nullptr, &answer));
        EXPECT_EQ(c.answer, answer) << c.selector;
        EXPECT_EQ(c.selector, host.messageSelectors.back());
        EXPECT_EQ(c.value, host.messageValues.back());
    }

    // The report reaches the host's callback and also becomes the driver's own rate, as the query
    // below confirms.
    EXPECT_EQ(0, hooks().reportRate(48000.0));
    EXPECT_EQ((std::vector<double>{48000.0}), host.rateChanges);
    double rate = 0.0;
    ASSERT_EQ(0, host.driver->querySampleRate(&rate));
    EXPECT_EQ(48000.0, rate);
}

TEST(DrexStandinFailures, ControlPanelAnswersWithoutAWindowWhenAsked) {
    TestHost host;
    ASSERT_TRUE(host.open("output=none; panel=0"));
    EXPECT_EQ(0, host.driver->openControlPanel());
    EXPECT_EQ(0, host.driver->openControlPanel());
    EXPECT_EQ(2, hooks().state().controlPanelCalls);
}

TEST(DrexStandinFailures, HooksRefuseWithoutAnInstanceOrAWrongStateSize) {
    {
        TestHost host;
        ASSERT_TRUE(host.open("output=none"));
        DrexStandinState s = {};
        // getState compares structSize with its own layout, so a caller with a shorter structure
        // is refused.
        s.structSize = sizeof(s) - 4;
        EXPECT_EQ(-1, hooks().getState(&s));
        EXPECT_EQ(-1, hooks().getState(nullptr));
        EXPECT_EQ(0, hooks().step(1));  // not streaming
    }
    // The host went out of scope above, so the hooks have no instance left and answer -1 where the
    // idle driver answered 0.
    EXPECT_EQ(-1, hooks().step(1));
    EXPECT_EQ(-1, hooks().capture(0, nullptr, 0));
    EXPECT_EQ(-1, hooks().waitDelivered(1, 0));
}

} // namespace
