// Streaming through the stand-in: the manual clock, the callbacks in every mode, captured bytes, formats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <windows.h>
#include <mmsystem.h>

#include "standins/audiodriver/tests/DrexTestHost.h"
#include "core/tests/CmTestWait.h"

namespace {

using drextest::hooks;
using drextest::TestHost;

// Runs halves of the double buffers through the driver and compares the bytes it took with those
// the host wrote. Under the manual clock step switches the halves, the host fills the one it is
// told about, and signalOutputReady lets the driver take it at once; without that signal it is
// taken at the next switch. Tests keep the order open, create buffers, start, step, stop. The
// helper here turns the hooks' delivery log into a vector, and a negative count becomes an empty
// list because it would otherwise turn into a huge size.
std::vector<int32_t> deliveryLog() {
    std::vector<int32_t> entries(256);
    const int32_t count = hooks().deliveryLog(entries.data(), (int32_t)entries.size());
    entries.resize(count < 0 ? 0 : (size_t)count);
    return entries;
}

TEST(DrexStandinStreaming, SwitchesHalvesAndCapturesEveryModeOfCallback) {
    struct Mode {
        int32_t timeInfo;
        int32_t processNow;
    };
    // Covers all four combinations of passing a time record and of asking the host to process
    // inside the callback.
    const Mode modes[] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    for (const Mode& mode : modes) {
        SCOPED_TRACE(testing::Message() << "timeInfo=" << mode.timeInfo << " processNow=" << mode.processNow);
        char settings[256];
        snprintf(settings, sizeof(settings),
                 "clock=manual; output=none; capture=100; bufferFrames=64; inputs=1; outputs=3; "
                 "sampleType=18,17,16; timeInfo=%d; processNow=%d",
                 (int)mode.timeInfo, (int)mode.processNow);
        TestHost host;
        ASSERT_TRUE(host.open(settings));
        ASSERT_EQ(0, host.createBuffers(3, 1));
        ASSERT_EQ(0, host.driver->startStreaming());
        EXPECT_EQ(1, hooks().state().streaming);
        for (int32_t block = 0; block < 4; ++block) {
            ASSERT_EQ(1, hooks().step(1));
            if (mode.processNow == 0) {  // the host's own thread would process the half now
                // With processNow=0 the callback only notes the half. The test then plays the part
                // of the host's thread: it fills that half first and signals afterwards, since the
                // signal makes the driver take the bytes.
                host.fill(host.halves.back());
                host.readyAnswers.push_back(host.driver->signalOutputReady());
            }
        }
        EXPECT_EQ((std::vector<int32_t>{0, 1, 0, 1}), host.halves);
        EXPECT_EQ(std::vector<int32_t>(4, mode.processNow), host.processNowFlags);
        EXPECT_EQ(std::vector<int32_t>(4, mode.timeInfo), host.withTime);
        EXPECT_EQ((std::vector<uint64_t>{0, 64, 128, 192}), host.positions);
        // Stamps are in nanoseconds and follow the sample position: frame 64 at 44100 Hz is about
        // 1451247 ns. The tolerance of 1 allows for rounding to a whole number.
        for (size_t k = 0; k < host.stamps.size(); ++k)
            EXPECT_NEAR((double)host.positions[k] * 1.0e9 / 44100.0, (double)host.stamps[k], 1.0);
        EXPECT_EQ(std::vector<int32_t>(4, 0), host.readyAnswers);

        const DrexStandinState state = hooks().state();
        EXPECT_EQ(4, state.switches);
        EXPECT_EQ(4, state.delivered);
        EXPECT_EQ(4, state.deliveredOnReady);
        EXPECT_EQ(1, state.lastHalf);
        EXPECT_EQ(mode.timeInfo ? 4 : 0, state.timeRecordsSent);
        EXPECT_EQ(0, state.timeAnswerMismatches);
        // An entry is the half's number, plus 2 when signalOutputReady delivered it, so halves 0,
        // 1, 0, 1 are logged as 2, 3, 2, 3. Without the signal the plain numbers appear, as in the
        // next test.
        EXPECT_EQ((std::vector<int32_t>{2, 3, 2, 3}), deliveryLog());
        for (int32_t channel = 0; channel < 3; ++channel) {
            SCOPED_TRACE(channel);
            const std::vector<uint8_t> expected = host.written(channel, 4);
            // Four blocks of 64 frames give 1024, 768 and 512 bytes for the three channels.
            EXPECT_EQ((size_t)4 * 64 * (4 - channel), expected.size());  // 32-, 24-, 16-bit containers
            EXPECT_EQ(expected, host.captured(channel));
        }
        EXPECT_EQ(-1, hooks().capture(3, nullptr, 0));

        EXPECT_EQ(0, host.driver->stopStreaming());
        EXPECT_EQ(0, hooks().state().streaming);
        EXPECT_EQ(0, hooks().step(1));
    }
}

TEST(DrexStandinStreaming, WithoutOutputReadyAHalfIsPlayedAtTheNextSwitch) {
    TestHost host;
    ASSERT_TRUE(host.open("clock=manual; output=none; capture=100; bufferFrames=16; fail=signalOutputReady"));
    ASSERT_EQ(0, host.createBuffers(2));
    ASSERT_EQ(0, host.driver->startStreaming());
    // Each half is taken one switch late, so three switches deliver only the first two blocks.
    ASSERT_EQ(3, hooks().step(3));
    for (int32_t answer : host.readyAnswers)
        EXPECT_NE(0, answer);
    DrexStandinState state = hooks().state();
    EXPECT_EQ(3, state.outputReadyRefused);
    EXPECT_EQ(2, state.delivered);
    EXPECT_EQ(0, state.deliveredOnReady);
    EXPECT_EQ((std::vector<int32_t>{0, 1}), deliveryLog());
    EXPECT_EQ(host.written(1, 2), host.captured(1));

    // A half the host leaves alone is played as it stands.
    host.respondInCallback = false;
    // Switches 1 to 3 had the host fill halves 0, 1 and 0 with blocks 0, 1 and 2. Switch 4 now
    // delivers block 2, and switch 5 delivers half 1, which nobody has refilled.
    ASSERT_EQ(2, hooks().step(2));
    std::vector<uint8_t> expected = host.written(1, 3);
    const std::vector<uint8_t> third = host.written(1, 3);
    // A block is 16 frames of 4 bytes, so bytes 64 to 127 are block 1, which is heard a second
    // time.
    expected.insert(expected.end(), third.begin() + 64, third.begin() + 128);  // half 1 still holds block 1
    EXPECT_EQ(expected, host.captured(1));
    EXPECT_EQ(0, host.driver->stopStreaming());
}

TEST(DrexStandinStreaming, RestartBeginsAtHalfZeroAndPositionZero) {
    TestHost host;
    ASSERT_TRUE(host.open("clock=manual; output=none; bufferFrames=32"));
    ASSERT_EQ(0, host.createBuffers(2));
    ASSERT_EQ(0, host.driver->startStreaming());
    // An odd number of steps ends on half 0, so the next half would be 1 at position 96 if the
    // restart did not begin anew.
    ASSERT_EQ(3, hooks().step(3));
    ASSERT_EQ(0, host.driver->stopStreaming());
    ASSERT_EQ(0, host.driver->startStreaming());
    ASSERT_EQ(1, hooks().step(1));
    EXPECT_EQ((std::vector<int32_t>{0, 1, 0, 0}), host.halves);
    EXPECT_EQ((std::vector<uint64_t>{0, 32, 64, 0}), host.positions);
    const DrexStandinState state = hooks().state();
    // The counters run on across a restart: three switches before it and one after it.
    EXPECT_EQ(4, state.switches);
    EXPECT_EQ(2, state.startCalls);
    EXPECT_EQ(0, host.driver->releaseChannelBuffers());  // stops streaming too
    EXPECT_EQ(0, hooks().state().streaming);
    EXPECT_EQ(0, hooks().state().buffersCreated);
}

// Encodes a float as the host writes it for a sample type (full scale of the type's significant bits).
void encodeSample(int32_t type, float value, uint8_t* out) {
    // Types below 16 are big-endian, and the low four bits choose the format, so types 1 and 17
    // differ only in byte order.
    const bool bigEndian = type < 16;
    const int32_t base = type & 15;
    const int32_t bytes = drextest::sampleBytes(type);
    uint8_t little[4] = {};
    if (base == 3) {
        memcpy(little, &value, 4);
    } else {
        // Indexed by the low four bits, this gives the significant bits, which can be fewer than
        // the container holds. The zeros are formats that this helper does not encode as integers.
        static const int32_t kBits[16] = {16, 24, 32, 0, 0, 0, 0, 0, 16, 18, 20, 24, 0, 0, 0, 0};
        const int32_t bits = kBits[base];
        // Full scale is 2^(bits-1): a value of 0.5 in 18 bits becomes 0.5 * 131072 = 65536. Values
        // must stay below 1.0, since 1.0 in 32 bits would not fit the integer.
        const int32_t v = (int32_t)std::lrint((double)value * std::ldexp(1.0, bits - 1));
        for (int32_t i = 0; i < 4; ++i)
            little[i] = (uint8_t)((uint32_t)v >> (8 * i));
    }
    // Only the container's own bytes are reversed: a three-byte sample is written as little[2],
    // little[1], little[0], and the fourth byte is left out.
    for (int32_t i = 0; i < bytes; ++i)
        out[i] = bigEndian ? little[bytes - 1 - i] : little[i];
}

// Joins the bytes by hand so that the result depends on neither alignment nor the machine's byte
// order. The casts come before the shifts so that a high top byte does not overflow a signed int.
uint32_t readLe32(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// Every sample type per channel (and one the host does not know) into a float WAV file.
TEST(DrexStandinStreaming, WritesEverySampleTypeToTheWavFile) {
    static const int32_t kTypes[] = {0, 1, 2, 3, 8, 9, 10, 11, 16, 17, 18, 19, 24, 25, 26, 27, 20};
    // The settings below spell this count out as 17, for both outputs and monitor, so a new type
    // means changing them too.
    const int32_t channels = (int32_t)(sizeof(kTypes) / sizeof(kTypes[0]));
    char folder[MAX_PATH];
    GetTempPathA(sizeof(folder), folder);
    char path[MAX_PATH];
    // The process id keeps test runs at the same time from writing to one file. GetTempPathA ends
    // its answer with a backslash, so none is added.
    snprintf(path, sizeof(path), "%sdrexstandin-%lu.wav", folder, (unsigned long)GetCurrentProcessId());
    std::string settings = "clock=manual; output=wav; capture=10; bufferFrames=8; processNow=0; monitor=17; ";
    settings += "outputs=17; sampleRate=32000; wavPath=";
    settings += path;
    settings += "; sampleType=";
    for (int32_t c = 0; c < channels; ++c)
        settings += std::to_string(kTypes[c]) + (c + 1 < channels ? "," : "");

    TestHost host;
    ASSERT_TRUE(host.open(settings.c_str()));
    ASSERT_EQ(0, host.createBuffers(channels));
    for (int32_t c = 0; c < channels; ++c) {
        DrexChannelQuery query = {};
        query.channel = c;
        ASSERT_EQ(0, host.driver->queryChannelInfo(&query));
        EXPECT_EQ(kTypes[c], query.sampleType);
        EXPECT_EQ(1, query.isActive);
        EXPECT_EQ("Standin Out " + std::to_string(c + 1), std::string(query.name));
    }
    ASSERT_EQ(0, host.driver->startStreaming());
    EXPECT_EQ(1, hooks().state().outputOpen);
    // Even frames are positive and odd ones negative, scaled by 1/3, 2/3 or 3/3 depending on the
    // channel: frame 0 of channel 1 is 0.5 * 2 / 3, about 0.333. Neighbouring channels differ, so
    // a mix-up shows.
    auto valueAt = [](int32_t frame, int32_t channel) { return (frame % 2 ? -0.25f : 0.5f) * (channel % 3 + 1) / 3; };
    const int32_t blocks = 2;
    for (int32_t block = 0; block < blocks; ++block) {
        ASSERT_EQ(1, hooks().step(1));
        const int32_t half = host.halves.back();
        for (int32_t c = 0; c < channels; ++c) {
            uint8_t* buffer = (uint8_t*)host.slots[(size_t)c].buffers[half];
            for (int32_t f = 0; f < host.frames; ++f)
                encodeSample(kTypes[c], valueAt(block * host.frames + f, c), buffer + f * drextest::sampleBytes(kTypes[c]));
        }
        ASSERT_EQ(0, host.driver->signalOutputReady());
    }
    // With a null buffer, capture only answers how many bytes it holds.
    for (int32_t c = 0; c < channels; ++c)
        EXPECT_EQ(blocks * host.frames * drextest::sampleBytes(kTypes[c]), hooks().capture(c, nullptr, 0));
    // The sink completes the file header when it closes, so the file is read only after the stop.
    ASSERT_EQ(0, host.driver->stopStreaming());

    FILE* file = fopen(path, "rb");
    ASSERT_NE(nullptr, file);
    std::vector<uint8_t> bytes(4096);
    bytes.resize(fread(bytes.data(), 1, bytes.size(), file));
    fclose(file);
    DeleteFileA(path);
    const size_t frames = (size_t)blocks * host.frames;
    // The header takes 58 bytes, followed by 16 frames of 17 channels with 4 bytes each: 58 + 1088
    // = 1146, well within the 4096 bytes of room.
    ASSERT_EQ(58 + frames * channels * 4, bytes.size());
    EXPECT_EQ(0, memcmp(bytes.data(), "RIFF", 4));
    // The RIFF size leaves out the first eight bytes, which are the tag and the size field itself.
    EXPECT_EQ(bytes.size() - 8, readLe32(&bytes[4]));
    EXPECT_EQ(0, memcmp(&bytes[8], "WAVEfmt ", 8));
    // The format tag and the channel count are 16-bit fields, so the mask removes the neighbour
    // read along with each.
    EXPECT_EQ(3u, readLe32(&bytes[20]) & 0xFFFF);  // float samples
    EXPECT_EQ((uint32_t)channels, readLe32(&bytes[22]) & 0xFFFF);
    EXPECT_EQ(32000u, readLe32(&bytes[24]));
    EXPECT_EQ(frames, readLe32(&bytes[46]));
    EXPECT_EQ(0, memcmp(&bytes[50], "data", 4));
    EXPECT_EQ(frames * channels * 4, readLe32(&bytes[54]));
    for (size_t f = 0; f < frames; ++f) {
        for (int32_t c = 0; c < channels; ++c) {
            float sample;
            memcpy(&sample, &bytes[58 + (f * channels + c) * 4], 4);
            // Type 20 is the one the host does not know, and its channel must come out silent.
            const float expected = kTypes[c] == 20 ? 0.0f : valueAt((int32_t)f, c);
            // The tolerance covers the coarsest format here: one step of 16 bits is about 0.00003.
            EXPECT_NEAR(expected, sample, 1.0e-4) << "frame " << f << " type " << kTypes[c];
        }
    }
}

TEST(DrexStandinStreaming, OffersMoreThan128ChannelsEachWithItsOwnBuffers) {
    TestHost host;
    ASSERT_TRUE(host.open("clock=manual; output=none; capture=4; bufferFrames=16; inputs=130; outputs=136"));
    int32_t inputs = 0, outputs = 0;
    ASSERT_EQ(0, host.driver->queryChannelCounts(&inputs, &outputs));
    EXPECT_EQ(130, inputs);
    EXPECT_EQ(136, outputs);
    ASSERT_EQ(0, host.createBuffers(136, 130));
    // There is room for more than the 136 + 130 = 266 slots, so the returned count shows the true
    // number and not the size of the array.
    std::vector<DrexBufferSlot> slots(400);
    ASSERT_EQ(266, hooks().slots(slots.data(), (int32_t)slots.size()));
    std::vector<void*> seen;
    for (int32_t i = 0; i < 266; ++i) {
        EXPECT_EQ(host.slots[(size_t)i].buffers[0], slots[(size_t)i].buffers[0]);
        for (void* buffer : slots[(size_t)i].buffers) {
            ASSERT_NE(nullptr, buffer);
            seen.push_back(buffer);
        }
    }
    // After sorting, any buffer handed out twice would stand next to its copy.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen.end(), std::adjacent_find(seen.begin(), seen.end()));
    ASSERT_EQ(0, host.driver->startStreaming());
    ASSERT_EQ(2, hooks().step(2));
    // Channel 135 is the last output, and 128 is the first one beyond the 128 lower numbers.
    EXPECT_EQ(host.written(135, 2), host.captured(135));
    EXPECT_EQ(host.written(128, 2), host.captured(128));
    EXPECT_EQ((size_t)2 * 16 * 4, host.captured(135).size());
}

TEST(DrexStandinStreaming, RealtimeClockSwitchesByItself) {
    TestHost host;
    ASSERT_TRUE(host.open("clock=realtime; output=none; bufferFrames=32; sampleRate=44100"));
    ASSERT_EQ(0, host.createBuffers(2));
    ASSERT_EQ(0, host.driver->startStreaming());
    EXPECT_EQ(0, hooks().step(1));  // the manual clock is off
    // The clock keeps running while the test waits, so more than four halves may have been
    // delivered.
    EXPECT_GE(hooks().waitDelivered(4, testwait::kHangGuardMs), 4);
    EXPECT_EQ(0, host.driver->stopStreaming());
    // The callback fills these vectors on the driver's own thread, so they are read under the
    // host's lock.
    EnterCriticalSection(&host.lock);
    ASSERT_GE(host.positions.size(), 4u);
    for (size_t k = 0; k < host.positions.size(); ++k) {
        EXPECT_EQ(32u * k, host.positions[k]);
        EXPECT_EQ((int32_t)(k % 2), host.halves[k]);
    }
    LeaveCriticalSection(&host.lock);
}

// Wave-out plays where a device exists; without one the driver streams without output.
TEST(DrexStandinStreaming, WaveOutputStreamsWithOrWithoutADevice) {
    TestHost host;
    ASSERT_TRUE(host.open("clock=manual; output=wave; bufferFrames=64"));
    ASSERT_EQ(0, host.createBuffers(2));
    ASSERT_EQ(0, host.driver->startStreaming());
    ASSERT_EQ(6, hooks().step(6));
    const DrexStandinState state = hooks().state();
    // Halves taken from the host are counted whether or not they are heard: no device may be open,
    // and the sink drops a block when its queue is full.
    EXPECT_EQ(6, state.delivered);
    // Only this direction is checked, because a device can be present and still refuse to open.
    if (state.outputOpen) {
        EXPECT_GT(waveOutGetNumDevs(), 0u);
    }
    EXPECT_EQ(0, host.driver->stopStreaming());
}

TEST(DrexStandinStreaming, ReleaseWhileStreamingEndsTheThread) {
    const char* const clocks[] = {"clock=realtime; bufferFrames=16; output=none", "clock=manual; output=none"};
    for (const char* settings : clocks) {
        SCOPED_TRACE(settings);
        TestHost host;
        ASSERT_TRUE(host.open(settings));
        ASSERT_EQ(0, host.createBuffers(2));
        ASSERT_EQ(0, host.driver->startStreaming());
        const int32_t alive = hooks().state().instancesAlive;
        // Closes the host without stopping first, so the release itself has to end the streaming,
        // including the realtime clock's thread.
        host.close();
        DrexStandinState s = {};
        s.structSize = sizeof(s);
        EXPECT_EQ(-1, hooks().getState(&s));  // no instance left to report
        EXPECT_EQ(-1, hooks().step(1));
        EXPECT_GE(alive, 1);
    }
}

} // namespace
