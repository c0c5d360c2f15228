/*
 * Checks a slider control against hand-computed numbers: first its geometry, then presses, drags,
 * ramps, keys and the wheel, and last the pixels it draws. The base fixture puts a slider on a
 * value into the window; gesture tests play timed mouse moments at it in local coordinates and
 * read the outcome from the value or from a target that logs its changes. The drawing fixture adds
 * a canvas and a colour scheme to the same window and reads single pixels. The slider mode is
 * static state shared by the sliders, so tests that change it set the jump mode again at their
 * end.
 */
#include "core/CmRef.h"
#include "core/FDependencies.h"
#include "core/FMessage.h"
#include "ui/controls/values/UFloatValue.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/sliders/USlider.h"
#include "ui/controls/tests/GestureTestSupport.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/tests/DrawTestSupport.h"
#include "ui/skin/schemes/UScheme.h"

#include <gtest/gtest.h>

using gesturetest::GestureFixture;
using gesturetest::Moment;
using gesturetest::TimedTarget;

namespace {

// Horizontal sliders of 116 pixels and vertical ones of 116 have a travel of 100 with the 16-pixel
// handle, so a local coordinate is a hundredth of the range.
class USliderTest : public GestureFixture
{
protected:
    // The default frame is 116 by 20 and starts at (10, 20), away from the origin, so a test that
    // mixed up window and local coordinates would miss its expected numbers.
    USlider* slider(int32 style, UValue* value, const URect& frame = URect(10, 20, 126, 40))
    {
        return place(new USlider(frame, style, value));
    }
    // The range 0 to 100 matches the travel of 100 pixels, so one pixel is one step. The default
    // of 40 differs from the start values the tests use, which makes a reset visible.
    CmRef<UIntDefValue> intValue(int32 start, int32 defaultValue = 40)
    {
        auto value = CmRef<UIntDefValue>::adopt(new UIntDefValue(0, 100, defaultValue));
        value->setValue(start);
        return value;
    }
    // With the range 0 to 1 the normalized value equals the plain one, so positions and values can
    // be compared directly.
    CmRef<UFloatDefValue> floatValue(float start, float defaultValue = 0.0f)
    {
        auto value = CmRef<UFloatDefValue>::adopt(new UFloatDefValue(0.0f, 1.0f, defaultValue));
        value->setNormalized(start);
        return value;
    }
};

} // namespace

TEST_F(USliderTest, TheHandleSitsAtThePositionAlongTheTrack)
{
    struct Case
    {
        int32 style;
        int32 valueMode;
        URect frame;
        float position;
        URect handle;
        int32 travel;
    };
    // The travel is the length less the handle and any end zones: 116 - 16 = 100, or 134 - 2 * 12
    // - 10 = 100 for a small ramp slider. Horizontally, position 0.5 puts the handle at 0.5 * 100
    // = 50. Vertical positions count from the bottom, so 0 puts it at 100, and at 12 + 100 = 112
    // with ramp zones.
    const Case cases[] = {
        {USlider::kHorizontal, 2, URect(0, 0, 116, 20), 0.0f, URect(0, 0, 16, 20), 100},
        {USlider::kHorizontal, 2, URect(0, 0, 116, 20), 0.5f, URect(50, 0, 66, 20), 100},
        {USlider::kHorizontal, 2, URect(0, 0, 116, 20), 1.0f, URect(100, 0, 116, 20), 100},
        {USlider::kHorizontalSmallReversed, 2, URect(0, 0, 110, 20), 0.25f, URect(75, 0, 85, 20), 100},
        {USlider::kHorizontal, 4, URect(0, 0, 116, 20), 0.25f, URect(75, 0, 91, 20), 100},
        {USlider::kHorizontal | USlider::kNoReverse, 4, URect(0, 0, 116, 20), 0.25f, URect(25, 0, 41, 20), 100},
        {USlider::kVertical, 2, URect(0, 0, 20, 116), 0.0f, URect(0, 100, 20, 116), 100},
        {USlider::kVertical, 2, URect(0, 0, 20, 116), 1.0f, URect(0, 0, 20, 16), 100},
        {USlider::kVertical, 4, URect(0, 0, 20, 116), 0.25f, URect(0, 25, 20, 41), 100},
        {USlider::kVerticalSmall, 2, URect(0, 0, 20, 110), 0.5f, URect(0, 50, 20, 60), 100},
        // A small ramp slider keeps 12 pixels at each end.
        {USlider::kVerticalSmall | USlider::kRamp, 2, URect(0, 0, 20, 134), 0.0f, URect(0, 112, 20, 122), 100},
        {USlider::kHorizontalSmall | USlider::kRamp, 2, URect(0, 0, 134, 20), 1.0f, URect(112, 0, 122, 20), 100},
        // The reversed small horizontal style has no ramp zones.
        {USlider::kHorizontalSmallReversed | USlider::kRamp, 2, URect(0, 0, 110, 20), 1.0f, URect(0, 0, 10, 20), 100},
        // The value-bar look's handle is as long as the slider is thin.
        {USlider::kHorizontal | USlider::kPopup, 2, URect(0, 0, 108, 8), 0.5f, URect(50, 0, 58, 8), 100},
        // The border takes two pixels from every side.
        {USlider::kHorizontal | USlider::kBorder, 2, URect(0, 0, 120, 24), 0.5f, URect(50, 0, 66, 20), 100},
    };
    for (const Case& c : cases) {
        auto value = floatValue(0.0f);
        // Value mode 4 turns the direction round: a horizontal 0.25 lands at 75 instead of 25
        // unless kNoReverse is set, and a vertical 0.25 lies 25 pixels from the top instead of 75.
        value->setMode(c.valueMode);
        USlider* s = slider(c.style, value, c.frame);
        URect handle;
        // No case expects -1, so a call that left the travel unwritten would fail the comparison
        // below.
        int32 travel = -1;
        // The position is passed in and differs from the value's own 0 in most cases, so the
        // rectangle has to follow the argument and not the value.
        s->getHandleRect(handle, c.position, &travel);
        EXPECT_EQ(c.handle, handle) << "style " << c.style << " at " << c.position;
        EXPECT_EQ(c.travel, travel) << "style " << c.style;
    }
}

