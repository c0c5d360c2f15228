// Dispatcher requests of the host: opening sequence, programs, parameters, outputs, capabilities, idle,
// keys, vendor requests and the call log.
#include "standins/instrument/tests/InstrumentTestSupport.h"

#include <cstring>

namespace instrument_test {
namespace {

// Exercises the requests a host sends through the dispatcher, along with direct parameter access.
// A test usually creates an effect from a configuration string, sends requests, and compares the
// answers with the effect's state and with the call log. Configuration can also be changed while
// the effect lives, which lets one test see both the normal and the switched behaviour. Refused
// and out-of-range calls are logged like the others, so expected counts include them. Every
// program keeps its own name and parameter values, and many checks therefore depend on which
// program was selected last.
class InstrumentDispatcher : public InstrumentFixture
{
};

TEST_F(InstrumentDispatcher, OpeningSequenceAsksTheHostAndTakesRateAndBlockSize)
{
    ZolEffect* e = create();
    ASSERT_NE(e, nullptr);
    // Host record and log are emptied after creation, so the counts below cover the opening
    // requests alone.
    TestHost::reset();
    hook()->clearLog();
    EXPECT_EQ(dispatch(e, kZolOpOpen), 0);
    // The rate travels in the float argument, while the block size below travels in the integer
    // value.
    EXPECT_EQ(dispatch(e, kZolOpSetSampleRate, 0, 0, nullptr, 44100.0f), 0);
    EXPECT_EQ(dispatch(e, kZolOpSetBlockSize, 0, 1024), 0);
    EXPECT_EQ(dispatch(e, kZolOpCanDo, 0, 0, const_cast<char*>(kZolCanReceiveMidiEvent)), 1);

    ZolInstrumentState s = state(e);
    EXPECT_EQ(s.sampleRate, 44100.0f);
    EXPECT_EQ(s.blockSize, 1024);
    // Opening, rate and block size do not start the effect: it stays suspended until a
    // kZolOpSuspendResume with value 1.
    EXPECT_EQ(s.suspended, 1);

    // At open: wants MIDI (host opcode 6, value 1), vendor and product names, the host's capabilities.
    std::vector<ZolInstrumentLogEntry> hostLog = entriesOf(log(), kZolLogHostCall);
    // The order is part of the check, since the entries are compared by position. This size test
    // must come first because the indexes below rely on it.
    ASSERT_EQ(hostLog.size(), 5u);
    EXPECT_EQ(hostLog[0].opcode, kZolHostWantsMidi);
    EXPECT_EQ(hostLog[0].value, 1);
    EXPECT_EQ(hostLog[1].opcode, kZolHostVendorName);
    EXPECT_EQ(hostLog[1].result, 1);
    // This text and the product name are the host's replies, so the log shows what came back and
    // not only what was asked.
    EXPECT_STREQ(hostLog[1].text, "Ravelmont");
    EXPECT_EQ(hostLog[2].opcode, kZolHostProductName);
    EXPECT_STREQ(hostLog[2].text, "Zol SL Slave");
    EXPECT_EQ(hostLog[3].opcode, kZolHostCanDo);
    EXPECT_STREQ(hostLog[3].text, kZolCanSendMidiEvent);
    EXPECT_EQ(hostLog[3].result, 1);
    // The two capability questions are told apart by their text; this host says yes to the first
    // and no to this one.
    EXPECT_STREQ(hostLog[4].text, kZolCanRewireSlaveMode);
    EXPECT_EQ(hostLog[4].result, 0);

    // Every dispatcher call is logged with its arguments, thread and answer.
    std::vector<ZolInstrumentLogEntry> calls = entriesOf(log(), kZolLogDispatch);
    // Reading the state above added no entry: it goes around the dispatcher, so four requests give
    // four entries.
    ASSERT_EQ(calls.size(), 4u);
    const int32_t ops[] = {kZolOpOpen, kZolOpSetSampleRate, kZolOpSetBlockSize, kZolOpCanDo};
    for (size_t i = 0; i < 4; i++)
    {
        EXPECT_EQ(calls[i].opcode, ops[i]);
        EXPECT_EQ(calls[i].threadId, GetCurrentThreadId());
        EXPECT_EQ(calls[i].completed, 1);
        EXPECT_EQ(calls[i].instance, state(e).instance);
    }
    EXPECT_EQ(calls[1].opt, 44100.0f);
    EXPECT_EQ(calls[2].value, 1024);
    EXPECT_STREQ(calls[3].text, kZolCanReceiveMidiEvent);
    EXPECT_EQ(calls[3].result, 1);
}

TEST_F(InstrumentDispatcher, CapabilitiesAnswerExactTextsOnly)
{
    ZolEffect* e = create("canDo.receiveZolMidiEvent=1; canDo.bypass=1; canDo.receiveZolEvents=0");
    ASSERT_NE(e, nullptr);
    struct Case
    {
        const char* text;
        int32_t answer;
    };
    // Near misses on purpose: a plural "s" or a capital "R" must not match. "receiveZolEvents" is
    // switched to 0 explicitly, and the empty text gets 0 too.
    const Case cases[] = {
        {"receiveZolMidiEvent", 1}, {"receiveZolMidiEvents", 0}, {"ReceiveZolMidiEvent", 0},
        {"bypass", 1},              {"receiveZolEvents", 0},     {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dispatch(e, kZolOpCanDo, 0, 0, const_cast<char*>(c.text)), c.answer) << c.text;
    // A missing text gets the answer 0 instead of being read.
    EXPECT_EQ(dispatch(e, kZolOpCanDo, 0, 0, nullptr), 0);
}

TEST_F(InstrumentDispatcher, ProgramsSelectRenameAndName)
{
    ZolEffect* e = create();
    ASSERT_NE(e, nullptr);
    char name[kZolProgramNameBufferSize];
    // The buffer is cleared before each read, so text left from an earlier call cannot make a
    // check pass.
    std::memset(name, 0, sizeof(name));
    EXPECT_EQ(dispatch(e, kZolOpGetProgramName, 0, 0, name), 1);
    EXPECT_STREQ(name, "Init");

    dispatch(e, kZolOpSetProgram, 0, 2);
    EXPECT_EQ(dispatch(e, kZolOpGetProgram), 2);
    std::memset(name, 0, sizeof(name));
    dispatch(e, kZolOpGetProgramName, 0, 0, name);
    EXPECT_STREQ(name, "Bright Saw");

    // Out of range: nothing changes.
    dispatch(e, kZolOpSetProgram, 0, 8);
    dispatch(e, kZolOpSetProgram, 0, -1);
    EXPECT_EQ(dispatch(e, kZolOpGetProgram), 2);

    // A refused program: its selection leaves the current one, without a fault; the others still select.
    configure("program.refuse=5");
    dispatch(e, kZolOpSetProgram, 0, 5);
    EXPECT_EQ(dispatch(e, kZolOpGetProgram), 2);
    dispatch(e, kZolOpSetProgram, 0, 4);
    EXPECT_EQ(dispatch(e, kZolOpGetProgram), 4);
    // Back to program 2 because the renames below use index 2, and reading a name returns that of
    // the current program.
    dispatch(e, kZolOpSetProgram, 0, 2);
    // No program has the index -1, so from here on none is refused.
    configure("program.refuse=-1");

    // Renaming names the program of the index; a name is cut to 27 characters.
    EXPECT_EQ(dispatch(e, kZolOpSetProgramName, 2, 0, const_cast<char*>("  Spaced Out  ")), 1);
    std::memset(name, 0, sizeof(name));
    dispatch(e, kZolOpGetProgramName, 0, 0, name);
    // Leading and trailing spaces survive; the name is stored without trimming.
    EXPECT_STREQ(name, "  Spaced Out  ");
    // 30 characters go in: 26 letters and 4 digits. The first 27 remain, which is the alphabet and
    // the "0".
    dispatch(e, kZolOpSetProgramName, 2, 0, const_cast<char*>("abcdefghijklmnopqrstuvwxyz0123"));
    std::memset(name, 0, sizeof(name));
    dispatch(e, kZolOpGetProgramName, 0, 0, name);
    EXPECT_STREQ(name, "abcdefghijklmnopqrstuvwxyz0");
    EXPECT_EQ(dispatch(e, kZolOpSetProgramName, 9, 0, const_cast<char*>("nowhere")), 0);

    std::vector<ZolInstrumentLogEntry> renames = entriesOf(log(), kZolLogDispatch, kZolOpSetProgramName);
    // Three entries, although the rename of program 9 was refused: the log records requests, not
    // successes.
    ASSERT_EQ(renames.size(), 3u);
    EXPECT_EQ(renames[0].index, 2);
    EXPECT_STREQ(renames[0].text, "  Spaced Out  ");
    std::vector<ZolInstrumentLogEntry> reads = entriesOf(log(), kZolLogDispatch, kZolOpGetProgramName);
    // For a read request the log holds the text the effect gave back, here already cut.
    EXPECT_STREQ(reads.back().text, "abcdefghijklmnopqrstuvwxyz0");
}

TEST_F(InstrumentDispatcher, ProgramNameRequestCanBeRefused)
{
    ZolEffect* e = create("programName.answer=-1");
    ASSERT_NE(e, nullptr);
    char name[kZolProgramNameBufferSize];
    std::memset(name, 0, sizeof(name));
    EXPECT_EQ(dispatch(e, kZolOpGetProgramName, 0, 0, name), -1);
    // Along with the refusal the buffer stays an empty string, so a host that ignores the answer
    // finds no name.
    EXPECT_EQ(name[0], 0);
}

TEST_F(InstrumentDispatcher, ParametersBelongToTheCurrentProgram)
{
    ZolEffect* e = create("parameters=7");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getParameter(e, 0), 0.75f);
    // The two parameters beyond the usual five start at 0.
    EXPECT_EQ(e->getParameter(e, 6), 0.0f);
    e->setParameter(e, 0, 0.25f);
    e->setParameter(e, 6, 0.5f);
    EXPECT_EQ(e->getParameter(e, 0), 0.25f);
    EXPECT_EQ(e->getParameter(e, 6), 0.5f);
    // Out of range: ignored, reads 0.
    e->setParameter(e, 7, 0.5f);
    EXPECT_EQ(e->getParameter(e, 7), 0.0f);

    dispatch(e, kZolOpSetProgram, 0, 1);
    EXPECT_EQ(e->getParameter(e, 0), 0.75f);
    // Program 1 has a starting value of its own here; the editor test sees 0.5 for the same
    // parameter in program 0.
    EXPECT_EQ(e->getParameter(e, 1), 0.125f);
    dispatch(e, kZolOpSetProgram, 0, 0);
    // The change made earlier was kept with program 0 while program 1 was current.
    EXPECT_EQ(e->getParameter(e, 0), 0.25f);

    std::vector<ZolInstrumentLogEntry> sets = entriesOf(log(), kZolLogSetParameter);
    // The ignored write to index 7 counts as the third entry.
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_EQ(sets[1].index, 6);
    EXPECT_EQ(sets[1].opt, 0.5f);
    std::vector<ZolInstrumentLogEntry> gets = entriesOf(log(), kZolLogGetParameter);
    ASSERT_FALSE(gets.empty());
    EXPECT_EQ(gets.back().index, 0);
    // For a read, opt holds the value that was returned.
    EXPECT_EQ(gets.back().opt, 0.25f);
}

TEST_F(InstrumentDispatcher, OutputPropertiesByDefaultAreStereoPairsAndAMonoRest)
{
    ZolEffect* e = create("outputs=5");
    ASSERT_NE(e, nullptr);
    struct Expected
    {
        const char* label;
        int32_t flags;
        int32_t arrangement;
    };
    // The left output of a pair carries the stereo flag and the arrangement; the right one still
    // answers 1 but has neither. With five outputs, the last has no partner and becomes mono.
    const Expected expected[5] = {
        {"Main L", kZolOutputStereo | kZolOutputArrangementValid, kZolSpeakersLR},
        {"Main R", 0, 0},
        {"Aux 1 L", kZolOutputStereo | kZolOutputArrangementValid, kZolSpeakersLR},
        {"Aux 1 R", 0, 0},
        {"Sub", kZolOutputArrangementValid, kZolSpeakersMono},
    };
    for (int32_t i = 0; i < 5; i++)
    {
        ZolOutputProperties p;
        std::memset(&p, 0, sizeof(p));
        EXPECT_EQ(dispatch(e, kZolOpGetOutputProperties, i, 0, &p), 1) << i;
        EXPECT_STREQ(p.label, expected[i].label);
        EXPECT_EQ(p.flags, expected[i].flags) << i;
        EXPECT_EQ(p.speakerArrangement, expected[i].arrangement) << i;
    }
    ZolOutputProperties p;
    std::memset(&p, 0, sizeof(p));
    EXPECT_EQ(dispatch(e, kZolOpGetOutputProperties, 5, 0, &p), 0);
    EXPECT_EQ(dispatch(e, kZolOpGetOutputProperties, -1, 0, &p), 0);
    // Neither refused index, one past the end and -1, may have written a label.
    EXPECT_EQ(p.label[0], 0);
}

TEST_F(InstrumentDispatcher, OutputPropertiesFollowTheSwitches)
{
    // The two literals join into one string, so the first must end with a semicolon to keep the
    // flags entry apart from the arrangement entry.
    ZolEffect* e = create("outputs=6; out.0.answer=0; out.1.label=; out.1.answer=3; out.2.flags=4;"
                          "out.2.arrangement=15; out.2.label=Surround; out.4.arrangement=16");
    ASSERT_NE(e, nullptr);
    ZolOutputProperties p;
    std::memset(&p, 0, sizeof(p));
    EXPECT_EQ(dispatch(e, kZolOpGetOutputProperties, 0, 0, &p), 0);
    ZolOutputProperties zero;
    std::memset(&zero, 0, sizeof(zero));
    EXPECT_EQ(std::memcmp(&p, &zero, sizeof(p)), 0) << "an output that answers 0 leaves the record untouched";

    // The number from the switch comes back unchanged, so callers cannot assume that the answer is
    // just 0 or 1.
    EXPECT_EQ(dispatch(e, kZolOpGetOutputProperties, 1, 0, &p), 3);
    EXPECT_STREQ(p.label, "");

    std::memset(&p, 0, sizeof(p));
    EXPECT_EQ(dispatch(e, kZolOpGetOutputProperties, 2, 0, &p), 1);
    EXPECT_STREQ(p.label, "Surround");
    // The switch replaces the flags as a whole: the stereo flag this output would have by default
    // is gone.
    EXPECT_EQ(p.flags, kZolOutputArrangementValid);
    EXPECT_EQ(p.speakerArrangement, kZolSpeakersLRCLfeLsRs);

    std::memset(&p, 0, sizeof(p));
    dispatch(e, kZolOpGetOutputProperties, 4, 0, &p);
    EXPECT_EQ(p.speakerArrangement, 16);
    // Only the arrangement was switched here, so the flags keep the default for the left side of a
    // pair.
    EXPECT_EQ(p.flags, kZolOutputStereo | kZolOutputArrangementValid);

    std::vector<ZolInstrumentLogEntry> asks = entriesOf(log(), kZolLogDispatch, kZolOpGetOutputProperties);
    ASSERT_EQ(asks.size(), 4u);
    EXPECT_STREQ(asks[2].text, "Surround");
    // For this request the log puts the flags in words[0] and the arrangement in words[1].
    EXPECT_EQ(asks[2].words[0], kZolOutputArrangementValid);
    EXPECT_EQ(asks[2].words[1], 15);
}

TEST_F(InstrumentDispatcher, SuspendResumeIdleKeysAndEffectName)
{
    ZolEffect* e = create("key.answer=1");
    ASSERT_NE(e, nullptr);
    // The value is 1 to resume and 0 to suspend, the opposite sense of the suspended field in the
    // state.
    dispatch(e, kZolOpSuspendResume, 0, 1);
    EXPECT_EQ(state(e).suspended, 0);
    dispatch(e, kZolOpSuspendResume, 0, 0);
    EXPECT_EQ(state(e).suspended, 1);

    dispatch(e, kZolOpIdle);
    dispatch(e, kZolOpIdle);
    EXPECT_EQ(state(e).idleCalls, 2);

    EXPECT_EQ(dispatch(e, kZolOpEditorKeyDown, 'a', 0x41, nullptr, 8.0f), 1);
    std::vector<ZolInstrumentLogEntry> keys = entriesOf(log(), kZolLogDispatch, kZolOpEditorKeyDown);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].index, 'a');
    EXPECT_EQ(keys[0].value, 0x41);
    EXPECT_EQ(keys[0].opt, 8.0f);

