// The plug-in wrapper against the test instrument: dispatch, programs and names, outputs and speakers,
// suspend and resume, capabilities, processing.
#include "engine/tests/plugin/ZolPlugTestSupport.h"

#include "core/CmCString.h"
#include "core/CmRef.h"

#include <cstring>

namespace zolplug_test {
namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class ZolPlugWrapper : public ZolPlugFixture
{
};

TEST(ZolPlugBare, HarmlessWithoutAnEffect)
{
    CmRef<ZolPlug> plug = CmRef<ZolPlug>::adopt(new ZolPlug());
    EXPECT_EQ(plug->getEffect(), nullptr);
    // With no effect behind it the wrapper has to answer each of these questions itself, with
    // zero, false, null or empty text.
    EXPECT_EQ(plug->dispatch(kZolOpGetProgram), 0);
    EXPECT_EQ(plug->getInputCount(), 0);
    EXPECT_EQ(plug->getOutputCount(), 0);
    EXPECT_FALSE(plug->canOverwrite());
    EXPECT_FALSE(plug->setProgram(0));
    EXPECT_FALSE(plug->supports("receiveZolMidiEvent"));
    CmCString name("keep");
    EXPECT_EQ(plug->getProgramName(name), 0);
    // Suspended is the state a wrapper starts in, even before it has an effect.
    EXPECT_TRUE(plug->isSuspended());
    EXPECT_FALSE(plug->wantsMidi());
    EXPECT_FALSE(plug->needsIdle());
    EXPECT_EQ(plug->getEditorWindow(), nullptr);
    EXPECT_EQ(plug->getEditorHandle(), nullptr);
    EXPECT_STREQ(plug->getName(), "");
}

TEST_F(ZolPlugWrapper, SetProgram)
{
    ZolPlug* plug = load("programs=8");
    ASSERT_NE(plug, nullptr);
    int32_t id = instance(plug);
    // With 8 programs the valid numbers are 0 to 7, so -1 and 8 lie just outside. They must be
    // turned down before anything is dispatched, which the empty log shows.
    for (int32_t outside : {-1, 8, 100}) {
        hook()->clearLog();
        EXPECT_FALSE(plug->setProgram(outside)) << outside;
        EXPECT_TRUE(dispatchedOpcodes(log(), id).empty()) << outside;
    }
    hook()->clearLog();
    EXPECT_TRUE(plug->setProgram(7));
    std::vector<ZolInstrumentLogEntry> calls = entriesOf(log(), kZolLogDispatch, kZolOpSetProgram, id);
    ASSERT_EQ(calls.size(), 1u);
    // The program number travels in the value argument, and index stays 0.
    EXPECT_EQ(calls[0].value, 7);
    EXPECT_EQ(calls[0].index, 0);
    EXPECT_EQ(plug->getProgram(), 7);

    // A selection the plug-in does not take (its current program stays) reports failure, no fault.
    configure("program.refuse=3");
    // The dispatch alone does not tell success: the plug-in still reports 7 afterwards, and
    // setProgram has to answer false because of that.
    EXPECT_FALSE(plug->setProgram(3));
    EXPECT_EQ(plug->getProgram(), 7);
    EXPECT_FALSE(plug->isFaulted());
    configure("program.refuse=-1");

    // A fault inside the plug-in while it selects reports failure; the plug-in is called no more.
    for (const char* kind : {"raise", "av"}) {
        // Each kind of fault gets a newly loaded plug-in, because a faulted wrapper stays faulted.
        // The fault is switched on only after the load.
        ZolPlug* faulting = load();
        ASSERT_NE(faulting, nullptr);
        configure((std::string("fault.op.2=") + kind).c_str());
        EXPECT_FALSE(faulting->setProgram(3)) << kind;
        EXPECT_TRUE(faulting->isFaulted());
        // With the fault switched off again, the second failure can only come from the wrapper
        // remembering that it has faulted.
        configure("fault.op.2=none");
        EXPECT_FALSE(faulting->setProgram(2)) << kind;
    }
}

TEST_F(ZolPlugWrapper, ProgramNames)
{
    ZolPlug* plug = load();
    ASSERT_NE(plug, nullptr);
    // Blanks and tabs are trimmed from both ends while the inner space stays, so 8 characters are
    // left, which is also what getProgramName answers.
    EXPECT_EQ(plug->setProgramName(plug->getProgram(), "  Warm Pad \t"), 1);
    CmCString name;
    EXPECT_EQ(plug->getProgramName(name), 8);
    EXPECT_STREQ(name.text(), "Warm Pad");

    // A name of nothing but blanks is trimmed to an empty one, and the old text in the caller's
    // string is replaced.
    plug->setProgramName(plug->getProgram(), "   ");
    EXPECT_EQ(plug->getProgramName(name), 0);
    EXPECT_STREQ(name.text(), "");

    // A negative answer from the plug-in is handed on as it is, and the caller's string keeps its
    // text.
    configure("programName.answer=-1");
    CmCString kept("keep");
    EXPECT_EQ(plug->getProgramName(kept), -1);
    EXPECT_STREQ(kept.text(), "keep");
}

TEST_F(ZolPlugWrapper, OutputNames)
{
    // Output 2 has an empty label and output 3 does not answer the request; both fall back to "Out
    // " and the zero-based index. Index 7 lies beyond the 4 outputs and gets the same kind of
    // name.
    ZolPlug* plug = load("outputs=4;out.2.label=;out.3.answer=0");
    ASSERT_NE(plug, nullptr);
    CmCString name;
    struct Case
    {
        int32_t index;
        const char* name;
    } cases[] = {{0, "Main L"}, {1, "Main R"}, {2, "Out 2"}, {3, "Out 3"}, {7, "Out 7"}};
    for (const Case& c : cases) {
        EXPECT_TRUE(plug->getOutputName(name, c.index));
        EXPECT_STREQ(name.text(), c.name) << c.index;
    }
}

TEST_F(ZolPlugWrapper, SpeakerLayouts)
{
    ZolPlug* plug = load("outputs=2");
    ASSERT_NE(plug, nullptr);
    // One row for each arrangement type, one column for each position. Positions past the last
    // speaker repeat its name: type 6 has L, R and C, so positions 2 to 7 all give C. The last row
    // stands for a type that has no names.
    static const char* const names[17][8] = {
        {"M", "M", "M", "M", "M", "M", "M", "M"},
        {"L", "R", "R", "R", "R", "R", "R", "R"},
        {"Ls", "Rs", "Rs", "Rs", "Rs", "Rs", "Rs", "Rs"},
        {"Lc", "Rc", "Rc", "Rc", "Rc", "Rc", "Rc", "Rc"},
        {"Sl", "Sr", "Sr", "Sr", "Sr", "Sr", "Sr", "Sr"},
        {"C", "Lfe", "Lfe", "Lfe", "Lfe", "Lfe", "Lfe", "Lfe"},
        {"L", "R", "C", "C", "C", "C", "C", "C"},
        {"L", "R", "S", "S", "S", "S", "S", "S"},
        {"L", "R", "C", "Lfe", "Lfe", "Lfe", "Lfe", "Lfe"},
        {"L", "R", "Lfe", "S", "S", "S", "S", "S"},
        {"L", "R", "C", "S", "S", "S", "S", "S"},
        {"L", "R", "Ls", "Rs", "Rs", "Rs", "Rs", "Rs"},
        {"L", "R", "C", "Lfe", "S", "S", "S", "S"},
        {"L", "R", "Lfe", "Ls", "Rs", "Rs", "Rs", "Rs"},
        {"L", "R", "C", "Ls", "Rs", "Rs", "Rs", "Rs"},
        {"L", "R", "C", "Lfe", "Ls", "Rs", "Rs", "Rs"},
        {nullptr},
    };
    // The channel count for each arrangement type. It matches the number of different names in the
    // row above, except for type 16, which has no names and still counts as one channel.
    static const int32_t channels[17] = {1, 2, 2, 2, 2, 2, 3, 3, 4, 4, 4, 4, 5, 5, 5, 6, 1};
    for (int32_t type = 0; type <= 16; type++) {
        SCOPED_TRACE(type);
        // Arrangement valid, with and without the stereo bit: the arrangement decides.
        for (int32_t flags : {4, 6}) {
            configure(("out.0.flags=" + std::to_string(flags) + ";out.0.arrangement=" + std::to_string(type)).c_str());
            EXPECT_EQ(plug->getOutputChannelCount(0), channels[type]);
            EXPECT_EQ(plug->isStereoOutput(0), flags == 6);
            for (int32_t position = 0; position < 8; position++) {
                char out[8];
                // A marker text, so that type 16 can be seen to leave the buffer untouched
                // although getSpeakerName still answers true.
                std::strcpy(out, "none");
                EXPECT_TRUE(plug->getSpeakerName(0, position, out));
                EXPECT_STREQ(out, names[type][0] ? names[type][position] : "none") << position;
            }
        }
    }
    // Without a valid arrangement: the stereo bit alone.
    struct Plain
    {
        const char* config;
        int32_t channels;
        const char* first;
        const char* later;
    } plain[] = {
        {"out.1.flags=2;out.1.arrangement=15", 2, "L", "R"},
        {"out.1.flags=0;out.1.arrangement=15", 1, "M", "M"},
        {"out.1.answer=0", 1, "M", "M"},
    };
    for (const Plain& p : plain) {
        SCOPED_TRACE(p.config);
        // Answering is switched on first, so that a case with out.1.answer=0 cannot influence
        // another one.
        configure("out.1.answer=1");
        configure(p.config);
        EXPECT_EQ(plug->getOutputChannelCount(1), p.channels);
        char out[8];
        plug->getSpeakerName(1, 0, out);
        EXPECT_STREQ(out, p.first);
        // Position 5 lies past the last channel in all of these cases and repeats the last name, R
        // or M.
        plug->getSpeakerName(1, 5, out);
        EXPECT_STREQ(out, p.later);
    }
    // The request reaches the plug-in with the output's number and a zeroed record.
    hook()->clearLog();
    plug->isStereoOutput(1);
    std::vector<ZolInstrumentLogEntry> calls = entriesOf(log(), kZolLogDispatch, kZolOpGetOutputProperties);
    // One question from the host leads to exactly one request.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].index, 1);
}

TEST_F(ZolPlugWrapper, SuspendAndResume)
{
    ZolPlug* plug = load();
    ASSERT_NE(plug, nullptr);
    int32_t id = instance(plug);
    hook()->clearLog();
    plug->suspend();
    // A loaded plug-in is already suspended, so this first suspend must not reach it.
    EXPECT_TRUE(dispatchedOpcodes(log(), id).empty());
    plug->resume();
    // Only a change of state is dispatched: two resumes give one call, with value 1.
    plug->resume();
    std::vector<ZolInstrumentLogEntry> calls = entriesOf(log(), kZolLogDispatch, kZolOpSuspendResume, id);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].value, 1);
    EXPECT_FALSE(plug->isSuspended());
    EXPECT_EQ(state(plug).suspended, 0);
    plug->suspend();
    plug->suspend();
    // The log was not cleared in between, so entry 0 is still the resume and entry 1 is the single
    // call from the two suspends.
    calls = entriesOf(log(), kZolLogDispatch, kZolOpSuspendResume, id);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].value, 0);
    EXPECT_TRUE(plug->isSuspended());
    EXPECT_EQ(state(plug).suspended, 1);
}

