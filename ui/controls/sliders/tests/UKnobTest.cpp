/*
 * Checks knobs from three sides: the geometry between a position and a point on the circle, the
 * mouse and wheel input that changes the value, and the pixels drawn. A test usually hands a value
 * to a knob placed at (10, 10), plays input or calls draw(), then reads back the value, canvas
 * pixels or reference counts. Points given to a knob are local to it while canvas pixels count
 * from the window's corner, hence the 10 added to them. The knob mode is static, so a test that
 * changes it relies on TearDown() to put the circular mode back.
 */
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "ui/controls/values/UFloatValue.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/sliders/UAnimatedKnob.h"
#include "ui/controls/sliders/UBitmapKnob.h"
#include "ui/controls/sliders/UKnob.h"
#include "ui/controls/tests/GestureTestSupport.h"
#include "ui/platform/bitmaps/UFilmStrip.h"
#include "ui/platform/tests/DrawTestSupport.h"

#include <gtest/gtest.h>

using gesturetest::GestureFixture;
using gesturetest::Moment;

namespace {

// Knobs of 100 by 100: radius 50, centre (50, 50).
class UKnobTest : public GestureFixture
{
protected:
    void TearDown() override
    {
        // The mode outlives the knobs of a test; left at linear or relative, it would change what
        // the clicks and drags of the next test do.
        UKnob::setKnobMode(UKnob::kModeCircular);
        GestureFixture::TearDown();
    }
    UKnob* knob(UValue* value, int16 style = 0) { return place(new UKnob(URect(10, 10, 110, 110), style, value)); }
    CmRef<UFloatDefValue> floatValue(float start)
    {
        // The range is 0 to 1 with 0.25 as the default. The tests start elsewhere, so a value of
        // 0.25 after a Ctrl click can only come from the reset.
        auto value = CmRef<UFloatDefValue>::adopt(new UFloatDefValue(0.0f, 1.0f, 0.25f));
        value->setNormalized(start);
        return value;
    }
};

} // namespace

TEST_F(UKnobTest, TheHandleRunsClockwiseThroughThreeQuartersOrOnceAroundForADial)
{
    struct Case
    {
        int16 style;
        float position;
        UPoint point;
    };
    // Style 0 sweeps 270 degrees from 7:30 to 4:30. Position 0 lies 45 degrees to the left of the
    // bottom: 50 * sin 45 is 35.4, which gives (50 - 35, 50 + 35) = (15, 85). The dial starts at
    // the bottom and makes a full turn, so 0.25 is already at 9 o'clock.
    const Case cases[] = {
        {0, 0.0f, UPoint(15, 85)},           {0, 0.5f, UPoint(50, 0)},
        {0, 1.0f, UPoint(85, 85)},           {UKnob::kAlphaDial, 0.0f, UPoint(50, 100)},
        {UKnob::kAlphaDial, 0.25f, UPoint(0, 50)}, {UKnob::kAlphaDial, 0.5f, UPoint(50, 0)},
        {UKnob::kAlphaDial, 0.75f, UPoint(100, 50)},
    };
    for (const Case& c : cases) {
        UKnob* k = knob(floatValue(0.0f), c.style);
        EXPECT_EQ(50, k->getRadius());
        UPoint point;
        EXPECT_EQ(c.point, k->getHandlePointFor(c.position, point)) << c.style << " at " << c.position;
    }
}

