/*
 * Clicks an option toggle and checks how its value steps, wraps and reports. The toggle works on
 * whatever value it is given (menu, on/off or integer range) and makes its own on/off value when
 * given none. Most tests read the result from the value, while those about reporting attach a
 * logging target to it and detach that target again before the log goes out of scope.
 */
#include "core/CmRef.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/values/UMenuValue.h"
#include "ui/controls/buttons/UOptionToggle.h"
#include "ui/controls/tests/PressTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace optiontoggletest {

class UOptionToggleTest : public presstest::PressFixture
{
protected:
    // A null value is allowed and makes the toggle create its own. The view is placed in the
    // fixture's window, so clicks take the usual mouse path.
    UOptionToggle* toggle(UValue* value, const char* title = nullptr)
    {
        return place(new UOptionToggle(URect(10, 10, 90, 30), 0, value, title, 0));
    }
};

} // namespace optiontoggletest

using namespace optiontoggletest;

TEST_F(UOptionToggleTest, EachClickStepsOnAndWrapsToTheMinimum)
{
    auto menu = CmRef<UMenuValue>::adopt(new UMenuValue());
    menu->getMenu()->addItem("Low", 1, nullptr);
    menu->getMenu()->addItem("Mid", 2, nullptr);
    menu->getMenu()->addItem("High", 3, nullptr);
    // Entries were added to the menu directly, so the value's range has to be brought up to date:
    // three entries give 0 to 2, and clicks from 0 run 1, 2, 0, 1.
    menu->updateRange();
    menu->setValue(0);
    auto onOff = CmRef<UValue>::adopt(new UValue());
    auto range = CmRef<UIntValue>::adopt(new UIntValue(-1, 1));
    // Starting at the minimum makes the third click the wrapping one: -1 to 0, 0 to 1, 1 back to
    // -1.
    range->setValue(-1);
    struct Case
    {
        const char* name;
        UValue* value;
        std::vector<int32> afterClicks;
    } cases[] = {
        {"a menu value of three entries", menu.get(), {1, 2, 0, 1}},
        {"an on/off value flips", onOff.get(), {1, 0, 1}},
        {"a range from -1", range.get(), {0, 1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UOptionToggle* t = toggle(c.value);
        for (int32 expected : c.afterClicks) {
            EXPECT_TRUE(click(t, UPoint(5, 5)));
            EXPECT_EQ(expected, c.value->getValue());
        }
    }
}

TEST_F(UOptionToggleTest, EveryClickTellsTheTarget)
{
    auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 2));
    std::vector<std::string> log;
    auto target = CmRef<uctest::LogReceiver>::adopt(new uctest::LogReceiver(&log));
    value->setTarget(target, 1, false);
    UOptionToggle* t = toggle(value);
    click(t, UPoint(5, 5));
    click(t, UPoint(5, 5));
    click(t, UPoint(5, 5)); // the wrap to the minimum is a user edit too
    // The log is destroyed before the value, so the target that writes to it is detached first.
    value->setTarget(nullptr, 0, false);
    // The value runs 1, 2, 0 while the entry stays the same, since the 1 in it is the tag given to
    // setTarget.
    EXPECT_EQ(std::vector<std::string>(3, "update:1"), log);
}

TEST_F(UOptionToggleTest, ADisabledValueIgnoresClicksButTakesThem)
{
    auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 2));
    UOptionToggle* t = toggle(value);
    value->setEnabled(false);
    // The click still counts as handled, so it does not fall through to whatever lies behind the
    // toggle.
    EXPECT_TRUE(click(t, UPoint(5, 5)));
    EXPECT_EQ(0, value->getValue());
}

TEST_F(UOptionToggleTest, WithEditBracketsTheEditEndsOnlyWhenTheButtonIsUp)
{
    auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 2));
    value->setUsesEditBrackets(true);
    value->setEditMessages(true);
    std::vector<std::string> log;
    auto target = CmRef<uctest::LogReceiver>::adopt(new uctest::LogReceiver(&log));
    std::vector<bool> heldAtMessage;
    // Notes the state of the left button at the moment each message arrives, which the log of
    // names alone could not show.
    target->action = [&](FMessage&) { heldAtMessage.push_back(input.down[VK_LBUTTON]); };
    value->setTarget(target, 1, false);
    UOptionToggle* t = toggle(value);
    click(t, UPoint(5, 5));
    value->setTarget(nullptr, 0, false);
    std::vector<std::string> messages;
    // Value updates share the log with the edit messages; only the messages are compared here.
    for (const std::string& entry : log)
        if (entry.compare(0, 6, "update") != 0)
            messages.push_back(entry);
    const std::vector<std::string> expected{"BeginEdit", "EndEdit"};
    EXPECT_EQ(expected, messages);
    const std::vector<bool> held{true, false}; // "BeginEdit" on the press, "EndEdit" after the release
    EXPECT_EQ(held, heldAtMessage);
    EXPECT_EQ(1, value->getValue());
}

TEST_F(UOptionToggleTest, WithoutAValueItHoldsAnOnOffValueOfItsOwn)
{
    UOptionToggle* t = toggle(nullptr, "Loop");
    UValue* own = t->getValueObject();
    // One reference means that the toggle is the sole owner of the value it made.
    EXPECT_EQ(1, own->getRefCount());
    EXPECT_EQ(UValue::kModeOnOff, own->getMode());
    EXPECT_TRUE(t->offersValue());
    click(t, UPoint(5, 5));
    EXPECT_EQ(1, own->getValue());
    click(t, UPoint(5, 5));
    EXPECT_EQ(0, own->getValue());
}
