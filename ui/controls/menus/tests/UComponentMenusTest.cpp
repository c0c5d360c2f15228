// Component and module choices as menus.
#include "app/menus/UMenu.h"
#include "core/CmRef.h"
#include "core/FUID.h"
#include "ui/controls/menus/UComponentMenus.h"
#include "ui/views/tests/ComponentInfoTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace componentmenutest {

// Each item as "title:tag:name", and whether each aims at the target.
std::vector<std::string> itemsOf(UMenu* menu, CmObject* target)
{
    std::vector<std::string> items;
    // The pointer is tested before each access, so a null menu gives an empty list. The category
    // test counts on this, as an unknown category has no menu.
    for (int32 i = 0; menu && i < menu->getItemCount(); ++i) {
        UMenuItem* item = menu->getItemAt(i);
        items.push_back(std::string(item->getTitle().text()) + ":" + std::to_string(item->getTag()) + ":" +
                        item->getName().text());
        // The target is checked here and not put into the text, so a wrong one fails with the
        // title of its item.
        EXPECT_EQ(item->getTarget(), target) << item->getTitle().text();
    }
    return items;
}

std::string cidText(const uint32 (&words)[4])
{
    // 32 characters and the terminating zero; the size check at the end of the first test holds
    // the text to that length.
    char text[33];
    FUID(words[0], words[1], words[2], words[3]).toString(text);
    return text;
}

typedef std::vector<std::string> MenuTexts;

} // namespace componentmenutest

using namespace componentmenutest;

TEST(UComponentMenus, OneItemPerComponentOfTheCategoryWithItsClassIdentifier)
{
    FComponentRegistry& registry = componentinfo_test::registry();
    // The two identifiers differ in one digit of the first word only, so names swapped between the
    // two items would show.
    const uint32 steady[4] = {0x1F0A0001, 0x2B3C4D5E, 0x6F708192, 0xA3B4C5D6};
    const uint32 failing[4] = {0x1F0A0002, 0x2B3C4D5E, 0x6F708192, 0xA3B4C5D6};
    struct Case
    {
        const char* category;
        MenuTexts items;
    } cases[] = {
        {"Info Test", {"Failing:0:" + cidText(failing), "Steady:1:" + cidText(steady)}},
        {STANDIN_TOOL_CATEGORY, {"Tool A:0:" + cidText(kStandinToolAWords), "Tool B:1:" + cidText(kStandinToolBWords)}},
        {"Service",
         {"Refusing Service:0:" + cidText(kStandinRefusingServiceWords), "Standin Service:1:" + cidText(kStandinServiceWords)}},
        {"service", {}}, // categories match in the default (case-sensitive) mode
        {"Nothing", {}},
    };
    CmObject target;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        auto menu = CmRef<UMenu>::adopt(createComponentMenu(registry, c.category, &target));
        EXPECT_EQ(itemsOf(menu.get(), &target), c.items);
        // A category without components gives no menu at all, while createModuleMenu below gives
        // an empty one for a scanner without modules.
        EXPECT_EQ(menu.get() == nullptr, c.items.empty());
    }
    EXPECT_EQ(cidText(steady).size(), 32u);
}

TEST(UComponentMenus, OneItemPerModuleInTheScannersOrder)
{
    componentinfo_test::OwnRegistry scanner;
    const char* files[] = {"StandinTools.dll", "Sub\\StandinMore.dll", "Broken\\StandinNoEntry.dll",
                           "Sub\\Deep\\StandinKept.dll"};
    for (const char* file : files)
        scanner.addModuleFile(componentinfo_test::modulePath(file));
    CmObject target;
    auto menu = CmRef<UMenu>::adopt(createModuleMenu(scanner, &target));
    // Four files are added but three items come out: StandinNoEntry has none, and the tags still
    // run 0, 1, 2 without a gap. The outer parentheses keep the commas of the list from splitting
    // the macro's arguments.
    EXPECT_EQ(itemsOf(menu.get(), &target), (MenuTexts{"StandinTools:0:", "StandinMore:1:", "StandinKept:2:"}));

    componentinfo_test::OwnRegistry none;
    auto empty = CmRef<UMenu>::adopt(createModuleMenu(none, nullptr));
    ASSERT_NE(empty.get(), nullptr);
    EXPECT_EQ(empty->getItemCount(), 0);
}
