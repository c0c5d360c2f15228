// Program and bank chunks (opcodes 23, 24), their switches, and the load requests 67, 68, 75, 76.
#include "standins/instrument/tests/InstrumentTestSupport.h"

#include <cstring>

namespace instrument_test {
namespace {

// Checks that an effect can save and reload its sound state as a block of bytes, for one program
// or a whole bank. The tests save a chunk, change the effect, load the chunk back and compare
// parameters, names and selection. Damaged chunks, switched odd answers and the announcements
// before a load are covered as well. What the effect did is read from two places: its own answers
// and the call log, whose hashes are compared with the one computed here. Log counts are exact, so
// an extra dispatch of a counted opcode breaks a test.
uint32_t fnv(const void* data, int32_t size)
{
    // FNV-1a: xor first, then multiply. The order must stay, because the result is compared with
    // the dataHash the log holds for the same bytes.
    uint32_t h = 2166136261u;
    for (int32_t i = 0; i < size; i++)
        h = (h ^ static_cast<const uint8_t*>(data)[i]) * 16777619u;
    return h;
}

class InstrumentChunks : public InstrumentFixture
{
protected:
    // Returns an empty vector when the effect answers zero, a negative size or a null pointer. The
    // kind goes into both index and value of the request.
    std::vector<uint8_t> getChunk(ZolEffect* e, int32_t kind)
    {
        void* data = nullptr;
        int32_t size = dispatch(e, kZolOpGetChunk, kind, kind, &data);
        if (size <= 0 || !data)
            return {};
        const uint8_t* p = static_cast<const uint8_t*>(data);
        // A copy, so the bytes stay as they were whatever the effect does with its own buffer in
        // later calls.
        return std::vector<uint8_t>(p, p + size);
    }
};

TEST_F(InstrumentChunks, ProgramChunkRoundTrip)
{
    ZolEffect* e = create();
    ASSERT_NE(e, nullptr);
    dispatch(e, kZolOpSetProgram, 0, 5);
    // 0.625 is exact in binary floating point, so the comparison after the reload can demand
    // equality.
    e->setParameter(e, 1, 0.625f);
    dispatch(e, kZolOpSetProgramName, 5, 0, const_cast<char*>("Kept"));
    std::vector<uint8_t> chunk = getChunk(e, kZolChunkProgram);
    // Header of 20 bytes, a 28-byte name and 5 floats.
    ASSERT_EQ(chunk.size(), 20u + 28u + 20u);
    // The chunk starts with these four bytes; BrokenChunksAreNotApplied changes the first of them
    // and expects a refusal.
    EXPECT_EQ(std::memcmp(chunk.data(), "ZiCk", 4), 0);

    // Both value and name are overwritten first, otherwise the checks below would pass even if
    // loading did nothing.
    e->setParameter(e, 1, 0.0f);
    dispatch(e, kZolOpSetProgramName, 5, 0, const_cast<char*>("Changed"));
    EXPECT_EQ(dispatch(e, kZolOpSetChunk, kZolChunkProgram, static_cast<int32_t>(chunk.size()), chunk.data()), 1);
    EXPECT_EQ(e->getParameter(e, 1), 0.625f);
    char name[kZolProgramNameBufferSize] = {};
    // Index 0 is passed, yet the name of program 5 is expected: this request reads the current
    // program, while renaming goes by index.
    dispatch(e, kZolOpGetProgramName, 0, 0, name);
    EXPECT_STREQ(name, "Kept");

    std::vector<ZolInstrumentLogEntry> gets = entriesOf(log(), kZolLogDispatch, kZolOpGetChunk);
    ASSERT_EQ(gets.size(), 1u);
    EXPECT_EQ(gets[0].result, static_cast<int32_t>(chunk.size()));
    EXPECT_EQ(gets[0].dataSize, static_cast<int32_t>(chunk.size()));
    // The log keeps a hash of the chunk; equal hashes here and in the set entry show that the same
    // bytes were recorded in both directions.
    EXPECT_EQ(gets[0].dataHash, fnv(chunk.data(), static_cast<int32_t>(chunk.size())));
    std::vector<ZolInstrumentLogEntry> sets = entriesOf(log(), kZolLogDispatch, kZolOpSetChunk);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].dataSize, static_cast<int32_t>(chunk.size()));
    EXPECT_EQ(sets[0].dataHash, gets[0].dataHash);
}

