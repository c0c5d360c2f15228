// Option menus as people use them: a press pops up the choices (a person's choice stands in for the
// native menus' tracking), the wheel and the arrow keys step through them, and the styles change what is shown.
#include "app/menus/UMenu.h"
#include "app/menus/UNativeMenu.h"
#include "core/CmRef.h"
#include "core/FInterface.h"
#include "core/FMessage.h"
#include "ui/controls/handlers/UControlLook.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/values/UMenuValue.h"
#include "ui/controls/menus/UComboBox.h"
#include "ui/controls/menus/UOptionMenu.h"
#include "ui/controls/values/UStringListValue.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/controls/tests/ValueTestSupport.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UPen.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UDocWindow.h"
#include "ui/platform/windows/UPopupListWindow.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/tests/DrawTestSupport.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/tables/UMatrixClient.h"
#include "ui/views/tables/UStringList.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

using valuetest::RecordingTarget;

namespace {

// Stands in for the person at the popup: remembers what was offered and picks an index (-1 cancels).
// Built choices are taken where they are shown; a menu's native popup is read entry by entry, and only
// an entry a person could choose (enabled, no separator) is picked.
struct ChoiceScope
{
    // Both hooks are static, shared by all option menus and native menus, so the replaced ones are
    // kept for the destructor. The lambdas hold this, so the scope must stay where it was built
    // while popups can appear.
    explicit ChoiceScope(int32 pick) : pick(pick)
    {
        previous = UOptionMenu::setChoicePopup([this](const UPoint&, const UChoiceList& choices) {
            offered = choices;
            ++popups;
            return this->pick;
        });
        // A native menu answers with the identifier of the chosen item and not with its position,
        // and 0 stands for no choice.
        previousTrack = UNativeMenu::setTrackResponder([this](HMENU__* handle, const UPoint&) {
            ++popups;
            readNative(handle);
            // A pick that is out of range, a separator or disabled ends like a cancelled menu, as
            // a real click there would choose nothing.
            if (this->pick < 0 || this->pick >= int32(offered.size()) || offered[size_t(this->pick)].separator ||
                !offered[size_t(this->pick)].enabled)
                return int32(0);
            return int32(GetMenuItemID(handle, this->pick));
        });
    }
    // Scopes that follow or enclose each other work because each one puts back exactly what it
    // found.
    ~ChoiceScope()
    {
        UOptionMenu::setChoicePopup(previous);
        UNativeMenu::setTrackResponder(previousTrack);
    }

    void readNative(HMENU handle)
    {
        // The list starts afresh for each menu, so offered describes the last popup while popups
        // counts them all.
        offered.clear();
        const int count = GetMenuItemCount(handle);
        for (int i = 0; i < count; ++i) {
            MENUITEMINFOA info = {};
            info.cbSize = sizeof(info);
            info.fMask = MIIM_FTYPE | MIIM_STATE;
            GetMenuItemInfoA(handle, UINT(i), TRUE, &info);
            char text[128] = {};
            // Titles beyond 127 characters are cut by the buffer. The flag makes i a position;
            // without it the call would look for an item with the identifier i.
            GetMenuStringA(handle, UINT(i), text, sizeof(text), MF_BYPOSITION);
            UChoiceEntry entry;
            entry.title = text;
            entry.separator = (info.fType & MFT_SEPARATOR) != 0;
            entry.checked = (info.fState & MFS_CHECKED) != 0;
            entry.enabled = (info.fState & (MFS_DISABLED | MFS_GRAYED)) == 0;
            entry.columnBreak = (info.fType & MFT_MENUBARBREAK) != 0;
            offered.push_back(entry);
        }
        // Asked by position; Windows answers -1 as an unsigned number when the menu has no default
        // item.
        const UINT preselected = GetMenuDefaultItem(handle, TRUE, 0);
        defaultPosition = preselected == UINT(-1) ? -1 : int32(preselected);
    }

    std::vector<std::string> titles() const
    {
        std::vector<std::string> out;
        for (const UChoiceEntry& entry : offered)
            out.push_back(entry.separator ? "-" : entry.title.text());
        // Separators show as "-" whatever title they carry, so one expected list fits both the
        // built choices and the native menus.
        return out;
    }
    // Gives the first checked entry, or -1 when none is; a second check mark would go unnoticed
    // here.
    int32 checkedIndex() const
    {
        for (size_t i = 0; i < offered.size(); ++i)
            if (offered[i].checked)
                return int32(i);
        return -1;
    }

    int32 pick;
    int32 popups = 0;
    UChoiceList offered;
    // Only readNative sets this, so it stays -1 for choices that were built from a value and not
    // from a menu.
    int32 defaultPosition = -1;
    UOptionMenu::ChoicePopup previous;
    UNativeMenu::TrackResponder previousTrack;
};

class UOptionMenuTest : public uctest::ControllerFixture
{
protected:
    // The menu takes a reference of its own to the value, so a caller may pass a temporary. A
    // field width of 0 leaves the control as wide as its frame.
    CmRef<UOptionMenu> makeMenu(UValue* value, int32 style = 0, const char* title = "")
    {
        return CmRef<UOptionMenu>::adopt(new UOptionMenu(URect(0, 0, 120, 20), style, value, title, 0));
    }
    // The entries are "A" with tag 10, a separator and "B" with tag 30. By position "B" is the
    // value 2, by tag it is 30.
    static CmRef<UMenuValue> makeMenuValue(bool byTag)
    {
        auto value = CmRef<UMenuValue>::adopt(new UMenuValue(nullptr, byTag));
        value->getMenu()->addItem("A", 10, nullptr);
        value->getMenu()->addItem(UMenuValue::kSeparator, 0, nullptr);
        value->getMenu()->addItem("B", 30, nullptr);
        // The entries went straight into the menu, so the value has to be told to work out its
        // range again.
        value->updateRange();
        value->setMode(UValue::kModeRange);
        return value;
    }
    // Returns the view's answer to the message, which is 1 when the wheel was taken, whether or
    // not the value moved.
    static int32 wheel(UView* view, int64 distance)
    {
        FMessage message("Wheel");
        message.setInt("Axis", 1);
        message.setInt("Distance", distance);
        return view->handleMessage(message);
    }
};

} // namespace

TEST_F(UOptionMenuTest, TheWheelStepsAgainstItsDirectionAndOverSeparators)
{
    auto menuValue = makeMenuValue(false);
    auto menu = makeMenu(menuValue.get());
    menuValue->setValue(0);
    // A negative distance steps forward. One step from 0 would land on the separator at 1, so the
    // step goes on to 2.
    EXPECT_EQ(wheel(menu.get(), -1), 1);
    EXPECT_EQ(menuValue->getValue(), 2); // "B", past the separator
    EXPECT_EQ(wheel(menu.get(), 1), 1);
    EXPECT_EQ(menuValue->getValue(), 0);

    // The null pointer ends the list of texts. A string list has no menu behind it, yet the
    // separator text is stepped over in the same way.
    const char* texts[] = {"A", UMenuValue::kSeparator, "B", nullptr};
    auto list = CmRef<UStringListValue>::adopt(new UStringListValue(texts));
    list->setValue(0);
    auto listMenu = makeMenu(list.get());
    wheel(listMenu.get(), -1);
    EXPECT_EQ(list->getValue(), 2);

    // A disabled value or a command menu takes the wheel and changes nothing.
    auto commandMenu = makeMenu(list.get(), UOptionMenu::kCommandMenu);
    // The answer 1 claims the wheel although the value stays at 2.
    EXPECT_EQ(wheel(commandMenu.get(), 1), 1);
    EXPECT_EQ(list->getValue(), 2);
    list->setEnabled(false);
    EXPECT_EQ(wheel(listMenu.get(), 1), 1);
    EXPECT_EQ(list->getValue(), 2);
}

