#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FMemoryStream.h"
#include "platform/text/CmRegularExpression.h"

#include <gtest/gtest.h>

namespace {

class RegexArchive : public FArchive
{
public:
    RegexArchive(FStream* stream, bool writing) : FArchive(stream, writing) {}
    bool writeObjectData(CmObject*, bool) override { return false; }
    CmObject* readObjectData(const char*, bool) override { return nullptr; }
    bool writeClassHeader(const CmClassRecord*) override { return false; }
    const CmClassRecord* readClassHeader() override { return nullptr; }
};

} // namespace

TEST(CmRegularExpression, Matching)
{
    const struct
    {
        const char* pattern;
        bool caseSensitive;
        const char* text;
        bool match;
    } cases[] = {
        {"a*c", true, "ac", true},        {"a*c", true, "abc", true},         {"a*c", true, "abbbc", true},
        {"a*c", true, "ab", false},       {"a?c", true, "ac", true},          {"a?c", true, "abc", true},
        {"a?c", true, "abbc", false},     {"a\\*c", true, "a*c", true},       {"a\\*c", true, "abc", false},
        {"a\\*c", true, "ac", false},     {"a**b", true, "a**b", true},       {"a**b", true, "axb", false},
        {"a**b", true, "ab", false},      {"a\\**b", true, "a*xyzb", true},   {"a\\**b", true, "a*b", true},
        {"a\\**b", true, "ab", false},    {"A*C", false, "abc", true},        {"A*C", true, "abc", false},
        {"", true, "", true},             {"", true, "a", false},             {"*", true, "", true},
        {"*", true, "anything", true},    {"a*", true, "a", true},            {"*b", true, "", false},
        {"a*?", true, "a", false},        {"ABC", false, "abc", true},        {"ABC", true, "abc", false},
        {"a**B", false, "A**b", true},    {"a**B", false, "A**bc", false},    {"?", true, "", true},
        {"x?", true, "xy", true},         {"x?", true, "xyz", false},         {"*.txt", false, "READ.TXT", true},
        {"\xC9t\xC9", false, "\xE9t\xE9", true}, // accented letters of the code page fold too
        {"ab\\", true, "ab", true},       {"ab\\", true, "abc", false},
    };
    for (const auto& c : cases) {
        CmRegularExpression expression(c.pattern, c.caseSensitive);
        EXPECT_EQ(expression.match(c.text), c.match) << c.pattern << " ~ " << c.text;
    }
    EXPECT_TRUE(CmRegularExpression("", true).match(nullptr));
    EXPECT_FALSE(CmRegularExpression("a", true).match(nullptr));
}

TEST(CmRegularExpression, ObjectAndBinaryForm)
{
    auto created = CmRef<CmObject>::adopt(CmClassRegistry::instance()->createObject("CmRegularExpression"));
    ASSERT_TRUE(created);
    CmRegularExpression* empty = cmCast<CmRegularExpression>(created.get());
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty->getPattern(), "");
    EXPECT_TRUE(empty->isCaseSensitive());

    CmRegularExpression expression("*.Txt", false);
    auto copy = CmRef<CmObject>::adopt(expression.clone());
    EXPECT_TRUE(cmCast<CmRegularExpression>(copy.get())->match("a.txt"));

    auto stream = cmNew<FMemoryStream>();
    {
        RegexArchive archive(stream, true);
        EXPECT_TRUE(expression.save(archive));
    }
    // Length with the zero, the characters and the zero, then the flag.
    EXPECT_EQ(stream->tell(), 4 + 6 + 2);
    stream->seek(0, 0);
    RegexArchive reader(stream, false);
    EXPECT_TRUE(empty->load(reader));
    EXPECT_STREQ(empty->getPattern(), "*.Txt");
    EXPECT_FALSE(empty->isCaseSensitive());

    // A truncated stream leaves the expression as it was.
    stream->seek(-1, 2);
    CmRegularExpression kept("keep", true);
    RegexArchive shortReader(stream, false);
    EXPECT_FALSE(kept.load(shortReader));
    EXPECT_STREQ(kept.getPattern(), "keep");
    EXPECT_TRUE(kept.isCaseSensitive());
}