TEST_F(USliderTest, APointStandsForTheValueUnderTheGrabbedPartOfTheHandle)
{
    struct Case
    {
        int32 style;
        UPoint where;
        bool fine;
        float last;
        // Pixels from the handle's leading edge to the point where it is held; they are subtracted
        // before the division by the travel.
        int32 grab;
        float expected;
    };
    // Plain: (57 - 7) / 100 = 0.5, held within 0 and 1 for points off the track. Fine: a tenth of
    // the way from the last value, 0.2 + (0.5 - 0.2) / 10 = 0.23. Vertical sliders count from the
    // bottom, 1 - (33 - 8) / 100 = 0.75, and the reversed style gives 0.25 for the same point.
    const Case cases[] = {
        {USlider::kHorizontal, UPoint(57, 5), false, 0.0f, 7, 0.5f},
        {USlider::kHorizontal, UPoint(57, 5), true, 0.2f, 7, 0.23f},
        {USlider::kHorizontal, UPoint(-40, 5), false, 0.0f, 7, 0.0f},
        {USlider::kHorizontal, UPoint(400, 5), false, 0.0f, 7, 1.0f},
        {USlider::kHorizontalSmallReversed, UPoint(57, 5), false, 0.0f, 7, 0.5f - 0.0f},
        {USlider::kHorizontalSmallReversed, UPoint(32, 5), false, 0.0f, 7, 0.75f},
        {USlider::kVertical, UPoint(5, 58), false, 0.0f, 8, 0.5f},
        {USlider::kVertical, UPoint(5, 33), false, 0.0f, 8, 0.75f},
        {USlider::kVerticalSmallReversed, UPoint(5, 33), false, 0.0f, 8, 0.25f},
        {USlider::kVertical, UPoint(5, 33), true, 0.5f, 8, 0.525f},
    };
    for (const Case& c : cases) {
        USlider* s = slider(c.style, floatValue(0.0f), URect(0, 0, 116, 116));
        // The travel of 100 is an argument, so the small styles give the same hundredths although
        // their own handle in this frame would be shorter.
        EXPECT_NEAR(c.expected, s->getValueAtPoint(c.where, 100, c.fine, c.last, c.grab), 1e-5)
            << "style " << c.style << " at " << c.where.h << "," << c.where.v;
    }
}

