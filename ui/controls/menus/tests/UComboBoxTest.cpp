/*
 * Tests a combo box made of a text field and a down arrow, which offers the values of an integer
 * range and writes the chosen one into a text value. The popup list is replaced by a function that
 * records the offered rows and answers with a fixed row number, so dropDown() runs to its end
 * without a user. From there the tests follow the choice into both values and on to the text
 * value's target. Others cover opening by key and button, cloning, and swapping the field or the
 * choice value, with reference counts showing who still holds what.
 */
#include "ui/controls/menus/UComboBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CmCString.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/controls/text/UTextEdit.h"
#include "ui/controls/sliders/UUpDownBox.h"
#include "ui/controls/tests/ValueTestSupport.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/views/tables/UStringList.h"

using valuetest::RecordingTarget;

namespace {

// Puts a person's choice in place of the popup list and records what the list offered.
class ComboChoosingPopup
{
public:
    explicit ComboChoosingPopup(int32 answer) : answer(answer)
    {
        // The popup function belongs to the class and not to one combo box, so installing it
        // affects every combo box until the old one is put back. The function captures this object
        // and must not outlive it, which is why the destructor restores the previous function.
        previous = UComboBox::setListPopup([this](const UPoint&, UStringList& list) {
            ++opened;
            // Only the rows of the latest opening are kept, while the opening count goes on adding
            // up.
            rows.clear();
            for (int32 i = 0; i < list.getStringCount(); i++)
                rows.push_back(list.getString(i).text());
            selected = list.getSelectedIndex();
            // The member has to be named through this: a plain "answer" would mean the
            // constructor's parameter, which the lambda does not capture.
            return this->answer;
        });
    }
    ~ComboChoosingPopup() { UComboBox::setListPopup(previous); }

    int32 answer;
    int32 opened = 0;
    // Starts at -2, which is no row number, so a popup that never opened can be told from one that
    // recorded a selection.
    int32 selected = -2;
    std::vector<std::string> rows;

private:
    UComboBox::ListPopup previous;
};

std::string comboText(UValue* value)
{
    CmCString text;
    value->toString(text);
    // Returned as a std::string, so the characters are copied before the local string goes away
    // and comparisons look at the content, not at pointers.
    return text.text();
}

struct ComboFixture {
    ComboFixture(int32 minimum, int32 maximum, int32 current)
        : text(new UStringValue("start")), choice(new UIntValue(minimum, maximum))
    {
        choice->setValue(current);
        combo = new UComboBox(URect(0, 0, 120, 20), 0, text, choice, nullptr, 0);
    }
    ~ComboFixture()
    {
        // The fixture holds one reference to each of the three objects from creating them. The
        // combo box goes first, while the values it works on are still held here.
        combo->release();
        choice->release();
        text->release();
    }
    UStringValue* text;
    UIntValue* choice;
    UComboBox* combo;
};

} // namespace

TEST(UComboBox, BuildsTextEditOnTheLeftAndDownArrowAtTheRight)
{
    ComboFixture f(0, 3, 0);
    ASSERT_EQ(2, f.combo->countChildren());
    UView* field = f.combo->getTextView();
    ASSERT_NE(nullptr, field);
    EXPECT_TRUE(field->isTypeOf("UTextEdit"));
    EXPECT_EQ(0, field->getFrame().left);
    EXPECT_EQ(120 - 13, field->getFrame().right);
    EXPECT_EQ(UView::kAttachLeft | UView::kAttachRight, field->getAttach());
    EXPECT_EQ(f.text, static_cast<UTextEdit*>(field)->getValueObject());
    // The order of the two children is left open: whichever is not the text field must be the
    // arrow.
    UView* button = f.combo->getChild(0) == field ? f.combo->getChild(1) : f.combo->getChild(0);
    ASSERT_TRUE(button->isTypeOf("UUpDownBox"));
    // The arrow takes the right 13 units of the 120, from 107 on, and the field ends exactly where
    // it starts.
    EXPECT_EQ(URect(120 - 13, 0, 120, 19), button->getFrame());
    EXPECT_EQ(UView::kAttachRight, button->getAttach());
    EXPECT_TRUE(f.combo->updatesTargetOnSelect());
    EXPECT_EQ(100, f.combo->getListHeight());
}