TEST_F(UKnobTest, APointStandsForItsAngleWithADeadZoneAtTheBottom)
{
    struct Case
    {
        int16 style;
        UPoint where;
        float expected;
    };
    // This is the inverse of the handle's path. 3 o'clock is 225 degrees clockwise of 7:30, so it
    // gives 225 / 270 = 5/6. In the 90 degrees at the bottom the nearer end wins: left of the
    // middle gives 0, right of it gives 1. A dial has no dead zone: (40, 100) is atan(10 / 50) =
    // 11.3 degrees past the bottom, 11.3 / 360 = 0.0314, and the bottom itself reads as 1, not 0.
    const Case cases[] = {
        {0, UPoint(50, 0), 0.5f},        {0, UPoint(100, 50), 5.0f / 6.0f}, {0, UPoint(0, 50), 1.0f / 6.0f},
        {0, UPoint(15, 85), 0.0f},       {0, UPoint(40, 100), 0.0f},        {0, UPoint(60, 100), 1.0f},
        {UKnob::kAlphaDial, UPoint(50, 100), 1.0f}, {UKnob::kAlphaDial, UPoint(40, 100), 0.0314f},
        {UKnob::kAlphaDial, UPoint(0, 50), 0.25f},  {UKnob::kAlphaDial, UPoint(100, 50), 0.75f},
    };
    for (const Case& c : cases) {
        UKnob* k = knob(floatValue(0.0f), c.style);
        EXPECT_NEAR(c.expected, k->getValueAtPoint(c.where), 1e-3) << c.style << " " << c.where.h << "," << c.where.v;
    }
}

TEST_F(UKnobTest, OnlyPointsWithinTheCircleHitTheKnob)
{
    UKnob* k = knob(floatValue(0.0f));
    // The edge itself counts as a hit: (0, 50) is exactly 50 from the centre. (86, 86) is 36 off
    // on both axes, a distance of 50.9, and misses although it lies within the knob's rectangle.
    const struct
    {
        UPoint where;
        bool hit;
    } cases[] = {{UPoint(50, 50), true}, {UPoint(0, 50), true}, {UPoint(50, 100), true},
                 {UPoint(3, 3), false},  {UPoint(97, 96), false}, {UPoint(86, 86), false}};
    for (const auto& c : cases)
        EXPECT_EQ(c.hit, k->hitTest(c.where)) << c.where.h << "," << c.where.v;
}

TEST_F(UKnobTest, ACircularClickSetsTheAngleUnderTheMouse)
{
    struct Case
    {
        UPoint where;
        int32 modifiers;
        float expected;
    };
    // The start of 0.8 differs from all expected results, so a click that did nothing would fail.
    // The last case clicks the top, which stands for 0.5, to show that Ctrl overrides the point.
    const Case cases[] = {
        {UPoint(50, 0), 0, 0.5f},   {UPoint(0, 50), 0, 1.0f / 6.0f}, {UPoint(40, 95), 0, 0.0f},
        {UPoint(60, 95), 0, 1.0f},  {UPoint(50, 0), 4, 0.25f}, // Ctrl: the default
    };
    for (const Case& c : cases) {
        auto value = floatValue(0.8f);
        UKnob* k = knob(value);
        EXPECT_TRUE(click(k, c.where, c.modifiers));
        EXPECT_NEAR(c.expected, value->getNormalized(), 1e-3) << c.where.h << "," << c.where.v;
        // The click has to close the edit it opened, or the value would stay in editing after the
        // release.
        EXPECT_FALSE(value->isEditing());
    }
}

