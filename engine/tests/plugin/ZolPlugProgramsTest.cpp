// Program and bank files in memory: the exact bytes, round trips of both kinds, the plug-in's say on
// what it takes, and files that are damaged or lie about their sizes.
#include "engine/tests/plugin/ZolPlugProgramsTestSupport.h"

#include "core/CmCString.h"
#include "core/CmRef.h"

#include <cstring>

namespace zolplug_test {
namespace {

// Four different bytes, so an identifier written in the wrong byte order shows in the byte
// comparisons.
const int32_t kTestId = 0x11223344;

// Builds plug-ins from a configuration string and looks at what reached them. A test may hold
// several plug-ins over one log, so calls and setParameterCalls pick out the entries of a single
// instance. Values are set in the selected program, so a program has to be selected before it is
// filled.
class ZolPlugPrograms : public ZolPlugFixture
{
protected:
    // A plug-in of parameter programs (flags 16) or of chunks (flags 48).
    ZolPlug* loadPlug(bool chunks, int32_t programs, int32_t parameters, int32_t id = kTestId, int32_t version = 7)
    {
        // The defaults of identifier and version are what the byte tests expect in the headers,
        // kTestId and 7. Tests that need a foreign or newer plug-in pass their own, such as
        // 0x0BADF00D or version 4.
        std::string config = "flags=" + std::to_string(chunks ? 48 : 16) + ";programs=" + std::to_string(programs) +
                             ";parameters=" + std::to_string(parameters) + ";pluginId=" + std::to_string(id) +
                             ";version=" + std::to_string(version);
        return load(config.c_str());
    }
    // Gives program p of the plug-in the values base + p + i / 10 and the name "Prog p".
    void fillPrograms(ZolPlug* plug)
    {
        // Program 1 with three parameters gets 1.0, 1.1 and 1.2, so a value read back tells which
        // program and which parameter it came from.
        const ZolEffect* e = plug->getEffect();
        for (int32_t p = 0; p < e->programCount; p++) {
            plug->setProgram(p);
            std::vector<float> values;
            for (int32_t i = 0; i < e->parameterCount; i++)
                values.push_back(float(p) + float(i) / 10.0f);
            setParameters(plug, values);
            plug->setProgramName(p, ("Prog " + std::to_string(p)).c_str());
        }
        // Leaves program 0 selected, so a writeProgramOf that follows without another setProgram
        // writes program 0.
        plug->setProgram(0);
    }
    std::vector<int32_t> calls(ZolPlug* plug) { return dispatchedOpcodes(log(), instance(plug)); }
    // Passes -1 where the dispatch queries name an opcode: a parameter call is found by its kind
    // and has its parameter number in index.
    size_t setParameterCalls(ZolPlug* plug) { return entriesOf(log(), kZolLogSetParameter, -1, instance(plug)).size(); }
};

// Seven words of head (28 bytes), 28 bytes of name and 4 for each of the three values make 68. The
// writer answers the number of parameters.
TEST_F(ZolPlugPrograms, ParameterProgramBytes)
{
    ZolPlug* plug = loadPlug(false, 4, 3);
    ASSERT_NE(plug, nullptr);
    setParameters(plug, {0.25f, 0.5f, -0.75f});
    plug->setProgramName(plug->getProgram(), "Bright Keys");
    int32_t result = 0;
    Bytes file = writeProgramOf(plug, &result);
    EXPECT_EQ(result, 3);

    Bytes expected;
    putTag(expected, "CcnK");
    // The size leaves out the tag and the size word itself: 68 - 8 = 60.
    putWord(expected, 60);
    putTag(expected, "FxCk");
    putWord(expected, 1);
    putWord(expected, kTestId);
    putWord(expected, 7);
    putWord(expected, 3);
    putName(expected, "Bright Keys");
    putFloat(expected, 0.25f);
    putFloat(expected, 0.5f);
    putFloat(expected, -0.75f);
    ASSERT_EQ(expected.size(), 68u);
    EXPECT_EQ(file, expected);
}

TEST_F(ZolPlugPrograms, ParameterBankBytes)
{
    ZolPlug* plug = loadPlug(false, 2, 3);
    ASSERT_NE(plug, nullptr);
    fillPrograms(plug);
    plug->setProgram(1);
    int32_t result = 0;
    Bytes file = writeBankOf(plug, &result);
    EXPECT_EQ(result, 2);
    // The head of 28 bytes and 128 zero bytes make 156, and two programs of 68 bytes follow: 156 +
    // 2 * 68 = 292. The bank's size word is again 8 less, 284.
    ASSERT_EQ(file.size(), 292u);

    Bytes expected;
    putTag(expected, "CcnK");
    putWord(expected, 284);
    putTag(expected, "FxBk");
    putWord(expected, 1);
    putWord(expected, kTestId);
    putWord(expected, 7);
    putWord(expected, 2);
    expected.resize(expected.size() + 128, 0);
    // Each program stands in the bank just as in a file of its own, with tag, size and identifier.
    // Its values come from the same float expression as in fillPrograms, so the bytes match
    // exactly.
    for (int32_t p = 0; p < 2; p++) {
        putTag(expected, "CcnK");
        putWord(expected, 60);
        putTag(expected, "FxCk");
        putWord(expected, 1);
        putWord(expected, kTestId);
        putWord(expected, 7);
        putWord(expected, 3);
        putName(expected, ("Prog " + std::to_string(p)).c_str());
        for (int32_t i = 0; i < 3; i++)
            putFloat(expected, float(p) + float(i) / 10.0f);
    }
    EXPECT_EQ(file, expected);
    // The program selected before is selected again.
    EXPECT_EQ(plug->getProgram(), 1);
}

// The 30 characters do not fit the name field of 28 bytes, whose last byte stays zero. The field
// begins at 28, so the characters kept fill bytes 28 to 54 and the zero stands at 55.
TEST_F(ZolPlugPrograms, LongNameKeepsItsFirst27Characters)
{
    ZolPlug* plug = loadPlug(false, 1, 1);
    ASSERT_NE(plug, nullptr);
    plug->setProgramName(0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
    Bytes file = writeProgramOf(plug);
    ASSERT_EQ(file.size(), 60u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[28]), 27), "ABCDEFGHIJKLMNOPQRSTUVWXYZ0");
    EXPECT_EQ(file[55], 0);
}

TEST_F(ZolPlugPrograms, ParameterProgramRoundTrip)
{
    ZolPlug* plug = loadPlug(false, 4, 3);
    ASSERT_NE(plug, nullptr);
    setParameters(plug, {0.1f, 0.2f, 0.3f});
    plug->setProgramName(plug->getProgram(), "Saved");
    Bytes file = writeProgramOf(plug);
    // Other values and another name, so that the saved ones can only come back from the file.
    setParameters(plug, {0.9f, 0.9f, 0.9f});
    plug->setProgramName(plug->getProgram(), "Changed");

    hook()->clearLog();
    int64_t position = 0;
    EXPECT_EQ(readProgramFrom(plug, file, &position), 1);
    EXPECT_EQ(position, int64_t(file.size()));
    EXPECT_EQ(parametersOf(plug), std::vector<float>({0.1f, 0.2f, 0.3f}));
    CmCString name;
    plug->getProgramName(name);
    EXPECT_STREQ(name.text(), "Saved");

    // The log is taken after getProgramName above, so that call's own opcode closes the expected
    // list.
    std::vector<ZolInstrumentLogEntry> all = log();
    // Parameter calls and opcodes go into one list to show their order among each other. Adding
    // 1000 keeps parameter 2, listed as 1002, apart from an opcode.
    std::vector<int32_t> order;
    for (const ZolInstrumentLogEntry& e : all)
        if (e.instance == instance(plug) && (e.kind == kZolLogDispatch || e.kind == kZolLogSetParameter))
            order.push_back(e.kind == kZolLogSetParameter ? 1000 + e.index : e.opcode);
    // The plug-in is asked about the program first; the name and the values then have to arrive
    // between the begin and the end of setting a program.
    EXPECT_EQ(order, std::vector<int32_t>({kZolOpBeginLoadProgram, kZolOpBeginSetProgram, kZolOpGetProgram,
                                           kZolOpSetProgramName, 1000, 1001, 1002, kZolOpEndSetProgram,
                                           kZolOpGetProgramName}));
    // The question carries the identifier, version and parameter count as the file has them, so
    // the plug-in can judge before anything in it changes.
    std::vector<ZolInstrumentLogEntry> ask = entriesOf(all, kZolLogDispatch, kZolOpBeginLoadProgram);
    ASSERT_EQ(ask.size(), 1u);
    EXPECT_EQ(ask[0].words[0], 1);
    EXPECT_EQ(ask[0].words[1], kTestId);
    EXPECT_EQ(ask[0].words[2], 7);
    EXPECT_EQ(ask[0].words[3], 3);
    EXPECT_EQ(ask[0].zeroTail, 1);
}

// The chunk is followed by size and hash all the way: what the plug-in handed out, what stands in
// the file and what the plug-in is handed back must agree.
TEST_F(ZolPlugPrograms, ChunkProgramAndBankRoundTrip)
{
    ZolPlug* plug = loadPlug(true, 3, 2);
    ASSERT_NE(plug, nullptr);
    fillPrograms(plug);
    struct Kind
    {
        bool bank;
        // A program has 56 bytes and a bank 156 before the word that holds the chunk's size, which
        // gives 60 and 160.
        size_t head;  // bytes before the chunk data
    } kinds[] = {{false, 60}, {true, 160}};
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.bank ? "bank" : "program");
        hook()->clearLog();
        int32_t size = 0;
        Bytes file = k.bank ? writeBankOf(plug, &size) : writeProgramOf(plug, &size);
        std::vector<ZolInstrumentLogEntry> gets = entriesOf(log(), kZolLogDispatch, kZolOpGetChunk);
        ASSERT_EQ(gets.size(), 1u);
        // Index and value tell the plug-in what is wanted: 1 for a single program, 0 for the whole
        // bank.
        EXPECT_EQ(gets[0].index, k.bank ? 0 : 1);
        EXPECT_EQ(gets[0].value, k.bank ? 0 : 1);
        ASSERT_GT(size, 0);
        EXPECT_EQ(size, gets[0].dataSize);
        ASSERT_EQ(file.size(), k.head + size_t(size));
        EXPECT_EQ(wordAt(file, 4), uint32_t(file.size() - 8));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[8]), 4), k.bank ? "FBCh" : "FPCh");
        // The word at 24 counts programs in a bank, here 3, and parameters in a program, here 2,
        // although a chunk follows instead of single values.
        EXPECT_EQ(wordAt(file, 24), uint32_t(k.bank ? 3 : 2));
        EXPECT_EQ(wordAt(file, k.head - 4), uint32_t(size));
        EXPECT_EQ(hashOf(&file[k.head], size_t(size)), gets[0].dataHash);

        std::vector<float> before = parametersOf(plug);
        // Moves both parameters away from the saved state, so that finding the values of before
        // again shows that the chunk was taken.
        setParameters(plug, {7.0f, 7.0f});
        hook()->clearLog();
        int64_t position = 0;
        EXPECT_EQ(k.bank ? readBankFrom(plug, file, &position) : readProgramFrom(plug, file, &position), 1);
        EXPECT_EQ(position, int64_t(file.size()));
        EXPECT_EQ(parametersOf(plug), before);
        std::vector<ZolInstrumentLogEntry> sets = entriesOf(log(), kZolLogDispatch, kZolOpSetChunk);
        ASSERT_EQ(sets.size(), 1u);
        EXPECT_EQ(sets[0].index, k.bank ? 0 : 1);
        EXPECT_EQ(sets[0].value, size);
        EXPECT_EQ(sets[0].dataHash, gets[0].dataHash);
        EXPECT_EQ(sets[0].result, 1);
        // A program's chunk is handed over between the begin and the end of setting a program,
        // after the name. A bank's chunk goes over without that bracket.
        if (!k.bank)
            EXPECT_EQ(calls(plug), std::vector<int32_t>({kZolOpBeginLoadProgram, kZolOpBeginSetProgram,
                                                         kZolOpGetProgram, kZolOpSetProgramName, kZolOpSetChunk,
                                                         kZolOpEndSetProgram}));
        else
            EXPECT_EQ(calls(plug), std::vector<int32_t>({kZolOpBeginLoadBank, kZolOpSetChunk}));
    }
}

