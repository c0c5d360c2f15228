/*
 * Checks how CmTokens cuts a text at a set of delimiter characters, and how its copies, comparison
 * and registry entry behave. A table drives the cutting test through cmTokensWalk, which records
 * the token and the delimiter after every next call; the other tests call the object directly. The
 * delimiter belongs to the latest cut, so it is read after next.
 */
#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/CmTokens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct CmTokensStep
{
    std::string token;
    char delimiter;
};

std::vector<CmTokensStep> cmTokensWalk(CmTokens& tokens, const char* delimiters, int steps)
{
    std::vector<CmTokensStep> walk;
    for (int i = 0; i < steps; ++i) {
        // The token is copied into a std::string at once, so a recorded step does not depend on
        // the tokenizer's own storage.
        std::string token = tokens.next(delimiters);
        walk.push_back({token, tokens.getDelimiter()});
    }
    return walk;
}

} // namespace

TEST(CmTokens, CutsAtDelimiterRuns)
{
    // A run of delimiters makes one cut: "key" ends at the blank, and the whole " = " is passed
    // before "value". The end of the text gives delimiter 0, while a text of delimiters alone
    // leaves the starting value 10 for one step.
    struct Case
    {
        const char* text;
        const char* delimiters;
        std::vector<CmTokensStep> steps;
    } cases[] = {
        {"a,,b", ",", {{"a", ','}, {"b", 0}, {"", 0}}},
        {",,", ",", {{"", 10}, {"", 0}}},
        {"", ",", {{"", 0}}},
        {"key = value;next", " =;", {{"key", ' '}, {"value", ';'}, {"next", 0}, {"", 0}}},
        {"no delimiters", "", {{"no delimiters", 0}, {"", 0}}},
    };
    for (const Case& c : cases) {
        CmTokens tokens(c.text);
        EXPECT_EQ(tokens.getDelimiter(), 10);
        std::vector<CmTokensStep> walk = cmTokensWalk(tokens, c.delimiters, int(c.steps.size()));
        for (size_t i = 0; i < c.steps.size(); ++i) {
            EXPECT_EQ(walk[i].token, c.steps[i].token) << c.text << " step " << i;
            EXPECT_EQ(walk[i].delimiter, c.steps[i].delimiter) << c.text << " step " << i;
        }
    }
}

TEST(CmTokens, PositionRewindAndCopies)
{
    CmTokens tokens("ab cd");
    EXPECT_STREQ(tokens.next(" "), "ab");
    // The cursor stops on the delimiter that ended the token, so after "ab" it is 2 and the blank
    // is still ahead.
    EXPECT_EQ(tokens.getPosition(), 2);
    EXPECT_STREQ(tokens.getCursor(), " cd");
    EXPECT_STREQ(tokens.next(" "), "cd");
    EXPECT_EQ(tokens.getPosition(), 5);
    EXPECT_STREQ(tokens.getToken().text(), "cd");

    // A copy keeps text, token and delimiter, and starts again at the beginning.
    CmTokens copy(tokens);
    EXPECT_EQ(copy.getPosition(), 0);
    EXPECT_STREQ(copy.getToken().text(), "cd");
    EXPECT_STREQ(copy.next(" "), "ab");
    CmTokens assigned;
    assigned = tokens;
    EXPECT_STREQ(assigned.getCursor(), "ab cd");
    assigned = assigned;
    EXPECT_STREQ(assigned.getCursor(), "ab cd");

    EXPECT_STREQ(tokens.rewind(), "ab cd");
    EXPECT_EQ(tokens.getPosition(), 0);
    EXPECT_STREQ(tokens.next(" "), "ab");
}

TEST(CmTokens, ComparesBySource)
{
    CmTokens a("same"), b("same"), c("other");
    EXPECT_TRUE(a.isEqual(&b));
    EXPECT_FALSE(a.isEqual(&c));
    EXPECT_EQ(a.compare(&b), 0);
    // The sign follows the source texts: 's' is above 'o'.
    EXPECT_GT(a.compare(&c), 0);
    EXPECT_EQ(a.hash(97), CmString("same").hash(97));
    CmObject plain;
    EXPECT_FALSE(a.isEqual(&plain));

    auto made = CmRef<CmObject>::adopt(CmClassRegistry::instance()->createObject("CmTokens"));
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->isTypeOf("CmTokens"));
    auto clone = CmRef<CmObject>::adopt(a.clone());
    EXPECT_TRUE(clone->isEqual(&a));
}