TEST_F(USliderTest, TheStyleChoosesTheHandleLengthAndTheBorder)
{
    struct Case
    {
        int32 style;
        URect frame;
        int32 length;
        URect size;
    };
    // The popup look takes the handle length from the slider's thickness, 12 for a frame of 12 by
    // 80. The border case shows that the size is in local coordinates: the frame starts at (5, 5),
    // yet the content starts at (2, 2), just inside the border.
    const Case cases[] = {
        {USlider::kHorizontal, URect(0, 0, 116, 20), 16, URect(0, 0, 116, 20)},
        {USlider::kVerticalSmall, URect(0, 0, 20, 116), 10, URect(0, 0, 20, 116)},
        {USlider::kHorizontalSmallReversed, URect(0, 0, 116, 20), 10, URect(0, 0, 116, 20)},
        {USlider::kVertical | USlider::kPopup, URect(0, 0, 12, 80), 12, URect(0, 0, 12, 80)},
        {USlider::kHorizontal | USlider::kPopup, URect(0, 0, 80, 9), 9, URect(0, 0, 80, 9)},
        {USlider::kHorizontal | USlider::kBorder, URect(5, 5, 125, 29), 16, URect(2, 2, 118, 22)},
    };
    for (const Case& c : cases) {
        USlider* s = slider(c.style, nullptr, c.frame); // in a window: the size survives joining it
        EXPECT_EQ(c.length, s->getHandleLength()) << c.style;
        EXPECT_EQ(c.size, s->getSize()) << c.style;
    }
    auto volume = CmRef<UVolumeSlider>::adopt(new UVolumeSlider(URect(0, 0, 60, 20), nullptr));
    EXPECT_EQ(0x1098, volume->getStyle());
    EXPECT_TRUE(volume->isTypeOf("USlider"));
    EXPECT_STREQ("UVolumeSlider", volume->getClassName());
    // A clone keeps the style and stays on the same value object as its original, so both show the
    // same value.
    CmRef<USlider> copy = CmRef<USlider>::adopt(static_cast<USlider*>(volume->clone()));
    EXPECT_EQ(0x1098, copy->getStyle());
    EXPECT_EQ(volume->getValueObject(), copy->getValueObject());
}

TEST_F(USliderTest, APressBesideTheHandleDoesWhatTheModeSays)
{
    // The value stands at 50 (handle from 50 to 66); presses at 32 and 82 lie beside it and stand for
    // 25 and 75 (the grab point is one pixel left of the handle's middle).
    struct Case
    {
        const char* what;
        int32 style;
        int16 mode;
        int32 modifiers;
        int32 h;
        // What the press handler returns. A refused press still counts as taken; the
        // mouse-transparent style is the one case here that answers false, and only beside the
        // handle.
        bool answer;
        int32 expected;
    };
    // The numbers follow from (82 - 7) / 100 = 0.75 and (32 - 7) / 100 = 0.25 on a range of 100.
    // The kJump and kTouch styles win over the global mode. Modifier 2 is Alt, which turns a touch
    // press into a jump, and 4 is Ctrl, which sets the default of 40.
    const Case cases[] = {
        {"jump", USlider::kHorizontal, 0, 0, 82, true, 75},
        {"jump to the left", USlider::kHorizontal, 0, 0, 32, true, 25},
        {"touch refuses", USlider::kHorizontal, 1, 0, 82, true, 50},
        {"touch with Alt jumps", USlider::kHorizontal, 1, 2, 82, true, 75},
        {"the jump style over touch", USlider::kHorizontal | USlider::kJump, 1, 0, 82, true, 75},
        {"the touch style over jump", USlider::kHorizontal | USlider::kTouch, 0, 0, 82, true, 50},
        {"relative does not move at the press", USlider::kHorizontal, 3, 0, 82, true, 50},
        {"a press on the handle does not move it", USlider::kHorizontal, 0, 0, 55, true, 50},
        {"mouse-transparent beside the handle", USlider::kHorizontal | USlider::kMouseTransparent, 0, 0, 82,
         false, 50},
        {"mouse-transparent on the handle", USlider::kHorizontal | USlider::kMouseTransparent, 0, 0, 55, true, 50},
        {"Ctrl resets to the default", USlider::kHorizontal, 0, 4, 82, true, 40},
    };
    for (const Case& c : cases) {
        // The mode is set for the class, not for one slider, so each case sets its own and the
        // line after the loop restores the jump mode for the tests that follow.
        USlider::setSliderMode(c.mode);
        auto value = intValue(50);
        USlider* s = slider(c.style, value);
        EXPECT_EQ(c.answer, click(s, UPoint(c.h, 10), c.modifiers)) << c.what;
        EXPECT_EQ(c.expected, value->getValue()) << c.what;
        // The click must close whatever edit its press opened, including in the cases where
        // nothing moved.
        EXPECT_FALSE(value->isEditing()) << c.what;
    }
    USlider::setSliderMode(USlider::kModeJump);
}

