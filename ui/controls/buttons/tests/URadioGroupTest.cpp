/*
 * Tests three ways of tying a row of on/off choices to one index value: a container group that
 * takes in the controls added to it, a group control that builds its own buttons from a value's
 * choices, and a value group without views. Control runs both ways: a member switched on sets the
 * index, and a new index switches its member on and the others off. The values mostly signal at
 * once, so results can be checked right after a press or a set without delivering queued signals.
 * The later tests cover lifetime: an index outliving its group, and a group released in the middle
 * of its own edit.
 */
#include "core/CmRef.h"
#include "core/FDependencies.h"
#include "ui/controls/values/UFloatValue.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/values/UValueProxy.h"
#include "ui/controls/buttons/URadioButton.h"
#include "ui/controls/buttons/URadioGroup.h"
#include "ui/controls/buttons/USwitch.h"
#include "ui/controls/values/UStringListValue.h"
#include "ui/controls/tests/PressTestSupport.h"
#include "ui/controls/tests/ValueTestSupport.h"
#include "ui/platform/bitmaps/UBitmapCollection.h"
#include "ui/platform/tests/DrawTestSupport.h"
#include "ui/views/tests/ViewLifetimeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

using valuetest::RecordingTarget;

namespace {

class URadioGroupTest : public presstest::PressFixture
{
protected:
    // With queued signals the group would react only on delivery, and the checks that directly
    // follow a set or press would see the old state.
    static CmRef<UIntValue> immediate(int32 min, int32 max)
    {
        CmRef<UIntValue> v = CmRef<UIntValue>::adopt(new UIntValue(min, max));
        v->setImmediateSignal(true);
        return v;
    }
    // A radio button over a fresh on/off value that signals at once.
    URadioButton* button(int32 top, CmRef<UValue>& held)
    {
        // The value goes back through held so the test can read it later. The button is returned
        // with its first reference, which passes to the group on addView.
        held = CmRef<UValue>::adopt(new UValue());
        held->setImmediateSignal(true);
        return new URadioButton(URect(0, top, 20, top + 16), held, "r");
    }
    static std::vector<int32> valuesOf(const std::vector<CmRef<UValue>>& values)
    {
        std::vector<int32> out;
        for (const CmRef<UValue>& v : values)
            out.push_back(v->getValue());
        return out;
    }
};

} // namespace

TEST_F(URadioGroupTest, AGroupWithoutTargetTakesItsRangeFromItsMembersAndFollowsAPressedButton)
{
    CmRef<UIntValue> index = immediate(0, 9);
    URadioGroup* group = place(new URadioGroup(URect(0, 0, 100, 100), "g", index, 0));
    // With no target on the index the group owns the range: still empty, it has already brought
    // the maximum down from 9 to 0.
    EXPECT_EQ(0, index->getMax());
    std::vector<CmRef<UValue>> values(3);
    std::vector<URadioButton*> buttons;
    for (int32 i = 0; i < 3; ++i) {
        buttons.push_back(button(i * 20, values[size_t(i)]));
        group->addView(buttons.back());
    }
    EXPECT_EQ(3, group->countMembers());
    // Three members give indices 0 to 2.
    EXPECT_EQ(2, index->getMax());
    values[0]->setValue(1);
    // The press turns member 1 on; its signal makes the group set the index to 1 and turn member 0
    // off.
    EXPECT_TRUE(press(buttons[1], UPoint(4, 8)));
    EXPECT_EQ(1, index->getValue());
    EXPECT_EQ((std::vector<int32>{0, 1, 0}), valuesOf(values));
    // Pressing the button that is on changes nothing.
    EXPECT_TRUE(press(buttons[1], UPoint(4, 8)));
    // A radio button that is on stays on when pressed, unlike a toggle, so the group is not left
    // without a choice.
    EXPECT_EQ((std::vector<int32>{0, 1, 0}), valuesOf(values));
}

