/*
 * Drives bare controls through messages and direct calls and checks what arrives at their values
 * and targets. The wheel tests send a message built by wheel(), while the click tests set the
 * mouse button and modifiers on the UI controller first, because resetToDefaultOnClick() takes no
 * arguments and reads them from there. That input state is shared, so the tests that set it put it
 * back to 0 at their end. ModifierTarget stands behind a value and records or answers what the
 * control passes on.
 */
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/FMessage.h"
#include "edit/modifiers/GEditModifiers.h"
#include "edit/modifiers/tests/ModifierTestSupport.h"
#include "platform/tests/FInitializerLookup.h"
#include "ui/controls/handlers/UControl.h"
#include "ui/controls/values/UFloatValue.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/tests/ValueTestSupport.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/tests/UControllerTestSupport.h"

#include <gtest/gtest.h>

using namespace valuetest;

namespace {

class UControlTest : public uctest::ControllerFixture
{
protected:
    // Returns the control's own answer: 1 when it took the wheel, 0 when it left it. Axis 1 is the
    // one that moves the value.
    int32 wheel(UControl* control, int64 distance, int64 axis = 1)
    {
        FMessage message("Wheel");
        message.setInt("Axis", axis);
        message.setInt("Distance", distance);
        return control->handleMessage(message);
    }
    // The reference from new passes to the CmRef. The value may be null, and the control then
    // makes one of its own.
    CmRef<UControl> makeControl(UValue* value)
    {
        return CmRef<UControl>::adopt(new UControl(URect(0, 0, 40, 20), "c", value));
    }
};

// A target that answers tool tips and takes the modifiers of switch presses.
class ModifierTarget : public CmObject, public UModifierTargetInterface
{
    CM_CLASS_UNREGISTERED (ModifierTarget, CmObject)
public:
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override
    {
        // The macro returns on a match, so the base is asked just for the other identifiers.
        CM_QUERY_INTERFACE(iid, obj, UModifierTargetInterface, this)
        return CmObject::queryInterface(iid, obj);
    }
    // Both bases declare the reference counting, so it is forwarded to CmObject and the object has
    // one count whichever interface is used.
    uint32 CM_COMCALL addRef() override { return CmObject::addRef(); }
    uint32 CM_COMCALL release() override { return CmObject::release(); }
    void CM_COMCALL setModifiers(UValueInterface* value, int32 modifiers) override
    {
        seenValue = value;
        seenModifiers = modifiers;
    }
    int32 handleMessage(FMessage& message) override
    {
        if (!message.isNamed("GetToolTip"))
            return 0;
        // The asker supplies the string to fill inside the message. It is written whatever the
        // answer will be, so the asker has to go by the answer and not by the text.
        if (CmString* result = cmCast<CmString>(message.getObject("result")))
            *result = "from the target";
        return answer;
    }
    UValueInterface* seenValue = nullptr;
    // Starts at -1 so that a call with no modifiers, which passes 0, can be told from no call.
    int32 seenModifiers = -1;
    int32 answer = 1;
};

} // namespace

TEST_F(UControlTest, TheWheelStepsOrMovesByPartsOfTheRange)
{
    struct Case
    {
        int32 max;
        int32 mode;
        int32 modifiers;
        int64 distance;
        int32 start;
        int32 expected;
    };
    // Over 0..149 a turn is one step whatever its distance: 3 gives 51, and 0 counts as up. Over
    // 0..1000 each unit moves a hundredth of the range, so 2 gives 520, and with modifier 1 a
    // five-hundredth, so 2 gives 504. A distance of 100 would reach 1500 and stops at 1000. Mode 4
    // turns the direction round: 1 takes 500 to 490.
    const Case cases[] = {
        {149, 2, 0, 3, 50, 51},       {149, 2, 0, -3, 50, 49},   {149, 2, 0, 0, 50, 51},
        {1000, 2, 0, 2, 500, 520},    {1000, 2, 1, 2, 500, 504}, {1000, 2, 0, 100, 500, 1000},
        {1000, 2, 0, -100, 500, 0},   {149, 4, 0, 1, 50, 49},    {1000, 4, 0, 1, 500, 490},
    };
    for (const Case& c : cases) {
        controller()->setModifiers(c.modifiers);
        // Declared before the value so that it ends after it; the value never names a target that
        // is gone.
        CmRef<RecordingTarget> target = CmRef<RecordingTarget>::adopt(new RecordingTarget());
        CmRef<UIntValue> value = CmRef<UIntValue>::adopt(new UIntValue(0, c.max));
        value->setValue(c.start);
        value->setMode(c.mode);
        value->setTarget(target, 0, false);
        CmRef<UControl> control = makeControl(value);
        EXPECT_EQ(1, wheel(control, c.distance)) << c.max << " " << c.distance;
        EXPECT_EQ(c.expected, value->getValue()) << c.max << " mode " << c.mode << " by " << c.distance;
        EXPECT_GE(target->updates(), 1);
        // An edit that the wheel opens must be closed again by the time the message returns.
        EXPECT_FALSE(value->isEditing());
    }
    controller()->setModifiers(0);
}

