// Option menus as people use them: a press pops up the choices (a person's choice stands in for the
// native menu), the wheel and the arrow keys step through them, and the styles change what is shown.
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "ui/controls/UIntValue.h"
#include "ui/controls/UMenuValue.h"
#include "ui/controls/UOptionMenu.h"
#include "ui/controls/UStringListValue.h"
#include "ui/controls/tests/ValueTestSupport.h"
#include "ui/platform/UDrawPort.h"
#include "ui/platform/UPen.h"
#include "ui/platform/UWindow.h"
#include "ui/platform/tests/DrawTestSupport.h"
#include "ui/platform/tests/UControllerTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using valuetest::RecordingTarget;

namespace {

// Stands in for the person at the popup: remembers what was offered and picks an index (-1 cancels).
struct ChoiceScope
{
    explicit ChoiceScope(int32 pick) : pick(pick)
    {
        // The callback keeps a pointer to this scope, so the scope has to outlive every popup it
        // answers. It reads the member through this->pick because the plain name is the
        // constructor's parameter here, which is not captured.
        previous = UOptionMenu::setChoicePopup([this](const UPoint&, const UChoiceList& choices) {
            offered = choices;
            ++popups;
            return this->pick;
        });
    }
    // Puts back the popup found at the start, so scopes must end in the reverse order of their
    // making.
    ~ChoiceScope() { UOptionMenu::setChoicePopup(previous); }

    // Separators become "-" whatever their title holds, so a case can compare the whole offer, in
    // order, with one list.
    std::vector<std::string> titles() const
    {
        std::vector<std::string> out;
        for (const UChoiceEntry& entry : offered)
            out.push_back(entry.separator ? "-" : entry.title.text());
        return out;
    }
    // Position of the first checked entry, separators counted, or -1 when none is checked or
    // nothing was offered.
    int32 checkedIndex() const
    {
        for (size_t i = 0; i < offered.size(); ++i)
            if (offered[i].checked)
                return int32(i);
        return -1;
    }

    // Counts separators too: with "A", a separator and "B" offered, 2 picks "B".
    int32 pick;
    int32 popups = 0;
    // Holds the latest offer alone, as each popup overwrites it; popups tells how many there were.
    UChoiceList offered;
    UOptionMenu::ChoicePopup previous;
};

// The menus made here join no window: the cases call their mouse, key and wheel handling directly
// and read the result from the value, the recording target or the ChoiceScope.
class UOptionMenuTest : public uctest::ControllerFixture
{
protected:
    CmRef<UOptionMenu> makeMenu(UValue* value, int32 style = 0, const char* title = "")
    {
        return CmRef<UOptionMenu>::adopt(new UOptionMenu(URect(0, 0, 120, 20), style, value, title, 0));
    }
    // The separator takes position 1 and tag 0, so "B" is 2 by position and 30 by tag.
    static CmRef<UMenuValue> makeMenuValue(bool byTag)
    {
        auto value = CmRef<UMenuValue>::adopt(new UMenuValue(byTag));
        value->addEntry("A", 10);
        value->addSeparator();
        value->addEntry("B", 30);
        value->updateRange();
        value->setMode(UValue::kModeRange);
        return value;
    }
    // Sends the step as a message, the way the view would receive it, and hands back its answer;
    // the cases expect 1 for a wheel that was taken.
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
    // A negative distance moves forward through the entries and a positive one back. From 0 the
    // step lands on 2, as position 1 is the separator.
    EXPECT_EQ(wheel(menu.get(), -1), 1);
    EXPECT_EQ(menuValue->getValue(), 2); // "B", past the separator
    EXPECT_EQ(wheel(menu.get(), 1), 1);
    EXPECT_EQ(menuValue->getValue(), 0);

    // The null ends the list. Its separator is an ordinary string of the array, so it takes index
    // 1 just as in the menu value.
    const char* texts[] = {"A", UMenuValue::kSeparator, "B", nullptr};
    auto list = CmRef<UStringListValue>::adopt(new UStringListValue(texts));
    list->setValue(0);
    auto listMenu = makeMenu(list.get());
    wheel(listMenu.get(), -1);
    EXPECT_EQ(list->getValue(), 2);