TEST_F(USliderTest, ADisabledValueIgnoresPressesAndSwallowsKeys)
{
    auto value = intValue(20);
    value->setEnabled(false);
    USlider* s = slider(USlider::kHorizontal, value);
    // A slider that is not focusable refuses keys outright, as the key test shows. Making it
    // focusable ensures that the true below comes from the disabled state.
    s->setFocusable(true);
    EXPECT_TRUE(click(s, UPoint(82, 10)));
    EXPECT_TRUE(s->onKeyDown(UKeyCode(0, UKeyCode::kKeyPageDown)));
    EXPECT_EQ(20, value->getValue());
}

TEST_F(USliderTest, AJumpDragFollowsTheMouseAndAFineDragMovesTenTimesSlower)
{
    auto value = floatValue(0.2f);
    USlider* s = slider(USlider::kHorizontal, value);
    auto target = CmRef<TimedTarget>::adopt(new TimedTarget(input));
    // The target logs each change as it happens; the value alone would show just the end of the
    // drag.
    value->setTarget(target, 0, false);
    // With the grab point at 7, 57 stands for 0.5 and 67 for 0.6. Shift gives 0.5 + (0.6 - 0.5) /
    // 10 = 0.51, and releasing it goes straight to 0.6. The release at 77 adds no position, hence
    // three entries and not four.
    play(s, {{0, UPoint(57, 10), true, 0},       // jumps to 0.5
             {20, UPoint(67, 10), true, 1},      // Shift: a tenth of the way to 0.6
             {40, UPoint(67, 10), true, 0},      // Shift released: back under the mouse
             {60, UPoint(77, 10), false, 0}});
    // A fatal check, because the lines below index the list.
    ASSERT_EQ(3u, target->positions.size());
    EXPECT_NEAR(0.5f, target->positions[0], 1e-5);
    EXPECT_NEAR(0.51f, target->positions[1], 1e-5);
    EXPECT_NEAR(0.6f, target->positions[2], 1e-5);
    EXPECT_FALSE(value->isEditing());
}

TEST_F(USliderTest, ARelativeDragMovesTheHandleByTheMouseMovement)
{
    USlider::setSliderMode(USlider::kModeRelative);
    struct Case
    {
        int32 style;
        URect frame;
        UPoint press;
        UPoint to;
        float expected;
    };
    // Ten pixels of movement are a tenth of the range. The vertical slider rises from 0.2 to 0.3
    // as the mouse goes up; the horizontal one ends at 0.31, because its one-pixel grab offset
    // adds another hundredth.
    const Case cases[] = {
        // Horizontal: the grab point is one pixel left of the handle's middle.
        {USlider::kHorizontal, URect(10, 20, 126, 40), UPoint(82, 10), UPoint(92, 10), 0.31f},
        {USlider::kVertical, URect(10, 20, 30, 136), UPoint(10, 20), UPoint(10, 10), 0.3f},
    };
    for (const Case& c : cases) {
        auto value = floatValue(0.2f);
        USlider* s = slider(c.style, value, c.frame);
        play(s, {{0, c.press, true, 0}, {20, c.to, true, 0}, {40, c.to, false, 0}});
        EXPECT_NEAR(c.expected, value->getNormalized(), 1e-5) << c.style;
    }
    USlider::setSliderMode(USlider::kModeJump);
}

TEST_F(USliderTest, ADragAcrossTheDefaultStopsOnIt)
{
    auto value = floatValue(0.2f, 0.405f);
    USlider* s = slider(USlider::kHorizontal, value);
    // The press at 40 stands for 0.33 and the move to 47 for 0.40. The value must end on its
    // default of 0.405 instead, which the tolerance of 1e-6 tells apart from 0.40.
    play(s, {{0, UPoint(40, 10), true, 0}, {20, UPoint(47, 10), true, 0}, {40, UPoint(47, 10), false, 0}});
    EXPECT_NEAR(0.405f, value->getNormalized(), 1e-6);
    // Without a default range nothing snaps.
    auto empty = CmRef<UFloatDefValue>::adopt(new UFloatDefValue(0.0f, 0.5f, 0.2025f));
    // Here 0.2025 on a range up to 0.5 is also 0.405 when normalized, so the mouse at 47 is as
    // close to the default as before, yet the value stays at 0.40. The frame lies below the first
    // slider so that the two do not overlap.
    USlider* other = slider(USlider::kHorizontal, empty, URect(10, 60, 126, 80));
    play(other, {{0, UPoint(47, 10), true, 0}, {20, UPoint(47, 10), false, 0}});
    EXPECT_NEAR(0.4f, empty->getNormalized(), 1e-5);
}