TEST_F(URadioGroupTest, SettingTheIndexTurnsOneMemberOnInAnEditGestureAndTheOthersOffQuietly)
{
    CmRef<UIntValue> index = immediate(0, 9);
    URadioGroup* group = place(new URadioGroup(URect(0, 0, 100, 100), "g", index, 0));
    std::vector<CmRef<UValue>> values(3);
    std::vector<CmRef<RecordingTarget>> targets;
    for (int32 i = 0; i < 3; ++i) {
        group->addView(button(i * 20, values[size_t(i)]));
        // Each member reports to a target of its own, which shows which members announced a change
        // and which were switched without a word.
        targets.push_back(CmRef<RecordingTarget>::adopt(new RecordingTarget()));
        values[size_t(i)]->setTarget(targets.back(), i, false);
        values[size_t(i)]->setUsesEditBrackets(true);
        values[size_t(i)]->setEditMessages(true);
    }
    values[0]->setValue(1);
    // Turning member 0 on has been recorded already; clearing leaves only what the index change
    // causes.
    for (CmRef<RecordingTarget>& t : targets) {
        t->valuesSeen.clear();
        t->messages.clear();
    }
    index->setValue(2);
    EXPECT_EQ((std::vector<int32>{0, 0, 1}), valuesOf(values));
    // The member being turned on goes through a full gesture, so its target sees the change as an
    // edit with a beginning and an end.
    EXPECT_EQ((std::vector<std::string>{"BeginEdit", "EndEdit"}), targets[2]->messages);
    ASSERT_FALSE(targets[2]->valuesSeen.empty());
    EXPECT_EQ(1, targets[2]->valuesSeen.back());
    // Member 0 went from 1 to 0, yet its target heard nothing: only the chosen member reports.
    EXPECT_TRUE(targets[0]->valuesSeen.empty());
    // An index outside the members turns nothing on.
    index->setMax(9);
    // The members had set the maximum to 2, so 7 fits only because the range was widened first. It
    // matches none of the three members, so member 2 goes off and no other comes on.
    index->setValue(7);
    EXPECT_EQ((std::vector<int32>{0, 0, 0}), valuesOf(values));
}

TEST_F(URadioGroupTest, MembersFollowTheGroupValueWhenItHasATargetAndNonControlsNeverJoin)
{
    CmRef<RecordingTarget> owner = CmRef<RecordingTarget>::adopt(new RecordingTarget());
    CmRef<UIntValue> index = immediate(0, 2);
    index->setTarget(owner, 1, false);
    index->setValue(1);
    URadioGroup* group = place(new URadioGroup(URect(0, 0, 100, 100), "g", index, 0));
    // A target marks the index as belonging to someone else: the group leaves its range at 0 to 2,
    // where an index without a target would drop to 0 while the group is empty.
    EXPECT_EQ(2, index->getMax());
    std::vector<CmRef<UValue>> values(2);
    group->addView(button(0, values[0]));
    group->addView(button(20, values[1]));
    group->addView(new UView(URect(0, 40, 10, 50)));
    // This button shares the value of the second one, to show that membership is counted by value
    // and not by view.
    URadioButton* twice = new URadioButton(URect(0, 60, 20, 76), values[1], "again");
    group->addView(twice);
    // Four children but two members: the plain view has no value to offer, and the last button
    // brings one that is already in.
    EXPECT_EQ(2, group->countMembers());
    EXPECT_EQ(4, group->countChildren());
    // The index was 1 before the buttons came, and joining members take their state from it.
    EXPECT_EQ((std::vector<int32>{0, 1}), valuesOf(values));
}