    // A disabled value or a command menu takes the wheel and changes nothing.
    auto commandMenu = makeMenu(list.get(), UOptionMenu::kCommandMenu);
    // Distance 1 would step back from 2 to 0, so an unwanted step would show in the value.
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
    // The range is 1 to 5. Up at 1 and Down at 5 are taken though they move nothing, and Page Up
    // goes by a single step from 3 to 2. Up with Ctrl, and Left, are refused and leave the value
    // at 3.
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
        // An update is due just when the value changed: End from 3 to 5 sends one, while Up at 1
        // is taken but sends none.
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
    const Case cases[] = {
        {0, 1, 4, 1},                         // the second entry
        {0, 0, 3, 0},                         // the current entry sets nothing
        {0, -1, 3, 0},                        // cancelled
        {UOptionMenu::kPopupSelect, 2, 5, 1}, // as a list
        {UOptionMenu::kCommandMenu, 0, 3, 1}, // a command menu sets even the current entry
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " pick " << c.pick);
        // Entries are the range's numbers in order, so a pick is an offset from the minimum: pick
        // 1 gives 3 + 1 = 4. The value starts at 3, which makes entry 0 the current one.
        auto value = CmRef<UIntValue>::adopt(new UIntValue(3, 5));
        value->setValue(3);
        auto target = CmRef<RecordingTarget>::adopt(new RecordingTarget());
        value->setTarget(target.get(), 0, false);
        auto menu = makeMenu(value.get(), c.style, "Choice");
        ChoiceScope person(c.pick);
        // The popup is answered inside this call, so the choice has been applied and the pressed
        // state is over when it returns.
        EXPECT_TRUE(menu->onMouseDown(UPoint(2, 2)));
        EXPECT_EQ(person.titles(), (std::vector<std::string>{"3", "4", "5"}));
        // A command menu marks no current entry, which fits its setting the value again even when
        // entry 0 is picked.
        EXPECT_EQ(person.checkedIndex(), c.style == UOptionMenu::kCommandMenu ? -1 : 0);
        EXPECT_EQ(value->getValue(), c.expectedValue);
        EXPECT_EQ(target->updates(), c.expectedUpdates);
        EXPECT_EQ(menu->getOwnResources() & UOptionMenu::kPressed, 0);
    }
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
    // By position the pick itself becomes the value. By tag it is turned into the entry's tag, so
    // pick 0 gives 10, and the check mark is found the other way round: tag 30 lies at index 2.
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
        // With a plain range the answer is the value chosen, 3 + 2 = 5, and not the index 2.
        EXPECT_EQ(UOptionMenu::popupValueMenu(UPoint(0, 0), value.get(), false, false), 5);
        EXPECT_EQ(value->getValue(), 5);
        EXPECT_EQ(person.checkedIndex(), 0);
    }
    {
        ChoiceScope person(-1);
        // A cancelled popup answers -1 and leaves the value alone. The last argument is true here
        // and nothing is checked, though the current 5 is among the entries.
        EXPECT_EQ(UOptionMenu::popupValueMenu(UPoint(0, 0), value.get(), false, true), -1);
        EXPECT_EQ(value->getValue(), 5);
        EXPECT_EQ(person.checkedIndex(), -1);
    }
    auto tagged = makeMenuValue(true);
    tagged->setValue(10);
    ChoiceScope person(2);
    // For a menu value the answer is the position, 2, even by tag, while the value itself receives
    // the tag 30.
    EXPECT_EQ(UOptionMenu::popupValueMenu(UPoint(0, 0), tagged.get(), false, false), 2);
    EXPECT_EQ(tagged->getValue(), 30);
}

TEST_F(UOptionMenuTest, DisabledValuesTakePressesWithoutPopupAndLeaveKeys)
{
    auto value = CmRef<UIntValue>::adopt(new UIntValue(3, 5));
    value->setEnabled(false);
    auto menu = makeMenu(value.get());
    ChoiceScope person(1);
    EXPECT_TRUE(menu->onMouseDown(UPoint(2, 2)));
    // Pick 1 would have set 4, so both the popup count and the unchanged 3 show that the press
    // went no further.
    EXPECT_EQ(person.popups, 0);
    // Unlike the press, the key is refused, so it stays free for another handler.
    EXPECT_FALSE(menu->onKeyDown(UKeyCode(0, UKeyCode::kKeyDown, 0)));
    EXPECT_EQ(value->getValue(), 3);
}

TEST_F(UOptionMenuTest, StylesChangeWhatIsShown)
{
    auto value = CmRef<UIntValue>::adopt(new UIntValue(3, 5));
    value->setValue(3);
    CmCString text;
    // The temporary menu lives until the end of the whole statement, so the text is compared while
    // the menu still exists.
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
    // The given right edge of 300 is dropped. The width is the field's 80, a gap of 4, the arrow's
    // 12 and the title's own width, asked of the menu because it depends on the text.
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
    // The range starts at 3, so kHideFirst hides the text at 3 and shows it at 4. The last case,
    // without either style, proves that the canvas does catch ink.
    const Case cases[] = {
        {UOptionMenu::kInvisible, 4, false},
        {UOptionMenu::kHideFirst, 3, false},
        {UOptionMenu::kHideFirst, 4, true},
        {0, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " value " << c.current);
        // The cases share one canvas, and ink left from an earlier one would count for the next.
        canvas.clear(drawtest::kWhite);
        value->setValue(c.current);
        UOptionMenu* menu = new UOptionMenu(URect(0, 0, 120, 20), UTextDisplay::kSizeDisplay | c.style, value.get(), "", 0);
        window->addView(menu);
        URect local;
        menu->draw(menu->getLocalRect(local));
        EXPECT_EQ(!canvas.inked().isEmpty(), c.expectInk);
        window->removeView(menu);
        // The window took the menu's first reference when it was added and hands it back on
        // removal, so the test has to drop it here.
        menu->decRef();
    }
    // An invisible menu still pops up its choices.
    auto invisible = makeMenu(value.get(), UOptionMenu::kInvisible);
    ChoiceScope person(0);
    invisible->onMouseDown(UPoint(1, 1));
    EXPECT_EQ(person.popups, 1);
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
        // The first string is y = 2 and its first character x = 1. The down arrow's strokes at y =
        // 4, 5 and 6 run over x = 3 to 8, 4 to 7 and 5 to 6, so they are six, four and two pixels
        // long. Left and right arrows use upright strokes of the same lengths.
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
            // The inner block ends the port before the pixels are read back.
            UDrawPort port(window.get());
            port.setPen(UPen(UColor(UColor::kBlack)));
            UOptionMenu::drawArrow(port, URect(0, 0, 12, 10), c.direction);
        }
        std::vector<std::string> rows;
        for (int32 y = 2; y <= 8; ++y)
            rows.push_back(canvas.row(y, 1, 9));
        EXPECT_EQ(rows, c.rows);
    }
    // Takes the device off the window while the canvas that holds it still exists.
    window->setDrawDevice(nullptr);
}