TEST_F(UKnobTest, ACircularDragPastAnEndHoldsItUntilTheMouseComesBack)
{
    // Clockwise from 3 o'clock past 4:30, round the bottom and the left side, back to 12 o'clock.
    auto up = floatValue(0.0f);
    UKnob* k = knob(up);
    auto target = CmRef<gesturetest::TimedTarget>::adopt(new gesturetest::TimedTarget(input));
    // The target records the positions the value reports on the way; the final value alone could
    // not show that the end was held.
    up->setTarget(target, 0, false);
    play(k, {{0, UPoint(100, 50), true, 0},
             {10, UPoint(85, 85), true, 0},
             {20, UPoint(50, 100), true, 0},
             {30, UPoint(15, 85), true, 0},
             {40, UPoint(0, 50), true, 0},
             {50, UPoint(15, 15), true, 0},
             {60, UPoint(50, 0), true, 0},
             {70, UPoint(50, 0), false, 0}});
    // Eight moments give three entries. The press gives 5/6 and (85, 85) gives 1. The points after
    // it on the left stand for 0, 1/6 and 1/3, more than half the range away from 1, so they are
    // ignored. The top is 0.5, just half the range away, and is taken. The count is asserted first
    // because the entries are indexed below.
    ASSERT_EQ(3u, target->positions.size());
    EXPECT_NEAR(5.0f / 6.0f, target->positions[0], 1e-3);
    EXPECT_NEAR(1.0f, target->positions[1], 1e-6); // held at the end while the mouse went round
    EXPECT_NEAR(0.5f, target->positions[2], 1e-3); // within half the range again: it follows

    // Counter-clockwise past 7:30 holds 0.
    auto down = floatValue(0.5f);
    UKnob* other = knob(down);
    // The press sets 1/6 and (15, 85) sets 0. 3 o'clock would then be 5/6, too far a jump from 0,
    // so 0 stays.
    play(other, {{0, UPoint(0, 50), true, 0},
                 {10, UPoint(15, 85), true, 0},
                 {20, UPoint(50, 100), true, 0},
                 {30, UPoint(100, 50), true, 0},
                 {40, UPoint(100, 50), false, 0}});
    EXPECT_NEAR(0.0f, down->getNormalized(), 1e-6);
}

TEST_F(UKnobTest, ARelativeDragTurnsByTheMousesTurnAboutTheCentre)
{
    UKnob::setKnobMode(UKnob::kModeRelativeCircular);
    auto value = floatValue(0.5f);
    UKnob* k = knob(value);
    // The press at 3 o'clock changes nothing; a quarter turn clockwise adds a third of the range.
    play(k, {{0, UPoint(100, 50), true, 0}, {20, UPoint(100, 50), true, 0}, {40, UPoint(100, 50), false, 0}});
    EXPECT_NEAR(0.5f, value->getNormalized(), 1e-6);
    // A second press starts from the value and the angle it finds: 90 degrees of the 270 add 1/3
    // to 0.5, which makes 5/6.
    play(k, {{0, UPoint(100, 50), true, 0}, {20, UPoint(50, 100), true, 0}, {40, UPoint(50, 100), false, 0}});
    EXPECT_NEAR(5.0f / 6.0f, value->getNormalized(), 0.02);

    // Shift in the circular mode turns relatively too.
    UKnob::setKnobMode(UKnob::kModeCircular);
    auto shifted = floatValue(0.5f);
    UKnob* s = knob(shifted);
    // Modifier 1 is Shift. Without it, this click at 3 o'clock would set 5/6.
    click(s, UPoint(100, 50), 1);
    EXPECT_NEAR(0.5f, shifted->getNormalized(), 1e-6);
}

TEST_F(UKnobTest, ALinearDragCoversTheRangeIn200PixelsOr350WithShift)
{
    struct Case
    {
        const char* what;
        int16 mode;
        int16 style;
        std::vector<Moment> moments;
        float expected;
    };
    const UPoint c(50, 50);
    // The start is 0.2, and both right and up add: 100 / 200 makes 0.7, and 40 pixels up make 0.4.
    // With Shift, 35 / 350 adds 0.1. The releases at the centre do not pull the value back. In the
    // mixed drag 20 pixels give 0.3, then the fine pace counts from (71, 50), the first move with
    // Shift down: 35 / 350 makes 0.4, where counting from 70 would give 0.4029. The dial's press
    // at 9 o'clock sets 0.25; a linear press would leave 0.2.
    const Case cases[] = {
        {"right", UKnob::kModeLinear, 0, {{0, c, true, 0}, {10, UPoint(150, 50), true, 0}, {20, c, false, 0}}, 0.7f},
        {"up", UKnob::kModeLinear, 0, {{0, c, true, 0}, {10, UPoint(50, 10), true, 0}, {20, c, false, 0}}, 0.4f},
        {"fine", UKnob::kModeLinear, 0, {{0, c, true, 1}, {10, UPoint(85, 50), true, 1}, {20, c, false, 1}}, 0.3f},
        {"fine from the middle of the drag", UKnob::kModeLinear, 0,
         {{0, c, true, 0}, {10, UPoint(70, 50), true, 0}, {20, UPoint(70, 50), true, 1},
          {30, UPoint(71, 50), true, 1}, {40, UPoint(106, 50), true, 1}, {50, c, false, 0}},
         0.4f},
        {"Alt with Shift turns the circular mode linear", UKnob::kModeCircular, 0,
         {{0, c, true, 3}, {10, UPoint(120, 50), true, 3}, {20, c, false, 3}}, 0.4f},
        {"a dial never drags linearly", UKnob::kModeLinear, UKnob::kAlphaDial,
         {{0, UPoint(0, 50), true, 0}, {10, UPoint(0, 50), false, 0}}, 0.25f},
    };
    for (const Case& k : cases) {
        UKnob::setKnobMode(k.mode);
        auto value = floatValue(0.2f);
        play(knob(value, k.style), k.moments);
        EXPECT_NEAR(k.expected, value->getNormalized(), 1e-4) << k.what;
    }
}

