/*
 * Checks how a device description is read from XML text or from a file into a record, and that
 * malformed input leaves the record within its bounds. One valid sample gives the expected field
 * values, fills the record before the oversized files are tried, and is the source of the mutated
 * texts. Shorter snippets are wrapped in the root element to test one rule at a time. The mutation
 * test chains a seeded generator, a mutator and a sanity check that also looks at records whose
 * parse failed, since those may be partly filled.
 */
#include "engine/rewire/ReWireDeviceDescription.h"
#include "engine/tests/rewire/RwTestSupport.h"
#include "platform/files/FWholeFile.h"
#include "platform/tests/SparseFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace rwdesc_test {

// The sample also holds irregular values: a number with a leading blank, one that is no number, an
// unknown field, a channel without a name, and a fourth channel where numChannels says 3.
const char* const kValid =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
    "<!-- device description -->\n"
    "<ReWireDeviceDescription>\n"
    "  <ReWireDeviceInfos>\n"
    "    <info name=\"deviceName\" value=\"Orbelune\"/>\n"
    "    <info name=\"deviceDLLName\" value=\"WexaloReWire\"/>\n"
    "    <info name=\"deviceIPCName\" value=\"OrbeluneIPC\"/>\n"
    "    <info name=\"deviceSignature\" value=\"Orbl\"/>\n"
    "    <info name=\"numMidiChannels\" value=\" 16\"/>\n"
    "    <info name=\"midiChannelPrefix\" value=\"Orbelune &amp; Co\"/>\n"
    "    <info name=\"unknownField\" value=\"x\"/>\n"
    "  </ReWireDeviceInfos>\n"
    "  <ZOLOutputInfos>\n"
    "    <info name=\"numStereoOutputs\" value=\"2\"/>\n"
    "    <info name=\"numMonoOutputs\" value=\"-3\"/>\n"
    "    <info name=\"num51Outputs\" value=\"x1\"/>\n"
    "  </ZOLOutputInfos>\n"
    "  <ReWireChannels numChannels=\"3\">\n"
    "    <channel name=\"Left\" stereo=\"2\"/>\n"
    "    <channel name=\"Right\" stereo=\"yes\"/>\n"
    "    <channel stereo=\"1\"/>\n"
    "    <channel name=\"Dropped\" stereo=\"1\"/>\n"
    "  </ReWireChannels>\n"
    "</ReWireDeviceDescription>\n";

bool parse(ReWireDeviceDescription& d, const std::string& text)
{
    return parseDescription(d, text.data(), (int32)text.size());
}

std::string wrap(const std::string& inner) { return "<ReWireDeviceDescription>" + inner + "</ReWireDeviceDescription>"; }

}  // namespace rwdesc_test

TEST(ReWireDeviceDescription, ReadsEveryField)
{
    ReWireDeviceDescription d;
    ASSERT_TRUE(rwdesc_test::parse(d, rwdesc_test::kValid));
    EXPECT_STREQ("Orbelune", d.deviceName);
    EXPECT_STREQ("WexaloReWire", d.deviceDLLName);
    EXPECT_STREQ("OrbeluneIPC", d.deviceIPCName);
    EXPECT_STREQ("Orbl", d.deviceSignature);
    EXPECT_EQ(16, d.numMidiChannels);
    EXPECT_STREQ("Orbelune & Co", d.midiChannelPrefix);
    EXPECT_EQ(2, d.numStereoOutputs);
    EXPECT_EQ(-3, d.numMonoOutputs);
    EXPECT_EQ(0, d.num51Outputs);
    ASSERT_EQ(3, d.channelCount);
    EXPECT_STREQ("Left", d.channels[0].name);
    // stereo is stored as 0 or 1: "2" becomes 1, and "yes" has no leading digits, so it reads as
    // 0.
    EXPECT_EQ(1, d.channels[0].stereo);
    EXPECT_STREQ("Right", d.channels[1].name);
    EXPECT_EQ(0, d.channels[1].stereo);
    EXPECT_STREQ("", d.channels[2].name);
    EXPECT_EQ(1, d.channels[2].stereo);
    // One channel takes 257 bytes, which leaves a single byte beyond a 255-character name and its
    // NUL. Padding or a change of layout shows up here.
    EXPECT_EQ(257, (int)((const char*)&d.channels[1] - (const char*)&d.channels[0]));
}

