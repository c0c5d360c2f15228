// Sound: marker audio predicted to the byte, MIDI events into notes, accumulating and overwriting
// processing, the event-block and time-information log, and the synthesizer's own voices.
#include "standins/instrument/tests/InstrumentTestSupport.h"

#include <cmath>
#include <cstring>

namespace instrument_test {
namespace {

// Also handed to the effect as its block size. The tests count on frame 63 being the last one and
// on offset 64 lying just past the block.
const int32_t kFrames = 64;

// Output buffers for a block, with the pointer array the process functions take.
class Buffers
{
public:
    // A fill other than 0 shows whether processing replaced the old content or added to it. The
    // pointers refer to the inner vectors, so those must not be resized, and a copied Buffers
    // would still point into the original.
    explicit Buffers(int32_t count, float fill = 0.0f) : data(count, std::vector<float>(kFrames, fill))
    {
        for (std::vector<float>& d : data)
            pointers.push_back(d.data());
    }
    float** get() { return pointers.data(); }
    std::vector<float>& operator[](size_t i) { return data[i]; }
    bool silent() const
    {
        for (const std::vector<float>& d : data)
            for (float v : d)
                if (v != 0.0f)
                    return false;
        return true;
    }

    std::vector<std::vector<float>> data;
    std::vector<float*> pointers;
};

// Repeats the formula of ZolSynth::markerLevel instead of calling it, so a change there makes
// these tests fail.
float marker(int32_t output) { return static_cast<float>(output + 1) / 64.0f; }

// Expected marker output: base everywhere, base + level in [from, to).
std::vector<float> expectedMarker(int32_t output, int32_t from, int32_t to, float base = 0.0f)
{
    // Levels are multiples of 1/64 and the bases used here are 0 and 0.25, all exact in a float.
    // That is why the sums can be compared byte by byte: 0.25 plus the level of output 0 is
    // exactly 0.265625.
    std::vector<float> v(kFrames, base);
    for (int32_t f = from; f < to; f++)
        v[f] = base + marker(output);
    return v;
}

bool sameBytes(const std::vector<float>& a, const std::vector<float>& b)
{
    // The size check comes first because memcmp reads the same number of bytes from both. Unlike
    // ==, the comparison tells 0.0 from -0.0.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

class InstrumentAudio : public InstrumentFixture
{
protected:
    // The configuration goes in with the creation because switches such as the output count are
    // taken at entry. Rate and block size are set before the effect is resumed. A null answer is
    // left to the caller to check, since ASSERT macros do not work in a function that returns a
    // value.
    ZolEffect* openEffect(const char* config)
    {
        ZolEffect* e = create(config);
        if (!e)
            return nullptr;
        dispatch(e, kZolOpOpen);
        dispatch(e, kZolOpSetSampleRate, 0, 0, nullptr, 48000.0f);
        dispatch(e, kZolOpSetBlockSize, 0, kFrames);
        dispatch(e, kZolOpSuspendResume, 0, 1);
        return e;
    }

    void block(ZolEffect* e, EventBlock* events, Buffers& out, bool overwrite, float** inputs = nullptr)
    {
        // Events must be sent before the process call, as they take effect in the next block
        // rendered. Without events no event request is made at all, which differs from sending an
        // empty block.
        if (events)
            dispatch(e, kZolOpProcessEvents, 0, 0, events->get());
        if (overwrite)
            e->processOverwriting(e, inputs, out.get(), kFrames);
        else
            e->processAccumulating(e, inputs, out.get(), kFrames);
    }
};

TEST_F(InstrumentAudio, MarkerLevelsFollowNoteOnAndOffOffsetsToTheByte)
{
    ZolEffect* e = openEffect("marker=1");
    ASSERT_NE(e, nullptr);
    struct Case
    {
        const char* what;
        int32_t on, off;  // off < 0: no note-off in the block
        bool velocityZeroOff;
        int32_t from, to;
    };
    const Case cases[] = {
        {"on at 0, off at end", 0, -1, false, 0, kFrames},
        {"on at 10, off at 40", 10, 40, false, 10, 40},
        {"on at 63, off at 63", 63, 63, false, 63, 63},
        {"velocity 0 ends the note", 5, 6, true, 5, 6},
        {"off at 64 takes effect after the block", 20, 64, false, 20, kFrames},
    };
    // All cases share one effect, so each has to end with no note held, or the following case
    // would start with a sounding marker.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EventBlock events;
        // In the case with 63 twice, on and off fall on the same frame and nothing may sound. In
        // the case with 64, the note-off is applied only after the last frame, so the marker fills
        // the block from 20 on and the next block is silent.
        events.add(c.on, 0x90, 60, 100);
        if (c.off >= 0)
            events.add(c.off, c.velocityZeroOff ? 0x90 : 0x80, 60, 0);
        else
            events.add(kFrames - 1, 0xB0, 123, 0);  // all notes off on the last frame
        Buffers out(4, 9.0f);
        block(e, &events, out, true);
        // In the row without a note-off, all notes off on frame 63 ends the marker one frame
        // early, so the end is computed here and the row's own value is not used.
        int32_t to = c.off >= 0 ? c.to : kFrames - 1;
        for (int32_t o = 0; o < 4; o++)
            EXPECT_TRUE(sameBytes(out[o], expectedMarker(o, c.from, to))) << "output " << o;

        // The next block is silent.
        Buffers next(4, 9.0f);
        block(e, nullptr, next, true);
        EXPECT_TRUE(next.silent());
    }
}

TEST_F(InstrumentAudio, HeldNotesSpanBlocksAndOverlappingNotesDoNotAdd)
{
    // Three outputs include an odd last one, which must carry its marker level like the others.
    ZolEffect* e = openEffect("marker=1; outputs=3");
    ASSERT_NE(e, nullptr);
    EventBlock events;
    events.add(8, 0x90, 60, 100);
    events.add(16, 0x91, 64, 90);  // another channel
    events.add(16, 0x90, 60, 80);  // a repeated note-on
    Buffers first(3);
    block(e, &events, first, true);
    for (int32_t o = 0; o < 3; o++)
        EXPECT_TRUE(sameBytes(first[o], expectedMarker(o, 8, kFrames))) << o;
    // Each of the three note-ons started a voice, although only two different notes are held.
    // Marker audio does not run the voices, so the count does not change during the block.
    EXPECT_EQ(state(e).activeVoices, 3);

    events.clear();
    // One note-off is enough for the note that was started twice, because it was counted as held
    // only once. The other note then keeps the level up to frame 30.
    events.add(0, 0x80, 60, 0);   // first note ends; the other still sounds
    events.add(30, 0x81, 64, 0);
    Buffers second(3);
    block(e, &events, second, true);
    for (int32_t o = 0; o < 3; o++)
        EXPECT_TRUE(sameBytes(second[o], expectedMarker(o, 0, 30))) << o;
}

TEST_F(InstrumentAudio, AccumulatingAddsAndOverwritingReplaces)
{
    ZolEffect* e = openEffect("marker=1");
    ASSERT_NE(e, nullptr);
    EventBlock events;
    events.add(12, 0x90, 72, 127);
    Buffers acc(4, 0.25f);
    block(e, &events, acc, false);
    for (int32_t o = 0; o < 4; o++)
        EXPECT_TRUE(sameBytes(acc[o], expectedMarker(o, 12, kFrames, 0.25f))) << o;

    // The note is still held from the block before, so the marker now starts at frame 0, and the
    // fill of 0.25 must be gone.
    Buffers over(4, 0.25f);
    block(e, nullptr, over, true);
    for (int32_t o = 0; o < 4; o++)
        EXPECT_TRUE(sameBytes(over[o], expectedMarker(o, 0, kFrames))) << o;

    std::vector<ZolInstrumentLogEntry> process = entriesOf(log(), kZolLogProcess);
    ASSERT_EQ(process.size(), 2u);
    EXPECT_EQ(process[0].index, 0);
    EXPECT_EQ(process[1].index, 1);
    EXPECT_EQ(process[0].value, kFrames);
}

TEST_F(InstrumentAudio, InputsAreAddedToTheOutputsOfTheSameNumber)
{
    ZolEffect* e = openEffect("marker=1; inputs=2");
    ASSERT_NE(e, nullptr);
    // No note sounds, so the marker adds nothing and the outputs show the plain input. The number
    // of input buffers must match the inputs switch, because the effect takes its input count from
    // there.
    Buffers in(2, 0.5f);
    Buffers out(4);
    block(e, nullptr, out, true, in.get());
    EXPECT_TRUE(sameBytes(out[0], std::vector<float>(kFrames, 0.5f)));
    EXPECT_TRUE(sameBytes(out[1], std::vector<float>(kFrames, 0.5f)));
    EXPECT_TRUE(sameBytes(out[2], std::vector<float>(kFrames, 0.0f)));
}

TEST_F(InstrumentAudio, EventBlocksAreLoggedWithCountOffsetsAndBytes)
{
    ZolEffect* e = openEffect("marker=1");
    ASSERT_NE(e, nullptr);
    // Removes the entries made while the effect was opened, so that position 0 of the log is the
    // first event request below.
    hook()->clearLog();
    EventBlock events;
    events.add(0, 0x90, 60, 100);
    // Pitch bend and program change do nothing in the synthesizer but must be logged all the same.
    // The program change keeps its third byte, 0x55, although MIDI gives that message only one
    // data byte.
    events.add(7, 0xE3, 0x12, 0x40);
    events.add(33, 0xC5, 0x07, 0x55);
    events.event(2).zero27[4] = 1;  // a host that scribbles where it must not
    dispatch(e, kZolOpProcessEvents, 0, 0, events.get());
    // An empty block must still leave an entry of its own, with a count of 0.
    events.clear();
    dispatch(e, kZolOpProcessEvents, 0, 0, events.get());

    std::vector<ZolInstrumentLogEntry> l = log();
    std::vector<ZolInstrumentLogEntry> blocks = entriesOf(l, kZolLogEvents);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].value, 3);
    EXPECT_EQ(blocks[0].storedEvents, 3);
    EXPECT_EQ(blocks[1].value, 0);
    EXPECT_EQ(blocks[1].storedEvents, 0);
    // The block's entry follows its dispatcher call.
    ASSERT_GE(l.size(), 2u);
    EXPECT_EQ(l[0].kind, kZolLogDispatch);
    EXPECT_EQ(l[0].opcode, kZolOpProcessEvents);
    EXPECT_EQ(l[1].kind, kZolLogEvents);

