// Mutated documents in both archive forms end in a failure or a success, never in a crash or a hang.
#include "persistence/tests/XmlTestSupport.h"

#include "core/CmBuffer.h"
#include "persistence/attributes/FAttrBinaryArchive.h"
#include "persistence/attributes/FAttrXmlArchive.h"
#include "persistence/attributes/FAttributes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

using xmltest::contentsOf;
using xmltest::streamOf;

namespace {

// A fixed-seed generator, the same sequence everywhere.
struct MutationRandom
{
    // Unsigned on purpose: the multiplication in next() wraps modulo 2^32, which is defined for
    // uint32 but would not be for a signed type.
    uint32 state;
    explicit MutationRandom(uint32 seed) : state(seed) {}
    // Drops the low eight bits, which repeat after short periods in a generator of this kind, so
    // results lie between 0 and 2^24 - 1.
    uint32 next()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    // Gives 0 to n - 1. For n = 0 it answers 0 without dividing and without advancing the state.
    uint32 below(uint32 n) { return n ? next() % n : 0; }
};

// The tree mixes value kinds, lists, nested containers and raw bytes so that edits can land in
// many parts of each form. The text carries characters XML has to escape and two bytes that are an
// incomplete UTF-8 sequence.
CmRef<FAttributes> sampleTree()
{
    auto root = cmNew<FAttributes>();
    root->setInt("int", 123456789);
    root->setFloat("float", -0.125);
    root->setCString("text", "a<b>&\"c\" \xE9\x85", true);
    FAttributes* level = root;
    for (int i = 0; i < 4; ++i) {
        FAttributes* nested = new FAttributes();
        nested->setInt("depth", i);
        nested->addToIntList("ints", i);
        nested->addToIntList("ints", -i);
        nested->addToFloatList("floats", i * 0.5);
        nested->addToStringList("texts", "item", true);
        level->setMemberObject("nested", nested, 1);
        // The next round writes through this plain pointer after the container was handed over, so
        // the outer container must keep this very object, not a copy.
        level = nested;
    }
    auto item = cmNew<FAttributes>();
    item->setCString("k", "v", true);
    root->addSubAttributes("subs", item.detach());
    // Twelve bytes are four control bytes, the seven of " binary" and the literal's terminating
    // zero, so the block holds a zero byte too.
    root->setMemberObject("bytes", new CmBuffer("\x01\x02\x03\xFF binary", 12), 1);
    return root;
}

// Applies one to four edits to a copy, each at a position drawn from the length the text has by
// then. An edit can empty the text; the loop then ends, as no valid position is left.
std::string mutate(const std::string& original, MutationRandom& random, bool xml)
{
    std::string s = original;
    uint32 edits = 1 + random.below(4);
    for (uint32 e = 0; e < edits && !s.empty(); ++e) {
        uint32 at = random.below((uint32)s.size());
        switch (random.below(7)) {
        case 0: // flip bits
            s[at] = (char)(s[at] ^ (1 << random.below(8)));
            break;
        case 1: // cut the document
            // The position is below the size, so at least one byte goes; position 0 leaves
            // nothing.
            s.resize(at);
            break;
        case 2: // drop a run
            // Near the end the run may reach past the text; erase stops at the last byte.
            s.erase(at, 1 + random.below(16));
            break;
        case 3: // insert garbage
            // The count is drawn once, one to eight. The iterator is taken anew for each byte
            // because an insertion may move the string's storage.
            for (uint32 k = random.below(8) + 1; k > 0; --k)
                s.insert(s.begin() + at, (char)random.below(256));
            break;
        case 4: // duplicate a run (repeats elements or blocks)
            // substr copies the run first, so inserting into the same string does not disturb its
            // source.
            s.insert(at, s.substr(random.below((uint32)s.size()), 1 + random.below(64)));
            break;
        case 5: // markup or a lying size
            if (xml) {
                static const char* const pieces[] = {"<", ">", "</member>", "<member name=\"x\">", "&", "&#x", "\"",
                                                     "<!--", "<obj ID=\"1\" class=\"FAttributes\">", "<list name=\"l\" type=\"obj\">"};
                // The bound must stay equal to the number of pieces, ten.
                s.insert(at, pieces[random.below(10)]);
            } else if (at + 4 <= s.size()) {
                // Either the largest signed 32-bit number or one below 100000, which can pass for
                // a plausible count. With fewer than four bytes left the edit does nothing, which
                // keeps the copy inside the string.
                uint32 value = random.below(2) ? 0x7FFFFFFFu : random.below(100000);
                std::memcpy(&s[at], &value, 4);
            }
            break;
        default: // a byte of the same kind
            s[at] = (char)random.below(256);
            break;
        }
    }
    return s;
}

} // namespace

TEST(FAttrArchiveRobustness, MutatedXmlDocumentsFailCleanly)
{
    auto tree = sampleTree();
    auto out = cmNew<FMemoryStream>();
    {
        FAttrXmlArchive writer(out, true);
        ASSERT_TRUE(writer.writeObject("Doc", tree));
    }
    std::string valid = contentsOf(out);
    MutationRandom random(20240611u);
    int failures = 0;
    for (int round = 0; round < 2500; ++round) {
        // Each round starts again from the valid document, so damage does not pile up over the
        // rounds.
        std::string doc = mutate(valid, random, true);
        auto stream = streamOf(doc);
        auto attributes = cmNew<FAttributes>();
        FAttrXmlArchive archive(stream, false);
        bool ok = archive.readObject("Doc", attributes);
        if (!ok) {
            ++failures;
            // A refused document must also say why; an empty error text counts as a failure of the
            // reader.
            ASSERT_STRNE(archive.getReadErrorText(), "") << round;
            continue;
        }
        // What was read writes again.
        auto again = cmNew<FMemoryStream>();
        FAttrXmlArchive writer(again, true);
        EXPECT_TRUE(writer.writeObject("Doc", attributes)) << round;
    }
    // Without a single refusal the rounds would not show that the edits reach the reader's checks
    // at all.
    EXPECT_GT(failures, 0);
}

TEST(FAttrArchiveRobustness, MutatedBinaryBlocksFailCleanly)
{
    auto tree = sampleTree();
    auto out = cmNew<FMemoryStream>();
    {
        FAttrBinaryArchive writer(out, true);
        ASSERT_TRUE(writer.write(tree));
    }
    std::string valid = contentsOf(out);
    MutationRandom random(7u);
    int failures = 0;
    for (int round = 0; round < 2500; ++round) {
        std::string block = mutate(valid, random, false);
        auto stream = streamOf(block);
        auto attributes = cmNew<FAttributes>();
        FAttrBinaryArchive archive(stream, false);
        // A failed read may leave the container partly filled, so the round ends here and does not
        // look at it.
        if (!archive.read(attributes)) {
            ++failures;
            continue;
        }
        auto again = cmNew<FMemoryStream>();
        FAttrBinaryArchive writer(again, true);
        EXPECT_TRUE(writer.write(attributes)) << round;
    }
    EXPECT_GT(failures, 0);
}