TEST_F(URadioGroupTest, AFixedRangeIsSetOnlyWhenTheGroupIsAttached)
{
    CmRef<UIntValue> index = immediate(0, 9);
    // Not placed in the window, because being attached is the step under test.
    URadioGroup* group = new URadioGroup(URect(0, 0, 100, 100), "g", index, URadioGroup::kFixedRange);
    std::vector<CmRef<UValue>> values(3);
    for (int32 i = 0; i < 3; ++i)
        group->addView(button(i * 20, values[size_t(i)]));
    // With this option, adding three members leaves the maximum at 9; without it, it would already
    // be 2.
    EXPECT_EQ(9, index->getMax());
    // Called directly in place of adding the group to a window.
    group->attached(window);
    EXPECT_EQ(2, index->getMax());
    // The group was not handed to a window, so the test still owns it and must release it.
    group->release();
}

TEST_F(URadioGroupTest, ADisabledGroupValueDisablesItsMembers)
{
    CmRef<UIntValue> index = immediate(0, 2);
    URadioGroup* group = place(new URadioGroup(URect(0, 0, 100, 100), "g", index, 0));
    std::vector<CmRef<UValue>> values(2);
    group->addView(button(0, values[0]));
    index->setEnabled(false);
    index->setValue(0);
    EXPECT_FALSE(group->isEnabled());
    EXPECT_FALSE(values[0]->isEnabled());
    // Disabled members still show the index: member 0 is on because the index is 0, even though
    // the user can change neither.
    EXPECT_EQ(1, values[0]->getValue());
    group->addView(button(20, values[1]));
    // The disabled state also reaches a member that joins afterwards, so the order of disabling
    // and adding does not matter.
    EXPECT_FALSE(values[1]->isEnabled());
}

TEST_F(URadioGroupTest, TheGroupControlBuildsOneButtonPerChoice)
{
    const char* choices[] = {"Low", "Mid", "High", nullptr};
    struct Case
    {
        int16 style;
        URect frame;
        std::vector<URect> cells;   // the buttons' frames before they fit their titles: only left and top
    };
    // The frame is split evenly along its direction: height 60 for three choices gives tops 0, 20
    // and 40, and width 60 with the horizontal style gives lefts 0, 20 and 40.
    const Case cases[] = {
        {0, URect(0, 0, 90, 60), {URect(0, 0, 0, 0), URect(0, 20, 0, 0), URect(0, 40, 0, 0)}},
        {URadioGroupControl::kHorizontal, URect(0, 0, 60, 30),
         {URect(0, 0, 0, 0), URect(20, 0, 0, 0), URect(40, 0, 0, 0)}},
    };
    for (const Case& c : cases) {
        CmRef<UStringListValue> list = CmRef<UStringListValue>::adopt(new UStringListValue(choices));
        list->setValue(1);
        URadioGroupControl* group = place(new URadioGroupControl(c.frame, c.style, list));
        ASSERT_EQ(3, group->countChildren());
        // Reading the choice texts moves the value through its range, so this makes sure that the
        // selection made before building is back.
        EXPECT_EQ(1, list->getValue());
        for (int32 i = 0; i < 3; ++i) {
            UControl* control = group->getControlAt(i);
            ASSERT_NE(nullptr, control);
            EXPECT_STREQ("URadioButton", control->getClassName());
            EXPECT_STREQ(choices[i], control->getTitle().text());
            EXPECT_EQ(c.cells[size_t(i)].left, control->getFrame().left);
            EXPECT_EQ(c.cells[size_t(i)].top, control->getFrame().top);
        }
        // An index past the last button gives null, not the nearest control.
        EXPECT_EQ(nullptr, group->getControlAt(3));
        EXPECT_TRUE(group->isTypeOf("UView"));
        EXPECT_FALSE(group->isTypeOf("UControl"));
    }
}