TEST_F(UOptionMenuTest, KeysStepWithinTheRange)
{
    struct Case
    {
        int32 start;
        uint8 keyCode;
        uint8 modifiers;
        bool expectTaken;
        int32 expected;
    };
    // The range is 1..5. Up at 1 and Down at 5 are taken though there is nowhere to go, while
    // Left, and Up with Ctrl held, are refused and left to others.
    const Case cases[] = {
        {3, UKeyCode::kKeyHome, 0, true, 1},     {3, UKeyCode::kKeyEnd, 0, true, 5},
        {1, UKeyCode::kKeyUp, 0, true, 1},       {5, UKeyCode::kKeyDown, 0, true, 5},
        {3, UKeyCode::kKeyPageUp, 0, true, 2},   {3, UKeyCode::kKeyPadPlus, 0, true, 4},
        {3, UKeyCode::kKeyUp, UKeyCode::kCtrl, false, 3}, {3, UKeyCode::kKeyLeft, 0, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << int(c.keyCode) << " from " << c.start);
        auto value = CmRef<UIntValue>::adopt(new UIntValue(1, 5));
        value->setValue(c.start);
        auto target = CmRef<RecordingTarget>::adopt(new RecordingTarget());
        value->setTarget(target.get(), 0, false);
        auto menu = makeMenu(value.get());
        EXPECT_EQ(menu->onKeyDown(UKeyCode(0, c.keyCode, c.modifiers)), c.expectTaken);
        EXPECT_EQ(value->getValue(), c.expected);
        // A key that is taken at the end of the range must not send an update, since the value has
        // not changed.
        EXPECT_EQ(target->updates(), c.expected != c.start ? 1 : 0);
    }
}

TEST_F(UOptionMenuTest, ARangeWithoutMenuOffersEveryValue)
{
    struct Case
    {
        int32 style;
        int32 pick;
        int32 expectedValue;
        int32 expectedUpdates;
    };
    // The pick is a position, not a value: position 1 in the range 3..5 means 3 + 1 = 4. Position
    // 0 is the current value 3, so only the command menu reports it.
    const Case cases[] = {
        {0, 1, 4, 1},                         // the second entry
        {0, 0, 3, 0},                         // the current entry sets nothing
        {0, -1, 3, 0},                        // cancelled
        {UOptionMenu::kCommandMenu, 0, 3, 1}, // a command menu sets even the current entry
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " pick " << c.pick);
        auto value = CmRef<UIntValue>::adopt(new UIntValue(3, 5));
        value->setValue(3);
        auto target = CmRef<RecordingTarget>::adopt(new RecordingTarget());
        value->setTarget(target.get(), 0, false);
        auto menu = makeMenu(value.get(), c.style, "Choice");
        // Must exist before the press, since onMouseDown runs the popup to its end before it
        // returns.
        ChoiceScope person(c.pick);
        EXPECT_TRUE(menu->onMouseDown(UPoint(2, 2)));
        EXPECT_EQ(person.titles(), (std::vector<std::string>{"3", "4", "5"}));
        // A command menu offers actions and no state, so it checks no entry even though the value
        // is 3.
        EXPECT_EQ(person.checkedIndex(), c.style == UOptionMenu::kCommandMenu ? -1 : 0);
        EXPECT_EQ(value->getValue(), c.expectedValue);
        EXPECT_EQ(target->updates(), c.expectedUpdates);
        // The pressed state lasts only while the popup is up, and it has to go after a cancelled
        // choice as well.
        EXPECT_EQ(menu->getOwnResources() & UOptionMenu::kPressed, 0);
    }
}

TEST_F(UOptionMenuTest, AMenuBuiltFromAValueHasAnEntryPerValue)
{
    struct Case
    {
        bool menuBreak;
        bool noCheck;
        int32 checkedIndex;
    };
    // The value 4 in the range 3..5 is the entry at index 1. Asking for breaks changes only the
    // menu's flag, and noCheck only the check mark.
    const Case cases[] = {{false, false, 1}, {true, false, 1}, {false, true, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "break " << c.menuBreak << " noCheck " << c.noCheck);
        auto value = CmRef<UIntValue>::adopt(new UIntValue(3, 5));
        value->setValue(4);
        auto target = CmRef<RecordingTarget>::adopt(new RecordingTarget());
        // The caller owns the menu that is returned, so adopt takes the reference over instead of
        // adding one.
        auto menu = CmRef<UMenu>::adopt(UOptionMenu::buildMenuFromValue(value.get(), target.get(), c.menuBreak, c.noCheck));
        ASSERT_TRUE(menu);
        EXPECT_STREQ(menu->getTitle().text(), "");
        EXPECT_NE(menu->getFlags() & UMenuItem::kFixedMnemonic, 0u);
        EXPECT_EQ((menu->getFlags() & UOptionMenu::kMenuFlagBreak) != 0, c.menuBreak);
        ASSERT_EQ(menu->getItemCount(), 3);
        int32 checked = -1;
        for (int32 i = 0; i < 3; ++i) {
            UMenuItem* item = menu->getItemAt(i);
            EXPECT_EQ(std::string(item->getTitle().text()), std::to_string(3 + i));
            // The tag is the value itself and not the position, so the entry at index 0 carries 3.
            EXPECT_EQ(item->getTag(), 3 + i);
            EXPECT_EQ(item->getTarget(), target.get());
            if (item->isChecked())
                checked = i;
        }
        EXPECT_EQ(checked, c.checkedIndex);
        EXPECT_EQ(value->getValue(), 4) << "the value is left as it was";
        // Building the menu must be free of side effects: the target hears nothing, however many
        // values the menu lists.
        EXPECT_EQ(target->updates(), 0);
    }
    // Without a value: an empty menu.
    auto empty = CmRef<UMenu>::adopt(UOptionMenu::buildMenuFromValue(nullptr, nullptr, false, false));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->getItemCount(), 0);
}

TEST_F(UOptionMenuTest, ARangeBeyondTheBoundOffersNoChoices)
{
    struct Case
    {
        int32 minimum;
        int32 maximum;
        size_t choices;
    };
    // The range 0..kMaxRangeChoices - 1 holds exactly the permitted number; one more gives no
    // choices at all, not a shortened list. INT32_MIN..INT32_MAX holds more values than an int32
    // can count, and the last case ends at INT32_MAX, where an int32 counter cannot step past the
    // end.
    const Case cases[] = {
        {0, UOptionMenu::kMaxRangeChoices - 1, size_t(UOptionMenu::kMaxRangeChoices)},
        {0, UOptionMenu::kMaxRangeChoices, 0},
        {0, INT32_MAX, 0},
        {INT32_MIN, INT32_MAX, 0},
        {INT32_MAX - 2, INT32_MAX, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum);
        auto value = CmRef<UIntValue>::adopt(new UIntValue(c.minimum, c.maximum));
        value->setValue(c.maximum);
        EXPECT_EQ(UOptionMenu::buildChoicesFromValue(value.get(), false).size(), c.choices);
        auto menu = CmRef<UMenu>::adopt(UOptionMenu::buildMenuFromValue(value.get(), nullptr, false, false));
        // The menu is built even when there are no choices, so callers get an empty menu and not a
        // null pointer.
        EXPECT_EQ(menu->getItemCount(), int32(c.choices));
    }
    // A press on such a menu pops up nothing to choose and leaves the value.
    auto value = CmRef<UIntValue>::adopt(new UIntValue(0, INT32_MAX));
    value->setValue(7);
    auto menu = makeMenu(value.get(), 0, "Choice");
    // Picks index 0 although nothing is offered, so an answer without an entry behind it must not
    // change the 7.
    ChoiceScope person(0);
    EXPECT_TRUE(menu->onMouseDown(UPoint(2, 2)));
    EXPECT_TRUE(person.titles().empty());
    EXPECT_EQ(value->getValue(), 7);
}