TEST_F(USliderTest, ARampStepsAtOnceThenAfterHalfASecondThenEveryFiftyMilliseconds)
{
    USlider::setSliderMode(USlider::kModeRamp);
    struct Case
    {
        int32 modifiers;
        float step;
    };
    // Modifier 1 is Shift, which cuts a step from a hundredth to a third of that.
    const Case cases[] = {{0, 0.01f}, {1, 1.0f / 300.0f}};
    for (const Case& c : cases) {
        auto value = floatValue(0.0f);
        // Vertical, handle at the bottom (100 to 116); the press lies above it.
        USlider* s = slider(USlider::kVertical, value, URect(10, 20, 30, 136));
        auto target = CmRef<TimedTarget>::adopt(new TimedTarget(input));
        value->setTarget(target, 0, false);
        // If tracking passes take 5 ms, the steps come at 0, 505, 560, 615 and 670 ms. A sixth
        // would be due at 725, after the release at 720, so five are expected. The press is far
        // enough from the handle that the ramp does not reach it in this time.
        play(s, {{0, UPoint(10, 10), true, c.modifiers}, {720, UPoint(10, 10), false, c.modifiers}});
        ASSERT_EQ(5u, target->ticks.size()) << c.modifiers;
        EXPECT_GT(target->ticks[1] - target->ticks[0], 500u);
        EXPECT_LE(target->ticks[1] - target->ticks[0], 510u);
        for (size_t i = 2; i < target->ticks.size(); ++i) {
            EXPECT_GT(target->ticks[i] - target->ticks[i - 1], 50u);
            EXPECT_LE(target->ticks[i] - target->ticks[i - 1], 60u);
        }
        // Steps add up without drift: the third entry is three times the step, 0.03 without Shift.
        for (size_t i = 0; i < target->positions.size(); ++i)
            EXPECT_NEAR(c.step * float(i + 1), target->positions[i], 1e-5) << c.modifiers;
    }
    USlider::setSliderMode(USlider::kModeJump);
}

TEST_F(USliderTest, ARampEndsWhenTheHandleReachesTheMouse)
{
    USlider::setSliderMode(USlider::kModeRamp);
    struct Case
    {
        int32 style;
        URect frame;
        float start;
        UPoint press;
        float low;
        float high;
    };
    // The bounds surround the position where the handle's middle meets the press. Vertically the
    // middle is at 108 - 100 * p, so 96 gives 0.12 and 20 gives 0.88; horizontally it is at 8 +
    // 100 * p, so 30 gives 0.22. The margin leaves room for the last step to stop a little short
    // or past.
    const Case cases[] = {
        // Rising: the handle's middle passes the press at 96.
        {USlider::kVertical, URect(10, 20, 30, 136), 0.0f, UPoint(10, 96), 0.10f, 0.14f},
        // Falling: from the top down to a press at 20.
        {USlider::kVertical, URect(10, 20, 30, 136), 1.0f, UPoint(10, 20), 0.86f, 0.90f},
        // Horizontal, rising towards a press at 30.
        {USlider::kHorizontal, URect(10, 20, 126, 40), 0.0f, UPoint(30, 10), 0.19f, 0.25f},
    };
    for (const Case& c : cases) {
        auto value = floatValue(c.start);
        USlider* s = slider(c.style, value, c.frame);
        // The button stays down for 3000 ms, long enough for more than forty steps. Without the
        // stop at the mouse the value would run far beyond the bounds.
        play(s, {{0, c.press, true, 0}, {3000, c.press, false, 0}});
        EXPECT_GE(value->getNormalized(), c.low) << c.press.v;
        EXPECT_LE(value->getNormalized(), c.high) << c.press.v;
        EXPECT_FALSE(value->isEditing());
    }
    USlider::setSliderMode(USlider::kModeJump);
}