TEST(UComboBox, DropDownOffersEveryValueAndTakesTheChoice)
{
    struct Case {
        int32 minimum, maximum, current, answer;
        std::vector<std::string> rows;
        // A row stands for minimum + row: with 5 to 9 and current 7, row 2 is preselected, and
        // answering 4 chooses 9. An answer of -1 or a row past the end gives -1 and leaves both
        // the choice and the text as they were.
        int32 preselected, result, choiceAfter;
        const char* textAfter;
    } cases[] = {
        {5, 9, 7, 0, {"5", "6", "7", "8", "9"}, 2, 0, 5, "5"},
        {5, 9, 7, 4, {"5", "6", "7", "8", "9"}, 2, 4, 9, "9"},
        {5, 9, 7, -1, {"5", "6", "7", "8", "9"}, 2, -1, 7, "start"},
        {0, 2, 1, 7, {"0", "1", "2"}, 1, -1, 1, "start"}, // a row beyond the list is no choice
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        ComboFixture f(c.minimum, c.maximum, c.current);
        ComboChoosingPopup popup(c.answer);
        EXPECT_EQ(c.result, f.combo->dropDown());
        EXPECT_EQ(c.rows, popup.rows);
        EXPECT_EQ(c.preselected, popup.selected);
        EXPECT_EQ(c.choiceAfter, f.choice->getValue());
        EXPECT_EQ(c.textAfter, comboText(f.text));
    }
}

// A range wider than the list takes offers the choices around the current value, and a range that ends
// at INT32_MAX ends the list there.
TEST(UComboBox, AWideRangeListsTheChoicesAroundTheCurrentValue)
{
    // The smallest int32 is written as a subtraction because 2147483648 does not fit an int, so
    // negating that literal would not give an int constant.
    const int32 top = 2147483647, bottom = -2147483647 - 1;
    struct Case {
        int32 minimum, maximum, current;
        const char *firstRow, *lastRow;
        // The answer is a row of the shortened list, not an offset from the minimum of the range.
        // With the first row at -500, row 510 is -500 + 510 = 10. At the top of the range the list
        // runs from 2147482648, so row 999 is the maximum itself.
        int32 answer, choiceAfter;
    } cases[] = {
        {bottom, top, 0, "-500", "499", 510, 10},
        {0, top, top, "2147482648", "2147483647", 999, top},
        {bottom, top, bottom, "-2147483648", "-2147482649", 0, bottom},
        {top - 3, top, top - 1, "2147483644", "2147483647", 3, top},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        ComboFixture f(c.minimum, c.maximum, c.current);
        ComboChoosingPopup popup(c.answer);
        EXPECT_EQ(c.answer, f.combo->dropDown());
        // Stops the test here on an empty list, since front() and back() need at least one row.
        ASSERT_FALSE(popup.rows.empty());
        EXPECT_LE(int32(popup.rows.size()), int32(UComboBox::kMaxListedChoices));
        EXPECT_EQ(c.firstRow, popup.rows.front());
        EXPECT_EQ(c.lastRow, popup.rows.back());
        EXPECT_EQ(c.choiceAfter, f.choice->getValue());
    }
}

TEST(UComboBox, EmptyChoiceValueShowsEmptyListAndChoosesNothing)
{
    UStringValue* text = new UStringValue("keep");
    UIntValue* choice = new UIntValue(0, 1);
    // Moving the minimum to 4 and the maximum to 2 leaves a range without values. The popup still
    // opens, with no rows, and its answer of 0 is refused because there is no row 0.
    choice->setMin(4);
    choice->setMax(2);
    UComboBox* combo = new UComboBox(URect(0, 0, 80, 20), 0, text, choice, nullptr, 0);
    ComboChoosingPopup popup(0);
    EXPECT_EQ(-1, combo->dropDown());
    EXPECT_EQ(1, popup.opened);
    EXPECT_TRUE(popup.rows.empty());
    EXPECT_EQ("keep", comboText(text));
    combo->release();
    choice->release();
    text->release();
}

TEST(UComboBox, WithoutChoiceValueNothingDropsDown)
{
    UStringValue* text = new UStringValue("x");
    UComboBox* combo = new UComboBox(URect(0, 0, 80, 20), 0, text, nullptr, nullptr, 0);
    ComboChoosingPopup popup(0);
    EXPECT_EQ(-1, combo->dropDown());
    // Unlike an empty range, a missing choice value keeps the popup from opening at all.
    EXPECT_EQ(0, popup.opened);
    combo->release();
    text->release();
}

