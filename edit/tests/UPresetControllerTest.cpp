// The preset controller's named values and commands, the view it builds for a skin element, the command
// hook, and the option menu's press: rename on a double click, the hierarchical menu for nested lists.
#include "app/menus/UNativeMenu.h"
#include "core/CmRef.h"
#include "edit/presets/FPresetList.h"
#include "edit/presets/UPresetController.h"
#include "edit/presets/UPresetListValue.h"
#include "edit/presets/UPresetOptionMenu.h"
#include "edit/tests/PresetTestSupport.h"
#include "ui/controls/menus/UOptionMenu.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UIElement.h"
#include "ui/skin/model/UISkinElement.h"
#include "ui/skin/tests/UISkinTestSupport.h"
#include "ui/views/layout/UView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>

namespace {

// Counts the preset operations instead of running them.
class CountingPresetValue : public UPresetListValue
{
    CM_CLASS_UNREGISTERED(CountingPresetValue, UPresetListValue)
public:
    CountingPresetValue(CmObject* target, FPresetList* list) : UPresetListValue(target, list, kObjectMode) {}
    ~CountingPresetValue() {}

    // A call without a title is noted as "store", one with the title X as "store X", so the log
    // tells the two apart.
    bool storePreset(const char* title, UIWizard*) override
    {
        calls.push_back(title ? std::string("store ") + title : "store");
        return true;
    }
    bool removeCurrentPreset() override
    {
        calls.push_back("remove");
        return true;
    }
    bool renameCurrentPreset(UIWizard*) override
    {
        calls.push_back("rename");
        return true;
    }

    // Grows in call order and is not cleared, so tests compare it with the whole history so far.
    std::vector<std::string> calls;
};

// Index 0 is "A", which can be modified; index 1 is "R", which is read-only. The menu tests rely
// on this order.
CmRef<FPresetList> flatList()
{
    auto list = CmRef<FPresetList>::adopt(new FPresetList("Root"));
    addTestPreset(*list, "A", 1);
    addTestPreset(*list, "R", 2, false);
    return list;
}

// The two presets of the flat list and a sub-list "Sub" holding "C", enough to call for a submenu.
CmRef<FPresetList> nestedList()
{
    auto list = flatList();
    addTestPreset(*list->addSubList("Sub"), "C", 3);
    return list;
}

// Answers every native popup with nothing; notes whether it had a submenu and which entries were checked.
class MenuWatcher
{
public:
    // The responder is one setting shared by all native menus. The earlier one is kept for the
    // destructor to put back, and the new one captures this, so the watcher must stay alive and in
    // place while it is installed.
    MenuWatcher()
    {
        previous = UNativeMenu::setTrackResponder([this](HMENU handle, const UPoint& where) {
            ++shown;
            at = where;
            // Looks for a submenu at the first position only; once found, the flag stays set for
            // later popups.
            hadSubMenu = hadSubMenu || GetSubMenu(handle, 0) != nullptr;
            // Goes through the popup's own entries, not those inside its submenus, and adds to the
            // count of earlier popups.
            for (int i = 0; i < GetMenuItemCount(handle); ++i)
                if (GetMenuState(handle, UINT(i), MF_BYPOSITION) & MF_CHECKED)
                    ++checked;
            return int32(0);
        });
    }
    ~MenuWatcher() { UNativeMenu::setTrackResponder(previous); }

    int32 shown = 0;
    int32 checked = 0;
    bool hadSubMenu = false;
    UPoint at;

private:
    UNativeMenu::TrackResponder previous;
};

// Answers every list of choices with nothing and counts them.
class ChoiceWatcher
{
public:
    // Works like the menu watcher, for the popup that takes a flat list of choices: the earlier
    // handler is kept and put back at the end. The answer -1 means no choice, as index 0 would be
    // a real one.
    ChoiceWatcher()
    {
        previous = UOptionMenu::setChoicePopup([this](const UPoint&, const UChoiceList&) {
            ++shown;
            return int32(-1);
        });
    }
    ~ChoiceWatcher() { UOptionMenu::setChoicePopup(previous); }