TEST_F(InstrumentChunks, BankChunkRoundTripRestoresEveryProgramAndTheSelection)
{
    ZolEffect* e = create("programs=3");
    ASSERT_NE(e, nullptr);
    for (int32_t p = 0; p < 3; p++)
    {
        dispatch(e, kZolOpSetProgram, 0, p);
        // Gives the programs 0, 0.25 and 0.5, so that a program restored into the wrong place is
        // noticed.
        e->setParameter(e, 4, 0.25f * static_cast<float>(p));
    }
    dispatch(e, kZolOpSetProgram, 0, 1);
    std::vector<uint8_t> bank = getChunk(e, kZolChunkBank);
    // Each program takes 28 bytes of name and 5 floats of 4 bytes, 48 in all; with the header that
    // makes 164 bytes for three programs.
    ASSERT_EQ(bank.size(), 20u + 3u * 48u);

    // Leaves program 2 selected, so the answer 1 after loading can only come from the selection
    // stored in the bank.
    for (int32_t p = 0; p < 3; p++)
    {
        dispatch(e, kZolOpSetProgram, 0, p);
        e->setParameter(e, 4, 1.0f);
    }
    EXPECT_EQ(dispatch(e, kZolOpSetChunk, kZolChunkBank, static_cast<int32_t>(bank.size()), bank.data()), 1);
    EXPECT_EQ(dispatch(e, kZolOpGetProgram), 1);
    for (int32_t p = 0; p < 3; p++)
    {
        dispatch(e, kZolOpSetProgram, 0, p);
        EXPECT_EQ(e->getParameter(e, 4), 0.25f * static_cast<float>(p)) << p;
    }
}

TEST_F(InstrumentChunks, BrokenChunksAreNotApplied)
{
    ZolEffect* e = create();
    ASSERT_NE(e, nullptr);
    std::vector<uint8_t> program = getChunk(e, kZolChunkProgram);
    std::vector<uint8_t> bank = getChunk(e, kZolChunkBank);
    // Changed after both chunks were taken: a broken chunk that was applied anyway would bring
    // back the old value and show up as something other than 0.5.
    e->setParameter(e, 0, 0.5f);

    std::vector<uint8_t> badMagic = program;
    badMagic[0] = 'X';
    std::vector<uint8_t> shortened(program.begin(), program.end() - 1);
    struct Case
    {
        const char* what;
        int32_t kind;
        std::vector<uint8_t> data;
    };
    const Case cases[] = {
        {"wrong magic", kZolChunkProgram, badMagic},
        {"one byte short", kZolChunkProgram, shortened},
        {"bank as program", kZolChunkProgram, bank},
        {"program as bank", kZolChunkBank, program},
        {"header only", kZolChunkProgram, std::vector<uint8_t>(program.begin(), program.begin() + 20)},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> copy = c.data;
        EXPECT_EQ(dispatch(e, kZolOpSetChunk, c.kind, static_cast<int32_t>(copy.size()), copy.data()), 0) << c.what;
        EXPECT_EQ(e->getParameter(e, 0), 0.5f) << c.what;
    }
    // Size and pointer are each tested alone: valid bytes with size 0, then the right size with no
    // bytes.
    EXPECT_EQ(dispatch(e, kZolOpSetChunk, kZolChunkProgram, 0, program.data()), 0);
    EXPECT_EQ(dispatch(e, kZolOpSetChunk, kZolChunkProgram, static_cast<int32_t>(program.size()), nullptr), 0);
    // Another parameter count does not fit.
    ZolEffect* other = create("parameters=6");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(dispatch(other, kZolOpSetChunk, kZolChunkProgram, static_cast<int32_t>(program.size()), program.data()),
              0);
}

TEST_F(InstrumentChunks, ChunkSwitchesGiveOddAnswers)
{
    struct Case
    {
        const char* config;
        bool sizeIsReal;   // answer is the chunk's size
        int32_t answer;    // otherwise
        bool nullData;
    };
    // For "null" the effect still answers the real size, and for "overlong" it answers 4096
    // although the chunk has 404 or 68 bytes. A caller that trusts the size alone would read bad
    // memory, so this test never reads through the pointer.
    const Case cases[] = {
        {"chunk=normal", true, 0, false},
        {"chunk=negative", false, -5, false},
        {"chunk=zero", false, 0, false},
        {"chunk=null", true, 0, true},
        {"chunk=overlong", false, 4096, false},
    };
    for (const Case& c : cases)
    {
        ZolEffect* e = create(c.config);
        ASSERT_NE(e, nullptr);
        for (int32_t kind : {kZolChunkBank, kZolChunkProgram})
        {
            // A non-null marker: if the pointer is null afterwards, the effect must have written
            // that itself.
            void* data = reinterpret_cast<void*>(1);
            int32_t size = dispatch(e, kZolOpGetChunk, kind, kind, &data);
            // By default there are 8 programs of 48 bytes, so 20 + 384 = 404 for a bank and 68 for
            // a program.
            int32_t real = kind == kZolChunkBank ? 20 + 8 * 48 : 20 + 48;
            EXPECT_EQ(size, c.sizeIsReal ? real : c.answer) << c.config << " " << kind;
            EXPECT_EQ(data == nullptr, c.nullData) << c.config;
        }
        // A null place for the pointer is harmless.
        dispatch(e, kZolOpGetChunk, kZolChunkProgram, kZolChunkProgram, nullptr);
    }
}