TEST(ReWireDeviceDescription, EdgeCases)
{
    {
        ReWireDeviceDescription d;
        EXPECT_TRUE(rwdesc_test::parse(d, "<ReWireDeviceDescription/>"));
        EXPECT_STREQ("", d.deviceDLLName);
        EXPECT_EQ(0, d.channelCount);
    }
    {
        // Both sections accept every field; other elements are transparent.
        ReWireDeviceDescription d;
        // The last info sits directly under the root, outside both sections, so it is ignored; an
        // info without a value leaves its field empty.
        EXPECT_TRUE(rwdesc_test::parse(
            d, rwdesc_test::wrap("<ZOLOutputInfos><info name=\"deviceIPCName\" value=\"Z\"/></ZOLOutputInfos>"
                                 "<Other><ReWireDeviceInfos><info name=\"deviceSignature\" value=\"S\"/>"
                                 "<info name=\"deviceName\"/></ReWireDeviceInfos></Other>"
                                 "<info name=\"deviceDLLName\" value=\"misplaced\"/>")));
        EXPECT_STREQ("Z", d.deviceIPCName);
        EXPECT_STREQ("S", d.deviceSignature);
        EXPECT_STREQ("", d.deviceDLLName);
        EXPECT_STREQ("", d.deviceName);
    }
    for (const char* channels : {"<ReWireChannels numChannels=\"0\"><channel name=\"a\"/></ReWireChannels>",
                                 "<ReWireChannels><channel name=\"a\"/></ReWireChannels>"}) {
        ReWireDeviceDescription d;
        EXPECT_TRUE(rwdesc_test::parse(d, rwdesc_test::wrap(channels)));
        // With a count of zero, or none at all, there is no table; the channel has nowhere to go,
        // yet the parse succeeds.
        EXPECT_EQ(0, d.channelCount);
        EXPECT_EQ(nullptr, d.channels);
    }
    {
        // A value of 300 characters keeps its first 255.
        ReWireDeviceDescription d;
        std::string value(300, 'v');
        EXPECT_TRUE(rwdesc_test::parse(
            d, rwdesc_test::wrap("<ReWireDeviceInfos><info name=\"deviceName\" value=\"" + value +
                                 "\"/></ReWireDeviceInfos><ReWireChannels numChannels=\"1\"><channel name=\"" + value +
                                 "\"/></ReWireChannels>")));
        EXPECT_EQ(std::string(255, 'v'), d.deviceName);
        EXPECT_EQ(std::string(255, 'v'), d.channels[0].name);
    }
    {
        // A second channel table starts over; without numChannels it overwrites in place.
        ReWireDeviceDescription d;
        EXPECT_TRUE(rwdesc_test::parse(
            d, rwdesc_test::wrap("<ReWireChannels numChannels=\"2\"><channel name=\"a\"/><channel name=\"b\"/>"
                                 "</ReWireChannels><ReWireChannels><channel name=\"c\"/></ReWireChannels>")));
        // The second table gives no count, so the two entries stay and writing restarts at index
        // 0: "c" replaces "a" while "b" remains. A new count, as in the next parse, replaces the
        // table.
        ASSERT_EQ(2, d.channelCount);
        EXPECT_STREQ("c", d.channels[0].name);
        EXPECT_STREQ("b", d.channels[1].name);
        EXPECT_TRUE(rwdesc_test::parse(
            d, rwdesc_test::wrap("<ReWireChannels numChannels=\"1\"><channel name=\"d\"/></ReWireChannels>")));
        ASSERT_EQ(1, d.channelCount);
        EXPECT_STREQ("d", d.channels[0].name);
    }
    {
        // A huge channel count is capped at the 256 channels the shared buffer can carry.
        ReWireDeviceDescription d;
        EXPECT_TRUE(rwdesc_test::parse(d, rwdesc_test::wrap("<ReWireChannels numChannels=\"2000000000\"/>")));
        // The count alone makes the entries; no channel element was read.
        EXPECT_EQ(256, d.channelCount);
    }
}