TEST(UOptionMenuNative, TheNativeChoiceMenuShowsEachTitleAsItStands)
{
    UChoiceList choices(2);
    choices[0].title = "R&B";
    choices[1].title = "&&";
    HMENU menu = UOptionMenu::createNativeChoiceMenu(choices);
    ASSERT_NE(menu, nullptr);
    char text[32] = {};
    ASSERT_GT(GetMenuStringA(menu, 0, text, sizeof text, MF_BYPOSITION), 0);
    // In a Windows menu a single ampersand marks the mnemonic and a double one shows as one, so
    // each ampersand of the title is doubled; the two in the second title become four.
    EXPECT_STREQ(text, "R&&B") << "no mnemonic taken from the title";
    ASSERT_GT(GetMenuStringA(menu, 1, text, sizeof text, MF_BYPOSITION), 0);
    EXPECT_STREQ(text, "&&&&");
    // Identifiers are the position plus one, because 0 is the answer for no choice; the second
    // entry therefore has 2.
    EXPECT_EQ(GetMenuItemID(menu, 1), 2u);
    // The menu belongs to no window that would destroy it, so the caller has to.
    DestroyMenu(menu);
    EXPECT_STREQ(getNativeMenuTitle("R&B").text(), "R&&B");
    EXPECT_STREQ(getNativeMenuTitle(nullptr).text(), "");
}

TEST_F(UOptionMenuTest, AMenuValueOffersItsEntriesByPositionOrByTag)
{
    struct Case
    {
        bool byTag;
        int32 start;
        int32 pick;
        int32 expectedValue;
        int32 expectedChecked;
    };
    // By position, pick 2 sets 2. By tag, pick 0 sets the tag 10, and the start value 30 puts the
    // check mark on position 2.
    const Case cases[] = {
        {false, 0, 2, 2, 0},
        {true, 30, 0, 10, 2},
        {true, 99, 0, 10, -1}, // a tag no entry carries: nothing checked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.byTag ? "tags" : "positions") << " from " << c.start);
        auto menuValue = makeMenuValue(c.byTag);
        menuValue->setValue(c.start);
        auto menu = makeMenu(menuValue.get());
        ChoiceScope person(c.pick);
        menu->onMouseDown(UPoint(2, 2));
        // The separator is offered as an entry and takes a position, which is why "B" is pick 2
        // and not 1.
        EXPECT_EQ(person.titles(), (std::vector<std::string>{"A", "-", "B"}));
        EXPECT_EQ(person.checkedIndex(), c.expectedChecked);
        EXPECT_EQ(menuValue->getValue(), c.expectedValue);
    }
}

TEST_F(UOptionMenuTest, PopupValueMenuSetsTheChoiceAndAnswersIt)
{
    auto value = CmRef<UIntValue>::adopt(new UIntValue(3, 5));
    value->setValue(3);
    {
        ChoiceScope person(2);
        // For a plain range the answer is the new value: position 2 of 3..5 gives 5.
        EXPECT_EQ(UOptionMenu::popupValueMenu(UPoint(0, 0), value.get(), false, false), 5);
        EXPECT_EQ(value->getValue(), 5);
        EXPECT_EQ(person.checkedIndex(), 0);
    }
    {
        ChoiceScope person(-1);
        // A cancelled popup answers -1 and keeps the 5. The last argument suppresses the check
        // mark, so no entry is checked though 5 is current.
        EXPECT_EQ(UOptionMenu::popupValueMenu(UPoint(0, 0), value.get(), false, true), -1);
        EXPECT_EQ(value->getValue(), 5);
        EXPECT_EQ(person.checkedIndex(), -1);
    }
    auto tagged = makeMenuValue(true);
    tagged->setValue(10);
    ChoiceScope person(2);
    // For a menu value the answer is the index of the entry, while the value itself becomes that
    // entry's tag 30.
    EXPECT_EQ(UOptionMenu::popupValueMenu(UPoint(0, 0), tagged.get(), false, false), 2);
    EXPECT_EQ(tagged->getValue(), 30);
}

TEST_F(UOptionMenuTest, DisabledValuesTakePressesWithoutPopupAndLeaveKeys)
{
    auto value = CmRef<UIntValue>::adopt(new UIntValue(3, 5));
    value->setEnabled(false);
    auto menu = makeMenu(value.get());
    ChoiceScope person(1);
    // The press is claimed though nothing opens, while the key is refused, so that it can go on to
    // another view.
    EXPECT_TRUE(menu->onMouseDown(UPoint(2, 2)));
    EXPECT_EQ(person.popups, 0);
    EXPECT_FALSE(menu->onKeyDown(UKeyCode(0, UKeyCode::kKeyDown, 0)));
    EXPECT_EQ(value->getValue(), 3);
}

TEST_F(UOptionMenuTest, StylesChangeWhatIsShown)
{
    auto value = CmRef<UIntValue>::adopt(new UIntValue(3, 5));
    value->setValue(3);
    CmCString text;
    // A command menu shows its title in the field, any other style the text of the current value.
    EXPECT_STREQ(makeMenu(value.get(), UOptionMenu::kCommandMenu, "Actions")->getDisplayText(text).text(), "Actions");
    EXPECT_STREQ(makeMenu(value.get(), 0, "Actions")->getDisplayText(text).text(), "3");

    // The arrow area leaves the field, unless "nodropdown"; an LED field has a narrower one.
    EXPECT_EQ(makeMenu(value.get(), UTextDisplay::kSizeDisplay)->getSize().right, 120 - 12);
    EXPECT_EQ(makeMenu(value.get(), UTextDisplay::kSizeDisplay | UTextDisplay::kLed)->getSize().right, 120 - 7);
    EXPECT_EQ(makeMenu(value.get(), UTextDisplay::kSizeDisplay | UOptionMenu::kNoDropDown)->getSize().right, 120);

    // A title makes it focusable; an empty title or "no-title" does not.
    EXPECT_TRUE(makeMenu(value.get(), UTextDisplay::kSizeDisplay, "Port")->isFocusable());
    EXPECT_FALSE(makeMenu(value.get(), UTextDisplay::kSizeDisplay, "")->isFocusable());
    EXPECT_FALSE(makeMenu(value.get(), UTextDisplay::kSizeDisplay | UTextDisplay::kNoTitle, "Port")->isFocusable());

    // Sizing to fit keeps the left edge and adds title and arrow to the field width.
    auto fitted = CmRef<UOptionMenu>::adopt(new UOptionMenu(URect(5, 0, 300, 20), 0, value.get(), "Port", 80));
    EXPECT_EQ(fitted->getFrame().left, 5);
    // The 300 given as right edge plays no part: the width is the field's 80, the title, a gap of
    // 4 and the arrow's 12. The text keeps 80 - 12 = 68.
    EXPECT_EQ(fitted->getFrame().getWidth(), 80 + fitted->getTitleWidth() + 4 + 12);
    EXPECT_EQ(fitted->getSize().right, 80 - 12);
}

TEST_F(UOptionMenuTest, InvisibleAndHideFirstDrawNoText)
{
    drawtest::Canvas canvas(160, 40);
    auto window = CmRef<UWindow>::adopt(new UWindow(URect(0, 0, 160, 40), 0));
    window->setDrawDevice(canvas.device.get());
    auto value = CmRef<UIntValue>::adopt(new UIntValue(3, 5));
    value->setValue(3);
    struct Case
    {
        int32 style;
        int32 current;
        bool expectInk;
    };
    // 3 is the minimum of the range, so kHideFirst hides the text there and shows it for 4. The
    // last case proves that a plain menu does leave ink on the canvas.
    const Case cases[] = {
        {UOptionMenu::kInvisible, 4, false},
        {UOptionMenu::kHideFirst, 3, false},
        {UOptionMenu::kHideFirst, 4, true},
        {0, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " value " << c.current);
        // Ink from the case before would otherwise make an undrawn menu look drawn.
        canvas.clear(drawtest::kWhite);
        value->setValue(c.current);
        UOptionMenu* menu = new UOptionMenu(URect(0, 0, 120, 20), UTextDisplay::kSizeDisplay | c.style, value.get(), "", 0);
        window->addView(menu);
        URect local;
        menu->draw(menu->getLocalRect(local));
        EXPECT_EQ(!canvas.inked().isEmpty(), c.expectInk);
        window->removeView(menu);
        // The test still holds its creation reference after removeView and drops it here, once per
        // case.
        menu->decRef();
    }
    // An invisible menu still pops up its choices.
    auto invisible = makeMenu(value.get(), UOptionMenu::kInvisible);
    ChoiceScope person(0);
    invisible->onMouseDown(UPoint(1, 1));
    // kInvisible affects only the drawing; presses work as for a visible menu.
    EXPECT_EQ(person.popups, 1);
    // The window lets go of the canvas's device before the canvas and the window go out of scope.
    window->setDrawDevice(nullptr);
}