TEST_F(InstrumentChunks, ChunkCallsAskTheHostForTheFilePath)
{
    ZolEffect* e = create();
    ASSERT_NE(e, nullptr);
    TestHost::chunkFile = "C:\\Presets\\Warm.fxp";
    std::vector<uint8_t> chunk = getChunk(e, kZolChunkProgram);
    dispatch(e, kZolOpSetChunk, kZolChunkProgram, static_cast<int32_t>(chunk.size()), chunk.data());
    TestHost::chunkFile.clear();
    getChunk(e, kZolChunkProgram);

    std::vector<ZolInstrumentLogEntry> asks = entriesOf(log(), kZolLogHostCall, kZolHostChunkFilePath);
    // One ask for each of the three chunk calls, get, set and get; the last comes after the path
    // was cleared and is answered 0.
    ASSERT_EQ(asks.size(), 3u);
    EXPECT_EQ(asks[0].result, 1);
    EXPECT_STREQ(asks[0].text, "C:\\Presets\\Warm.fxp");
    EXPECT_STREQ(asks[1].text, "C:\\Presets\\Warm.fxp");
    EXPECT_EQ(asks[2].result, 0);
    EXPECT_STREQ(asks[2].text, "");
    std::vector<HostCall> calls = TestHost::calls(kZolHostChunkFilePath);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_NE(calls[0].ptr, nullptr);
}

TEST_F(InstrumentChunks, LoadRequestsAnswerTheSwitchesAndLogTheHeader)
{
    struct Case
    {
        const char* config;
        int32_t bank, program;
    };
    const Case cases[] = {{"", 0, 0}, {"answer.75=-1;answer.76=1", -1, 1}, {"answer.75=2;answer.76=-3", 2, -3}};
    for (const Case& c : cases)
    {
        // Each round expects exactly one entry per opcode, so nothing logged in the round before
        // may remain.
        hook()->reset();
        ZolEffect* e = create(c.config);
        ASSERT_NE(e, nullptr);
        ZolChunkInfo info;
        std::memset(&info, 0, sizeof(info));
        info.formatVersion = 1;
        info.pluginId = 0x11223344;
        info.pluginVersion = 3;
        info.count = 8;
        EXPECT_EQ(dispatch(e, kZolOpBeginLoadBank, 0, 0, &info), c.bank) << c.config;
        // One nonzero element in the reserved area is enough to turn zeroTail from 1 in the bank
        // entry to 0 in the program entry.
        info.zero16[47] = 1;
        EXPECT_EQ(dispatch(e, kZolOpBeginLoadProgram, 0, 0, &info), c.program) << c.config;
        EXPECT_EQ(dispatch(e, kZolOpBeginSetProgram), 0);
        EXPECT_EQ(dispatch(e, kZolOpEndSetProgram), 0);

        std::vector<ZolInstrumentLogEntry> l = log();
        std::vector<ZolInstrumentLogEntry> bank = entriesOf(l, kZolLogDispatch, kZolOpBeginLoadBank);
        std::vector<ZolInstrumentLogEntry> program = entriesOf(l, kZolLogDispatch, kZolOpBeginLoadProgram);
        ASSERT_EQ(bank.size(), 1u);
        ASSERT_EQ(program.size(), 1u);
        EXPECT_EQ(bank[0].words[0], 1);
        // The four header fields have different values, so two swapped words in the log would be
        // noticed.
        EXPECT_EQ(bank[0].words[1], 0x11223344);
        EXPECT_EQ(bank[0].words[2], 3);
        EXPECT_EQ(bank[0].words[3], 8);
        EXPECT_EQ(bank[0].zeroTail, 1);
        EXPECT_EQ(program[0].zeroTail, 0);
        EXPECT_EQ(entriesOf(l, kZolLogDispatch, kZolOpBeginSetProgram).size(), 1u);
        EXPECT_EQ(entriesOf(l, kZolLogDispatch, kZolOpEndSetProgram).size(), 1u);
        // Four requests are sent but the path is asked for only twice, so not every one of them
        // asks the host.
        EXPECT_EQ(entriesOf(l, kZolLogHostCall, kZolHostChunkFilePath).size(), 2u);
    }
}

} // namespace
} // namespace instrument_test