TEST_F(USliderTest, ASmallRampSliderJumpsFromItsMiddleAndRampsFromItsEnds)
{
    const int32 style = USlider::kVerticalSmall | USlider::kRamp;
    auto middle = floatValue(0.0f);
    USlider* s = slider(style, middle, URect(10, 20, 30, 154)); // travel 100 between the 12-pixel zones
    // In the middle the press jumps: (67 - 12 - 5) / 100 = 0.5, with the 12-pixel zone and half of
    // the 10-pixel handle taken off.
    click(s, UPoint(10, 67));
    EXPECT_NEAR(0.5f, middle->getNormalized(), 1e-5);

    auto end = floatValue(0.0f);
    USlider* t = slider(style, end, URect(40, 20, 60, 154));
    // Row 5 is inside the upper 12-pixel zone. A jump there would go to the maximum, so a value of
    // 0.01 proves that the zone ramps, although the global mode is still the jump mode.
    click(t, UPoint(10, 5));
    EXPECT_NEAR(0.01f, end->getNormalized(), 1e-5); // one ramp step up
}

TEST_F(USliderTest, KeysStepJumpAndResetTheValue)
{
    struct Case
    {
        uint8 keyCode;
        uint8 modifiers;
        bool taken;
        int32 expected;
    };
    // Arrows move by 1 and the page keys by 10, while Home goes to the maximum and End to the
    // minimum. Space gives 40 because that is the default; Page Down gives 40 because it is 50 -
    // 10. With Shift, Alt or Ctrl a page key is left untaken and the value stays put.
    const Case cases[] = {
        {UKeyCode::kKeySpace, 0, true, 40},     {UKeyCode::kKeyEnd, 0, true, 0},
        {UKeyCode::kKeyHome, 0, true, 100},     {UKeyCode::kKeyLeft, 0, true, 49},
        {UKeyCode::kKeyDown, 0, true, 49},      {UKeyCode::kKeyUp, 0, true, 51},
        {UKeyCode::kKeyRight, 0, true, 51},     {UKeyCode::kKeyPageUp, 0, true, 60},
        {UKeyCode::kKeyPageDown, 0, true, 40},  {UKeyCode::kKeyPageUp, UKeyCode::kShift, false, 50},
        {UKeyCode::kKeyPageUp, UKeyCode::kAlt, false, 50}, {UKeyCode::kKeyPageUp, UKeyCode::kCtrl, false, 50},
        {UKeyCode::kKeyReturn, 0, false, 50},
    };
    for (const Case& c : cases) {
        auto value = intValue(50);
        USlider* s = slider(USlider::kHorizontal, value);
        s->setFocusable(true);
        EXPECT_EQ(c.taken, s->onKeyDown(UKeyCode(0, c.keyCode, c.modifiers))) << int(c.keyCode);
        EXPECT_EQ(c.expected, value->getValue()) << int(c.keyCode);
    }
    auto value = intValue(50);
    USlider* unfocusable = slider(USlider::kHorizontal, value);
    // The same key that steps a focusable slider to 60 is refused here, so a caller can pass it
    // on.
    EXPECT_FALSE(unfocusable->onKeyDown(UKeyCode(0, UKeyCode::kKeyPageUp)));
    EXPECT_EQ(50, value->getValue());
}

TEST_F(USliderTest, OnlyAHorizontalSliderTakesTheHorizontalWheel)
{
    struct Case
    {
        int32 style;
        int64 axis;
        int32 expected;
    };
    const Case cases[] = {
        {USlider::kHorizontal, 1, 51},
        {USlider::kHorizontal, 2, 51},
        {USlider::kVertical, 1, 51},
        {USlider::kVertical, 2, 50},
    };
    for (const Case& c : cases) {
        auto value = intValue(50);
        USlider* s = slider(c.style, value, URect(0, 0, 116, 116));
        FMessage wheel("Wheel");
        wheel.setInt("Distance", 1);
        wheel.setInt("Axis", c.axis);
        // The answer is 1 even for the vertical slider that ignores axis 2, so the result does not
        // tell whether the value moved.
        EXPECT_EQ(1, s->handleMessage(wheel));
        EXPECT_EQ(c.expected, value->getValue()) << c.style << " axis " << c.axis;
    }
}