// Without updating the target on a choice, the value's owned target is set aside for the call: it is
// neither told nor freed, and it is the target again afterwards.
TEST(UComboBox, ChoiceWithoutTargetUpdateKeepsOwnedTargetAlive)
{
    for (bool updateTarget : {true, false}) {
        SCOPED_TRACE(updateTarget);
        ComboFixture f(0, 3, 0);
        bool destroyed = false;
        RecordingTarget* target = new RecordingTarget(&destroyed);
        // Lets the test go on reading the target's records whatever the text value does with its
        // own reference.
        target->addRef(); // the test's own hold
        f.text->setTarget(target, 42, true);
        f.combo->setUpdateTargetOnSelect(updateTarget);
        ComboChoosingPopup popup(2);
        EXPECT_EQ(2, f.combo->dropDown());
        EXPECT_EQ("2", comboText(f.text));
        EXPECT_FALSE(destroyed);
        EXPECT_EQ(target, f.text->getTarget());
        // Target, ownership and tag must all be back after the call, in the silent case as well.
        EXPECT_TRUE(f.text->ownsTarget());
        EXPECT_EQ(42, f.text->getTag());
        // Counts only signals that came from the text value: one when the target is to be updated,
        // none when it was set aside.
        int32 heard = 0;
        for (CmObject* subject : target->subjects)
            heard += subject == f.text ? 1 : 0;
        EXPECT_EQ(updateTarget ? 1 : 0, heard);
        // Typing and committing still tells the target.
        f.text->setString("typed");
        // Counts from the start again, so the earlier signal is included: 1 + 1 = 2 with updating,
        // 0 + 1 = 1 without.
        EXPECT_EQ(updateTarget ? 2 : 1, [&] {
            int32 n = 0;
            for (CmObject* subject : target->subjects)
                n += subject == f.text ? 1 : 0;
            return n;
        }());
        target->release();
        EXPECT_FALSE(destroyed); // the value still owns it
    }
}

TEST(UComboBox, DownArrowKeyAndButtonPressDropDown)
{
    ComboFixture f(0, 3, 0);
    ComboChoosingPopup popup(-1);
    UKeyCode down;
    down.character = 0;
    down.keyCode = UKeyCode::kKeyDown;
    down.modifiers = 0;
    // The key counts as handled because it opened the list, even though the popup answers -1 and
    // nothing is chosen.
    EXPECT_TRUE(f.combo->onKeyDown(down));
    EXPECT_EQ(1, popup.opened);

    // Stands in for the arrow's own value. The combo box recognises it by its tag and opens only
    // when it reads 1, so the same signal with 0 or with tag 7 changes nothing.
    UIntValue pressed(0, 1);
    pressed.setTag(UComboBox::kButtonTag);
    pressed.setValue(0);
    f.combo->update(&pressed, 1);
    EXPECT_EQ(1, popup.opened); // released: nothing
    pressed.setValue(1);
    f.combo->update(&pressed, 1);
    EXPECT_EQ(2, popup.opened);
    pressed.setTag(7);
    f.combo->update(&pressed, 1);
    EXPECT_EQ(2, popup.opened); // another tag: nothing
}

TEST(UComboBox, CloneSharesChoiceValueButBuildsNoChildren)
{
    ComboFixture f(0, 3, 0);
    f.combo->setListHeight(60);
    f.combo->setUpdateTargetOnSelect(false);
    // Counts are compared with this starting point, so the test does not depend on how many
    // references the combo box itself holds.
    const int32 before = f.choice->getRefCount();
    UComboBox* copy = static_cast<UComboBox*>(f.combo->clone());
    EXPECT_EQ(before + 1, f.choice->getRefCount());
    EXPECT_EQ(f.choice, copy->getChoiceValue());
    EXPECT_EQ(60, copy->getListHeight());
    EXPECT_FALSE(copy->updatesTargetOnSelect());
    // The copy takes over the settings and one reference to the choice value, but has neither
    // field nor arrow, so getTextView() is null.
    EXPECT_EQ(0, copy->countChildren());
    EXPECT_EQ(nullptr, copy->getTextView());
    copy->release();
    EXPECT_EQ(before, f.choice->getRefCount());
}

TEST(UComboBox, SetTextViewReplacesTheFieldAndSetChoiceValueSwapsReferences)
{
    ComboFixture f(0, 3, 0);
    UTextEdit* other = new UTextEdit(URect(5, 5, 10, 10), 0, "x", nullptr, 0);
    f.combo->setTextView(other);
    EXPECT_EQ(other, f.combo->getTextView());
    // The field's own frame of 5, 5, 10, 10 is overridden: it gets the combo box's area less the
    // arrow, 120 - 13 = 107 wide. The child count stays at 2, so the old field was removed.
    EXPECT_EQ(URect(0, 0, 107, 20), other->getFrame());
    EXPECT_EQ(2, f.combo->countChildren());
    f.combo->setTextView(nullptr);
    EXPECT_EQ(nullptr, f.combo->getTextView());
    // Passing null removes the field and puts nothing in its place; the arrow is the child that
    // remains.
    EXPECT_EQ(1, f.combo->countChildren());

    UIntValue* next = new UIntValue(0, 1);
    const int32 oldBefore = f.choice->getRefCount();
    f.combo->setChoiceValue(next);
    EXPECT_EQ(oldBefore - 1, f.choice->getRefCount());
    // One reference is the test's and one the combo box's. Setting null gives back the second, and
    // the release at the end gives up the first.
    EXPECT_EQ(2, next->getRefCount());
    f.combo->setChoiceValue(nullptr);
    EXPECT_EQ(1, next->getRefCount());
    next->release();
}