TEST_F(ZolPlugPrograms, EmptyChunksAreWrittenEmptyAndNeverHandedBack)
{
    ZolPlug* plug = loadPlug(true, 2, 2);
    ASSERT_NE(plug, nullptr);
    for (const char* mode : {"negative", "zero", "null"}) {
        SCOPED_TRACE(mode);
        configure((std::string("chunk=") + mode).c_str());
        // Starts at -1 so that the first 0 expected below has to come from the writer.
        int32_t size = -1;
        Bytes program = writeProgramOf(plug, &size);
        EXPECT_EQ(size, 0);
        ASSERT_EQ(program.size(), 60u);
        // 60 bytes less the 8 of tag and size. The chunk's own size word is still written, as 0,
        // so an empty chunk leaves the head at its full length.
        EXPECT_EQ(wordAt(program, 4), 52u);
        EXPECT_EQ(wordAt(program, 56), 0u);
        Bytes bank = writeBankOf(plug, &size);
        EXPECT_EQ(size, 0);
        ASSERT_EQ(bank.size(), 160u);
        EXPECT_EQ(wordAt(bank, 156), 0u);

        // With normal chunks again, it is the reader that holds back the empty ones: both reads
        // answer 1, yet no chunk is handed over.
        configure("chunk=normal");
        hook()->clearLog();
        EXPECT_EQ(readProgramFrom(plug, program), 1);
        EXPECT_EQ(readBankFrom(plug, bank), 1);
        EXPECT_TRUE(entriesOf(log(), kZolLogDispatch, kZolOpSetChunk).empty());
        // The program read still goes through to its end request, while the bank read sends none,
        // hence one in all.
        EXPECT_EQ(entriesOf(log(), kZolLogDispatch, kZolOpEndSetProgram).size(), 1u);
    }
    // A fault inside the plug-in while it hands out its chunk fails the write.
    configure("fault.op.23=av");
    int32_t size = 0;
    writeProgramOf(plug, &size);
    // -1 tells a failed write from an empty chunk, which answers 0.
    EXPECT_EQ(size, -1);
}

