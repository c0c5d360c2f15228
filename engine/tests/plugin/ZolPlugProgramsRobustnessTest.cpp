// Program and bank files mutated a few thousand times (fixed seed): reading never crashes, never hands
// the plug-in a parameter it does not have or more chunk data than the file holds, never leaves the
// stream beyond the file, and a file that is not applied leaves the plug-in untouched.
#include "engine/tests/plugin/ZolPlugProgramsTestSupport.h"

#include <random>

namespace zolplug_test {
namespace {

// Adds nothing to the fixture; it only names the suite.
class ZolPlugProgramsRobustness : public ZolPlugFixture
{
};

// One unharmed file together with the plug-in that wrote it. Mutations of the file are read back
// into that same plug-in, which the fixture's list keeps.
struct MutationBase
{
    const char* what;
    ZolPlug* plug;
    bool bank;
    Bytes file;
};

// One to three changes: a flipped bit, a hostile word at a word boundary or in a known size or count
// field, a cut, appended bytes, or a copied stretch.
Bytes mutate(const Bytes& original, std::mt19937& random)
{
    Bytes b = original;
    // Values at the edges of signed and unsigned arithmetic beside small and plausible ones.
    // Multiplied by 4, for instance, 0x40000000 wraps to 0 in 32 bits and could slip past a
    // careless size check.
    const uint32_t hostile[] = {0u,          1u,          4u,          0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u,
                                0x7FFFFFF8u, 0x40000000u, 0xFFFFFFFCu, 100u,        1000u,       65536u};
    // The offsets 4 and 24 are repeated from 156 on and again 68 bytes further, giving 160, 180,
    // 228 and 248.
    const size_t fields[] = {4, 24, 56, 156, 156 + 4, 156 + 24, 156 + 68 + 4, 156 + 68 + 24};
    int changes = 1 + int(random() % 3);
    // A cut can leave nothing, and the next change would then take a remainder by zero, so the
    // loop ends on an empty file.
    for (int n = 0; n < changes && !b.empty(); n++) {
        switch (random() % 6) {
        case 0:
            b[random() % b.size()] ^= uint8_t(1u << (random() % 8));
            break;
        case 1:
            if (b.size() >= 4) {
                // For 10 bytes this picks offset 0 or 4, so the whole word always lies inside the
                // file.
                size_t at = (random() % (b.size() / 4)) * 4;
                setWordAt(b, at, hostile[random() % (sizeof(hostile) / sizeof(hostile[0]))]);
            }
            break;
        case 2: {
            size_t at = fields[random() % (sizeof(fields) / sizeof(fields[0]))];
            // After a cut the field may lie beyond the end; the change is then dropped.
            if (at + 4 <= b.size()) {
                uint32_t value = wordAt(b, at);
                // From -8 to 8, applied in steps of four bytes, so a size of 100 becomes something
                // between 68 and 132. The unsigned sum may wrap, which is welcome here.
                int32_t delta = int32_t(random() % 17) - 8;
                setWordAt(b, at, random() % 2 ? value + uint32_t(delta) * 4u
                                              : hostile[random() % (sizeof(hostile) / sizeof(hostile[0]))]);
            }
            break;
        }
        case 3:
            b.resize(random() % (b.size() + 1));
            break;
        case 4:
            for (uint32_t i = 0, count = random() % 64; i < count; i++)
                b.push_back(uint8_t(random()));
            break;
        case 5: {
            // The length is limited to what follows the start. The stretch is copied out first
            // because inserting into a vector invalidates iterators into it.
            size_t from = random() % b.size();
            size_t length = random() % (b.size() - from + 1);
            size_t to = random() % b.size();
            Bytes piece(b.begin() + long(from), b.begin() + long(from + length));
            b.insert(b.begin() + long(to), piece.begin(), piece.end());
            break;
        }
        }
    }
    return b;
}

TEST_F(ZolPlugProgramsRobustness, MutatedFiles)
{
    // The two differ only in bit 32 of the flags (48 = 16 + 32), so both the parameter and the
    // chunk form of the files are covered.
    ZolPlug* params = load("flags=16;programs=3;parameters=4");
    ZolPlug* chunks = load("flags=48;programs=3;parameters=4");
    ASSERT_TRUE(params && chunks);
    for (ZolPlug* plug : {params, chunks})
        for (int32_t p = 0; p < 3; p++) {
            plug->setProgram(p);
            setParameters(plug, {0.1f * float(p), 0.2f, 0.3f, 0.4f});
        }
    const MutationBase bases[] = {
        {"FxCk", params, false, writeProgramOf(params)},
        {"FxBk", params, true, writeBankOf(params)},
        {"FPCh", chunks, false, writeProgramOf(chunks)},
        {"FBCh", chunks, true, writeBankOf(chunks)},
    };
    // The generator's sequence is fixed by the standard, so the mutation number in a failure's
    // trace leads to the same file on every run.
    std::mt19937 random(20261214u);
    const int kMutations = 3000;
    int applied = 0, refused = 0;
    for (int i = 0; i < kMutations; i++) {
        const MutationBase& base = bases[i % 4];
        Bytes file = mutate(base.file, random);
        // Each file is read both as a program and as a bank, whichever it was, giving 6000 reads
        // with 750 mutations of each base.
        for (bool bank : {false, true}) {
            SCOPED_TRACE(std::string(base.what) + (bank ? " as bank, mutation " : " as program, mutation ") +
                         std::to_string(i));
            ZolPlug* plug = base.plug;
            int32_t id = instance(plug);
            hook()->clearLog();
            int64_t position = 0;
            int32_t result = bank ? readBankFrom(plug, file, &position) : readProgramFrom(plug, file, &position);
            ASSERT_TRUE(result == 0 || result == 1);
            ASSERT_GE(position, 0);
            ASSERT_LE(position, int64_t(file.size()));
            std::vector<ZolInstrumentLogEntry> all = log();
            // A full log would drop entries, and the checks below would pass without having seen
            // every call.
            ASSERT_EQ(hook()->droppedEntries(), 0);
            for (const ZolInstrumentLogEntry& e : all) {
                ASSERT_EQ(e.instance, id);
                if (e.kind == kZolLogSetParameter) {
                    ASSERT_GE(e.index, 0);
                    ASSERT_LT(e.index, plug->getEffect()->parameterCount);
                }
                if (e.kind == kZolLogDispatch && e.opcode == kZolOpSetChunk) {
                    ASSERT_LE(int64_t(e.value), int64_t(file.size()));
                }
                if (e.kind == kZolLogDispatch && e.opcode == kZolOpSetProgram) {
                    ASSERT_LT(e.value, plug->getEffect()->programCount);
                }
                // The two begin-load calls only ask the plug-in about the file, so they are
                // allowed before a refusal; anything that would change it is not.
                if (result == 0 && !(e.kind == kZolLogDispatch && (e.opcode == kZolOpBeginLoadBank ||
                                                                   e.opcode == kZolOpBeginLoadProgram))) {
                    // Not applied: the plug-in was at most asked.
                    ASSERT_NE(e.kind, kZolLogSetParameter);
                    ASSERT_NE(e.kind, kZolLogFault);
                    ASSERT_NE(e.opcode, kZolOpSetChunk);
                    ASSERT_NE(e.opcode, kZolOpBeginSetProgram);
                    ASSERT_NE(e.opcode, kZolOpSetProgramName);
                }
            }
            (result ? applied : refused)++;
        }
    }
    // The mutations reach both outcomes, and the plug-ins still take their own files afterwards.
    EXPECT_GT(applied, kMutations / 20);
    EXPECT_GT(refused, kMutations / 2);
    for (const MutationBase& base : bases)
        EXPECT_EQ(base.bank ? readBankFrom(base.plug, base.file) : readProgramFrom(base.plug, base.file), 1)
            << base.what;
}

} // namespace
} // namespace zolplug_test