TEST_F(UKnobTest, TheHorizontalWheelTurnsTheKnobLikeTheVerticalOne)
{
    for (int64 axis : {1, 2}) {
        auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 100));
        value->setValue(50);
        UKnob* k = knob(value);
        FMessage wheel("Wheel");
        // The same distance goes to both axes, so both have to lower the value by one step, from
        // 50 to 49.
        wheel.setInt("Distance", -1);
        wheel.setInt("Axis", axis);
        EXPECT_EQ(1, k->handleMessage(wheel));
        EXPECT_EQ(49, value->getValue()) << axis;
    }
}

namespace {

// Knobs drawn on a canvas that stands for their window's screen.
class UKnobDrawTest : public UKnobTest
{
protected:
    void SetUp() override
    {
        UKnobTest::SetUp();
        // Pointing the window at the canvas lets the tests read back what a knob draws. The base
        // set-up comes first and the tear-down runs in reverse, so the window lets go of the
        // device before the base cleans up.
        window->setDrawDevice(canvas.device.get());
    }
    void TearDown() override
    {
        window->setDrawDevice(nullptr);
        UKnobTest::TearDown();
    }
    // 128 pixels a side leave room for a knob that reaches to 110 in the window.
    drawtest::Canvas canvas{128, 128};
};

} // namespace

TEST_F(UKnobDrawTest, APlainKnobDrawsACircleAndAPointerToTheValue)
{
    struct Case
    {
        float position;
        UPoint onPointer; // local points the pointer covers
        UPoint beside;    // a point inside the circle away from the pointer
    };
    // The probes lie about halfway out from the centre: (32, 68) is 18 left and 18 down, 25 pixels
    // along the 7:30 direction of position 0.
    const Case cases[] = {
        {0.5f, UPoint(50, 25), UPoint(25, 50)},
        {0.0f, UPoint(32, 68), UPoint(68, 32)},
        {1.0f, UPoint(68, 68), UPoint(32, 68)},
    };
    for (const Case& c : cases) {
        canvas.clear(drawtest::kWhite);
        // The reference returned by floatValue() ends with this statement, so the knob has to keep
        // the value alive for the draw below.
        UKnob* k = knob(floatValue(c.position)); // at (10, 10) in the window
        k->draw(URect(0, 0, 100, 100));
        EXPECT_NE(drawtest::kWhite, canvas.pixel(10 + c.onPointer.h, 10 + c.onPointer.v)) << c.position;
        EXPECT_EQ(drawtest::kWhite, canvas.pixel(10 + c.beside.h, 10 + c.beside.v)) << c.position;
        EXPECT_NE(drawtest::kWhite, canvas.pixel(10 + 2, 10 + 50)) << "the circle's left edge";
        EXPECT_NE(drawtest::kWhite, canvas.pixel(10 + 50, 10 + 97)) << "the circle's bottom";
        EXPECT_EQ(drawtest::kWhite, canvas.pixel(10 + 5, 10 + 5)) << "outside the circle";
        UPoint expected;
        // Drawing also records where the handle went, and that has to agree with the pure
        // calculation.
        EXPECT_EQ(k->getHandlePointFor(c.position, expected), k->getLastHandlePoint());
        window->removeView(k);
        k->release();
    }
}