TEST_F(ZolPlugPrograms, ChunkShorterThanItsClaimFailsTheWriter)
{
    // The plug-in claims 4096 bytes where its memory ends after 16: copying them faults, and the fault
    // fails the write instead of the host.
    ZolPlug* plug = loadPlug(true, 2, 2);
    ASSERT_NE(plug, nullptr);
    configure("chunk=overlong");
    int32_t result = 0;
    writeProgramOf(plug, &result);
    EXPECT_EQ(result, -1);
    // Cleared so that the -1 of the first write cannot pass for the answer of the second.
    result = 0;
    writeBankOf(plug, &result);
    EXPECT_EQ(result, -1);
}

TEST_F(ZolPlugPrograms, FaultWhileTakingAChunkEndsTheRead)
{
    for (const char* kind : {"raise", "av"}) {
        SCOPED_TRACE(kind);
        for (bool bank : {false, true}) {
            // The plug-in of the previous pass ended up faulted, so each pass resets the hook and
            // loads a new one.
            hook()->reset();
            ZolPlug* plug = loadPlug(true, 2, 2);
            ASSERT_NE(plug, nullptr);
            // Written before the fault is set, so that the read is what runs into it.
            const Bytes file = bank ? writeBankOf(plug) : writeProgramOf(plug);
            configure((std::string("fault.op.24=") + kind).c_str());
            hook()->clearLog();
            // -1 keeps a fault apart from a refused file, which answers 0, and from an applied
            // one, which answers 1.
            EXPECT_EQ(bank ? readBankFrom(plug, file) : readProgramFrom(plug, file), -1);
            // Nothing reached the plug-in after the fault: no end request.
            EXPECT_EQ(log().back().kind, kZolLogFault);
            EXPECT_TRUE(plug->isFaulted());
        }
    }
}