TEST_F(URadioGroupTest, WithBitmapsTheGroupControlBuildsOneToggleSwitchPerChoice)
{
    const char* choices[] = {"Low", "Mid", "High", nullptr};
    // Toggle strips of four 10-pixel frames, each choice's of its own width.
    const int32 widths[] = {16, 18, 20};
    CmRef<UBitmapCollection> strips = CmRef<UBitmapCollection>::adopt(new UBitmapCollection());
    // Each strip is 40 high, which is four frames of 10. The differing widths would reveal a
    // switch that was given another choice's bitmap.
    for (int32 w : widths)
        strips->add(drawtest::solidBitmap(w, 40, 0x808080).get());
    struct Case
    {
        int16 style;
        URect frame;
        std::vector<UPoint> corners;
    };
    const Case cases[] = {
        {0, URect(0, 0, 90, 60), {UPoint(0, 0), UPoint(0, 20), UPoint(0, 40)}},
        {URadioGroupControl::kHorizontal, URect(0, 0, 60, 30), {UPoint(0, 0), UPoint(20, 0), UPoint(40, 0)}},
    };
    for (const Case& c : cases) {
        CmRef<UStringListValue> list = CmRef<UStringListValue>::adopt(new UStringListValue(choices));
        list->setImmediateSignal(true);
        list->setValue(1);
        URadioGroupControl* group = place(new URadioGroupControl(c.frame, c.style, list, strips));
        ASSERT_EQ(3, group->countChildren());
        EXPECT_EQ(1, list->getValue());
        for (int32 i = 0; i < 3; ++i) {
            UControl* control = group->getControlAt(i);
            ASSERT_NE(nullptr, control);
            EXPECT_STREQ("USwitch", control->getClassName());
            USwitch* button = static_cast<USwitch*>(control);
            EXPECT_EQ(strips->getAt(i), button->getBitmap());
            EXPECT_EQ(int32(USwitchBase::kToggle), button->getMode());
            const UPoint& at = c.corners[size_t(i)];
            // The switch takes the size of one frame, not of its cell: the third in the vertical
            // case, at (0, 40) and 20 wide, gets the frame 0, 40, 20, 50.
            EXPECT_EQ(URect(at.h, at.v, at.h + widths[i], at.v + 10), button->getFrame()) << "one strip frame";
            // The switches have on/off values of their own; the group translates between those and
            // the index in the list.
            EXPECT_NE(list.get(), button->getValueObject());
            // The list signals at once, but the switches' values are separate and need the same
            // setting for the press below to take effect immediately.
            button->getValueObject()->setImmediateSignal(true);
        }
        // Pressing the last switch selects its choice and turns the others off.
        group->getControlAt(1)->getValueObject()->setValue(1);
        // The press has to travel from the switch's own value to the list and from there back to
        // the other switches.
        EXPECT_TRUE(press(group->getControlAt(2), UPoint(4, 4)));
        EXPECT_EQ(2, list->getValue());
        EXPECT_EQ((std::vector<int32>{0, 0, 1}),
                  (std::vector<int32>{group->getControlAt(0)->getValue(), group->getControlAt(1)->getValue(),
                                      group->getControlAt(2)->getValue()}));
        // Setting the value turns its switch on.
        list->setValue(0);
        EXPECT_EQ(1, group->getControlAt(0)->getValue());
        // Empties the window so that the next case's group is not laid over this one.
        window->removeAllViews();
    }
}

TEST_F(URadioGroupTest, AGroupControlOverAnInvertedRangeBuildsNoButtons)
{
    CmRef<UIntValue> inverted = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
    inverted->setMin(0);
    // Inverted through the setters after a normal construction: 0 to -1 makes the count -1 - 0 + 1
    // = 0.
    inverted->setMax(-1);
    // Stops the test if the setters corrected the range, since the check below would then prove
    // nothing about inverted ones.
    ASSERT_LT(inverted->getMax(), inverted->getMin());
    URadioGroupControl* group = place(new URadioGroupControl(URect(0, 0, 60, 60), 0, inverted));
    EXPECT_EQ(0, group->countChildren());
    CmRef<UStringListValue> noChoices = CmRef<UStringListValue>::adopt(new UStringListValue());
    // A list without choices and, below, no value at all must also end in an empty group and not
    // in a failure.
    URadioGroupControl* none = place(new URadioGroupControl(URect(0, 0, 60, 60), 0, noChoices));
    EXPECT_EQ(0, none->countChildren());
    URadioGroupControl* empty = place(new URadioGroupControl(URect(0, 0, 60, 60), 0, nullptr));
    EXPECT_EQ(0, empty->countChildren());
}

