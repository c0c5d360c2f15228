/*
 * Checks how UIWizard evaluates condition texts and keeps its set of defined names. The conditions
 * run from a table against a wizard that has only "a" defined, so "b" stands for an unknown name.
 */
#include "ui/skin/UIWizard.h"

#include <gtest/gtest.h>

TEST(UIWizard, ConditionsCombineFromLeftToRight)
{
    struct Case
    {
        const char* condition;
        bool expected;
    };
    UIWizard wizard;
    wizard.define("a");
    // There is no precedence: "b AND a OR a" is (false AND true) OR true. A name without an
    // operator replaces the result, so "a b" gives b's false; in "a AND OR b" the later operator
    // counts.
    const Case cases[] = {
        {"a", true},          {"b", false},          {"NOT b", true},        {"NOT a", false},
        {"a AND b", false},   {"a OR b", true},      {"b OR a", true},       {"NOT a OR b", false},
        {"a b", false},       {"b a", true},         {"NOT NOT a", true},    {"", false},
        {"  a  \t\n ", true}, {"WINDOWS", true},     {"windows", false},     {"a AND OR b", true},
        {"b AND a OR a", true}, {"not a", true}, // "not" is a name, replaced by the next one
    };
    for (const Case& c : cases)
        EXPECT_EQ(wizard.evaluateCondition(c.condition, nullptr), c.expected) << "\"" << c.condition << "\"";
    EXPECT_FALSE(wizard.evaluateCondition(nullptr, nullptr));
}

TEST(UIWizard, DefinedNames)
{
    UIWizard wizard;
    EXPECT_TRUE(wizard.isDefined("WINDOWS"));
    EXPECT_FALSE(wizard.isDefined("Windows"));
    wizard.define("x");
    wizard.define("x");
    // One undefine is enough after two defines, as names are not counted.
    wizard.undefine("x");
    EXPECT_FALSE(wizard.isDefined("x")); // defined once only
    wizard.define("y");
    wizard.define("z");
    wizard.clearDefines();
    EXPECT_FALSE(wizard.isDefined("y"));
    EXPECT_FALSE(wizard.isDefined("z"));
    wizard.undefine("nothing");
}
