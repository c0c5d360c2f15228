// Value boxes as people use them: the wheel, the keys, clicks on the arrows and plain clicks change the
// value as user edits (the target hears each), by single steps or by hundredths of a wide range.
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "ui/controls/UIntValue.h"
#include "ui/controls/UValueBox.h"
#include "ui/controls/tests/ValueTestSupport.h"
#include "ui/platform/UController.h"
#include "ui/platform/tests/UControllerTestSupport.h"

#include <gtest/gtest.h>

using valuetest::RecordingTarget;

namespace {

class UValueBoxTest : public uctest::ControllerFixture
{
protected:
    struct Box
    {
        CmRef<UIntValue> value;
        CmRef<RecordingTarget> target;
        CmRef<UValueBox> box;
    };
    Box make(int32 min, int32 max, int32 start, int32 style = UTextDisplay::kSizeDisplay)
    {
        Box made;
        made.value = CmRef<UIntValue>::adopt(new UIntValue(min, max));
        made.value->setValue(start);
        made.target = CmRef<RecordingTarget>::adopt(new RecordingTarget());
        made.value->setTarget(made.target.get(), 0, false);
        made.box = CmRef<UValueBox>::adopt(new UValueBox(URect(0, 0, 80, 20), style, made.value.get(), "", 0));
        return made;
    }
    static int32 wheel(UView* view, int64 distance)
    {
        FMessage message("Wheel");
        message.setInt("Axis", 1);
        message.setInt("Distance", distance);
        return view->handleMessage(message);
    }
};

} // namespace

TEST_F(UValueBoxTest, TheWheelStepsNarrowRangesAndMovesWideOnesByAHundredth)
{
    struct Case
    {
        int32 max;
        bool fine;
        int32 start;
        int64 distance;
        int32 expected;
    };
    const Case cases[] = {
        {127, false, 50, 1, 51}, {149, false, 50, 1, 51}, {149, false, 50, 0, 49},
        {150, false, 0, 1, 1},   {1000, false, 500, 1, 510}, {1000, false, 500, -1, 490},
        {20000, true, 10000, 2, 10010}, // a twentieth of a hundredth: 0.0005 of the range
        {127, false, 127, 1, 127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "range " << c.max << " distance " << c.distance);
        Box b = make(0, c.max, c.start);
        b.value->setFineStep(c.fine);
        EXPECT_EQ(wheel(b.box.get(), c.distance), 1);
        // Normalized steps are computed in single precision: a fine step may land one off.
        EXPECT_NEAR(b.value->getValue(), c.expected, c.fine ? 1 : 0);
    }
}

TEST_F(UValueBoxTest, StepsOfMoreThanOneRepeatTheSingleStep)
{
    Box b = make(0, 100, 10);
    b.box->stepBy(3);
    EXPECT_EQ(b.value->getValue(), 13);
    EXPECT_EQ(b.target->updates(), 3);
    b.box->stepBy(-2);
    EXPECT_EQ(b.value->getValue(), 11);
}

TEST_F(UValueBoxTest, KeysStepOnceOrByTen)
{
    struct Case
    {
        int32 start;
        UKeyCode key;
        int32 expected;
    };
    const Case cases[] = {
        {95, UKeyCode(0, UKeyCode::kKeyPageUp, 0), 100},  {50, UKeyCode(0, UKeyCode::kKeyPageDown, 0), 40},
        {50, UKeyCode(0, UKeyCode::kKeyUp, 0), 51},       {50, UKeyCode(0, UKeyCode::kKeyDown, 0), 49},
        {50, UKeyCode('+', 0, UKeyCode::kCtrl), 51},      {50, UKeyCode('-', 0, UKeyCode::kCtrl), 49},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << int(c.key.keyCode) << " '" << c.key.character << "'");
        Box b = make(0, 100, c.start);
        EXPECT_TRUE(b.box->onKeyDown(c.key));
        EXPECT_EQ(b.value->getValue(), c.expected);
    }
}

TEST_F(UValueBoxTest, TheArrowsBesideTheFieldStepOnePerPress)
{
    Box b = make(0, 100, 50);
    const int32 right = b.box->getSize().right;
    EXPECT_EQ(right, 80 - 10);
    EXPECT_TRUE(b.box->onMouseDownInFrame(UPoint(right + 2, 2)));
    EXPECT_EQ(b.value->getValue(), 51);
    EXPECT_TRUE(b.box->onMouseDownInFrame(UPoint(right + 2, 15)));
    EXPECT_TRUE(b.box->onMouseDownInFrame(UPoint(right + 2, 15)));
    EXPECT_EQ(b.value->getValue(), 49);
    EXPECT_EQ(b.target->updates(), 3);
    EXPECT_FALSE(b.box->onMouseDownInFrame(UPoint(right + 12, 2)));

    Box plain = make(0, 100, 50, UTextDisplay::kSizeDisplay | UValueBox::kNoUpDown);
    EXPECT_EQ(plain.box->getSize().right, 80);
    EXPECT_FALSE(plain.box->onMouseDownInFrame(UPoint(75, 2)));
    EXPECT_EQ(plain.value->getValue(), 50);
}

TEST_F(UValueBoxTest, PlainClicksStepInTheStepMode)
{
    struct Case
    {
        int32 buttons;
        int32 expected;
    };
    const Case cases[] = {{UController::kPrimaryButton, 49}, {UController::kSecondaryButton, 51}};
    UValueBox::setMouseMode(1);
    for (const Case& c : cases) {
        Box b = make(0, 100, 50);
        EXPECT_FALSE(b.box->isFocusable());
        UController::setMouseDown(UPoint(0, 0), c.buttons);
        EXPECT_TRUE(b.box->onMouseDown(UPoint(3, 3)));
        EXPECT_EQ(b.value->getValue(), c.expected);
    }
    UValueBox::setMouseMode(0);
    Box typing = make(0, 100, 50);
    EXPECT_TRUE(typing.box->isFocusable());
}

TEST_F(UValueBoxTest, DisabledValuesAndBoxesWithoutValue)
{
    Box b = make(0, 100, 50);
    b.value->setEnabled(false);
    EXPECT_EQ(wheel(b.box.get(), 1), 1);
    EXPECT_TRUE(b.box->onMouseDown(UPoint(3, 3)));
    EXPECT_TRUE(b.box->onMouseDownInFrame(UPoint(75, 2)));
    EXPECT_EQ(b.value->getValue(), 50);

    auto bare = CmRef<UValueBox>::adopt(new UValueBox(URect(0, 0, 80, 20), 0, nullptr, "", 0));
    EXPECT_EQ(bare->getMin(), 0);
    EXPECT_EQ(bare->getMax(), 100);
    EXPECT_EQ(bare->getValue(), 0);
    EXPECT_EQ(bare->getValueObject()->getRefCount(), 1);
}