TEST_F(URadioGroupTest, AGroupControlOverAHugeRangeBuildsItsFirstChoicesOnly)
{
    // The step is the frame height divided by the number of buttons in whole pixels: 60 / 3 = 20,
    // but 0 once there are more buttons than pixels. The last row matters for arithmetic as well,
    // since INT32_MAX + 1 choices do not fit an int32.
    const struct
    {
        int32 max;
        int32 expectButtons;
        int32 expectStep;
    } cases[] = {
        {2, 3, 20},
        {URadioGroupControl::kMaxButtons - 1, URadioGroupControl::kMaxButtons, 0},
        {URadioGroupControl::kMaxButtons, URadioGroupControl::kMaxButtons, 0},
        {INT32_MAX, URadioGroupControl::kMaxButtons, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.max);
        CmRef<UIntValue> range = CmRef<UIntValue>::adopt(new UIntValue(0, c.max));
        range->setValue(1);
        URadioGroupControl* group = place(new URadioGroupControl(URect(0, 0, 60, 60), 0, range));
        ASSERT_EQ(c.expectButtons, group->countChildren());
        // The second button's top equals one step, because the first sits at 0.
        EXPECT_EQ(c.expectStep, group->getControlAt(1)->getFrame().top);
        EXPECT_EQ(1, range->getValue()) << "the value is put back";
    }
}