TEST_F(UOptionMenuTest, ArrowsAreThreeStrokesAroundTheCentre)
{
    drawtest::Canvas canvas(20, 20);
    auto window = CmRef<UWindow>::adopt(new UWindow(URect(0, 0, 20, 20), 0));
    window->setDrawDevice(canvas.device.get());
    struct Case
    {
        int32 direction;
        // The first string is y = 2 and its first character x = 1. For the down arrow the strokes
        // run from x = 3 to 8 at y = 4, from 4 to 7 at y = 5 and from 5 to 6 at y = 6. The up
        // arrow is no exact mirror image: its widest stroke runs from 2 to 7.
        std::vector<std::string> rows; // rows 2..8, columns 1..9
    };
    // Centre (5, 5) in the rectangle (0, 0, 12, 10); every stroke includes both end points.
    const Case cases[] = {
        {UOptionMenu::kArrowDown, {".........", ".........", "..######.", "...####..", "....##...", ".........", "........."}},
        {UOptionMenu::kArrowUp, {".........", ".........", "...##....", "..####...", ".######..", ".........", "........."}},
        {UOptionMenu::kArrowRight, {"...#.....", "...##....", "...###...", "...###...", "...##....", "...#.....", "........."}},
        {UOptionMenu::kArrowLeft, {".....#...", "....##...", "...###...", "...###...", "....##...", ".....#...", "........."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction);
        canvas.clear(drawtest::kWhite);
        {
            // The port lives only in this block, so it is gone before the pixels are read.
            UDrawPort port(window.get());
            port.setPen(UPen(UColor(UColor::kBlack)));
            UOptionMenu::drawArrow(port, URect(0, 0, 12, 10), c.direction);
        }
        std::vector<std::string> rows;
        for (int32 y = 2; y <= 8; ++y)
            rows.push_back(canvas.row(y, 1, 9));
        EXPECT_EQ(rows, c.rows);
    }
    window->setDrawDevice(nullptr);
}

//------------------------------------------------------------------------------------------------------------
// Enabled states and column breaks of the popup menu
//------------------------------------------------------------------------------------------------------------

namespace {

// Answers "MenuCanSelect" from its table by tag (0 for a tag it does not know) and notes what it was asked.
class CanSelectTarget : public CmObject
{
    CM_CLASS_UNREGISTERED(CanSelectTarget, CmObject)
public:
    int32 handleMessage(FMessage& message) override
    {
        // Other messages are answered with 0 and not noted, so asked holds nothing but the tags of
        // real questions.
        if (!message.isNamed("MenuCanSelect"))
            return 0;
        const int32 tag = int32(message.getInt("Tag"));
        asked.push_back(tag);
        const auto found = answers.find(tag);
        // An unknown tag gets 0, which forbids the choice, so a test must list each entry it wants
        // to keep enabled.
        return found == answers.end() ? 0 : found->second;
    }
    std::map<int32, int32> answers;
    std::vector<int32> asked;
};

} // namespace

TEST_F(UOptionMenuTest, TheUpdateStyleLetsEachEntrysTargetDecideWhetherItCanBeChosen)
{
    struct Case
    {
        const char* name;
        int32 style;
        int32 pick;
        std::vector<bool> expectEnabled;
        // The tags in the order of the entries, each asked once. "Loose" has no target to ask, so
        // its tag 5 never appears, and with the update style it ends up disabled.
        std::vector<int32> expectAsked;
        int32 expectValue;
    };
    // "On" answers 1, "Off" 0, "Kept on" and "Kept off" 100 (leave as it is), "Loose" has no target.
    const std::vector<Case> cases = {
        {"without the style nobody is asked", 0, 1, {true, true, true, false, true}, {}, 1},
        {"a disabled entry cannot be chosen", UOptionMenu::kUpdateEnabled, 1, {true, false, true, false, false},
         {1, 2, 3, 4}, 4},
        {"an enabled entry can", UOptionMenu::kUpdateEnabled, 2, {true, false, true, false, false}, {1, 2, 3, 4}, 2},
        {"an entry left disabled stays so", UOptionMenu::kUpdateEnabled, 3, {true, false, true, false, false},
         {1, 2, 3, 4}, 4},
        {"with the style the menu pops up, not the list", UOptionMenu::kUpdateEnabled | UOptionMenu::kPopupSelect, 0,
         {true, false, true, false, false}, {1, 2, 3, 4}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto target = CmRef<CanSelectTarget>::adopt(new CanSelectTarget());
        // The two entries that are left as they are differ in their state beforehand: "Kept on"
        // stays enabled and "Kept off", disabled below, stays disabled.
        target->answers = {{1, 1}, {2, 0}, {3, UMenuValue::kLeaveEnabledState}, {4, UMenuValue::kLeaveEnabledState}};
        auto menuValue = CmRef<UMenuValue>::adopt(new UMenuValue(nullptr, false));
        UMenu* entries = menuValue->getMenu();
        entries->addItem("On", 1, target.get());
        entries->addItem("Off", 2, target.get());
        entries->addItem("Kept on", 3, target.get());
        entries->addItem("Kept off", 4, target.get())->setEnabled(false);
        entries->addItem("Loose", 5, nullptr);
        menuValue->updateRange();
        // The values are positions here, so 4 is "Loose". A pick that cannot be chosen leaves this
        // 4, which none of the picks would set.
        menuValue->setValue(4);
        auto menu = makeMenu(menuValue.get(), c.style);
        ChoiceScope person(c.pick);
        menu->onMouseDown(UPoint(2, 2));
        // Exactly one native menu must have come up, also with kPopupSelect, since only a menu's
        // entries have targets to ask.
        ASSERT_EQ(person.popups, 1);
        std::vector<bool> enabled;
        for (const UChoiceEntry& entry : person.offered)
            enabled.push_back(entry.enabled);
        EXPECT_EQ(enabled, c.expectEnabled);
        EXPECT_EQ(target->asked, c.expectAsked);
        EXPECT_EQ(menuValue->getValue(), c.expectValue);
    }
}

TEST(UOptionMenuColumns, AChoiceStartsAColumnOnceTheChoicesAboveItAreTallerThanTheArea)
{
    struct Case
    {
        const char* name;
        // Only the heights matter. For "xxxxx" and an area of 25 the choices above the fourth are
        // 3 * 10 = 30 high, so it starts a column and the count begins again at 0.
        const char* entries; // "x" an entry 10 high, "-" a separator 4 high
        int32 area;
        // In "x-xxx" the heights above the entries are 0, 10, 14, 24 and 34, so with an area of 25
        // only the last one breaks. A height equal to the area still fits.
        const char* breaks;  // "|" where a choice starts a column
    };
    const Case cases[] = {
        {"all fit", "xxx", 30, "..."},
        {"a full column is not taller", "xxxx", 30, "...."},
        {"a taller one starts a column", "xxxxx", 25, "...|."},
        {"separators count their own height", "x-xxx", 25, "....|"},
        {"each column starts anew", "xxxxxxx", 15, "..|.|.|"},
        {"no area: every choice but the first", "xxx", 0, ".||"},
        {"no choices", "", 10, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UChoiceList choices;
        for (const char* e = c.entries; *e; ++e) {
            UChoiceEntry entry;
            entry.separator = *e == '-';
            choices.push_back(entry);
        }
        // The 10 is the height of an entry, the 4 that of a separator, followed by the height of
        // the area.
        UOptionMenu::markColumnBreaks(choices, 10, 4, c.area);
        std::string breaks;
        for (const UChoiceEntry& entry : choices)
            breaks += entry.columnBreak ? '|' : '.';
        EXPECT_EQ(breaks, c.breaks);
    }
}

TEST_F(UOptionMenuTest, MenuBreakSplitsAMenuTallerThanTheScreenIntoColumns)
{
    // A thousand entries are taller than any work area.
    struct Case
    {
        const char* name;
        bool menuBreak;
        bool viaPopupValueMenu;
        bool expectColumns;
    };
    const Case cases[] = {
        {"option menu with menubreak", true, false, true},
        {"option menu without", false, false, false},
        {"popupValueMenu asked to break", true, true, true},
        {"popupValueMenu not asked", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 999));
        // Cancels, because only what was offered matters here.
        ChoiceScope person(-1);
        if (c.viaPopupValueMenu) {
            UOptionMenu::popupValueMenu(UPoint(0, 0), value.get(), c.menuBreak, false);
        } else {
            auto menu = makeMenu(value.get(), c.menuBreak ? UOptionMenu::kMenuBreak : 0);
            menu->onMouseDown(UPoint(2, 2));
        }
        // The case works only while kMaxRangeChoices permits 1000 values; with a lower bound the
        // list would come out empty and the check would stop here.
        ASSERT_EQ(person.offered.size(), 1000u);
        EXPECT_FALSE(person.offered[0].columnBreak);
        int32 breaks = 0;
        for (const UChoiceEntry& entry : person.offered)
            breaks += entry.columnBreak ? 1 : 0;
        // Only whether there are breaks is compared, as their number depends on the height of the
        // screen the test runs on.
        EXPECT_EQ(breaks > 0, c.expectColumns);
    }
}

//------------------------------------------------------------------------------------------------------------
// The scrolling list of "popupselect"
//------------------------------------------------------------------------------------------------------------

namespace {

// A menu value that shows a popup of its own and notes where.
class OwnPopupValue : public UMenuValue
{
    CM_CLASS_UNREGISTERED(OwnPopupValue, UMenuValue)
public:
    // The part gets a pointer back to this value. It is a member, so it lives exactly as long as
    // the value does.
    OwnPopupValue() : part(this) {}
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override
    {
        if (obj && FUID::equal(iid, UMenuPopupInterface::iid.bytes())) {
            // The reference is counted on the value, since the part is handed out in its name;
            // whoever asked must release it, and the popup test checks that the count returns to
            // 2.
            addRef();
            *obj = &part;
            return kResultOk;
        }
        // Every other interface, and a null obj, is left to the base class.
        return UMenuValue::queryInterface(iid, obj);
    }

    std::vector<UPoint> shownAt;
    bool listWasOpen = false;

private:
    class Part : public FInterfacePart<UMenuPopupInterface, OwnPopupValue>
    {
    public:
        using FInterfacePart::FInterfacePart;
        void CM_COMCALL showPopup(const UPoint& where) override
        {
            owner->shownAt.push_back(where);
            // Noted at the moment of the call, because a list that ran around this popup would be
            // closed again by the time the test looks.
            owner->listWasOpen = UPopupListWindow::getCurrentPopupList() != nullptr;
        }
    };
    Part part;
};

// The list of the running popup list.
UStringList* runningList()
{
    // Null while no list is running, and then runningList answers null too, so responders can call
    // it in any round.
    UPopupListWindow* window = UPopupListWindow::getCurrentPopupList();
    return window && window->countChildren() > 0 ? cmCast<UStringList>(window->getChild(0)) : nullptr;
}

// The middle of a row in the popup list window's coordinates.
UPoint rowInWindow(UStringList* list, int32 row)
{
    URect cell;
    // The cell rectangle counts from the matrix client, which is why the conversion below starts
    // there and not at the list itself. Column 0 is the only one used.
    list->getCellRect(0, row, cell);
    UPoint middle((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    return list->getMatrixClient()->localToWindow(middle);
}

std::vector<std::string> rowsOf(UStringList* list)
{
    // A null list gives no rows, so a list that did not open shows up as a plain mismatch.
    std::vector<std::string> rows;
    for (int32 i = 0; list && i < list->getStringCount(); ++i)
        rows.push_back(list->getString(i).text());
    return rows;
}

// A person at the running list: hovers over the row and presses Return, or presses Esc for a row below 0.
void choose(int32 row)
{
    UPopupListWindow* window = UPopupListWindow::getCurrentPopupList();
    // A responder may also run for a window that is no popup list; then there is nothing to
    // choose.
    if (!window)
        return;
    if (row < 0) {
        window->onKeyDown(UKeyCode(0, UKeyCode::kKeyEsc, 0));
        return;
    }
    // The order matters: the move makes the row under the mouse the current one, and Return then
    // takes that row and closes the list.
    window->onMouseMove(rowInWindow(runningList(), row));
    window->onKeyDown(UKeyCode(0, UKeyCode::kKeyReturn, 0));
}

class UOptionMenuListTest : public UOptionMenuTest
{
};

} // namespace

TEST_F(UOptionMenuListTest, TheListOffersEveryChoiceWithTheCurrentOneSelected)
{
    struct Case
    {
        const char* name;
        // A function, so each case starts with a fresh value. The menu cases take a reference of
        // their own before the temporary from makeMenuValue goes away.
        std::function<CmRef<UValue>()> makeValue;
        int32 start;
        int32 pick;
        std::vector<std::string> expectRows;
        int32 expectSelected;
        int32 expectValue;
    };
    const auto range = [] { return CmRef<UValue>::adopt(new UIntValue(3, 5)); };
    // The pick is a row. By tag the start value 30 selects row 2, and row 0 sets the tag 10; by
    // position row and value are the same number.
    const std::vector<Case> cases = {
        {"a range, the third row", range, 3, 2, {"3", "4", "5"}, 0, 5},
        {"a range, dismissed", range, 4, -1, {"3", "4", "5"}, 1, 4},
        {"a menu by tag: its entries' titles", [] { return CmRef<UValue>(makeMenuValue(true).get()); }, 30, 0,
         {"A", UMenuValue::kSeparator, "B"}, 2, 10},
        {"a menu by position: the value's texts", [] { return CmRef<UValue>(makeMenuValue(false).get()); }, 0, 2,
         {"A", UMenuValue::kNoChoice, "B"}, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CmRef<UValue> value = c.makeValue();
        value->setValue(c.start);
        auto target = CmRef<RecordingTarget>::adopt(new RecordingTarget());
        value->setTarget(target.get(), 0, false);
        auto menu = makeMenu(value.get(), UOptionMenu::kPopupSelect, "Choice");
        // Catches native menus, so that a menu opened in place of the list is counted and does not
        // wait for a real person.
        ChoiceScope nativeMenu(0);
        std::vector<std::string> rows;
        // Neither a row nor -1, so it shows when the responder never found a list.
        int32 selected = -2;
        int32 rounds = 0;
        uctest::ModalResponderScope person([&](UWindow*, int32 round) {
            rounds = round + 1;
            // Rows and selection are read before the choice, because choosing closes the list.
            if (round == 0 && runningList()) {
                rows = rowsOf(runningList());
                selected = runningList()->getFirstSelectedRow();
                choose(c.pick);
            }
            // False gives the list up, so a choice that fails to close it ends the loop after a
            // few rounds; the check on rounds below then tells this from a real choice.
            return round < 5;
        });
        EXPECT_TRUE(menu->onMouseDown(UPoint(2, 2)));
        EXPECT_EQ(nativeMenu.popups, 0);
        EXPECT_EQ(rows, c.expectRows);
        EXPECT_EQ(selected, c.expectSelected);
        EXPECT_EQ(value->getValue(), c.expectValue);
        EXPECT_EQ(target->updates(), c.expectValue != c.start ? 1 : 0);
        EXPECT_LT(rounds, 5) << "the list ended only because the responder gave up";
        EXPECT_EQ(UPopupListWindow::getCurrentPopupList(), nullptr);
        EXPECT_EQ(menu->getOwnResources() & UOptionMenu::kPressed, 0);
    }
}

TEST_F(UOptionMenuListTest, TheListTakesItsSizeAndPlaceFromThePopupRectangle)
{
    struct Case
    {
        const char* name;
        int32 fieldWidth;
        // The left and top edges shift the list from its usual place below the menu, the size
        // replaces its own. (-4, 3, -4, 3) is empty, so it only shifts: 4 to the left and 3 down.
        URect popupRect;
        int32 expectWidth; // before the scroll bar
        int32 expectHeight;
    };
    const Case cases[] = {
        {"the frame's width", 0, URect(), 120, 100},
        {"the field's width", 70, URect(), 70, 100},
        {"the popup rectangle's size and offset", 70, URect(10, 6, 160, 66), 150, 60},
        {"only an offset", 0, URect(-4, 3, -4, 3), 120, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 20));
        auto menu = CmRef<UOptionMenu>::adopt(new UOptionMenu(URect(200, 150, 320, 170),
                                                              UTextDisplay::kSizeDisplay | UOptionMenu::kPopupSelect,
                                                              value.get(), "", c.fieldWidth));
        menu->setPopupRect(c.popupRect);
        // Asked from the scheme, since the width of the scroll bar belongs to the look and is
        // added to each expected width.
        const int32 scrollBar = UControlLook::getScheme(menu.get()).getMetric(UScheme::kMetricScrollBarWidth);
        URect listFrame;
        int32 rowHeight = 0;
        URect placed;
        uctest::ModalResponderScope person([&](UWindow* window, int32) {
            if (UStringList* list = runningList()) {
                listFrame = list->getFrame();
                rowHeight = list->getRowHeight();
                RECT r;
                // The client area is read and mapped to the screen while the window exists;
                // choose(-1) below closes it.
                GetClientRect(window->getWindowHandle(), &r);
                MapWindowPoints(window->getWindowHandle(), nullptr, reinterpret_cast<POINT*>(&r), 2);
                placed = URect(r);
            }
            choose(-1);
            return true;
        });
        menu->onMouseDown(UPoint(2, 2));
        EXPECT_EQ(listFrame.getWidth(), c.expectWidth + scrollBar);
        // Also proves that the responder saw a list, as rowHeight stays 0 otherwise.
        ASSERT_GT(rowHeight, 0);
        // The string list may cut the height to whole rows.
        EXPECT_LE(listFrame.getHeight(), c.expectHeight);
        // Less than one row may be missing: with rows 16 high, a height of 100 may shrink to 96
        // but not to 84.
        EXPECT_GT(listFrame.getHeight(), c.expectHeight - rowHeight);
        // The usual place is the menu's lower left corner; the offset of the popup rectangle is
        // added to it.
        UPoint below(0, menu->getSize().getHeight());
        menu->localToScreen(below);
        EXPECT_EQ(placed.left, below.h + c.popupRect.left);
        EXPECT_EQ(placed.top, below.v + c.popupRect.top);
    }
}

TEST_F(UOptionMenuListTest, EveryPopupListIsAsWideAsItsWidestEntryUpToTheMonitor)
{
    // The popup lists of the controls: the option menu's "popupselect" list and the combo box's list, each
    // 120 wide with its scroll bar (the control's width) when the entries fit.
    const std::string wide(40, 'W');
    const std::string tooWide(600, 'W');
    // Which of the three widths wins: the control's own as the least, the widest entry's in
    // between, the monitor's as the limit.
    enum Need { kOwnWidth, kEntriesWidth, kMonitorWidth };
    struct Case
    {
        const char* name;
        bool combo;
        std::vector<std::string> entries;
        Need need;
    };
    const Case cases[] = {
        {"option menu: short entries", false, {"A", "B"}, kOwnWidth},
        {"option menu: a long entry", false, {"A", wide}, kEntriesWidth},
        {"option menu: an entry wider than the monitor", false, {tooWide, "B"}, kMonitorWidth},
        {"combo box: short entries", true, {"A", "B"}, kOwnWidth},
        {"combo box: a long entry", true, {wide, "B"}, kEntriesWidth},
        {"combo box: an entry wider than the monitor", true, {"A", tooWide}, kMonitorWidth},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto choices = CmRef<UStringListValue>::adopt(new UStringListValue());
        for (const std::string& entry : c.entries)
            choices->addString(entry.c_str());
        // Only the combo box uses this value, for its text; the option menu takes its value from
        // the choices.
        auto text = CmRef<UStringValue>::adopt(new UStringValue());
        const URect frame(200, 150, 320, 170);
        CmRef<UControl> control =
            c.combo ? CmRef<UControl>::adopt(new UComboBox(frame, 0, text.get(), choices.get(), "", 0))
                    : CmRef<UControl>::adopt(new UOptionMenu(frame, UTextDisplay::kSizeDisplay | UOptionMenu::kPopupSelect,
                                                             choices.get(), "", 0));
        const int32 ownWidth =
            frame.getWidth() + UControlLook::getScheme(control.get()).getMetric(UScheme::kMetricScrollBarWidth);
        // The -1 stays if no list appears, and the check after the press stops the case there.
        int32 width = -1, needed = -1;
        URect monitor;
        uctest::ModalResponderScope person([&](UWindow*, int32) {
            if (UStringList* list = runningList()) {
                width = list->getFrame().getWidth();
                needed = list->getWidthForStrings();
                // The limit is the monitor the list lies on, so the area is looked up from the
                // list's own corner on the screen.
                UPoint corner(0, 0);
                list->localToScreen(corner);
                UDesktop::getNearestMonitorArea(corner, monitor);
            }
            choose(-1);
            return true;
        });
        // The combo box is opened by its own call, the option menu by a press; both run the list
        // until choose(-1) ends it.
        if (c.combo)
            static_cast<UComboBox*>(control.get())->dropDown();
        else
            control->onMouseDown(UPoint(2, 2));
        ASSERT_GT(width, 0) << "the list popped up";
        switch (c.need) {
        case kOwnWidth:
            // Each case first proves its premise from the measured entries. If a font made "A"
            // wider than the control, this line would fail and not the width check.
            EXPECT_LT(needed, ownWidth);
            EXPECT_EQ(ownWidth, width);
            break;
        case kEntriesWidth:
            EXPECT_GT(needed, ownWidth);
            EXPECT_EQ(needed, width);
            break;
        case kMonitorWidth:
            EXPECT_GT(needed, monitor.getWidth());
            // The margin is kept on both sides, so the widest list is narrower than the monitor by
            // twice that amount.
            EXPECT_EQ(monitor.getWidth() - 2 * int32(UPopupListWindow::kMonitorMargin), width);
            break;
        }
    }
}

TEST_F(UOptionMenuListTest, TheCurrentRowIsScrolledIntoView)
{
    // Fifty rows are more than the list shows at once, and as the range starts at 0 the value 40
    // is also row 40.
    auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 49));
    value->setValue(40);
    auto menu = makeMenu(value.get(), UOptionMenu::kPopupSelect);
    bool rowUnderItsMiddle = false;
    uctest::ModalResponderScope person([&](UWindow*, int32) {
        if (UStringList* list = runningList()) {
            UPoint middle = rowInWindow(list, 40);
            // Back into the list's own coordinates, where getCellAt finds a cell only under a
            // point the list covers. A row still scrolled out of view would fail this.
            list->windowToLocal(middle);
            int32 row = -1, column = -1;
            rowUnderItsMiddle = list->getCellAt(middle, column, row) && row == 40;
        }
        choose(-1);
        return true;
    });
    menu->onMouseDown(UPoint(2, 2));
    EXPECT_TRUE(rowUnderItsMiddle);
    EXPECT_EQ(value->getValue(), 40);
}

TEST_F(UOptionMenuListTest, AMenuValueWithItsOwnPopupShowsThatInsteadOfAnyList)
{
    struct Case
    {
        const char* name;
        int32 style;
        // How often the value's own popup is asked for. It takes the place of the scrolling list
        // only, so without kPopupSelect, or with a command menu, the native menu comes up.
        size_t expectOwnPopups;
        int32 expectNativeMenus;
    };
    const Case cases[] = {
        {"popupselect", UOptionMenu::kPopupSelect, 1, 0},
        {"without popupselect the menu", 0, 0, 1},
        {"a command menu pops up its menu", UOptionMenu::kPopupSelect | UOptionMenu::kCommandMenu, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto value = CmRef<OwnPopupValue>::adopt(new OwnPopupValue());
        value->getMenu()->addItem("A", 1, nullptr);
        value->updateRange();
        auto menu = CmRef<UOptionMenu>::adopt(new UOptionMenu(URect(40, 30, 160, 50), c.style, value.get(), "", 0));
        ChoiceScope nativeMenu(-1);
        int32 rounds = 0;
        uctest::ModalResponderScope person([&](UWindow*, int32) {
            ++rounds;
            // No list should run at all. If one does, it is closed at once, and the count of
            // rounds reports it without holding up the test.
            choose(-1);
            return true;
        });
        menu->onMouseDown(UPoint(2, 2));
        // Stops here on a mismatch, because shownAt[0] is read next.
        ASSERT_EQ(value->shownAt.size(), c.expectOwnPopups);
        if (c.expectOwnPopups) {
            UPoint below(0, menu->getFrame().getHeight());
            menu->localToScreen(below);
            EXPECT_EQ(value->shownAt[0], below);
            EXPECT_FALSE(value->listWasOpen);
        }
        EXPECT_EQ(nativeMenu.popups, c.expectNativeMenus);
        EXPECT_EQ(rounds, 0);
        // A third reference would mean that the one counted by queryInterface was not released
        // after the popup.
        EXPECT_EQ(value->getRefCount(), 2) << "the test's and the menu's references";
    }
}

TEST_F(UOptionMenuListTest, ASecondListWhileOneRunsIsRefusedAndLeavesItsValue)
{
    auto first = CmRef<UIntValue>::adopt(new UIntValue(0, 3));
    auto second = CmRef<UIntValue>::adopt(new UIntValue(0, 3));
    second->setValue(1);
    auto firstMenu = makeMenu(first.get(), UOptionMenu::kPopupSelect);
    auto secondMenu = makeMenu(second.get(), UOptionMenu::kPopupSelect);
    int32 rounds = 0;
    uctest::ModalResponderScope person([&](UWindow*, int32 round) {
        ++rounds;
        // This press comes while the first list is still running. It has to return at once; a list
        // of its own would call the responder again and raise rounds.
        if (round == 0)
            secondMenu->onMouseDown(UPoint(2, 2));
        // Goes to whichever list is running, which must be the first: that one gets the 2 and the
        // second value keeps its 1.
        choose(2);
        return round < 3;
    });
    firstMenu->onMouseDown(UPoint(2, 2));
    EXPECT_EQ(rounds, 1) << "only the first list ran";
    EXPECT_EQ(first->getValue(), 2);
    EXPECT_EQ(second->getValue(), 1);
    // A refused popup must clear the pressed state too, though no list ever ended for it.
    EXPECT_EQ(secondMenu->getOwnResources() & UOptionMenu::kPressed, 0);
}

//------------------------------------------------------------------------------------------------------------
// On a real display: a click through the system's queue
//------------------------------------------------------------------------------------------------------------

class OnScreenOptionMenuList : public uctest::ControllerFixture
{
};

TEST_F(OnScreenOptionMenuList, AClickOnARowOfTheListSetsThatChoice)
{
    const char* texts[] = {"Low", "Middle", "High", "Extreme", nullptr};
    auto value = CmRef<UStringListValue>::adopt(new UStringListValue(texts));
    value->setValue(0);
    auto window = CmRef<UDocWindow>::adopt(
        new UDocWindow(URect(100, 100, 400, 300), UWindow::kSystemMenu | UWindow::kSizable, "options"));
    UOptionMenu* menu =
        new UOptionMenu(URect(10, 10, 130, 30), UOptionMenu::kPopupSelect | UTextDisplay::kSizeDisplay, value.get(), "", 0);
    window->addView(menu);
    // The window has to be visible on the screen, as the click goes through the system and not
    // straight to a method.
    window->show();
    int32 rounds = 0;
    uctest::ModalResponderScope person([&](UWindow* popup, int32 round) {
        rounds = round + 1;
        if (round == 0) {
            UStringList* list = runningList();
            // Brings the popup to the front before its row is clicked.
            SetForegroundWindow(popup->getWindowHandle());
            UPoint row = list ? rowInWindow(list, 2) : UPoint(0, 0);
            POINT where = {row.h, row.v};
            // The row is known in the popup's coordinates, while the click is given in screen
            // coordinates.
            ClientToScreen(popup->getWindowHandle(), &where);
            std::vector<INPUT> inputs;
            uctest::pushClick(inputs, where);
            // This only queues the click. It arrives in a later round, so this round answers true
            // to keep the list running.
            SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT));
            return true;
        }
        return uctest::awaitInput("the click on the third row to reach the list");
    });
    menu->onMouseDown(UPoint(2, 2));
    EXPECT_EQ(value->getValue(), 2);
    // Many more rounds are allowed than with a scripted choice, since the time the system takes to
    // deliver the click is not fixed.
    EXPECT_LT(rounds, 200) << "the list ended only because the responder gave up";
    EXPECT_EQ(UPopupListWindow::getCurrentPopupList(), nullptr);
    window->close();
}

//------------------------------------------------------------------------------------------------------------
// The menu of an option menu
//------------------------------------------------------------------------------------------------------------

TEST_F(UOptionMenuTest, TheMenuConstructorBuildsAMenuValueOverTheMenu)
{
    struct Case
    {
        int32 style;
        bool byTag;
        uint32 expectBreakFlag;
    };
    // With two entries the maximum is the last position 1 by position, but the highest tag 30 by
    // tag.
    const Case cases[] = {
        {0, false, 0},
        {UOptionMenu::kMenuBreak, true, UOptionMenu::kMenuFlagBreak},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style);
        auto menu = CmRef<UMenu>::adopt(new UMenu("Commands"));
        menu->addItem("A", 10, nullptr);
        menu->addItem("B", 30, nullptr);
        auto control = CmRef<UOptionMenu>::adopt(new UOptionMenu(URect(0, 0, 120, 20), c.style, menu.get(), "", 0, c.byTag));
        ASSERT_NE(control->getMenuValue(), nullptr);
        EXPECT_EQ(control->getMenu(), menu.get());
        EXPECT_EQ(control->getMenuValue()->isByTag(), c.byTag);
        // The control alone holds the menu value it made, so the value goes when the control does.
        EXPECT_EQ(control->getMenuValue()->getRefCount(), 1) << "the creation reference was dropped";
        // Here the constructor is given the menu and marks it at once; a menu inside a given value
        // is marked only when it pops up.
        EXPECT_EQ(menu->getFlags() & UOptionMenu::kMenuFlagBreak, c.expectBreakFlag);
        EXPECT_EQ(control->getMax(), c.byTag ? 30 : 1);
    }
    auto own = CmRef<UOptionMenu>::adopt(new UOptionMenu(URect(0, 0, 120, 20), 0, nullptr, "", 0, false));
    ASSERT_NE(own->getMenu(), nullptr);
    // Without a menu the control makes an empty one, so getMenu is not null and entries can be
    // added later.
    EXPECT_EQ(own->getMenu()->getItemCount(), 0);

    auto plain = CmRef<UIntValue>::adopt(new UIntValue(0, 3));
    // A value that is no menu value has no menu, and callers must expect null here.
    EXPECT_EQ(makeMenu(plain.get())->getMenu(), nullptr);
}