TEST_F(UKnobDrawTest, ABitmapKnobDrawsItsFaceAndTheHandleOnTheCircle)
{
    auto face = drawtest::solidBitmap(100, 100, 0xFF0000);
    auto handle = drawtest::solidBitmap(10, 10, 0x0000FF);
    auto value = floatValue(0.5f);
    UBitmapKnob* k = place(new UBitmapKnob(URect(10, 10, 110, 110), 0, value, handle, face, UPoint(0, 0)));
    // The circle shrinks by half the handle's width, 50 - 10 / 2 = 45, so that the handle stays
    // within the view. At the top its centre is at (50, 5), and its corner is half its size up and
    // left of that.
    EXPECT_EQ(45, k->getRadius()); // room for the handle's width
    k->draw(URect(0, 0, 100, 100));
    // 0.5 puts the handle's top-left corner at (45, 0).
    EXPECT_EQ(UPoint(45, 0), k->getLastHandlePoint());
    EXPECT_EQ(0x0000FFu, canvas.pixel(10 + 50, 10 + 5));
    EXPECT_EQ(0xFF0000u, canvas.pixel(10 + 20, 10 + 50));
    // The handle covers columns 45 to 54, so column 60 in the same row shows the face.
    EXPECT_EQ(0xFF0000u, canvas.pixel(10 + 60, 10 + 5));
    EXPECT_EQ(2, face->getRefCount()); // held by the knob
    window->removeView(k);
    // Taking the knob out of the window leaves a reference with the test. Releasing it destroys
    // the knob, which gives up its hold on the face, as the count of 1 shows.
    k->release();
    EXPECT_EQ(1, face->getRefCount());
}

TEST_F(UKnobDrawTest, ARotatedHandleIsTurnedToTheValuesAngleWithWhiteLeftTransparent)
{
    auto face = drawtest::solidBitmap(100, 100, 0x0000FF);
    // An 11 x 11 handle: white with a red pointer from the middle up to the top edge.
    auto handle = drawtest::patternBitmap(11, 11, [](int32 x, int32 y) { return x == 5 && y <= 4 ? 0xFF0000u : 0xFFFFFFu; });
    struct Case
    {
        int32 value;   // of 0..6
        UPoint corner; // the handle's top-left corner on the circle (radius 44)
        UPoint tip;    // a point of the turned pointer, in the handle
        UPoint upright; // where the unturned pointer would be, in the handle
    };
    // A step of the value is 270 / 6 = 45 degrees, so 5 and 1 are two steps either side of the
    // top. The turn is about the handle's middle (5, 5): the pointer's (5, 2), three above it,
    // goes to (8, 5) or (2, 5). For the unturned case the third point is merely a white one beside
    // the pointer, since (5, 2) is the pointer itself.
    const Case cases[] = {
        {3, UPoint(44, 0), UPoint(5, 2), UPoint(3, 2)},   // the top: not turned
        {5, UPoint(88, 44), UPoint(8, 5), UPoint(5, 2)},  // a quarter turn clockwise: to the right
        {1, UPoint(0, 44), UPoint(2, 5), UPoint(5, 2)},   // a quarter turn back: to the left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        canvas.clear(drawtest::kWhite);
        auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 6));
        value->setValue(c.value);
        UBitmapKnob* k = place(new UBitmapKnob(URect(10, 10, 110, 110), UKnob::kRotateHandle, value, handle, face,
                                               UPoint(0, 0)));
        k->draw(URect(0, 0, 100, 100));
        // The pixel checks below count from this corner, so they would mean nothing if it were
        // wrong.
        ASSERT_EQ(c.corner, k->getLastHandlePoint());
        const UPoint at(10 + c.corner.h, 10 + c.corner.v);
        EXPECT_EQ(0xFF0000u, canvas.pixel(at.h + c.tip.h, at.v + c.tip.v)) << "the pointer";
        EXPECT_EQ(0x0000FFu, canvas.pixel(at.h + c.upright.h, at.v + c.upright.v)) << "white shows the face";
        EXPECT_EQ(0x0000FFu, canvas.pixel(at.h + 10, at.v + 10)) << "the corner outside the turned picture";
        window->removeView(k);
        k->release();
    }
}