    int32 shown = 0;

private:
    UOptionMenu::ChoicePopup previous;
};

} // namespace

TEST(UPresetController, NamedValuesAreMadeOnceAndNamesAreExact)
{
    auto list = flatList();
    // The test keeps a plain pointer to the value and releases nothing itself.
    auto value = new CountingPresetValue(nullptr, list);
    auto controller = CmRef<UPresetController>::adopt(new UPresetController(value));
    UHandler* handler = controller.get();

    CmObject* store = handler->getObjectByName("store preset");
    ASSERT_NE(store, nullptr);
    // Asking again must give the same object, since a skin control and the controller have to
    // share one command value.
    EXPECT_EQ(handler->getObjectByName("store preset"), store);
    EXPECT_NE(handler->getObjectByName("remove preset"), store);
    EXPECT_NE(handler->getObjectByName("rename preset"), nullptr);
    EXPECT_EQ(handler->getObjectByName("preset list"), value);
    EXPECT_EQ(handler->asObject(), controller.get());
    // A different case, a part of a name, an empty name and null all find nothing.
    const char* const unknown[] = {"Store preset", "store Preset", "PRESET LIST", "store", "", nullptr};
    for (const char* name : unknown)
        EXPECT_EQ(handler->getObjectByName(name), nullptr) << (name ? name : "(null)");

    // A copy holds the same objects with references of its own.
    auto copy = CmRef<UPresetController>::adopt(new UPresetController(*controller));
    // Letting the original go first makes the lookups below depend on the copy alone. A copy that
    // made new command values would return another address for "store preset".
    controller = nullptr;
    EXPECT_EQ(static_cast<UHandler*>(copy.get())->getObjectByName("store preset"), store);
    EXPECT_EQ(copy->getValue(), value);
}

TEST(UPresetController, EachChangeToNonZeroRunsItsCommandOnce)
{
    auto list = flatList();
    auto value = new CountingPresetValue(nullptr, list);
    auto controller = CmRef<UPresetController>::adopt(new UPresetController(value));
    struct Case
    {
        const char* name;
        int32 set;
        // The whole log expected after this row, not just what the row adds.
        std::vector<std::string> calls;
    };
    // The rows run in order on one controller. The second sets "store preset" back to 0 and adds
    // nothing; the third sets it to 1 again and adds a second "store". A row moved elsewhere would
    // need a new expected log.
    const Case cases[] = {
        {"store preset", 1, {"store"}},
        {"store preset", 0, {"store"}},
        {"store preset", 1, {"store", "store"}},
        {"remove preset", 1, {"store", "store", "remove"}},
        {"rename preset", 0, {"store", "store", "remove"}},
        {"rename preset", 1, {"store", "store", "remove", "rename"}},
    };
    for (const Case& c : cases) {
        auto command = cmCast<UValue>(controller->getObjectByName(c.name));
        ASSERT_NE(command, nullptr) << c.name;
        command->setIntValue(c.set); // as a skin button would
        EXPECT_EQ(value->calls, c.calls) << c.name << " " << c.set;
    }
}

