/*
 * Tests the wildcard matcher CmRegularExpression with a table of fixed cases, with a comparison
 * against a naive reference matcher over all small patterns and texts, and with long texts that
 * have too many splits to try one by one. A last test covers creation by class name, cloning and
 * the binary form, for which RegexArchive provides the archive.
 */
#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FMemoryStream.h"
#include "platform/text/CmRegularExpression.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The expression stores plain values only, so the methods for nested objects and class headers can
// simply refuse.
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

// The table fixes the less obvious rules. A '?' stands for one character or none, so "a?c" takes
// "ac" and "abc" but not "abbc". The pattern "a**b" is plain text and matches only itself, while
// in "a\**b" the first star is escaped and the second is a wildcard. A backslash at the very end
// is ignored, so "ab\" matches "ab".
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
    // A null text behaves like an empty one.
    EXPECT_TRUE(CmRegularExpression("", true).match(nullptr));
    EXPECT_FALSE(CmRegularExpression("a", true).match(nullptr));
}

namespace {

// The matcher's rules followed literally, trying every split: the reference for small cases.
bool regexReference(const std::string& pat, const std::string& text, size_t t, size_t p)
{
    // Here t and p are the current positions in text and pattern; a match needs both to reach
    // their ends, except where the star rule below decides.
    size_t n = pat.size();
    if (p >= n)
        return t == text.size();
    while (p < n) {
        char c = pat[p];
        if (c == '?')
            return regexReference(pat, text, t, p + 1) || (t < text.size() && regexReference(pat, text, t + 1, p + 1));
        if (c == '*') {
            // With the text used up, a star matches only as the last character of the pattern, and
            // whatever follows it is not tried. So "a*?" fails on "a" although '?' could stand for
            // nothing, which is the answer the table above expects too.
            if (t == text.size())
                return p == n - 1;
            // The star takes from nothing (i equal to t) up to the whole rest (i equal to
            // text.size()), hence the inclusive bound.
            for (size_t i = t; i <= text.size(); ++i)
                if (regexReference(pat, text, i, p + 1))
                    return true;
            return false;
        }
        // Steps over the backslash, so that the next character is compared as itself even if it is
        // a wildcard.
        if (c == '\\' && ++p >= n)
            return t == text.size();
        if (t == text.size() || pat[p] != text[t])
            return false;
        ++t;
        ++p;
    }
    return t == text.size();
}

// Every text of up to `length` letters of the alphabet.
std::vector<std::string> regexAllTexts(const char* alphabet, size_t length)
{
    // Each round extends the texts of the previous length, which lie between from and to, by every
    // letter. For "ab" and length 2 the result is the empty text, a, b, aa, ab, ba, bb.
    std::vector<std::string> all{""};
    for (size_t from = 0, size = 1; size <= length; ++size) {
        size_t to = all.size();
        // The bound is fixed beforehand because the vector grows inside the loop; indexes stay
        // valid when push_back moves the storage, where iterators would not.
        for (size_t i = from; i < to; ++i)
            for (const char* a = alphabet; *a; ++a)
                all.push_back(all[i] + *a);
        from = to;
    }
    return all;
}

} // namespace

TEST(CmRegularExpression, WildcardRunsTakeBoundedTimeAndGiveTheSameAnswers)
{
    // Every pattern of up to five of "ab*?\\" against every text of up to four letters a and b.
    const std::vector<std::string> patterns = regexAllTexts("ab*?\\", 5);
    // This gives 3906 patterns and 31 texts, so about 121,000 pairs before patterns are skipped.
    const std::vector<std::string> texts = regexAllTexts("ab", 4);
    int32 differing = 0;
    for (const std::string& pattern : patterns) {
        // The reference knows no plain-text rule and would read the two stars as wildcards, so
        // such patterns cannot be compared with it.
        if (pattern.find("**") != std::string::npos)
            continue; // plain text
        CmRegularExpression expression(pattern.c_str(), true);
        // Every difference is counted, but only the first nine are written out, which keeps the
        // output short when a rule breaks widely.
        for (const std::string& text : texts)
            if (expression.match(text.c_str()) != regexReference(pattern, text, 0, 0) && ++differing < 10)
                ADD_FAILURE() << pattern << " ~ " << text;
    }
    EXPECT_EQ(differing, 0);

    // Patterns a person types, against long texts: each would try more splits than there is time for.
    const std::string letters(200, 'a');
    struct Case
    {
        const char* pattern;
        std::string text;
        bool match;
    };
    // In the first case the six letters a can be placed in the 50 of the text in some 15.9 million
    // ways, and without a b all of them fail. No time is measured; a matcher that tried each split
    // would show by the test not coming to an end.
    const Case cases[] = {
        {"*a*a*a*a*a*a*b", std::string(50, 'a'), false},
        {"*a*a*a*a*a*a*a*a*a*a*a*a*b", letters, false},
        {"*a*a*a*a*a*a*a*a*a*a*a*a*a", letters, true},
        {"?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a*b", letters, false},
        {"*a?*a?*a?*a?*a?*a?*a?*a?*a?*a?*a?*b", letters + "b", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CmRegularExpression(c.pattern, false).match(c.text.c_str()), c.match) << c.pattern;
}

TEST(CmRegularExpression, ObjectAndBinaryForm)
{
    // An expression made by name starts empty and case-sensitive; the load further down has to
    // replace both values.
    auto created = CmRef<CmObject>::adopt(CmClassRegistry::instance()->createObject("CmRegularExpression"));
    ASSERT_TRUE(created);
    CmRegularExpression* empty = cmCast<CmRegularExpression>(created.get());
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty->getPattern(), "");
    EXPECT_TRUE(empty->isCaseSensitive());

    CmRegularExpression expression("*.Txt", false);
    auto copy = CmRef<CmObject>::adopt(expression.clone());
    // Matches only if the clone took over the flag as well as the pattern, since the cases of "t"
    // differ.
    EXPECT_TRUE(cmCast<CmRegularExpression>(copy.get())->match("a.txt"));

    auto stream = cmNew<FMemoryStream>();
    {
        // The block ends the writing archive before the stream's position is checked and a reader
        // is set on the stream.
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
    // One byte is left to read, less than the length field alone needs. The values differ from
    // those in the stream and from an empty pattern, so a load that changed the pattern before
    // failing would be noticed.
    CmRegularExpression kept("keep", true);
    RegexArchive shortReader(stream, false);
    EXPECT_FALSE(kept.load(shortReader));
    EXPECT_STREQ(kept.getPattern(), "keep");
    EXPECT_TRUE(kept.isCaseSensitive());
}