TEST_F(UKnobDrawTest, AnAnimatedKnobDrawsTheStripFrameNearestToTheValue)
{
    // Five frames of 20 by 20 in a column, frame i filled with the colour 0x10 * (i + 1) in red.
    auto column = drawtest::patternBitmap(20, 100, [](int32, int32 y) { return uint32(0x10 * (y / 20 + 1)) << 16; });
    auto strip = CmRef<UFilmStrip>::adopt(new UFilmStrip(column, 5, 0, 0, 0));
    const struct
    {
        float position;
        int32 frame; // nearest to 4 x position
    } cases[] = {{0.0f, 0}, {0.12f, 0}, {0.13f, 1}, {0.5f, 2}, {0.62f, 2}, {0.63f, 3}, {0.9f, 4}, {1.0f, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        canvas.clear(drawtest::kWhite);
        auto value = floatValue(c.position);
        // The view is 30 by 30, larger than a frame of 20 by 20, so a stretched or repeated frame
        // would show at (20, 20).
        UAnimatedKnob* k = place(new UAnimatedKnob(URect(10, 10, 40, 40), 0, value, strip));
        k->draw(URect(0, 0, 30, 30));
        // The colour names the frame: frame 2 is 0x30 in the red byte, 0x300000.
        const uint32 expected = uint32(0x10 * (c.frame + 1)) << 16;
        EXPECT_EQ(expected, canvas.pixel(10, 10));
        EXPECT_EQ(expected, canvas.pixel(10 + 19, 10 + 19));
        EXPECT_EQ(drawtest::kWhite, canvas.pixel(10 + 20, 10 + 20)) << "only one frame's size is drawn";
        UPoint handle;
        EXPECT_EQ(k->getHandlePoint(handle), k->getLastHandlePoint());
        window->removeView(k);
        k->release();
    }
}

TEST_F(UKnobDrawTest, AnAnimatedKnobAndItsCopyEachHoldTheStrip)
{
    auto strip = CmRef<UFilmStrip>::adopt(new UFilmStrip(drawtest::solidBitmap(10, 30, 0x00FF00), 3, 0, 0, 0));
    auto value = floatValue(0.0f);
    auto k = CmRef<UAnimatedKnob>::adopt(new UAnimatedKnob(URect(0, 0, 10, 10), 0, value, strip));
    // One reference is the test's and one the knob's. The copy below shares the strip and adds a
    // third, which goes when the copy leaves its block.
    EXPECT_EQ(2, strip->getRefCount());
    {
        auto copy = CmRef<UAnimatedKnob>::adopt(cmCast<UAnimatedKnob>(k->clone()));
        ASSERT_NE(copy.get(), nullptr);
        EXPECT_EQ(strip.get(), copy->getFilmStrip());
        EXPECT_EQ(3, strip->getRefCount());
        EXPECT_STREQ("UAnimatedKnob", copy->getClassName());
        EXPECT_TRUE(copy->isTypeOf("UKnob"));
    }
    // Assigning an empty reference drops the original knob, so only the test's own hold on the
    // strip remains.
    k = CmRef<UAnimatedKnob>();
    EXPECT_EQ(1, strip->getRefCount());
}