// The plug-in's answer to opcode 76 is weighed with the host's comparison of identifiers: 0 leaves
// the decision to the host, 1 accepts in spite of a foreign identifier and -1 refuses even an own
// program. The question comes after the checks of tag and kind, so an answer of 1 cannot bring in
// a chunk program, a bank or a file with a wrong tag.
TEST_F(ZolPlugPrograms, PluginDecidesOnProgramsOfOthers)
{
    ZolPlug* plug = loadPlug(false, 4, 3);
    ZolPlug* other = loadPlug(false, 4, 3, 0x0BADF00D);
    ZolPlug* chunky = loadPlug(true, 4, 3);
    ASSERT_TRUE(plug && other && chunky);
    setParameters(other, {0.5f, 0.5f, 0.5f});
    // The foreign file holds 0.5 three times and the own one 0.1 to 0.3. The loop's 0.9 is in
    // neither, so the values found afterwards tell whether a file was applied and which.
    Bytes foreign = writeProgramOf(other);
    setParameters(plug, {0.1f, 0.2f, 0.3f});
    Bytes own = writeProgramOf(plug);
    Bytes chunkProgram = writeProgramOf(chunky);
    Bytes bank = writeBankOf(plug);
    Bytes wrongTag = own;
    wrongTag[0] = 'X';

    struct Case
    {
        const char* what;
        const char* answer76;
        const Bytes* file;
        // A parameter program that the plug-in refuses answers 0, unlike a refused chunk program,
        // which answers 1 in TheHostsOwnRefusalOfAChunkAnswersZero.
        int32_t result;
        bool asked;  // the plug-in saw opcode 76
    } cases[] = {
        {"other identifier", "0", &foreign, 0, true},
        {"other identifier, plug-in accepts", "1", &foreign, 1, true},
        {"own identifier, plug-in refuses", "-1", &own, 0, true},
        {"chunk program for parameter programs", "1", &chunkProgram, 0, false},
        {"bank as program", "1", &bank, 0, false},
        {"wrong tag", "1", &wrongTag, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        configure((std::string("answer.76=") + c.answer76).c_str());
        setParameters(plug, {0.9f, 0.9f, 0.9f});
        hook()->clearLog();
        int64_t position = 0;
        EXPECT_EQ(readProgramFrom(plug, *c.file, &position), c.result);
        std::vector<int32_t> seen = calls(plug);
        EXPECT_EQ(!seen.empty() && seen[0] == kZolOpBeginLoadProgram, c.asked);
        if (c.result == 0) {
            EXPECT_EQ(parametersOf(plug), std::vector<float>({0.9f, 0.9f, 0.9f}));
            EXPECT_EQ(seen.size(), c.asked ? 1u : 0u);
            EXPECT_EQ(setParameterCalls(plug), 0u);
            // A program refused after the question has been read to its end, so the stream stands
            // behind it. Where nothing was asked, the position is left open.
            if (c.asked) {
                EXPECT_EQ(position, int64_t(c.file->size()));
            }
        } else
            EXPECT_EQ(parametersOf(plug), std::vector<float>({0.5f, 0.5f, 0.5f}));
    }
}

TEST_F(ZolPlugPrograms, ValuesBeyondTheParametersAreSkipped)
{
    // Identifier and version are the same, so the sole difference is the count, 5 against 3, and
    // for a program that is no reason to refuse.
    ZolPlug* writer = loadPlug(false, 1, 5);
    ZolPlug* reader = loadPlug(false, 1, 3);
    ASSERT_TRUE(writer && reader);
    setParameters(writer, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f});
    Bytes file = writeProgramOf(writer);
    Bytes twice = file;
    // One file is 56 + 5 * 4 = 76 bytes. With a second copy behind it, position 76 shows that the
    // two surplus values were passed over and that the reader stopped at the end of the first
    // program.
    twice.insert(twice.end(), file.begin(), file.end());
    hook()->clearLog();
    int64_t position = 0;
    EXPECT_EQ(readProgramFrom(reader, twice, &position), 1);
    EXPECT_EQ(position, int64_t(file.size()));
    EXPECT_EQ(parametersOf(reader), std::vector<float>({0.1f, 0.2f, 0.3f}));
    std::vector<ZolInstrumentLogEntry> sets = entriesOf(log(), kZolLogSetParameter, -1, instance(reader));
    ASSERT_EQ(sets.size(), 3u);
    for (size_t i = 0; i < sets.size(); i++)
        EXPECT_EQ(sets[i].index, int32_t(i));
}