// Building asks the value for each choice's text on a quiet trip: the value comes back exactly as it was
// (a float between its steps too), nobody hears of the trip, and its signal switches stay as they were,
// also those of a value that a proxy follows.
TEST_F(URadioGroupTest, BuildingAGroupControlLeavesItsValueAndItsSwitchesAsTheyWere)
{
    struct Case
    {
        const char* name;
        // A function and not a finished value, so that each case gets a fresh one at the moment it
        // runs.
        std::function<CmRef<UValue>()> make;
        bool followedSignalsOn;
    };
    // At 1.5 the float lies between two whole steps, so restoring it through an integer would lose
    // the half.
    auto floatAt = [](float at) {
        auto v = CmRef<UFloatValue>::adopt(new UFloatValue(0.0f, 3.0f));
        v->setFloat(at);
        return CmRef<UValue>(v);
    };
    const Case cases[] = {
        {"a float between its steps", [&] { return floatAt(1.5f); }, true},
        {"a float at its end", [&] { return floatAt(3.0f); }, true},
        {"an integer", [] {
             auto v = CmRef<UIntValue>::adopt(new UIntValue(0, 3));
             v->setValue(2);
             return CmRef<UValue>(v);
         }, true},
        {"a proxy of a float whose owner switched its signals off", [&] {
             CmRef<UValue> followed = floatAt(1.5f);
             // Switched off on the followed value, not on the proxy: building must not switch
             // these signals back on as a side effect of restoring its own setting.
             followed->enableSignals(false);
             return CmRef<UValue>::adopt(new UValueProxy(followed));
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CmRef<UValue> value = c.make();
        // For a proxy the value behind it is watched too, because a change could slip through
        // there while the proxy itself stays quiet. For the other cases both names mean the same
        // object.
        UValue* inner = value;
        if (UValueProxy* proxy = cmCast<UValueProxy>(value.get()))
            inner = proxy->getFollowedValue();
        UValue::ExactState before;
        // Keeps the whole and the exact part apart; comparing getValue() alone would miss a lost
        // fraction.
        value->keepExactState(before);
        valuetest::Watcher watcher(value);
        valuetest::Watcher innerWatcher(inner);
        watcher.delivered();
        // Both counts start from zero here, so changes made while preparing the value are not
        // charged to the building.
        watcher.changes = innerWatcher.changes = 0;
        URadioGroupControl* group = place(new URadioGroupControl(URect(0, 0, 60, 80), 0, value));
        // The range 0 to 3 gives four buttons, so the value really was asked for several texts.
        EXPECT_EQ(4, group->countChildren());
        UValue::ExactState after;
        value->keepExactState(after);
        EXPECT_EQ(before.whole, after.whole);
        EXPECT_EQ(before.exact, after.exact);
        EXPECT_EQ(0, watcher.delivered());
        EXPECT_EQ(0, innerWatcher.changes);
        EXPECT_TRUE(value->areSignalsEnabled());
        // Compared with what the case began with, not simply with true: the proxy case must find
        // the signals still off.
        EXPECT_EQ(c.followedSignalsOn, inner->areSignalsEnabled());
        window->removeAllViews();
    }
}

TEST_F(URadioGroupTest, TheGroupControlKeepsItsButtonsAndValueInStep)
{
    const char* choices[] = {"A", "B", "C", nullptr};
    CmRef<UStringListValue> list = CmRef<UStringListValue>::adopt(new UStringListValue(choices));
    list->setImmediateSignal(true);
    URadioGroupControl* group = place(new URadioGroupControl(URect(0, 0, 60, 60), 0, list));
    // The buttons' own values have to signal at once as well, or a press would not reach the list
    // before the next check.
    for (int32 i = 0; i < 3; ++i)
        group->getControlAt(i)->getValueObject()->setImmediateSignal(true);
    list->setValue(2);
    // On and off are judged against the control's minimum, so the check does not depend on which
    // number stands for on.
    EXPECT_TRUE(group->getControlAt(2)->getValue() != group->getControlAt(2)->getMin());
    EXPECT_TRUE(press(group->getControlAt(0), UPoint(4, 8)));
    EXPECT_EQ(0, list->getValue());
    EXPECT_EQ(group->getControlAt(2)->getMin(), group->getControlAt(2)->getValue());
    group->getControlAt(1)->setTag(55);
    EXPECT_EQ(group->getControlAt(1), group->findControlByTag(55));
    EXPECT_EQ(nullptr, group->findControlByTag(56));
}

TEST_F(URadioGroupTest, TheValueGroupOffersIndexAndMembersByName)
{
    CmRef<URadioValueGroup> group = CmRef<URadioValueGroup>::adopt(new URadioValueGroup());
    std::vector<CmRef<UValue>> values;
    // The empty name in the middle tests the fallback: that member is listed by its index, as "1".
    for (const char* name : {"first", "", "third"}) {
        values.push_back(CmRef<UValue>::adopt(new UValue()));
        values.back()->setImmediateSignal(true);
        group->addValue(values.back(), name);
    }
    EXPECT_EQ(group->getIndexValue(), group->getObjectByName("index"));
    // Members are looked up by index written as text; the names given to addValue serve only as
    // the index value's strings, so "first" finds nothing.
    EXPECT_EQ(values[1].get(), group->getObjectByName("1"));
    EXPECT_EQ(nullptr, group->getObjectByName("3"));
    EXPECT_EQ(nullptr, group->getObjectByName("-1"));
    EXPECT_EQ(nullptr, group->getObjectByName("first"));
    EXPECT_STREQ("first", group->getIndexValue()->getStringAt(0));
    EXPECT_STREQ("1", group->getIndexValue()->getStringAt(1));
    EXPECT_STREQ("third", group->getIndexValue()->getStringAt(2));

    values[2]->setValue(1);
    EXPECT_EQ(2, group->getIndexValue()->getValue());
    values[0]->setValue(1);
    // Member 2 was on until now; switching member 0 on makes the group turn it off and move the
    // index to 0.
    EXPECT_EQ((std::vector<int32>{1, 0, 0}), valuesOf(values));
    EXPECT_EQ(0, group->getIndexValue()->getValue());
    // The other direction: setting the index alone switches the members.
    group->getIndexValue()->setIntValue(1);
    EXPECT_EQ((std::vector<int32>{0, 1, 0}), valuesOf(values));
}

TEST_F(URadioGroupTest, TheIndexValueOutlivingItsGroupReachesNoDestroyedGroup)
{
    CmRef<UStringListValue> index;
    CmRef<UValue> member = CmRef<UValue>::adopt(new UValue());
    {
        CmRef<URadioValueGroup> group = CmRef<URadioValueGroup>::adopt(new URadioValueGroup());
        group->addValue(member, "only");
        // Keeps the index value alive past the end of this block, where the group's last reference
        // goes.
        index = group->getIndexValue();
    }
    // The group was the index's target and must take itself out when destroyed, or the set below
    // would call into freed memory.
    EXPECT_EQ(nullptr, index->getTarget());
    index->setIntValue(0);
    // With the group alive, index 0 would have turned this member on; staying at 0 shows that
    // nobody acted on the change.
    EXPECT_EQ(0, member->getValue());
}

TEST_F(URadioGroupTest, AGroupReleasedByItsIndexTargetEndsTheEditItBegan)
{
    const char* choices[] = {"A", "B", "C", nullptr};
    struct Case
    {
        const char* name;
        bool ownButtons; // the group control with its own buttons, else the container group of radio buttons
    };
    for (const Case& c : {Case{"container group", false}, Case{"group control", true}}) {
        SCOPED_TRACE(c.name);
        CmRef<UValue> index;
        // Used by the container case only; the group control makes its buttons' values itself.
        std::vector<CmRef<UValue>> values(3);
        UView* group;
        UControl* pressed;
        if (c.ownButtons) {
            index = CmRef<UValue>::adopt(new UStringListValue(choices));
            index->setImmediateSignal(true);
            URadioGroupControl* made = place(new URadioGroupControl(URect(0, 0, 60, 60), 0, index));
            for (int32 i = 0; i < 3; ++i)
                made->getControlAt(i)->getValueObject()->setImmediateSignal(true);
            group = made;
            pressed = made->getControlAt(1);
        } else {
            index = immediate(0, 2).get();
            URadioGroup* made = place(new URadioGroup(URect(0, 0, 100, 100), "g", index, 0));
            for (int32 i = 0; i < 3; ++i)
                made->addView(button(i * 20, values[size_t(i)]));
            group = made;
            pressed = static_cast<UControl*>(made->getChild(1));
        }
        index->setUsesEditBrackets(true);
        auto target = cmNew<viewtest::ReleasingTarget>();
        // Attached after the group is built, so in the container case the group has still taken
        // its range from its members as an index without a target.
        index->setTarget(target, 1, false);
        bool gone = false;
        auto watch = cmNew<viewtest::DestroyedWatch>(&gone);
        group->addDependent(watch);
        // Armed last, so that no signal sent during the setup can release the group too early.
        target->victim = group;

        // The press makes the group begin an edit on the index and set it to 1; the target then
        // releases the group while that code is still running. The group must keep itself alive,
        // or keep what it needs, until the edit is ended.
        EXPECT_TRUE(press(pressed, UPoint(4, 8)));
        EXPECT_EQ(nullptr, target->victim) << "the press told the index target";
        EXPECT_TRUE(gone);
        // The choice itself survives the group: the index holds the pressed button's position.
        EXPECT_EQ(1, index->getValue());
        EXPECT_FALSE(index->isEditing()) << "the edit the group began is ended";
        // The index outlives the target within this scope, so the link is cut before the target's
        // reference goes.
        index->setTarget(nullptr, 0, false);
    }
}