namespace {

// Sliders drawn on a canvas that stands for their window's screen, in a scheme of known colours.
class USliderDrawTest : public USliderTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first because the window it provides is needed below.
        USliderTest::SetUp();
        scheme = gesturetest::installKnownScheme();
        window->setBackground(UBrush(UColor(uint32(drawtest::kWhite))));
        window->setDrawDevice(canvas.device.get());
    }
    void TearDown() override
    {
        // The window holds a bare pointer to the device of a canvas that dies with this fixture,
        // so the device is taken away first. Clearing the current scheme keeps its colours out of
        // later tests.
        window->setDrawDevice(nullptr);
        UScheme::setCurrent(nullptr);
        USliderTest::TearDown();
    }
    // A slider at (10, 10) of the window, attached so that it draws at its value.
    USlider* drawn(int32 style, float position, const URect& size)
    {
        URect frame(size);
        // The same shift of 10 that at() adds, so tests can name pixels in the slider's own
        // coordinates.
        frame.offset(10, 10);
        USlider* s = slider(style, floatValue(position), frame);
        s->attached(window);
        URect local;
        s->draw(s->getLocalRect(local));
        return s;
    }
    // Right only for a slider whose frame starts at (10, 10); tests that build their own frame
    // have to keep to that corner.
    uint32 at(int32 h, int32 v) { return canvas.pixel(10 + h, 10 + v); }

    drawtest::Canvas canvas{160, 130};
    CmRef<UScheme> scheme;
};

} // namespace

TEST_F(USliderDrawTest, TheValueBarFillsUpToTheHandleInTheSchemesValueBarColours)
{
    // The three colours differ, so each pixel read below identifies the part that painted it. They
    // have to be in the scheme before the slider draws.
    scheme->setNamedColor("valuebar", UColor(uint32(0xFF0000)));
    scheme->setNamedColor("valuebarhandle", UColor(uint32(0x0000FF)));
    scheme->setNamedColor("valuebarback", UColor(uint32(0x00FF00)));
    // 108 by 8: handle 8, travel 100; at 0.5 the handle covers 50 to 58.
    drawn(USlider::kHorizontal | USlider::kPopup, 0.5f, URect(0, 0, 108, 8));
    // Right edges are exclusive: 49 is the last column of the bar, 50 to 57 are the handle, and 58
    // is the first of the back.
    EXPECT_EQ(0xFF0000u, at(0, 4));
    EXPECT_EQ(0xFF0000u, at(49, 4));
    EXPECT_EQ(0x0000FFu, at(50, 4));
    EXPECT_EQ(0x0000FFu, at(57, 4));
    EXPECT_EQ(0x00FF00u, at(58, 4));
    EXPECT_EQ(0x00FF00u, at(107, 7));
    // Vertical: the bar lies below the handle.
    canvas.clear(drawtest::kWhite);
    // At 0.25 the handle's top is at (1 - 0.25) * 100 = 75, so it covers rows 75 to 82 and the bar
    // starts at 83.
    drawn(USlider::kVertical | USlider::kPopup, 0.25f, URect(0, 0, 8, 108));
    EXPECT_EQ(0x00FF00u, at(4, 10));
    EXPECT_EQ(0x0000FFu, at(4, 75));
    EXPECT_EQ(0xFF0000u, at(4, 83));
}

TEST_F(USliderDrawTest, WithoutValueBarColoursTheBarIsGreen)
{
    drawn(USlider::kHorizontal | USlider::kPopup, 0.5f, URect(0, 0, 108, 8));
    const uint32 green = UColor(UColor::kGreen).getRGB();
    // One pixel each from the bar, the handle and the back; all three fall back to the same green.
    EXPECT_EQ(green, at(10, 4));
    EXPECT_EQ(green, at(54, 4));
    EXPECT_EQ(green, at(90, 4));
}

TEST_F(USliderDrawTest, TheStandardLookHasAGrooveAndAHandleWithGripLines)
{
    // 116 by 20: the handle at 0.5 covers 50 to 66; the groove runs from 8 to 108 at rows 9 and 10.
    drawn(USlider::kHorizontal, 0.5f, URect(0, 0, 116, 20));
    EXPECT_EQ(0x202020u, at(30, 9));  // the groove's upper edge in "framebottom"
    EXPECT_EQ(0xF0F0F0u, at(30, 10)); // its lower edge in "frametop"
    EXPECT_EQ(drawtest::kWhite, at(30, 3));
    // Four pairs of grip lines from x 52: "buttonbottom", then "buttontop2", three pixels apart.
    for (int32 pair = 0; pair < 4; ++pair) {
        EXPECT_EQ(0x404040u, at(52 + 3 * pair, 10)) << pair;
        EXPECT_EQ(0xE0E0E0u, at(53 + 3 * pair, 10)) << pair;
        // The third column of each group keeps the handle's face colour, which separates one pair
        // from the next.
        EXPECT_EQ(0xC0C0C0u, at(54 + 3 * pair, 10)) << pair;
    }
}

