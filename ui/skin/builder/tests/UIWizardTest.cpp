/*
 * Tests how a UIWizard evaluates condition texts and how it replaces variable names in text. A
 * condition is read word by word against the names defined in the wizard and, when a handler is
 * passed, against that handler's answers. Variables sit on a stack in the wizard, and their values
 * are put into condition names before the handler is asked. The two helper classes stand in for a
 * handler and tie a pushed variable to a scope, so those scopes must end in reverse order.
 */
#include "ui/skin/builder/UIWizard.h"

#include "core/CmVariant.h"
#include "ui/controls/handlers/UHandler.h"
#include "ui/skin/builder/UIWizardVariable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

TEST(UIWizard, ConditionsCombineFromLeftToRight)
{
    struct Case
    {
        const char* condition;
        bool expected;
    };
    UIWizard wizard;
    wizard.define("a");
    // There is no precedence: "b AND a OR a" is (false AND true) OR true, so true. A name without
    // an operator before it replaces the result, which makes "a b" false and "b a" true. Of two
    // operators in a row the last counts, so "a AND OR b" is true OR false.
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
    wizard.undefine("x");
    EXPECT_FALSE(wizard.isDefined("x")); // defined once only
    wizard.define("y");
    wizard.define("z");
    wizard.clearDefines();
    EXPECT_FALSE(wizard.isDefined("y"));
    EXPECT_FALSE(wizard.isDefined("z"));
    // Removing a name that was not defined must simply return.
    wizard.undefine("nothing");
}

namespace {

// Answers the names it was given as conditions, and records what it was asked.
class UIWizardTestConditions : public UHandler
{
public:
    std::vector<std::string> holds;
    std::vector<std::string> asked;

    CmObject* getObjectByName(const char*) override { return nullptr; }
    // The name is recorded before the lookup, so names that do not hold also appear in asked. The
    // match is exact and case-sensitive.
    bool testCondition(const char* name) override
    {
        asked.push_back(name);
        return std::find(holds.begin(), holds.end(), name) != holds.end();
    }
};

// Pushes a variable for the length of a scope.
class UIWizardTestVariable
{
public:
    // The wizard is kept by reference and must outlive this object.
    UIWizardTestVariable(UIWizard& wizard, const char* name, const CmVariant& value) : wizard(wizard), name(name)
    {
        // Inside this constructor a bare name is the parameter, so this-> is needed to pass the
        // address of the CmCString member.
        UIWizardVariable* variable = new UIWizardVariable(&this->name);
        variable->getValue() = value;
        wizard.pushVariable(variable);
    }
    // Pops whatever is innermost, not this object's own variable by name; destroying two of these
    // out of order would release the wrong one.
    ~UIWizardTestVariable() { wizard.popVariable()->release(); }

private:
    UIWizard& wizard;
    CmCString name;
};

} // namespace

TEST(UIWizard, ControllerConditionsHoldBesideDefinedNames)
{
    UIWizard wizard;
    wizard.define("defined");
    UIWizardTestConditions controller;
    controller.holds = {"drexMode", "row2"};
    const struct
    {
        const char* condition;
        bool expected;
    } cases[] = {
        {"drexMode", true},         {"NOT drexMode", false},        {"defined AND drexMode", true},
        {"other OR drexMode", true}, {"drexmode", false},           {"row$n", true}, // "$n" is 2 below
        {"WINDOWS AND defined", true},
    };
    // Declared after the wizard, so it is destroyed first and its pop still finds the wizard
    // alive.
    UIWizardTestVariable n(wizard, "$n", CmVariant(int32(2)));
    for (const auto& c : cases)
        EXPECT_EQ(wizard.evaluateCondition(c.condition, &controller), c.expected) << c.condition;
    // Without a controller only defined names hold.
    EXPECT_FALSE(wizard.evaluateCondition("drexMode", nullptr));
    // The controller is asked with the substituted name.
    EXPECT_NE(std::find(controller.asked.begin(), controller.asked.end(), "row2"), controller.asked.end());
    EXPECT_EQ(std::find(controller.asked.begin(), controller.asked.end(), "row$n"), controller.asked.end());
}

TEST(UIWizard, VariablesAreReplacedInnermostFirst)
{
    UIWizard wizard;
    const char* unchanged = "row$n";
    // Both sides are const char*, so this compares addresses, not characters.
    EXPECT_EQ(wizard.substituteVariables(unchanged), unchanged); // no variable: the text itself

    struct Case
    {
        std::vector<std::pair<const char*, CmVariant>> variables; // outermost first
        const char* text;
        const char* expected;
    };
    // Each variable makes one pass over the text, the last listed first. With "$b" innermost, "$a"
    // has no match for it and then becomes "$b", which stays; with "$a" innermost, it becomes "$b"
    // and the outer variable turns that into "B".
    const Case cases[] = {
        {{{"$n", CmVariant(int32(3))}}, "row$n", "row3"},
        {{{"$n", CmVariant(int32(1))}, {"$n", CmVariant(int32(2))}}, "row$n", "row2"},
        {{{"x", CmVariant("xx")}}, "x-x", "xx-xx"},              // inserted text is not searched again
        {{{"i", CmVariant("7")}}, "title", "t7tle"},             // a plain text search
        {{{"$v", CmVariant(1.5)}}, "v=$v", "v=1.50"},
        {{{"$v", CmVariant(int32(-40))}}, "$v$v", "-40-40"},
        {{{"", CmVariant("z")}}, "abc", "abc"},                  // an empty name replaces nothing
        {{{"$a", CmVariant("$b")}, {"$b", CmVariant("B")}}, "$a", "$b"}, // the inner one went first
        {{{"$b", CmVariant("B")}, {"$a", CmVariant("$b")}}, "$a", "B"},
        {{{"$n", CmVariant()}}, "[$n]", "[]"},
        {{{"$n", CmVariant(int32(1))}}, "", ""},
    };
    for (const Case& c : cases) {
        // Held by pointer because a copy made when the vector grows would pop the wizard's stack a
        // second time when destroyed.
        std::vector<std::unique_ptr<UIWizardTestVariable>> scope;
        for (const auto& v : c.variables)
            scope.push_back(std::make_unique<UIWizardTestVariable>(wizard, v.first, v.second));
        EXPECT_STREQ(wizard.substituteVariables(c.text), c.expected) << c.text;
        while (!scope.empty())
            scope.pop_back(); // innermost leaves first
        // The wizard is shared by the cases, so a leftover variable would change the next one.
        EXPECT_EQ(wizard.countVariables(), 0);
    }
}