TEST(UPresetController, OnlyThePresetControlElementGetsAnOptionMenu)
{
    auto list = flatList();
    auto value = new CountingPresetValue(nullptr, list);
    auto controller = CmRef<UPresetController>::adopt(new UPresetController(value));
    struct Case
    {
        const char* element;
        bool made;
        // Not looked at when made is false, because the loop moves on before the style check.
        int32 style;
    };
    // Properties add style bits: "invisible" and "hidefirst" bring 0x400000 and 0x800000 on top of
    // 1 | 0x10000, while "other" brings none. An explicit style of "border|led" gives 0x1 | 0x20
    // in place of the plain 1. "Preset Control" makes no view, as the name's case counts.
    const Case cases[] = {
        {"<optmenu name=\"preset control\" rect=\"1,2,81,22\"/>", true, 1 | 0x10000},
        {"<control class=\"UOptionMenu\" name=\"preset control\" rect=\"1,2,81,22\" style=\"border|led\"/>", true,
         0x1 | 0x20 | 0x10000},
        {"<control class=\"UOptionMenu\" name=\"preset control\" rect=\"1,2,81,22\"/>", true, 1 | 0x10000},
        {"<optmenu name=\"preset control\" rect=\"1,2,81,22\"><property name=\"invisible\" value=\"1\"/>"
         "<property name=\"hidefirst\" value=\"yes\"/></optmenu>",
         true, 1 | 0x400000 | 0x800000 | 0x10000},
        {"<optmenu name=\"preset control\" rect=\"1,2,81,22\"><property name=\"other\" value=\"1\"/></optmenu>", true,
         1 | 0x10000},
        {"<optmenu name=\"Preset Control\" rect=\"1,2,81,22\"/>", false, 0},
        {"<optmenu name=\"presets\" rect=\"1,2,81,22\"/>", false, 0},
    };
    for (const Case& c : cases) {
        // The element is wrapped in a template named "t", so it can be looked up by that name and
        // then taken as its first child.
        auto description = readSkinDescription(std::string("<skin><templates><template name=\"t\">") + c.element +
                                                   "</template></templates></skin>",
                                               nullptr);
        UIElement* element = UIElement::findChild(description->getRoot(), "t", 0, true);
        ASSERT_NE(element, nullptr) << c.element;
        // Without children the pointer becomes null and the next check stops the test, so index 0
        // is not asked of an empty element.
        element = element->countChildren() > 0 ? element->getChild(0) : nullptr;
        ASSERT_NE(element, nullptr) << c.element;
        auto view = CmRef<UView>::adopt(static_cast<UHandler*>(controller.get())->createView(element, description));
        // Covers both outcomes, a view where one is expected and null where not. It ends the test
        // on a mismatch, since the lines below use the view.
        ASSERT_EQ(view.get() != nullptr, c.made) << c.element;
        if (!c.made)
            continue;
        auto menu = cmCast<UPresetOptionMenu>(view.get());
        ASSERT_NE(menu, nullptr) << c.element;
        EXPECT_EQ(menu->getStyle(), c.style) << c.element;
        // The menu must work on the controller's own value, or a choice in it would not reach the
        // preset list.
        EXPECT_EQ(menu->getValueObject(), value);
        EXPECT_EQ(menu->getFrame(), URect(1, 2, 81, 22));
    }
    // A missing element is answered with null even when there is no description either.
    EXPECT_EQ(static_cast<UHandler*>(controller.get())->createView(nullptr, nullptr), nullptr);
}

TEST(UPresetControllerHook, OffersTheThreeCommands)
{
    auto list = flatList();
    auto value = CmRef<CountingPresetValue>::adopt(new CountingPresetValue(nullptr, list));
    auto hook = CmRef<UPresetControllerHook>::adopt(new UPresetControllerHook(value.get()));

    void* found = nullptr;
    // A successful query hands out a reference with the pointer, which the release further down
    // gives back.
    ASSERT_EQ(hook->queryInterface(UPresetCommandInterface::iid.bytes(), &found), kResultOk);
    auto commands = static_cast<UPresetCommandInterface*>(found);
    EXPECT_EQ(commands->countCommands(), 3);
    EXPECT_STREQ(commands->getCommandTitle(0), "Store Preset");
    EXPECT_STREQ(commands->getCommandTitle(1), "Remove Preset");
    EXPECT_STREQ(commands->getCommandTitle(2), "Rename Preset");
    // An index just past the end or below zero gives null, so a caller can tell there is no such
    // command.
    EXPECT_EQ(commands->getCommandTitle(3), nullptr);
    EXPECT_EQ(commands->getCommandTitle(-1), nullptr);
    // Runs the commands by the same indexes as their titles; the log then shows that 0, 1 and 2
    // reach store, remove and rename.
    for (int32 i = 0; i < 3; ++i)
        EXPECT_TRUE(commands->executeCommand(i, 0, nullptr));
    EXPECT_EQ(value->calls, (std::vector<std::string>{"store", "remove", "rename"}));
    commands->release();

    // A hook built without a value has nothing to run a command on and must answer false.
    UPresetControllerHook empty;
    EXPECT_FALSE(empty.executeCommand(0, 0, nullptr));

    // As a provider of the value, the commands follow the presets.
    value->addCommandProvider(static_cast<UPresetCommandInterface*>(hook.get()));
    // The flat list's two presets and the hook's three commands add up to 5.
    EXPECT_EQ(value->getMax(), 2 + 3);
}