    std::vector<ZolInstrumentEventCopy> copies = readEvents(hook());
    ASSERT_EQ(copies.size(), 3u);
    const int32_t offsets[3] = {0, 7, 33};
    const uint8_t bytes[3][3] = {{0x90, 60, 100}, {0xE3, 0x12, 0x40}, {0xC5, 0x07, 0x55}};
    for (int32_t i = 0; i < 3; i++)
    {
        // Goes through firstEvent, which is how a reader finds the events of a given block when
        // the event log holds several.
        const ZolInstrumentEventCopy& c = copies[blocks[0].firstEvent + i];
        EXPECT_EQ(c.type, kZolEventTypeMidi);
        EXPECT_EQ(c.recordSize, kZolMidiEventRecordSize);
        EXPECT_EQ(c.frameOffset, offsets[i]);
        EXPECT_EQ(c.status, bytes[i][0]);
        EXPECT_EQ(c.data1, bytes[i][1]);
        EXPECT_EQ(c.data2, bytes[i][2]);
        // Only the third event had a reserved byte changed, so only its copy may report 0.
        EXPECT_EQ(c.reservedZero, i == 2 ? 0 : 1);
    }
}

TEST_F(InstrumentAudio, EveryBlockLogsTheTimeInformationItRead)
{
    ZolEffect* e = openEffect("marker=1");
    ASSERT_NE(e, nullptr);
    hook()->clearLog();
    TestHost::timeInfo.samplePosition = 96000.0;
    TestHost::timeInfo.quarterPosition = 4.0;
    TestHost::timeInfo.barStartPosition = 4.0;
    TestHost::timeInfo.flags = 0x2E00;
    Buffers out(4);
    block(e, nullptr, out, true);
    // One block further on: 96000 + 64 frames.
    TestHost::timeInfo.samplePosition = 96064.0;
    TestHost::timeInfo.systemTime = 12.5;
    TestHost::timeInfo.flags = 0x2F02;
    block(e, nullptr, out, false);
    TestHost::timeInfoAvailable = false;
    block(e, nullptr, out, true);

    std::vector<ZolInstrumentLogEntry> process = entriesOf(log(), kZolLogProcess);
    ASSERT_EQ(process.size(), 3u);
    // The log keeps the host's answer as a 32-bit number, so the address is cut down in the same
    // way before comparing.
    EXPECT_EQ(process[0].result, static_cast<int32_t>(reinterpret_cast<uintptr_t>(&TestHost::timeInfo)));
    // The host's record has been changed since this block ran, so the old position proves that the
    // entry holds a copy and not a reference.
    EXPECT_EQ(process[0].time.samplePosition, 96000.0);
    // Rate, tempo, signature and the reserved value are not set in this test; they must come
    // through as the test host already held them.
    EXPECT_EQ(process[0].time.sampleRate, 48000.0);
    EXPECT_EQ(process[0].time.quarterPosition, 4.0);
    EXPECT_EQ(process[0].time.barStartPosition, 4.0);
    EXPECT_EQ(process[0].time.tempo, 120.0);
    EXPECT_EQ(process[0].time.sigNumerator, 4);
    EXPECT_EQ(process[0].time.reserved72[1], 30);
    EXPECT_EQ(process[0].time.flags, 0x2E00);
    EXPECT_EQ(process[1].time.samplePosition, 96064.0);
    EXPECT_EQ(process[1].time.systemTime, 12.5);
    EXPECT_EQ(process[1].time.flags, 0x2F02);
    // With no record available the answer is 0 and the time part of the entry stays zeroed.
    EXPECT_EQ(process[2].result, 0);
    EXPECT_EQ(process[2].time.flags, 0);
    // Each block asks the host for the time exactly once, also when it gets none.
    EXPECT_EQ(TestHost::calls(kZolHostGetTimeInfo).size(), 3u);
}