    char text[256];
    // Filled with nonzero bytes so that the string comparison also proves that the effect wrote
    // the terminator.
    std::memset(text, 0x55, sizeof(text));
    EXPECT_EQ(dispatch(e, kZolOpGetEffectName, 0, 0, text), 1);
    EXPECT_STREQ(text, "Zol Test Synth");

    configure("effectName=A name much longer than thirty-one characters; key.answer=0");
    std::memset(text, 0x55, sizeof(text));
    dispatch(e, kZolOpGetEffectName, 0, 0, text);
    // The configured name has 45 characters; 31 are kept, and with the terminator the effect fills
    // 32 bytes.
    EXPECT_EQ(std::strlen(text), 31u);
    EXPECT_EQ(dispatch(e, kZolOpEditorKeyDown, 'a', 0x41), 0);

    configure("effectName.answer=0");
    std::memset(text, 0, sizeof(text));
    EXPECT_EQ(dispatch(e, kZolOpGetEffectName, 0, 0, text), 0);
    EXPECT_EQ(text[0], 0);
}

TEST_F(InstrumentDispatcher, VendorRequests)
{
    ZolEffect* e = create("vendor.?Hel=0; vendor.SADB=7");
    ASSERT_NE(e, nullptr);
    struct Case
    {
        int32_t index, value, answer;
    };
    // A switch is keyed by the four characters of the request value: "?Hel" turns help off and
    // "SADB" sets the answer 7. Requests without a switch answer 1, and an unfamiliar index gets 0
    // even for a value that is otherwise known.
    const Case cases[] = {
        {kZolVendorIndex, kZolVendorHasHelp, 0},        {kZolVendorIndex, kZolVendorHasAbout, 1},
        {kZolVendorIndex, kZolVendorHasDefaultBank, 1}, {kZolVendorIndex, kZolVendorSaveDefaultBank, 7},
        {kZolVendorIndex, kZolVendorShowAbout, 1},      {0x12345678, kZolVendorHasAbout, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dispatch(e, kZolOpVendorSpecific, c.index, c.value), c.answer) << std::hex << c.value;

    // The wheel turns the volume.
    EXPECT_EQ(dispatch(e, kZolOpVendorSpecific, kZolVendorIndex, kZolVendorWheel, nullptr, -25.0f), 1);
    // Volume starts at 0.75 and a wheel value of -25 takes off 0.25, a hundredth for each unit.
    EXPECT_EQ(e->getParameter(e, 0), 0.5f);
    configure("vendor=0");
    // The same question was answered 1 above, so the general switch overrides the default answer.
    EXPECT_EQ(dispatch(e, kZolOpVendorSpecific, kZolVendorIndex, kZolVendorHasAbout), 0);
}

TEST_F(InstrumentDispatcher, UnknownOpcodesAnswerZeroAndCloseEndsTheEffect)
{
    ZolEffect* e = create();
    ASSERT_NE(e, nullptr);
    for (int32_t op : {6, 26, 49, 99, -1})
        EXPECT_EQ(dispatch(e, op, 1, 2, nullptr, 3.0f), 0) << op;
    // Program 4 is selected so that the 0 after closing differs from what an open effect would
    // answer.
    dispatch(e, kZolOpSetProgram, 0, 4);
    dispatch(e, kZolOpClose);
    EXPECT_EQ(state(e).closed, 1);
    EXPECT_EQ(dispatch(e, kZolOpGetProgram), 0);
    std::vector<ZolInstrumentLogEntry> after = entriesOf(log(), kZolLogDispatch, kZolOpGetProgram);
    ASSERT_EQ(after.size(), 1u) << "calls after close are still logged";
    // Both tests that send kZolOpClose themselves empty this list afterwards; a new test that
    // closes by hand should do the same.
    made.clear();
}

} // namespace
} // namespace instrument_test