TEST_F(UControlTest, WheelsThatAreNotForTheValueChangeNothing)
{
    CmRef<UIntValue> value = CmRef<UIntValue>::adopt(new UIntValue(0, 10));
    CmRef<UControl> control = makeControl(value);
    EXPECT_EQ(1, wheel(control, 1, 2));  // the other axis: taken, nothing moves
    EXPECT_EQ(0, value->getValue());
    value->setEnabled(false);
    // A disabled value leaves the wheel untaken, unlike the other axis above, which is answered
    // with 1.
    EXPECT_EQ(0, wheel(control, 1));
    EXPECT_EQ(0, value->getValue());
    // A plain UValue is no integer value that could be stepped, so the wheel is left untaken.
    CmRef<UValue> onOff = CmRef<UValue>::adopt(new UValue());
    CmRef<UControl> switchControl = makeControl(onOff);
    EXPECT_EQ(0, wheel(switchControl, 1));
    FMessage other("Anything");
    EXPECT_EQ(0, control->handleMessage(other));
}

TEST_F(UControlTest, TheControlAlwaysHasAValue)
{
    CmRef<UControl> plain = makeControl(nullptr);
    ASSERT_NE(nullptr, plain->getValueObject());
    // The value that the control makes for itself runs from 0 to 100, which the checks below use
    // to recognise a fresh one.
    EXPECT_EQ(100, plain->getMax());

    UIntValue* value = new UIntValue(0, 10);
    value->setEnabled(false);
    CmRef<UControl> control = makeControl(value);
    EXPECT_FALSE(control->isEnabled());
    // One reference from new and one held by the control.
    EXPECT_EQ(2, value->getRefCount());
    value->release();  // only the control holds it now
    // Drops the last reference, so the old value must not be used after this line.
    control->setValueObject(nullptr);
    EXPECT_EQ(0, control->getMin());
    EXPECT_EQ(100, control->getMax());

    // A value that goes while bound: the control carries on with a fresh one.
    UIntValue* doomed = new UIntValue(0, 5);
    control->setValueObject(doomed);
    doomed->release();
    doomed->destroy(1);
    // Compares the address alone, because the object behind it must no longer be read.
    EXPECT_NE(static_cast<UValue*>(doomed), control->getValueObject());
    EXPECT_EQ(100, control->getMax());

    CmRef<UControl> ranged = CmRef<UControl>::adopt(new UControl(URect(0, 0, 10, 10), "r", 7, 0, 10, 3));
    EXPECT_EQ(7, ranged->getValue());
    ranged->setTarget(nullptr, 12);
    EXPECT_EQ(12, ranged->getTag());
    ranged->setValueEnabled(false);
    EXPECT_FALSE(ranged->isValueEnabled());
    // The control reports itself disabled as soon as its value is, though the control was not
    // touched.
    EXPECT_FALSE(ranged->isEnabled());
    ranged->setValueEnabled(true);
    EXPECT_TRUE(ranged->isEnabled());
}

TEST_F(UControlTest, EnablingChildrenReachesTheControlsThroughTheirValues)
{
    // A plain container holding a control and another plain container with a control.
    CmRef<UView> top = CmRef<UView>::adopt(new UView(URect(0, 0, 100, 100)));
    UView* inner = new UView(URect(0, 0, 50, 50));
    // The test keeps a reference so that it can ask the value directly and see that the state was
    // stored there, not just in the control.
    CmRef<UIntValue> shared = CmRef<UIntValue>::adopt(new UIntValue(0, 10));
    UControl* first = new UControl(URect(0, 0, 10, 10), "a", shared);
    UControl* own = new UControl(URect(0, 0, 10, 10), "c", 0, 0, 10);
    top->addView(first);
    top->addView(inner);
    inner->addView(own);

    // One call at the top has to reach first directly and own through the plain container between
    // them.
    top->setChildrenEnabled(false);
    EXPECT_FALSE(shared->isEnabled());
    EXPECT_FALSE(own->isValueEnabled());
    EXPECT_FALSE(first->isEnabled());
    EXPECT_FALSE(own->isEnabled());
    // Plain containers pass the state down without being disabled themselves.
    EXPECT_TRUE(inner->isEnabled());

    top->setChildrenEnabled(true);
    EXPECT_TRUE(shared->isEnabled());
    EXPECT_TRUE(own->isValueEnabled());
    EXPECT_TRUE(first->isEnabled());
}