TEST_F(ZolPlugWrapper, CapabilitiesRateAndBlockSize)
{
    ZolPlug* plug = load("canDo.oneAnswer=1;canDo.twoAnswer=2;canDo.minusAnswer=-1");
    ASSERT_NE(plug, nullptr);
    // Only an answer of exactly 1 counts as support. 2 and -1 are answers too, but mean no here,
    // as does a capability that was never configured.
    EXPECT_TRUE(plug->supports("oneAnswer"));
    EXPECT_FALSE(plug->supports("twoAnswer"));
    EXPECT_FALSE(plug->supports("minusAnswer"));
    EXPECT_FALSE(plug->supports("unknown"));

    plug->setSampleRate(96000.0f);
    plug->setBlockSize(256);
    // The values are read back from the instrument itself, which shows that they arrived there and
    // were not just kept by the wrapper.
    ZolInstrumentState s = state(plug);
    EXPECT_EQ(s.sampleRate, 96000.0f);
    EXPECT_EQ(s.blockSize, 256);
}

TEST_F(ZolPlugWrapper, ProcessingWithMarkerAudio)
{
    ZolPlug* plug = load("marker=1;outputs=2;inputs=0;flags=48");
    ASSERT_NE(plug, nullptr);
    EXPECT_TRUE(plug->canOverwrite());
    EXPECT_EQ(plug->getOutputCount(), 2);
    EXPECT_EQ(plug->getInputCount(), 0);
    plug->resume();

    // The block has room for four events; only the first slot is filled, and count says so.
    ZolEventBlockOf<4> block = {};
    ZolMidiEvent note = {};
    note.type = kZolEventTypeMidi;
    note.recordSize = kZolMidiEventRecordSize;
    note.frameOffset = 4;
    // A MIDI note-on on the first channel, for note 60 with velocity 100. Its frame offset of 4 is
    // what leaves frames 0 to 3 silent below.
    note.status = 0x90;
    note.data1 = 60;
    note.data2 = 100;
    block.events[0] = &note;
    block.count = 1;
    plug->dispatch(kZolOpProcessEvents, 0, 0, block.block());

    const int32_t frames = 16;
    float left[frames], right[frames];
    // The buffers start at 9 so that overwriting shows: adding to them, or skipping the silent
    // frames, would leave 9 or more behind.
    for (int32_t i = 0; i < frames; i++)
        left[i] = right[i] = 9.0f;
    float* outs[2] = {left, right};
    plug->processOverwriting(nullptr, outs, frames);
    for (int32_t i = 0; i < frames; i++) {
        // The levels are fractions of 64, which a float holds exactly, so comparing for equality
        // is sound.
        EXPECT_EQ(left[i], i < 4 ? 0.0f : 1.0f / 64.0f) << i;
        EXPECT_EQ(right[i], i < 4 ? 0.0f : 2.0f / 64.0f) << i;
    }
    plug->processAccumulating(nullptr, outs, frames);
    // The note sounds on through this second block and is added to the first: left[0] goes from 0
    // to 1/64, and the last right frame from 2/64 to 4/64.
    EXPECT_EQ(left[0], 1.0f / 64.0f);
    EXPECT_EQ(right[frames - 1], 4.0f / 64.0f);

    // A second plug-in from the same list, with its flags cleared, reports neither overwriting nor
    // program chunks.
    ZolPlug* accumulateOnly = load("flags=0");
    ASSERT_NE(accumulateOnly, nullptr);
    EXPECT_FALSE(accumulateOnly->canOverwrite());
    EXPECT_FALSE(accumulateOnly->hasProgramChunks());
}

} // namespace
} // namespace zolplug_test