class PresetOptionMenuTest : public uctest::ControllerFixture
{
};

TEST_F(PresetOptionMenuTest, APressShowsTheHierarchicalMenuOnlyForNestedLists)
{
    struct Case
    {
        bool nested;
        // Index of the preset chosen before the press: 0 is the modifiable "A", 1 the read-only
        // "R".
        int32 current;
        int32 doubleClick; // the controller's decided state: 2 is a double click
        // How many native menus and how many flat lists of choices the press must open.
        int32 menus, choices;
        std::vector<std::string> calls;
    };
    // A double click renames only a preset that can be modified, and then opens nothing. In the
    // fifth row "R" is current, so the double click falls through to the menu, and the nested list
    // makes that the native one. The last row does the same with a flat list and gets the list of
    // choices.
    const Case cases[] = {
        {false, 0, 1, 0, 1, {}},
        {true, 0, 1, 1, 0, {}},
        {false, 0, 2, 0, 0, {"rename"}},
        {true, 0, 2, 0, 0, {"rename"}},
        {true, 1, 2, 1, 0, {}}, // the read-only preset opens the menu
        {false, 1, 2, 0, 1, {}},
    };
    for (const Case& c : cases) {
        auto list = c.nested ? nestedList() : flatList();
        auto value = CmRef<CountingPresetValue>::adopt(new CountingPresetValue(nullptr, list));
        value->setValue(c.current);
        auto menu = CmRef<UPresetOptionMenu>::adopt(new UPresetOptionMenu(URect(10, 20, 90, 40), 0, value.get()));
        // The constructor was given style 0, so the menu sets this bit itself.
        EXPECT_TRUE(menu->getStyle() & UOptionMenu::kPopDown);
        // Made anew for each row, so the counts start at zero, and the earlier handlers are back
        // before the next row.
        MenuWatcher menus;
        ChoiceWatcher choices;
        // Forces the click state for the press, and -1 ends that afterwards. The check between the
        // two does not stop the test when it fails, so the state can't leak into later tests.
        UController::setDoubleClickState(c.doubleClick);
        // The press counts as handled even when the popup it opens returns no choice.
        EXPECT_TRUE(menu->onMouseDown(UPoint(5, 5)));
        UController::setDoubleClickState(-1);
        EXPECT_EQ(menus.shown, c.menus) << c.nested << c.current << c.doubleClick;
        EXPECT_EQ(choices.shown, c.choices) << c.nested << c.current << c.doubleClick;
        EXPECT_EQ(value->calls, c.calls) << c.nested << c.current << c.doubleClick;
        // Without a native menu the watcher has seen no entries, so there is nothing to compare.
        if (c.menus) {
            EXPECT_TRUE(menus.hadSubMenu);
            EXPECT_EQ(menus.checked, 1); // the current preset
        }
    }
}

// A value that is no preset list has nothing to rename, so even a double click just opens the list
// of choices once.
TEST_F(PresetOptionMenuTest, AnyOtherValueIsAPlainOptionMenu)
{
    auto value = CmRef<UValue>::adopt(new UValue());
    auto menu = CmRef<UPresetOptionMenu>::adopt(new UPresetOptionMenu(URect(0, 0, 80, 20), 0, value.get()));
    ChoiceWatcher choices;
    UController::setDoubleClickState(2);
    EXPECT_TRUE(menu->onMouseDown(UPoint(5, 5)));
    UController::setDoubleClickState(-1);
    EXPECT_EQ(choices.shown, 1);
}