TEST_F(UControlTest, AResetClickNeedsThePrimaryButtonAndExactlyTheResetModifiers)
{
    struct Case
    {
        int32 buttons;
        int32 modifiers;
        bool withDefault;
        bool reset;
    };
    // Button 1 with modifiers 4 resets. Modifiers 5 contain the 4 but add another key, so they do
    // not match, and the last case has the right click but a value without a default.
    const Case cases[] = {{1, 4, true, true}, {1, 5, true, false}, {4, 4, true, false},
                          {1, 0, true, false}, {1, 4, false, false}};
    for (const Case& c : cases) {
        CmRef<UIntValue> value = CmRef<UIntValue>::adopt(c.withDefault ? new UIntDefValue(0, 10, 3) : new UIntValue(0, 10));
        // Differs from the default 3, so a reset is visible and 8 afterwards proves that nothing
        // happened.
        value->setValue(8);
        CmRef<UControl> control = makeControl(value);
        UController::setMouseDown(UPoint(1, 1), c.buttons);
        controller()->setModifiers(c.modifiers);
        EXPECT_EQ(c.reset, control->resetToDefaultOnClick()) << c.buttons << " " << c.modifiers;
        EXPECT_EQ(c.reset ? 3 : 8, value->getValue());
    }
    controller()->setModifiers(0);
    UController::setMouseDown(UPoint(0, 0), 0);
}

TEST_F(UControlTest, TheResetKeysAreTheUsersEditModifierOfTheSetControls)
{
    // Puts the global pool aside for this test, so the count of 1 below covers just the set
    // registered here.
    modifiertest::GlobalPoolAside aside;
    FInitializer* hook = fstartup_test::findInitializer("UControl");
    ASSERT_NE(nullptr, hook);
    // getFunction() yields the start-up function and the second pair of brackets runs it.
    ASSERT_TRUE(hook->getFunction()());
    GEditModifiers* set = GEditModifierPool::getGlobal()->find("Controls");
    ASSERT_NE(nullptr, set);
    EXPECT_EQ(UController::kCtrl, set->getModifiers("Reset to Default Value"));
    // A second run registers nothing more.
    hook->getFunction()();
    EXPECT_EQ(1, GEditModifierPool::getGlobal()->getCount());

    CmRef<UIntValue> value = CmRef<UIntValue>::adopt(new UIntDefValue(0, 10, 3));
    CmRef<UControl> control = makeControl(value);
    UController::setMouseDown(UPoint(1, 1), 1);
    // Changed after the control was made, so the control has to look the keys up at the click and
    // cannot keep those from its construction.
    set->setModifiers("Reset to Default Value", UController::kShift | UController::kAlt);
    struct Case
    {
        int32 modifiers;
        bool reset;
    };
    // The former key no longer resets, and Shift alone is just half of the new combination.
    for (const Case& c : {Case{UController::kCtrl, false}, Case{UController::kShift, false},
                          Case{UController::kShift | UController::kAlt, true}}) {
        value->setValue(8);
        controller()->setModifiers(c.modifiers);
        EXPECT_EQ(c.reset, control->resetToDefaultOnClick()) << c.modifiers;
    }
    // An unassigned action never resets.
    set->setModifiers("Reset to Default Value", 0);
    value->setValue(8);
    controller()->setModifiers(0);
    EXPECT_FALSE(control->resetToDefaultOnClick());
    UController::setMouseDown(UPoint(0, 0), 0);
}

TEST_F(UControlTest, TargetsHearModifiersAndAnswerToolTips)
{
    CmRef<ModifierTarget> target = CmRef<ModifierTarget>::adopt(new ModifierTarget());
    CmRef<UIntValue> value = CmRef<UIntValue>::adopt(new UIntValue(0, 10));
    value->setTarget(target, 0, false);
    CmRef<UControl> control = makeControl(value);
    controller()->setModifiers(3);
    control->passModifiersToTarget();
    // Cast to the interface because that is the pointer the target was given, and it may differ
    // from the object's own address.
    EXPECT_EQ(static_cast<UValueInterface*>(value.get()), target->seenValue);
    EXPECT_EQ(3, target->seenModifiers);
    // The control has released the interface it asked for, and the value holds no counted
    // reference to its target.
    EXPECT_EQ(1, target->getRefCount());
    controller()->setModifiers(0);

    CmCString text;
    control->getToolTipAt(text, UPoint(2, 2));
    EXPECT_STREQ("from the target", text.text());
    // The target still writes its text but answers 2, so the text must not be used.
    target->answer = 2;
    control->getToolTipAt(text, UPoint(2, 2));
    CmCString own("unset");
    control->getToolTip(own);
    EXPECT_STREQ(own.text(), text.text());  // any other answer: the view's own tool tip
}