// Opcode 75 asks about a bank as opcode 76 does about a program. With the answer 0 the host
// refuses a newer version, more programs or another identifier; with 1 the bank is applied as far
// as the reader has programs. A chunk bank is refused here even when the answer is 1.
TEST_F(ZolPlugPrograms, PluginDecidesOnBanks)
{
    ZolPlug* reader = loadPlug(false, 2, 2, kTestId, 3);
    ZolPlug* newer = loadPlug(false, 2, 2, kTestId, 4);
    ZolPlug* bigger = loadPlug(false, 4, 2, kTestId, 3);
    ZolPlug* other = loadPlug(false, 2, 2, 0x0BADF00D, 3);
    ZolPlug* chunky = loadPlug(true, 2, 2, kTestId, 3);
    ASSERT_TRUE(reader && newer && bigger && other && chunky);
    // The chunky plug-in is left out: its bank is refused for its kind, so the values in it do not
    // matter.
    for (ZolPlug* p : {newer, bigger, other})
        fillPrograms(p);
    Bytes fromNewer = writeBankOf(newer);
    Bytes fromBigger = writeBankOf(bigger);
    Bytes fromOther = writeBankOf(other);
    Bytes chunkBank = writeBankOf(chunky);
    struct Case
    {
        const char* what;
        const char* answer75;
        const Bytes* file;
        int32_t result;
        // How many of the reader's programs take values from the file. The bank of four programs
        // gives 2, as the reader has no more.
        int32_t programsApplied;
    } cases[] = {
        {"newer version", "0", &fromNewer, 0, 0},
        {"newer version, plug-in accepts", "1", &fromNewer, 1, 2},
        {"more programs", "0", &fromBigger, 0, 0},
        {"more programs, plug-in accepts", "1", &fromBigger, 1, 2},
        {"other identifier", "0", &fromOther, 0, 0},
        {"plug-in refuses", "-1", &fromNewer, 0, 0},
        {"chunk bank for parameter programs", "1", &chunkBank, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        configure((std::string("answer.75=") + c.answer75).c_str());
        // None of the filled banks holds 9.0, so a program that still has it was not written to.
        for (int32_t p = 0; p < 2; p++) {
            reader->setProgram(p);
            setParameters(reader, {9.0f, 9.0f});
        }
        reader->setProgram(1);
        hook()->clearLog();
        int64_t position = 0;
        EXPECT_EQ(readBankFrom(reader, *c.file, &position), c.result);
        if (c.result == 0) {
            // A refused bank is passed over whole, so the stream stands behind it.
            EXPECT_EQ(position, int64_t(c.file->size()));
        }
        // Two parameters for each program applied: the accepted bank of four programs makes 4
        // calls, not 8.
        EXPECT_EQ(setParameterCalls(reader), size_t(2 * c.programsApplied));
        // Programs beyond the plug-in's own are never selected; the selection comes back.
        for (const ZolInstrumentLogEntry& e : entriesOf(log(), kZolLogDispatch, kZolOpSetProgram, instance(reader)))
            EXPECT_LT(e.value, 2);
        // Checked before the loop below, which selects programs itself.
        EXPECT_EQ(reader->getProgram(), 1);
        for (int32_t p = 0; p < 2; p++) {
            reader->setProgram(p);
            std::vector<float> expected = p < c.programsApplied ? std::vector<float>({float(p), float(p) + 0.1f})
                                                                : std::vector<float>({9.0f, 9.0f});
            EXPECT_EQ(parametersOf(reader), expected) << p;
        }
    }
}

// A whole bank whose program is refused stops there, the selection coming back; a program chunk in a bank
// that the plug-in itself refuses answers 1, and the bank reads on. (A damaged program refuses the whole
// bank: DamagedFilesAreRefusedUntouched.)
TEST_F(ZolPlugPrograms, BankStopsAtAProgramThePluginRefuses)
{
    ZolPlug* writer = loadPlug(false, 3, 2);
    ZolPlug* reader = loadPlug(false, 3, 2);
    ASSERT_TRUE(writer && reader);
    fillPrograms(writer);
    Bytes file = writeBankOf(writer);
    // A program of two values takes 56 + 2 * 4 = 64 bytes, behind the bank's 156.
    ASSERT_EQ(file.size(), 156u + 3 * 64);
    // The offset passes the bank's head and the first program, then 16 bytes to the identifier
    // word of the second. The bank's own identifier stays right, so the bank itself is let in and
    // the refusal comes at the program.
    setWordAt(file, 156 + 64 + 16, 0x0BADF00D); // the second program is of another plug-in
    for (int32_t p = 0; p < 3; p++) {
        reader->setProgram(p);
        setParameters(reader, {9.0f, 9.0f});
    }
    reader->setProgram(2);
    // The answer is 1 although the bank stopped early. The third program has the right identifier
    // but is not reached, so it keeps 9.0 like the second.
    EXPECT_EQ(readBankFrom(reader, file), 1);
    EXPECT_EQ(reader->getProgram(), 2);
    std::vector<std::vector<float>> expected = {{0.0f, 0.1f}, {9.0f, 9.0f}, {9.0f, 9.0f}};
    for (int32_t p = 0; p < 3; p++) {
        reader->setProgram(p);
        EXPECT_EQ(parametersOf(reader), expected[size_t(p)]) << p;
    }

    // A bank of three program chunks whose second is of another plug-in: the host's own check refuses it,
    // and the bank stops after the first; when the plug-in itself refuses them all, it reads on through all.
    ZolPlug* chunks = loadPlug(true, 3, 2);
    ASSERT_NE(chunks, nullptr);
    // Put together by hand, because writeBankOf gives a chunk plug-in one chunk for the whole
    // bank, while this test needs separate program chunks under the tag FxBk.
    Bytes bank;
    putTag(bank, "CcnK");
    // Filled in below once the programs are in place, as the length of their chunks is not known
    // yet.
    putWord(bank, 0);
    putTag(bank, "FxBk");
    putWord(bank, 1);
    putWord(bank, kTestId);
    putWord(bank, 7);
    putWord(bank, 3);
    bank.resize(bank.size() + 128, 0);
    for (int32_t p = 0; p < 3; p++) {
        Bytes program = writeProgramOf(chunks);
        if (p == 1)
            setWordAt(program, 16, 0x0BADF00D);
        bank.insert(bank.end(), program.begin(), program.end());
    }
    setWordAt(bank, 4, uint32_t(bank.size() - 8));
    // With 0 the plug-in is asked about the first two programs and handed the first. With -1 it is
    // asked about all three and handed none: its own refusal of a chunk program answers 1, just as
    // success does, so the bank does not stop there.
    struct Case
    {
        const char* answer76;
        size_t asked;
        size_t handed;
    } cases[] = {{"0", 2, 1}, {"-1", 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer76);
        configure((std::string("answer.76=") + c.answer76).c_str());
        hook()->clearLog();
        EXPECT_EQ(readBankFrom(chunks, bank), 1);
        EXPECT_EQ(entriesOf(log(), kZolLogDispatch, kZolOpBeginLoadProgram, instance(chunks)).size(), c.asked);
        EXPECT_EQ(entriesOf(log(), kZolLogDispatch, kZolOpSetChunk, instance(chunks)).size(), c.handed);
    }
}

// Chunk programs and banks: what the host's own checks refuse (another plug-in's identifier, a newer
// plug-in version, more programs than the plug-in has) answers 0 and is not applied, unless the plug-in
// accepts it; the plug-in's own refusal answers 1 and applies nothing; a bank of fewer programs than the
// plug-in has is applied to those it holds.
TEST_F(ZolPlugPrograms, TheHostsOwnRefusalOfAChunkAnswersZero)
{
    ZolPlug* reader = loadPlug(true, 2, 3, kTestId, 3);
    // The twin has the reader's settings and writes the own files, so the reader's programs are
    // free to be reset for each case.
    ZolPlug* twin = loadPlug(true, 2, 3, kTestId, 3);
    ZolPlug* other = loadPlug(true, 2, 3, 0x0BADF00D, 3);
    ZolPlug* newer = loadPlug(true, 2, 3, kTestId, 4);
    ZolPlug* bigger = loadPlug(true, 4, 3, kTestId, 3);
    ZolPlug* smaller = loadPlug(true, 1, 3, kTestId, 3);
    ASSERT_TRUE(reader && twin && other && newer && bigger && smaller);
    for (ZolPlug* p : {twin, other, newer, bigger, smaller})
        fillPrograms(p);
    // fillPrograms left program 0 selected, so both program files hold program 0, with the values
    // 0.0, 0.1 and 0.2.
    const Bytes ownProgram = writeProgramOf(twin), foreignProgram = writeProgramOf(other);
    const Bytes ownBank = writeBankOf(twin), foreignBank = writeBankOf(other), newerBank = writeBankOf(newer),
                biggerBank = writeBankOf(bigger), smallerBank = writeBankOf(smaller);
    const std::vector<float> kept = {9.0f, 9.0f, 9.0f};
    struct Case
    {
        const char* what;
        const Bytes* file;
        bool bank;
        const char* answer; // the plug-in's to opcode 75 or 76
        int32_t result;
        // A program file goes into the selected program, which is 1, so {-1, 0} means that program
        // 1 now holds the file's program 0. A bank goes to the programs of the same numbers: {0,
        // 1} for a whole one, {0, -1} when it holds a single program.
        std::vector<int32_t> from; // what programs 0 and 1 hold afterwards: the file's program, or -1 as kept
    } cases[] = {
        {"program of another plug-in", &foreignProgram, false, "0", 0, {-1, -1}},
        {"program of another plug-in that the plug-in accepts", &foreignProgram, false, "1", 1, {-1, 0}},
        {"own program that the plug-in refuses", &ownProgram, false, "-1", 1, {-1, -1}},
        {"own program", &ownProgram, false, "0", 1, {-1, 0}},
        {"bank of another plug-in", &foreignBank, true, "0", 0, {-1, -1}},
        {"bank of another plug-in that the plug-in accepts", &foreignBank, true, "1", 1, {0, 1}},
        {"bank of a newer version", &newerBank, true, "0", 0, {-1, -1}},
        {"bank of more programs", &biggerBank, true, "0", 0, {-1, -1}},
        {"own bank that the plug-in refuses", &ownBank, true, "-1", 1, {-1, -1}},
        {"bank of fewer programs", &smallerBank, true, "0", 1, {0, -1}},
        {"own bank", &ownBank, true, "0", 1, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        configure((std::string(c.bank ? "answer.75=" : "answer.76=") + c.answer).c_str());
        for (int32_t p = 0; p < 2; p++) {
            ASSERT_TRUE(reader->setProgram(p));
            setParameters(reader, kept);
        }
        ASSERT_TRUE(reader->setProgram(1));
        hook()->clearLog();
        int64_t position = 0;
        EXPECT_EQ(c.bank ? readBankFrom(reader, *c.file, &position) : readProgramFrom(reader, *c.file, &position),
                  c.result);
        // Applied or refused, by the host or by the plug-in, the file is read to its end.
        EXPECT_EQ(position, int64_t(c.file->size()));
        EXPECT_EQ(entriesOf(log(), kZolLogDispatch, c.bank ? kZolOpBeginLoadBank : kZolOpBeginLoadProgram,
                            instance(reader)).size(), 1u);
        // A result of 0 allows the question and no other call. The plug-in's own refusal answers 1
        // and is judged by what the programs hold afterwards.
        if (c.result == 0) {
            EXPECT_EQ(calls(reader).size(), 1u) << "the plug-in was asked, and nothing more";
        }
        for (int32_t p = 0; p < 2; p++) {
            ASSERT_TRUE(reader->setProgram(p));
            const int32_t f = c.from[size_t(p)];
            EXPECT_EQ(parametersOf(reader), f < 0 ? kept : std::vector<float>({float(f), float(f) + 0.1f, float(f) + 0.2f}))
                << p;
        }
    }
}

TEST_F(ZolPlugPrograms, FaultWhileReadingABankEndsTheRead)
{
    ZolPlug* writer = loadPlug(false, 3, 2);
    ASSERT_NE(writer, nullptr);
    fillPrograms(writer);
    Bytes file = writeBankOf(writer);
    // The bank is 156 + 3 * 64 = 348 bytes long. A read that ends in a fault must still leave the
    // stream at 348, right behind the bank, whichever program it broke off in.
    file.insert(file.end(), {1, 2, 3, 4});  // whatever follows the bank
    struct Case
    {
        // Skipping 3 lets through both values of the first program and the first value of the
        // second, so the fourth call faults. In the last two cases the fault is not on a parameter
        // call, and the count of 2 is the first program's two values.
        const char* fault;
        size_t setParameters;  // calls that reached the plug-in, the faulting one included
    } cases[] = {
        {"fault.setParameter=raise;fault.setParameter.skip=3", 4},
        {"fault.setParameter=av;fault.setParameter.skip=0", 1},
        {"fault.op.2=raise;fault.op.2.skip=1", 2},
        {"fault.op.68=av;fault.op.68.skip=0", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // Each case gets a new reader, since the one before has faulted.
        ZolPlug* reader = loadPlug(false, 3, 2);
        ASSERT_NE(reader, nullptr);
        configure(c.fault);
        hook()->clearLog();
        int64_t position = 0;
        EXPECT_EQ(readBankFrom(reader, file, &position), -1);
        EXPECT_EQ(position, int64_t(file.size() - 4));
        EXPECT_EQ(setParameterCalls(reader), c.setParameters);
        // Nothing reached the plug-in after the fault.
        std::vector<ZolInstrumentLogEntry> all = log();
        ASSERT_FALSE(all.empty());
        EXPECT_EQ(all.back().kind, kZolLogFault);
        // Turned off again, so that the next reader is not loaded with this case's fault still
        // set.
        configure("fault.setParameter=none;fault.op.2=none;fault.op.68=none");
    }
}

// Files that lie about their sizes or counts, or end too early: refused before the plug-in is asked.
TEST_F(ZolPlugPrograms, DamagedFilesAreRefusedUntouched)
{
    ZolPlug* params = loadPlug(false, 2, 3);
    ZolPlug* chunks = loadPlug(true, 2, 3);
    ASSERT_TRUE(params && chunks);
    fillPrograms(params);
    fillPrograms(chunks);
    Bytes program = writeProgramOf(params);       // 68 bytes
    Bytes chunkProgram = writeProgramOf(chunks);  // 60 + n
    Bytes bank = writeBankOf(params);             // 292 bytes
    Bytes chunkBank = writeBankOf(chunks);        // 160 + n
    // The size words that end the two heads. The cases move them a few bytes up or down to make
    // them disagree with the rest of the file.
    uint32_t programData = wordAt(chunkProgram, 56);
    uint32_t bankData = wordAt(chunkBank, 156);

    struct Case
    {
        const char* what;
        const Bytes* base;
        bool bank;
        bool chunk;
        size_t offset;     // word to change, or the length to cut to when value is kCut
        uint32_t value;
    };
    // A marker that no case uses as a word to write, so both meanings can share the value field.
    const uint32_t kCut = 0xFFFFFFFEu;
    // Gives a tag as the word that setWordAt writes, so a case can change a tag the same way as a
    // number.
    auto tagWord = [](const char* tag) {
        Bytes b;
        putTag(b, tag);
        return wordAt(b, 0);
    };
    // The intact program has the size 60; with 56 it ends at byte 64 and leaves out its third
    // value. In the bank the second program starts at 156 + 68 = 224, so its size is at 228, its
    // kind at 232 and its count at 248. A bank size of 280 ends the bank at 288, four bytes before
    // its second program does. A chunk's size must agree with the size of the whole, so 4 too few
    // is refused as well as 4 too many.
    Case cases[] = {
        {"program size beyond the file", &program, false, false, 4, 1000},
        {"program size below its values", &program, false, false, 4, 56},
        {"program count beyond the file", &program, false, false, 24, 1000},
        {"program count huge", &program, false, false, 24, 0x40000000},
        {"program count negative", &program, false, false, 24, 0xFFFFFFFF},
        {"program cut short", &program, false, false, 60, kCut},
        {"program cut in its head", &program, false, false, 20, kCut},
        {"chunk size beyond the file", &chunkProgram, false, true, 56, programData + 4},
        {"chunk size below what its own size holds", &chunkProgram, false, true, 56, programData - 4},
        {"chunk size huge", &chunkProgram, false, true, 56, 0x7FFFFFFF},
        {"chunk size negative", &chunkProgram, false, true, 56, 0xFFFFFFF0},
        {"chunk program cut short", &chunkProgram, false, true, chunkProgram.size() - 1, kCut},
        {"bank size beyond the file", &bank, true, false, 4, 10000},
        {"bank count beyond the file", &bank, true, false, 24, 100},
        {"bank count negative", &bank, true, false, 24, 0xFFFFFFFB},
        {"second program count lies", &bank, true, false, 156 + 68 + 24, 1000},
        {"second program size below its values", &bank, true, false, 156 + 68 + 4, 8},
        {"first program overruns the bank", &bank, true, false, 4, 284 - 4},
        {"first program's tag wrong", &bank, true, false, 156, tagWord("XcnK")},
        {"second program's tag wrong", &bank, true, false, 156 + 68, tagWord("CcnX")},
        {"second program of another kind", &bank, true, false, 156 + 68 + 8, tagWord("FxBk")},
        {"second program a chunk in a bank for parameter programs", &bank, true, false, 156 + 68 + 8,
         tagWord("FPCh")},
        {"second program's size past the file", &bank, true, false, 156 + 68 + 4, 1000},
        {"bank cut in its second program", &bank, true, false, 156 + 68 + 30, kCut},
        {"bank cut short", &bank, true, false, 280, kCut},
        {"bank chunk size beyond the file", &chunkBank, true, true, 156, bankData + 1},
        {"bank chunk size below what its own size holds", &chunkBank, true, true, 156, bankData - 4},
        {"bank chunk size huge", &chunkBank, true, true, 156, 0x7FFFFFFF},
        {"bank chunk size negative", &chunkBank, true, true, 156, 0x80000000},
        {"bank chunk cut short", &chunkBank, true, true, chunkBank.size() - 1, kCut},
    };
    // The plug-in would accept every file, so a 0 can only come from the host's own checks.
    configure("answer.75=1;answer.76=1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes file = *c.base;
        if (c.value == kCut)
            file.resize(c.offset);
        else
            setWordAt(file, c.offset, c.value);
        // The plug-in suits the kind of the base file, so that the damage decides and not a
        // mismatch between plug-in and file.
        ZolPlug* plug = c.chunk ? chunks : params;
        plug->setProgram(1);
        std::vector<float> before = parametersOf(plug);
        // Cleared after the selection, whose own request would otherwise count as a call to the
        // plug-in.
        hook()->clearLog();
        int64_t position = 0;
        EXPECT_EQ(c.bank ? readBankFrom(plug, file, &position) : readProgramFrom(plug, file, &position), 0);
        // How far a refused file was read is left open, but the stream must not stand beyond its
        // end.
        EXPECT_LE(position, int64_t(file.size()));
        EXPECT_TRUE(calls(plug).empty());
        EXPECT_EQ(setParameterCalls(plug), 0u);
        EXPECT_EQ(parametersOf(plug), before);
        EXPECT_EQ(plug->getProgram(), 1);
    }
}

// The bytes of a file whose reads fail from one byte on (a share that went away, a bad sector), or whose
// length is more than the process can hold.
class ZolPlugFailingStream : public FMemoryStream
{
    CM_CLASS_UNREGISTERED(ZolPlugFailingStream, FMemoryStream)
public:
    ZolPlugFailingStream(const Bytes& bytes, int64 failAt, int64 claimedLength = -1)
        : failAt(failAt), claimedLength(claimedLength)
    {
        // Fills the stream through the base class and goes back to the start, so that reading
        // begins at the first byte.
        FMemoryStream::write(bytes.data(), int64(bytes.size()));
        rewind();
    }
    int64 read(void* buffer, int64 count) override
    {
        const int64 position = tell();
        if (position >= failAt)
            return -1;
        // A read across failAt gives the bytes before it, and the next read fails: with failAt 60,
        // asking for 8 bytes at 56 yields 4, then -1. The reader thus meets short reads as well as
        // failing ones.
        return FMemoryStream::read(buffer, position + count > failAt ? failAt - position : count);
    }
    int64 seek(int64 offset, int32 mode) override
    {
        // With a claimed length, a seek of mode 2 answers that length and leaves the position
        // where it was. Other seeks, and streams without a claim, go to the base class.
        return mode == 2 && claimedLength >= 0 ? claimedLength : FMemoryStream::seek(offset, mode);
    }

private:
    int64 failAt;
    // Negative when the stream is to tell its true length.
    int64 claimedLength;
};

// Every program and bank form, read from a stream that fails from each byte on or that the process cannot
// hold: the reader answers -1 (told as a file that could not be read) and the plug-in is neither asked
// nor changed. Read whole, each is applied.
TEST_F(ZolPlugPrograms, AFileThatCannotBeReadWholeChangesNothing)
{
    ZolPlug* params = loadPlug(false, 2, 3);
    ZolPlug* chunks = loadPlug(true, 2, 3);
    ASSERT_TRUE(params && chunks);
    fillPrograms(params);
    fillPrograms(chunks);
    struct Case
    {
        const char* what;
        ZolPlug* plug;
        bool bank;
        Bytes file;
    } cases[] = {
        {"program", params, false, writeProgramOf(params)},
        {"chunk program", chunks, false, writeProgramOf(chunks)},
        {"bank", params, true, writeBankOf(params)},
        {"chunk bank", chunks, true, writeBankOf(chunks)},
    };
    configure("answer.75=1;answer.76=1");
    for (const Case& c : cases) {
        const int64 size = int64(c.file.size());
        // For a program of 68 bytes, 0 to 67 fail within the file, 68 delivers all of it and 69 is
        // the pass with the claimed length.
        for (int64 failAt = 0; failAt <= size + 1; ++failAt) {
            SCOPED_TRACE(std::string(c.what) + ", failing from " + std::to_string(failAt));
            // Past the end: read whole. Beyond that: a length the process cannot hold.
            const int64 claimed = failAt > size ? int64(0x7FFF0000) : -1;
            auto stream = CmRef<ZolPlugFailingStream>::adopt(new ZolPlugFailingStream(c.file, failAt, claimed));
            c.plug->setProgram(1);
            // Set anew in each pass, because the pass that reads the file whole changes them. They
            // differ from what fillPrograms saved, so an applied program would show.
            setParameters(c.plug, {0.5f, 0.25f, 0.125f});
            const std::vector<float> before = parametersOf(c.plug);
            hook()->clearLog();
            const int32_t result = c.bank ? c.plug->readBank(*stream) : c.plug->readProgram(*stream);
            // All bytes can be read here, though a read at the end itself would fail; the file has
            // to be applied all the same.
            if (failAt == size) {
                EXPECT_EQ(result, 1);
                EXPECT_FALSE(calls(c.plug).empty());
                continue;
            }
            // A file that is merely cut short answers 0 in DamagedFilesAreRefusedUntouched. Here
            // the stream itself failed, and -1 keeps the two apart.
            EXPECT_EQ(result, -1);
            EXPECT_TRUE(calls(c.plug).empty());
            EXPECT_EQ(setParameterCalls(c.plug), 0u);
            EXPECT_EQ(parametersOf(c.plug), before);
            EXPECT_EQ(c.plug->getProgram(), 1);
        }
    }
}

// A writer answers -1 when its stream stops taking bytes, wherever that happens.
class ZolPlugShortStream : public FMemoryStream
{
    CM_CLASS_UNREGISTERED(ZolPlugShortStream, FMemoryStream)
public:
    explicit ZolPlugShortStream(int64 room) : room(room) {}
    int64 write(const void* buffer, int64 count) override
    {
        int64 position = tell();
        // Takes what still fits and then nothing: with room 30, a write of 28 bytes at position 28
        // gets 2 in. That answer is a smaller count and not a negative one, so a writer has to
        // compare it with what it asked for.
        int64 allowed = position >= room ? 0 : (count < room - position ? count : room - position);
        return allowed > 0 ? FMemoryStream::write(buffer, allowed) : 0;
    }

private:
    // Counted from the start of the stream, not for each write.
    int64 room;
};

TEST_F(ZolPlugPrograms, WritersReportAStreamThatStopsTakingBytes)
{
    ZolPlug* params = loadPlug(false, 2, 3);
    ZolPlug* chunks = loadPlug(true, 2, 3);
    ASSERT_TRUE(params && chunks);
    struct Case
    {
        ZolPlug* plug;
        bool bank;
        // Taken from a complete write, so the cases need no fixed size for the chunks.
        size_t length;
    } cases[] = {
        {params, false, writeProgramOf(params).size()},
        {params, true, writeBankOf(params).size()},
        {chunks, false, writeProgramOf(chunks).size()},
        {chunks, true, writeBankOf(chunks).size()},
    };
    // Room 0 takes nothing, 4 just the tag, and 30 ends two bytes past the seven words of the
    // head. One byte less than the length catches a writer that does not look at the result of its
    // last write.
    for (const Case& c : cases)
        for (int64 room : {int64(0), int64(4), int64(30), int64(c.length / 2), int64(c.length - 1), int64(c.length)}) {
            SCOPED_TRACE(std::to_string(c.bank) + " room " + std::to_string(room));
            CmRef<ZolPlugShortStream> stream = CmRef<ZolPlugShortStream>::adopt(new ZolPlugShortStream(room));
            int32_t result = c.bank ? c.plug->writeBank(*stream) : c.plug->writeProgram(*stream);
            // A complete write answers the number of parameters or programs, or the chunk's size,
            // so any count from 0 up will do.
            if (room == int64(c.length))
                EXPECT_GE(result, 0);
            else
                EXPECT_EQ(result, -1);
        }
}

} // namespace
} // namespace zolplug_test
