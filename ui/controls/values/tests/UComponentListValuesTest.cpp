// Component and module choices as string list values.
#include "core/CmRef.h"
#include "ui/controls/values/UComponentListValues.h"
#include "ui/controls/values/UStringListValue.h"
#include "ui/views/tests/ComponentInfoTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A null value gives an empty vector, the same as a list without entries. Tests that care about
// the difference must check the pointer as well.
std::vector<std::string> entriesOf(UStringListValue* value)
{
    std::vector<std::string> entries;
    for (int32 i = 0; value && i < value->getCount(); ++i)
        entries.push_back(value->getStringAt(i));
    return entries;
}

typedef std::vector<std::string> Texts;

TEST(UComponentListValues, ComponentNamesOfACategoryInRegistryOrder)
{
    FComponentRegistry& registry = componentinfo_test::registry();
    // In the second case the component registered later comes first in the list. The lower-case
    // category finds nothing although its capitalised form has two entries.
    struct Case
    {
        const char* category;
        Texts names;
    } cases[] = {
        {"Service", {"Refusing Service", "Standin Service"}},
        {"Info Test", {"Failing", "Steady"}}, // registered as Steady, then Failing
        {STANDIN_TOOL_CATEGORY, {"Tool A", "Tool B"}},
        {"service", {}}, // categories match in the default (case-sensitive) mode
        {"Nothing", {}},
    };
    for (const Case& c : cases) {
        auto value = CmRef<UStringListValue>::adopt(createComponentListValue(registry, c.category));
        EXPECT_EQ(entriesOf(value.get()), c.names) << c.category;
        // A category without components yields null and not an empty list, so callers have to test
        // the pointer before use.
        EXPECT_EQ(value.get() == nullptr, c.names.empty()) << c.category;
    }
}

TEST(UComponentListValues, ModuleNamesFollowTheGivenTextAndASeparator)
{
    componentinfo_test::OwnRegistry scanner;
    // The third file is in the set on purpose: its name appears in none of the expected lists. The
    // others keep the order in which they are added, and their entries drop both folder and
    // extension.
    const char* files[] = {"StandinTools.dll", "Sub\\StandinMore.dll", "Broken\\StandinNoEntry.dll",
                           "Sub\\Deep\\StandinKept.dll"};
    for (const char* file : files)
        scanner.addModuleFile(componentinfo_test::modulePath(file));
    // An empty text and a null text differ. The empty one still produces a blank first entry and
    // the separator, while null leaves out both and starts with the modules.
    struct Case
    {
        const char* text;
        Texts entries;
    } cases[] = {
        {"None", {"None", "~-~", "StandinTools", "StandinMore", "StandinKept"}},
        {"", {"", "~-~", "StandinTools", "StandinMore", "StandinKept"}},
        {nullptr, {"StandinTools", "StandinMore", "StandinKept"}},
    };
    for (const Case& c : cases) {
        auto value = CmRef<UStringListValue>::adopt(createModuleListValue(scanner, c.text));
        EXPECT_EQ(entriesOf(value.get()), c.entries) << (c.text ? c.text : "<null>");
    }
    componentinfo_test::OwnRegistry none;
    // With neither text nor modules the result is a list with no entries, unlike the component
    // list, which is null when it has nothing to show.
    auto empty = CmRef<UStringListValue>::adopt(createModuleListValue(none, nullptr));
    ASSERT_NE(empty.get(), nullptr);
    EXPECT_EQ(empty->getCount(), 0);
}

} // namespace