TEST_F(USliderDrawTest, TheVolumeLookDrawsAWedgeAndAPlainHandle)
{
    // On black, the white floor and right side of the wedge stand out; the usual white background
    // would hide them.
    window->setBackground(UBrush(UColor(uint32(0x000000))));
    // 60 by 20 with the small handle (10) at 0: the wedge spans (3, 1) to (57, 17).
    drawn(UVolumeSlider::kVolumeStyle, 0.0f, URect(0, 0, 60, 20));
    EXPECT_EQ(0xC0C0C0u, at(5, 10));
    EXPECT_EQ(0xFFFFFFu, at(30, 17)); // the white floor
    EXPECT_EQ(0xFFFFFFu, at(57, 5));  // the white right side
    const uint32 gray = UColor(UColor::kGray80).getRGB();
    // The slope climbs from (3, 17) to (57, 1), so at column 30 it is at 17 - 27 * 16 / 54 = 9.
    // One row either side is accepted for rounding.
    EXPECT_TRUE(at(30, 8) == gray || at(30, 9) == gray || at(30, 10) == gray); // the slope back
    // At column 40 the slope is near row 6, so row 3 is above the wedge and still shows the
    // background.
    EXPECT_EQ(0x000000u, at(40, 3));
}

TEST_F(USliderDrawTest, ABorderInsetsTheContentAndDrawsADataFieldInTheFrame)
{
    USlider* s = slider(USlider::kHorizontal | USlider::kBorder, floatValue(0.0f), URect(10, 10, 130, 34));
    s->attached(window);
    URect local;
    // The background goes first so that the handle is drawn over it. This call also fills the
    // local rectangle that the next line uses.
    s->drawBackground(s->getLocalRect(local));
    s->draw(local);
    EXPECT_NE(drawtest::kWhite, at(0, 12)); // the field's left edge in the border
    EXPECT_EQ(0xC0C0C0u, at(2 + 4, 2 + 3)); // the handle starts inside the border
}

TEST_F(USliderDrawTest, ARedrawPaintsOnlyTheStripTheHandleLeft)
{
    // Lets the redraw below paint at once, so its pixels can be read straight after the call.
    window->suspendUpdates(false);
    window->setFlag(UView::kVisible, true);
    auto value = floatValue(0.5f);
    USlider* s = slider(USlider::kHorizontal, value, URect(10, 10, 126, 30));
    s->attached(window);
    URect local;
    s->draw(s->getLocalRect(local));
    // The mark bypasses the slider and uses canvas coordinates. The handle covers 50 to 66 before
    // and 55 to 71 after the move, so column 100 is outside both, and a repaint of the whole
    // slider would wipe the mark out.
    canvas.set(10 + 100, 10 + 3, 0x123456); // a mark where no handle goes
    value->setNormalized(0.55f);            // the handle moves from 50 to 55
    URect whole;
    s->redrawRect(s->getLocalRect(whole));
    EXPECT_EQ(0x123456u, at(100, 3)); // untouched
    // Column 52 belonged to the old handle but not to the new one, and row 3 is above the groove,
    // so the window's white has to come back.
    EXPECT_EQ(drawtest::kWhite, at(52, 3)); // the strip the handle left shows the track again
    // The grip lines now start at 57, which makes 62 one of the plain columns between pairs.
    EXPECT_EQ(0xC0C0C0u, at(62, 2 + 8));    // the handle at its new place
    EXPECT_NEAR(0.55f, s->getLastDrawnPosition(), 1e-6);
}

TEST_F(USliderDrawTest, EveryViewOfTheValueFollowsItsChanges)
{
    window->setFlag(UView::kVisible, true); // drawing stays deferred: only the positions follow
    auto value = floatValue(0.2f);
    USlider* first = slider(USlider::kHorizontal, value, URect(10, 10, 126, 30));
    USlider* second = slider(USlider::kVertical, value, URect(130, 0, 150, 116));
    first->attached(window);
    second->attached(window);
    click(first, UPoint(82, 10));
    // Changes reach the views through a deferred queue, so it has to be emptied before the second
    // slider's position can be checked.
    FDependencies::instance()->deliverDeferred();
    EXPECT_NEAR(0.75f, value->getNormalized(), 1e-6);
    EXPECT_NEAR(0.75f, second->getLastDrawnPosition(), 1e-6);
    value->setEnabled(false);
    // The enabled state travels the same way as the value: it is signalled, delivered, and then
    // taken over by the slider itself.
    value->signal(1);
    FDependencies::instance()->deliverDeferred();
    EXPECT_FALSE(second->isEnabled());
}