TEST_F(InstrumentAudio, SynthesizerVoicesPlayOnThePairOfTheirChannel)
{
    // Five outputs give two stereo pairs and a mono output, so one configuration covers both kinds
    // of routing.
    const char* config = "outputs=5";
    ZolEffect* a = openEffect(config);
    ZolEffect* b = openEffect(config);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    for (ZolEffect* e : {a, b})
        dispatch(e, kZolOpSetProgram, 0, 1);  // sine

    EventBlock events;
    events.add(4, 0x90, 69, 127);
    Buffers outA(5), outB(5);
    // Both effects get the same events after the same preparation, so any difference in bytes
    // would mean that the sound depends on something besides its input.
    block(a, &events, outA, true);
    block(b, &events, outB, true);
    for (int32_t o = 0; o < 5; o++)
        EXPECT_TRUE(sameBytes(outA[o], outB[o])) << "the same input gives the same bytes, output " << o;

    // Channel 1 on pair 0 (outputs 0, 1) and the mono sum on output 4; nothing before the note-on.
    for (int32_t f = 0; f < 4; f++)
        EXPECT_EQ(outA[0][f], 0.0f);
    float energy[5] = {};
    for (int32_t o = 0; o < 5; o++)
        for (float v : outA[o])
            energy[o] += v * v;
    EXPECT_GT(energy[0], 0.0f);
    EXPECT_GT(energy[1], 0.0f);
    // Exactly 0 is right here: a voice on channel 1 never touches the second pair, so nothing is
    // added to the zeroed buffers.
    EXPECT_EQ(energy[2], 0.0f);
    EXPECT_EQ(energy[3], 0.0f);
    EXPECT_GT(energy[4], 0.0f);
    // A 440 Hz sine at full velocity: the first sample is sin(0) and the peak stays below the scaling.
    EXPECT_EQ(outA[0][4], 0.0f);
    // The bound is volume 0.75 times the voice scaling 0.25 times the mono share 0.5, which is
    // 0.09375, with a little room for rounding.
    for (float v : outA[4])
        EXPECT_LE(std::fabs(v), 0.75f * 0.25f * 0.5f + 1e-6f);

    // Channel 2 plays on pair 1.
    events.clear();
    // The status 0x91 carries channel index 1, and 1 modulo 2 pairs selects pair 1, outputs 2 and
    // 3.
    events.add(0, 0x91, 60, 100);
    Buffers second(5);
    block(a, &events, second, true);
    float pair1 = 0.0f;
    for (float v : second[2])
        pair1 += v * v;
    EXPECT_GT(pair1, 0.0f);
    // The note from the first block was never ended, so both voices are active.
    EXPECT_EQ(state(a).activeVoices, 2);

    // After note-offs the release (0.25 s at the default) fades every voice out.
    events.clear();
    events.add(0, 0x80, 69, 0);
    events.add(0, 0x81, 60, 0);
    Buffers tail(5);
    block(a, &events, tail, true);
    // The loop runs 187 + 6 = 193 blocks. With the block before it that makes 12416 frames, more
    // than the 12048 that a release of 0.251 s takes at 48000 Hz.
    for (int32_t i = 0; i < 48000 / 4 / kFrames + 6; i++)
        block(a, nullptr, tail, true);
    EXPECT_EQ(state(a).activeVoices, 0);
    EXPECT_TRUE(tail.silent());
}

TEST_F(InstrumentAudio, SuspendSilencesAndAccumulatingEqualsOverwritingPlusTheBuffer)
{
    ZolEffect* a = openEffect("");
    ZolEffect* b = openEffect("");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EventBlock events;
    events.add(3, 0x90, 48, 100);
    Buffers over(4);
    Buffers acc(4, 0.125f);
    block(a, &events, over, true);
    block(b, &events, acc, false);
    // Exact equality holds because a single voice plays: each sample gets one addition, to 0 in
    // one effect and to 0.125 in the other. With several voices the order of rounding could
    // differ.
    for (int32_t o = 0; o < 4; o++)
        for (int32_t f = 0; f < kFrames; f++)
            EXPECT_EQ(acc[o][f], 0.125f + over[o][f]) << o << " " << f;

    // No note-off was sent, so the silence below can only come from suspending. The voices must be
    // gone at once, without a release, and must not return on resume.
    dispatch(a, kZolOpSuspendResume, 0, 0);
    EXPECT_EQ(state(a).activeVoices, 0);
    dispatch(a, kZolOpSuspendResume, 0, 1);
    Buffers after(4);
    block(a, nullptr, after, true);
    EXPECT_TRUE(after.silent());
}

} // namespace
} // namespace instrument_test