TEST_F(UOptionMenuTest, ACommandMenuShowsItsMenusTitle)
{
    auto menu = CmRef<UMenu>::adopt(new UMenu("Actions"));
    menu->addItem("Cut", 1, nullptr);
    auto control = CmRef<UOptionMenu>::adopt(
        new UOptionMenu(URect(0, 0, 120, 20), UOptionMenu::kCommandMenu, menu.get(), "Own title", 0, false));
    CmCString text;
    // The menu's title wins over the control's own; the plain value below has no menu, so there
    // the control's title is used.
    EXPECT_STREQ(control->getDisplayText(text).text(), "Actions");
    auto plain = CmRef<UIntValue>::adopt(new UIntValue(0, 3));
    EXPECT_STREQ(makeMenu(plain.get(), UOptionMenu::kCommandMenu, "Own title")->getDisplayText(text).text(),
                 "Own title");
}

TEST_F(UOptionMenuTest, SetMenuBindsANewMenuValueWithTheOldTargetAndTag)
{
    struct Case
    {
        const char* name;
        bool owned;
    };
    const Case cases[] = {{"borrowed target", false}, {"owned target outlives the old value", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool destroyed = false;
        // The creation reference: the old value takes it over when it owns the target.
        RecordingTarget* target = new RecordingTarget(&destroyed);
        // The value is a temporary, so afterwards only the control holds it, and setMenu really
        // destroys it.
        auto control = makeMenu(CmRef<UIntValue>::adopt(new UIntValue(0, 3)).get());
        // With owned set, the value releases the target when it goes. This is the case in which
        // setMenu could lose the target.
        control->getValueObject()->setTarget(target, 77, c.owned);

        auto menu = CmRef<UMenu>::adopt(new UMenu());
        menu->addItem("A", 1, nullptr);
        menu->addItem("B", 2, nullptr);
        // The target has to pass to the new value before the old one is released, or an owned
        // target would be destroyed in between.
        control->setMenu(menu.get());
        ASSERT_FALSE(destroyed) << "the old value freed a target the new one still uses";
        UMenuValue* menuValue = control->getMenuValue();
        ASSERT_NE(menuValue, nullptr);
        EXPECT_EQ(control->getMenu(), menu.get());
        EXPECT_FALSE(menuValue->isByTag());
        EXPECT_EQ(menuValue->getTarget(), target);
        EXPECT_EQ(menuValue->getTag(), 77);
        menuValue->setIntValue(1);
        // The change has to reach the old target through the new value, which proves the
        // connection works and is not merely stored.
        EXPECT_EQ(target->valuesSeen.back(), 1);
        if (!c.owned) {
            // A borrowed target is still the test's own, so its creation reference is dropped
            // here.
            target->decRef();
            continue;
        }
        // Releasing the control releases the menu value and with it the owned target, which sets
        // the destroyed flag.
        control = nullptr;
        EXPECT_TRUE(destroyed) << "the new value releases the target it owns";
    }
}

namespace {

// A target that answers every question with yes and notes the messages its items send.
struct MenuSelectTarget : public valuetest::RecordingTarget
{
    // The yes also covers a question whether an entry can be selected, so no entry is greyed for
    // that reason.
    MenuSelectTarget() { answer = 1; }
};

} // namespace

TEST_F(UOptionMenuTest, TheMenuPopsUpWithTheCurrentEntryCheckedAndPreselected)
{
    struct Case
    {
        const char* name;
        bool byTag;
        int32 style;
        int32 start;
        int32 pick;
        int32 expectChecked;
        int32 expectDefault;
        int32 expectValue;
    };
    // The start value 30 is the entry at position 2. Only tag mode makes it the default item as
    // well; index mode just checks it. The command menu's pick 2 has the tag 30, so its value
    // stays the same.
    const Case cases[] = {
        {"index mode checks the item at the value", false, 0, 2, 0, 2, -1, 0},
        {"tag mode preselects the tag", true, 0, 30, 0, 2, 2, 10},
        {"a command menu checks nothing", true, UOptionMenu::kCommandMenu, 30, 2, -1, -1, 30},
        {"cancelled", true, 0, 10, -1, 0, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto target = CmRef<MenuSelectTarget>::adopt(new MenuSelectTarget());
        auto menu = CmRef<UMenu>::adopt(new UMenu("Menu"));
        menu->addItem("A", 10, target.get());
        menu->addItem(UMenuValue::kSeparator, 0, nullptr);
        menu->addItem("B", 30, target.get());
        auto control =
            CmRef<UOptionMenu>::adopt(new UOptionMenu(URect(0, 0, 120, 20), c.style, menu.get(), "", 0, c.byTag));
        control->setValue(c.start);
        ChoiceScope person(c.pick);
        EXPECT_TRUE(control->onMouseDown(UPoint(2, 2)));
        ASSERT_EQ(person.popups, 1);
        EXPECT_EQ(person.titles(), (std::vector<std::string>{"A", "-", "B"}));
        EXPECT_EQ(person.checkedIndex(), c.expectChecked);
        EXPECT_EQ(person.defaultPosition, c.expectDefault);
        EXPECT_EQ(control->getValue(), c.expectValue);
        for (int32 i = 0; i < menu->getItemCount(); ++i)
            EXPECT_FALSE(menu->getItemAt(i)->isChecked()) << "the check mark is removed again: " << i;
        const std::vector<std::string> selected =
            c.pick >= 0 ? std::vector<std::string>{"MenuSelect"} : std::vector<std::string>{};
        // Sent for each choice, even when the value does not change as with the command menu, and
        // never for a cancelled popup.
        EXPECT_EQ(target->messages, selected) << "the chosen item's own selection is sent";
    }
}

TEST_F(UOptionMenuTest, AChoiceInASubmenuSetsItsLeafIndexOrItsTag)
{
    for (bool byTag : {false, true}) {
        SCOPED_TRACE(byTag ? "tags" : "leaf indexes");
        auto menu = CmRef<UMenu>::adopt(new UMenu());
        menu->addItem("A", 1, nullptr);
        UMenu* more = new UMenu("More");
        more->addItem("C", 5, nullptr);
        UMenuItem* d = more->addItem("D", 7, nullptr);
        // From here the submenu belongs to the menu. Its title "More" is no choice, so the leaves
        // count A = 0, C = 1, D = 2.
        menu->addItemObject(more);
        auto control =
            CmRef<UOptionMenu>::adopt(new UOptionMenu(URect(0, 0, 120, 20), 0, menu.get(), "", 0, byTag));
        control->setValue(byTag ? 1 : 0);
        // ChoiceScope picks by top-level position and cannot reach into a submenu, so this
        // responder answers with the identifier of "D", asked for only when the menu is up.
        UNativeMenu::TrackResponder previous =
            UNativeMenu::setTrackResponder([d](HMENU__*, const UPoint&) { return d->getId(); });
        control->onMouseDown(UPoint(2, 2));
        // Put back before the checks, as no destructor does it here.
        UNativeMenu::setTrackResponder(previous);
        EXPECT_EQ(control->getValue(), byTag ? 7 : 2);
        CmCString text;
        // The text is found from the value alone, so the lookup by leaf index or tag must also go
        // down into the submenu.
        EXPECT_STREQ(control->getDisplayText(text).text(), "D");
    }
}

TEST_F(UOptionMenuTest, TheMenuBreakStyleMarksTheMenuItPopsUp)
{
    auto value = CmRef<UMenuValue>::adopt(new UMenuValue());
    value->getMenu()->addItem("A", 1, nullptr);
    value->updateRange();
    auto control = makeMenu(value.get(), UOptionMenu::kMenuBreak);
    // The style alone leaves the value's menu unmarked; the mark comes with the first press.
    EXPECT_EQ(value->getMenu()->getFlags() & UOptionMenu::kMenuFlagBreak, 0u);
    ChoiceScope person(-1);
    control->onMouseDown(UPoint(2, 2));
    // The mark stays on the menu after the popup, though the choice was cancelled, unlike the
    // check mark, which is removed.
    EXPECT_EQ(value->getMenu()->getFlags() & UOptionMenu::kMenuFlagBreak, UOptionMenu::kMenuFlagBreak);
}