TEST(ReWireDeviceDescription, FailuresKeepWhatWasSetBefore)
{
    struct Case
    {
        const char* text;
    } cases[] = {
        {"<ReWireDevice/><ReWireDeviceDescription/>"},
        {"<ReWireDeviceDescription><ReWireDeviceInfos><info name=\"deviceName\" value=\"Kept\"/>"},
        {"<ReWireDeviceDescription><ReWireDeviceInfos><info name=\"deviceName\" value=\"Kept\"/></ReWireDeviceInfo>"},
        {"<!DOCTYPE x><ReWireDeviceDescription/>"},
    };
    for (const Case& c : cases) {
        ReWireDeviceDescription d;
        EXPECT_FALSE(rwdesc_test::parse(d, c.text)) << c.text;
    }
    ReWireDeviceDescription d;
    // This text breaks at its wrong end tag, after the info was read. Values go into the record as
    // they are met and are not rolled back, so "Kept" is still there.
    EXPECT_FALSE(rwdesc_test::parse(d, cases[2].text));
    EXPECT_STREQ("Kept", d.deviceName);
}

TEST(ReWireDeviceDescription, IntegersReadLikePercentD)
{
    struct Case
    {
        // Leading white space is skipped, then comes one optional sign and the digits up to the
        // first other character. Values out of range stop at the ends of int32, and "- 5" gives 0
        // because a blank parts the sign from the digit.
        const char* text;
        int32 value;
    } cases[] = {
        {"12", 12},   {"  -7x", -7}, {"+3", 3}, {"x1", 0}, {"", 0}, {"99999999999", 2147483647},
        {"-99999999999", (int32)0x80000000}, {"\t\n5", 5}, {"- 5", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, parseReWireInteger(c.text)) << c.text;
}

TEST(ReWireDeviceDescription, RecordOperations)
{
    ReWireDeviceDescription d;
    d.setChannelCount(2);
    // With two channels the valid indexes are 0 and 1, so the values on either side are refused.
    EXPECT_FALSE(d.setChannel(-1, "x", true));
    EXPECT_FALSE(d.setChannel(2, "x", true));
    EXPECT_TRUE(d.setChannel(1, "x", true));
    EXPECT_EQ(1, d.channels[1].stereo);
    // A count of zero drops the table and leaves a null pointer, the pairing that expectSane also
    // checks.
    d.setChannelCount(0);
    EXPECT_EQ(nullptr, d.channels);
    EXPECT_EQ(0, d.channelCount);
    ReWireDeviceDescription& global = ReWireDeviceDescription::getInstance();
    EXPECT_EQ(&global, &ReWireDeviceDescription::getInstance());
}

TEST(ReWireDeviceDescription, ReadsFiles)
{
    rwtest::TempFolder dir;
    ReWireDeviceDescription d;
    EXPECT_FALSE(readDescriptionFile(d, dir.file("missing.rwdef").c_str()));
    rwtest::writeFile(dir.file("empty.rwdef"), "");
    EXPECT_FALSE(readDescriptionFile(d, dir.file("empty.rwdef").c_str()));
    rwtest::writeFile(dir.file("broken.rwdef"), "<ReWireDeviceDescription>");
    EXPECT_FALSE(readDescriptionFile(d, dir.file("broken.rwdef").c_str()));
    rwtest::writeFile(dir.file("good.rwdef"), rwdesc_test::kValid);
    EXPECT_TRUE(readDescriptionFile(d, dir.file("good.rwdef").c_str()));
    EXPECT_STREQ("OrbeluneIPC", d.deviceIPCName);
    // The file is released again: it can be replaced at once.
    EXPECT_TRUE(DeleteFileA(dir.file("good.rwdef").c_str()));
}

// A description too large to hold is not read: the record stays as it was and the file is closed again.
TEST(ReWireDeviceDescription, AFileTooLargeToHoldIsNotReadAndIsClosed)
{
    rwtest::TempFolder dir;
    const int64 kTwoGigabytes = filetest::SparseFile::kTwoGigabytes;
    // One byte past the limit, the constant itself and two and a half times it. Multiplying before
    // dividing keeps the last one exact.
    const int64 lengths[] = {int64(FWholeFile::kDataFileLimit) + 1, kTwoGigabytes, 5 * kTwoGigabytes / 2};
    for (int64 length : lengths) {
        SCOPED_TRACE(length);
        filetest::SparseFile file(dir.file("large.rwdef"), length);
        // Without this stop, a file that could not be made would also give a false from the read
        // and pass for a refusal.
        ASSERT_TRUE(file.isMade()) << "sparse, " << file.onDisk() << " bytes on disk";
        ReWireDeviceDescription d;
        // Filled first, so that a record left alone can be told from one that was emptied.
        ASSERT_TRUE(rwdesc_test::parse(d, rwdesc_test::kValid));
        // Starts as true, so a call that throws fails the check below as well.
        bool read = true;
        EXPECT_NO_THROW(read = readDescriptionFile(d, file.getPath().c_str()));
        EXPECT_FALSE(read);
        EXPECT_STREQ("OrbeluneIPC", d.deviceIPCName) << "the record as it was";
        EXPECT_TRUE(file.isFree()) << "the file is closed";
    }
}

namespace rwdesc_test {

// Small deterministic generator (xorshift), the same sequence on every run.
struct Random
{
    // Must not start at zero: shifts and exclusive ors of zero give zero for ever.
    uint32 state;
    explicit Random(uint32 seed) : state(seed) {}
    uint32 next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    uint32 below(uint32 n) { return n ? next() % n : 0; }
};

std::string mutate(const std::string& source, Random& random)
{
    // The NUL entry needs the counted constructor, since a plain literal would make an empty
    // string.
    static const std::string fragments[] = {"<", ">", "/>", "</", "\"", "'", "&", "&#", "&#x", ";", "=", "<!--", "-->",
                                            "<?", "?>", "]]>", "<ReWireChannels numChannels=\"300\">",
                                            "<channel name=\"n\" stereo=\"1\"/>", "<info name=\"deviceName\" value=\"",
                                            "\xFF", std::string(1, '\0'), "<a>", "</a>"};
    std::string s = source;
    int edits = 1 + (int)random.below(6);
    // Makes one to six edits. The loop stops once a cut has emptied the text, because the edits
    // need a position below its size.
    for (int e = 0; e < edits && !s.empty(); e++) {
        size_t at = random.below((uint32)s.size());
        switch (random.below(7)) {
        case 0:
            s[at] = (char)random.below(256);
            break;
        case 1:
            s[at] ^= (char)(1u << random.below(8));
            break;
        case 2:
            s.erase(at, 1 + random.below(16));
            break;
        case 3:
            s.insert(at, fragments[random.below(sizeof fragments / sizeof fragments[0])]);
            break;
        case 4:
            s.resize(at);
            break;
        case 5: {
            size_t length = 1 + random.below(64);
            // Copies up to 64 characters from one place to another, which can double tags or
            // attributes; substr clips at the end of the text.
            s.insert(random.below((uint32)s.size()), s.substr(at, length));
            break;
        }
        case 6:
            // A run of up to 4999 equal letters can go far beyond the 255 characters a field
            // keeps.
            s.insert(at, std::string(random.below(5000), (char)('a' + random.below(26))));
            break;
        }
    }
    return s;
}

void expectSane(const ReWireDeviceDescription& d)
{
    // A result below 256 proves that a NUL lies within the first 256 bytes.
    for (const char* text : {d.deviceName, d.deviceDLLName, d.deviceIPCName, d.deviceSignature, d.midiChannelPrefix})
        EXPECT_LT(strnlen(text, 256), 256u);
    EXPECT_GE(d.channelCount, 0);
    EXPECT_LE(d.channelCount, 256);
    EXPECT_EQ(d.channelCount > 0, d.channels != nullptr);
    for (int32 i = 0; i < d.channelCount; i++) {
        EXPECT_LT(strnlen(d.channels[i].name, 256), 256u);
        EXPECT_LE(d.channels[i].stereo, 1);
    }
}

}  // namespace rwdesc_test

TEST(ReWireDeviceDescription, SurvivesThousandsOfMutatedFiles)
{
    rwdesc_test::Random random(0x5EED1234u);
    const std::string valid = rwdesc_test::kValid;
    int accepted = 0, refused = 0;
    // Each round starts from the valid text, but the generator runs on, so repeating round i means
    // running the rounds before it too.
    for (int i = 0; i < 4000; i++) {
        std::string text = rwdesc_test::mutate(valid, random);
        ReWireDeviceDescription d;
        // Parse a private copy of exactly that length: any read past its end is caught by the heap checks
        // of the allocator rather than hidden by the string's terminator.
        char* copy = (char*)malloc(text.size() ? text.size() : 1);
        memcpy(copy, text.data(), text.size());
        bool ok = parseDescription(d, copy, (int32)text.size());
        // The copy goes before the record is checked, so the record has to hold its own text and
        // not point into the input.
        free(copy);
        (ok ? accepted : refused)++;
        rwdesc_test::expectSane(d);
        if (HasFailure()) {
            ADD_FAILURE() << "mutation " << i;
            break;
        }
    }
    // The mutations reach both outcomes.
    EXPECT_GT(accepted, 100);
    EXPECT_GT(refused, 100);
}
