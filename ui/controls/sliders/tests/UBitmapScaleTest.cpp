/*
 * Checks a scale that shows its value by copying from a lit and an unlit bitmap, and the mouse
 * gestures that set the value. The pictures give each pixel a colour computed from its
 * coordinates, and the unlit one is tinted, so a pixel on the canvas tells which bitmap it came
 * from and from which place. The first fixture draws over a float value and reads rows and columns
 * back as letters; the derived one plays timed presses and drags over an integer value. Both keep
 * the latest value in a member, which the next scale made replaces.
 */
#include "core/CmRef.h"
#include "core/FDependencies.h"
#include "core/FMessage.h"
#include "ui/controls/sliders/UBitmapScale.h"
#include "ui/controls/values/UFloatValue.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/tests/BitmapControlTestSupport.h"

#include <gtest/gtest.h>

using bitmaptest::pixelColor;
using gesturetest::Moment;

namespace bitmapscaletest {

const uint32 kTint = 0x000040; // the background picture's tint

class UBitmapScaleTest : public bitmaptest::BitmapControlFixture
{
protected:
    void SetUp() override
    {
        BitmapControlFixture::SetUp();
        // The lit bitmap is smaller than the unlit one, so the tests can tell whose size limits a
        // part.
        lit = bitmaptest::placePicture(100, 64);
        unlit = bitmaptest::placePicture(120, 80, kTint);
    }
    // The scale made here takes its value from the member, so after a second call the member no
    // longer belongs to the first scale.
    UBitmapScale* scale(int32 w, int32 h, int32 style, float position, CmObject* maximum = nullptr,
                        int32 segment = 1, UPoint offset = UPoint(0, 0))
    {
        value = CmRef<UFloatValue>::adopt(new UFloatValue(0.0f, 1.0f));
        value->setNormalized(position);
        UBitmapScale* s = place(new UBitmapScale(frameAt(w, h), value, maximum, style, lit, unlit, offset));
        s->setSegmentSize(segment);
        return s;
    }
    // 'L' lit, 'B' background, '.' white along a row or a column of the control.
    char kind(int32 x, int32 y, UPoint offset = UPoint(0, 0))
    {
        // A lit pixel must match its own place exactly; a background pixel must match the place
        // moved by the offset, with the tint applied. Anything else that is not white becomes '?',
        // which makes a wrongly shifted copy visible in the compared string. row and column pass
        // no offset, so they suit only scales without one.
        const uint32 pixel = at(x, y);
        if (pixel == pixelColor(x, y))
            return 'L';
        if (pixel == (pixelColor(x + offset.h, y + offset.v) ^ kTint))
            return 'B';
        return pixel == drawtest::kWhite ? '.' : '?';
    }
    std::string row(int32 y, int32 from, int32 to)
    {
        std::string out;
        for (int32 x = from; x <= to; ++x)
            out += kind(x, y);
        return out;
    }
    std::string column(int32 x, int32 from, int32 to)
    {
        std::string out;
        for (int32 y = from; y <= to; ++y)
            out += kind(x, y);
        return out;
    }

    CmRef<UDIBitmap> lit, unlit;
    CmRef<UFloatValue> value;
};

} // namespace bitmapscaletest

using namespace bitmapscaletest;

// The length is measured on the lit bitmap, not on the control: 0.37 of 100 columns is 37, cut to
// 30 by segments of 10, whereas the control's 110 columns would give 40.
TEST_F(UBitmapScaleTest, TheLitPartGrowsInWholeSegments)
{
    // Horizontal, 100 wide, segments of 10, at 0.37: lit (0, 0, 30, 64), the background from 30 on.
    drawWhole(scale(110, 64, 0, 0.37f, nullptr, 10));
    EXPECT_EQ("LLB", row(5, 28, 30));
    EXPECT_EQ('L', kind(0, 63));
    EXPECT_EQ('B', kind(109, 63)); // the unlit part reaches the control's width
    EXPECT_EQ('.', kind(5, 64));   // and the bitmap's height

    // Vertical, segments of 4, at 0.5 of 64 rows: lit from row 32 down.
    canvas.clear(drawtest::kWhite);
    // A vertical scale is lit from the bottom: half of 64 rows is 32, already a multiple of 4, so
    // rows 32 to 63 are lit.
    drawWhole(scale(100, 64, UBitmapScale::kVertical, 0.5f, nullptr, 4));
    EXPECT_EQ("BBLL", column(7, 30, 33));
    EXPECT_EQ('L', kind(99, 63));
    // At 0.55: 35 rows round down to 32.
    canvas.clear(drawtest::kWhite);
    drawWhole(scale(100, 64, UBitmapScale::kVertical, 0.55f, nullptr, 4));
    EXPECT_EQ("BBLL", column(7, 30, 33));
}

// Half of 100 columns is lit, so column 60 shows the background, read from (67, 13) in the unlit
// bitmap.
TEST_F(UBitmapScaleTest, TheBackgroundIsTakenAtTheOffset)
{
    drawWhole(scale(100, 64, 0, 0.5f, nullptr, 1, UPoint(7, 3)));
    EXPECT_EQ(pixelColor(60 + 7, 10 + 3) ^ kTint, at(60, 10));
    EXPECT_EQ(pixelColor(20, 10), at(20, 10)); // the lit part is copied in place
}

// The marker starts at the maximum rounded down to a whole segment: 0.5 of 100 columns is 50,
// which becomes 48, so it covers 48 to 52. Vertically it extends down from the maximum: 0.5 of 64
// rows gives 32 to 36. Horizontally at 1.0 it would start at 100, where the bitmap ends, so
// nothing is left of it.
TEST_F(UBitmapScaleTest, TheMaximumIsMarkedByOneSegment)
{
    struct Case
    {
        const char* name;
        int32 style;
        float maximum;
        URect marker; // empty: no marker
    } cases[] = {
        {"vertical at 0.5", UBitmapScale::kVertical, 0.5f, URect(0, 32, 100, 36)},
        {"horizontal at 0.5", 0, 0.5f, URect(48, 0, 52, 64)},
        {"horizontal at 1.0, cut at the bitmap's edge", 0, 1.0f, URect(100, 0, 100, 64)},
        {"vertical at 1.0", UBitmapScale::kVertical, 1.0f, URect(0, 0, 100, 4)},
        {"at 0, none", 0, 0.0f, URect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvas.clear(drawtest::kWhite);
        auto maximum = CmRef<UFloatValue>::adopt(new UFloatValue(0.0f, 1.0f));
        maximum->setNormalized(c.maximum);
        // With the value at 0 the scale has no lit part of its own, so each lit pixel found
        // belongs to the marker.
        UBitmapScale* s = scale(110, 64, c.style, 0.0f, maximum, 4);
        drawWhole(s);
        int32 litPixels = 0;
        for (int32 y = 0; y < 64; ++y)
            for (int32 x = 0; x < 110; ++x)
                if (kind(x, y) == 'L') {
                    ++litPixels;
                    EXPECT_TRUE(c.marker.pointInside(UPoint(x, y))) << x << "," << y;
                }
        // Together with the check of each pixel's place, the equal count proves that the marker is
        // filled completely and nothing lies outside it.
        EXPECT_EQ(c.marker.getWidth() * c.marker.getHeight(), litPixels);
    }
}

TEST_F(UBitmapScaleTest, TheMaximumRedrawsWhenItChangesAndIsForgottenWhenItGoes)
{
    drawAtOnce();
    UFloatValue* maximum = new UFloatValue(0.0f, 1.0f);
    UBitmapScale* s = scale(100, 64, 0, 0.0f, maximum, 4);
    s->attached(window);
    maximum->setNormalized(0.5f);
    FDependencies::instance()->deliverDeferred();
    // At 0.5 with segments of 4 the marker covers columns 48 to 51, so column 49 lies inside it.
    EXPECT_EQ('L', kind(49, 10)); // the marker drawn by the change
    EXPECT_FLOAT_EQ(0.5f, s->getNormalizedMaximum());
    // Drops the last reference. The scale must then report no maximum and a normalized maximum of
    // 0 instead of reading the destroyed value.
    maximum->release();
    EXPECT_EQ(nullptr, s->getMaximumValue());
    EXPECT_FLOAT_EQ(0.0f, s->getNormalizedMaximum());
}

// Cloning adds one reference to each bitmap and releasing the clone gives it back. The maximum is
// shared by pointer but not held, so it can be destroyed while the scale lives.
TEST_F(UBitmapScaleTest, ACopyHoldsTheBitmapsAndWatchesTheSameMaximum)
{
    drawAtOnce();
    auto maximum = CmRef<UFloatValue>::adopt(new UFloatValue(0.0f, 1.0f));
    UBitmapScale* s = scale(100, 64, UBitmapScale::kManipulate, 0.2f, maximum, 8);
    // Counted after the scale was made, so its own references are included and the differences
    // below come from the copy alone.
    const int32 litRefs = lit->getRefCount(), unlitRefs = unlit->getRefCount();
    CmRef<UBitmapScale> copy = CmRef<UBitmapScale>::adopt(cmCast<UBitmapScale>(s->clone()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(litRefs + 1, lit->getRefCount());
    EXPECT_EQ(unlitRefs + 1, unlit->getRefCount());
    EXPECT_EQ(maximum.get(), copy->getMaximumValue());
    EXPECT_EQ(8, copy->getSegmentSize());
    EXPECT_TRUE(copy->offersValue());
    copy = nullptr;
    EXPECT_EQ(litRefs, lit->getRefCount());
    EXPECT_EQ(unlitRefs, unlit->getRefCount());
    maximum = nullptr; // the scale outlives it and forgets it
    EXPECT_EQ(nullptr, s->getMaximumValue());
}

// Both 0 and a negative size end up as 1. With that, 0.37 lights 37 columns: 36 is the last lit
// one and 37 the first of the background.
TEST_F(UBitmapScaleTest, ASegmentSizeBelowOneCountsAsOne)
{
    UBitmapScale* s = scale(100, 64, 0, 0.37f, nullptr, 0);
    EXPECT_EQ(1, s->getSegmentSize());
    s->setSegmentSize(-5);
    EXPECT_EQ(1, s->getSegmentSize());
    drawWhole(s);
    EXPECT_EQ("LB", row(5, 36, 37));
}

namespace bitmapscaletest {

// Adds scales over an integer value whose length is 100 pixels in either direction, so with the
// default range of 0 to 10 a step is 10 pixels wide.
class UBitmapScaleDragTest : public UBitmapScaleTest
{
protected:
    // A 100 x 20 scale over an integer value 0..max (or a vertical 20 x 100 one).
    UBitmapScale* intScale(int32 style, int32 start, int32 mode = UValue::kModeRange, int32 max = 10)
    {
        intValue = CmRef<UIntValue>::adopt(new UIntValue(0, max));
        intValue->setValue(start);
        intValue->setMode(mode);
        const bool vertical = (style & UBitmapScale::kVertical) != 0;
        return place(new UBitmapScale(vertical ? frameAt(20, 100) : frameAt(100, 20), intValue, style, lit, unlit,
                                      UPoint(0, 0)));
    }
    CmRef<UIntValue> intValue;
};

} // namespace bitmapscaletest

// Horizontally 24 pixels are 2.4 steps and give 2, while 25 are 2.5 and give 3. A vertical scale
// counts from the bottom, and a reversed value turns the direction round: 10 - 2 = 8 for the press
// at 24. None of the expected values is the starting 5, so a press that was ignored would fail.
TEST_F(UBitmapScaleDragTest, APressSetsTheNearestStep)
{
    const int32 kH = UBitmapScale::kManipulate, kV = UBitmapScale::kManipulate | UBitmapScale::kVertical;
    struct Case
    {
        int32 style, mode;
        UPoint where;
        int32 expected;
    } cases[] = {
        {kH, UValue::kModeRange, UPoint(24, 5), 2},
        {kH, UValue::kModeRange, UPoint(25, 5), 3},
        {kH, UValue::kModeRange, UPoint(0, 5), 0},
        {kH, UValue::kModeRange, UPoint(99, 5), 10},
        {kH, UValue::kModeRange, UPoint(140, 5), 10}, // beyond the end: the value's maximum
        {kH, UValue::kModeReversedRange, UPoint(24, 5), 8},
        {kV, UValue::kModeRange, UPoint(5, 75), 2}, // (100 - 75) * 10 / 100
        {kV, UValue::kModeRange, UPoint(5, 0), 10},
        {kV, UValue::kModeReversedRange, UPoint(5, 29), 3}, // (29 + 1) * 10 / 100
    };
    for (const Case& c : cases) {
        UBitmapScale* s = intScale(c.style, 5, c.mode);
        EXPECT_TRUE(click(s, c.where));
        EXPECT_EQ(c.expected, intValue->getValue()) << c.where.h << "," << c.where.v << " mode " << c.mode;
    }
}

// Over ranges wider than a billion the pressed place still sets the value there: nothing wraps.
TEST_F(UBitmapScaleDragTest, APressOverAWideRangeSetsTheValueAtThePress)
{
    const int32 kH = UBitmapScale::kManipulate;
    UBitmapScale* s = intScale(kH, 5, UValue::kModeRange, 2147483647);
    EXPECT_TRUE(click(s, UPoint(90, 5)));
    // 0.905 is the centre of pixel 90 out of 100. The tolerance of 0.006 is slightly more than
    // half a pixel, so either edge of the pixel is accepted too.
    EXPECT_NEAR(double(intValue->getValue()), 0.905 * 2147483647.0, 0.006 * 2147483647.0);

    // The width of this range, 4000000000, does not itself fit in an int32, so the difference has
    // to be taken in a wider type. The press at 10 should land near -1580000000.
    intValue = CmRef<UIntValue>::adopt(new UIntValue(-2000000000, 2000000000));
    UBitmapScale* wide = place(new UBitmapScale(frameAt(100, 20), intValue, kH, lit, unlit, UPoint(0, 0)));
    EXPECT_TRUE(click(wide, UPoint(10, 5)));
    EXPECT_NEAR(double(intValue->getValue()), -2000000000.0 + 0.105 * 4000000000.0, 0.006 * 4000000000.0);
}

TEST_F(UBitmapScaleDragTest, ShiftMovesATenthAsFastFromWhereItCameIntoPlay)
{
    // Over 0..100 a pixel is a step. Pressed at 50, Shift held on the way to 90 moves 50 + 40 / 10.
    UBitmapScale* s = intScale(UBitmapScale::kManipulate, 0, UValue::kModeRange, 100);
    // A moment holds the time in milliseconds, the place, whether the button is down, and the
    // keys, where 1 is Shift.
    play(s, {{0, UPoint(50, 5), true, 0}, {40, UPoint(90, 5), true, 1}, {80, UPoint(90, 5), false, 1}});
    EXPECT_EQ(54, intValue->getValue());
    // Releasing Shift makes the value jump back under the mouse; Shift again counts from there.
    s = intScale(UBitmapScale::kManipulate, 0, UValue::kModeRange, 100);
    // At 70 without Shift the value is 70 again. From there Shift scales the 50 pixels back to 20
    // down to 5 steps, which gives 65.
    play(s, {{0, UPoint(50, 5), true, 0},
             {40, UPoint(90, 5), true, 1},
             {80, UPoint(70, 5), true, 0},
             {120, UPoint(20, 5), true, 1},
             {160, UPoint(20, 5), false, 1}});
    EXPECT_EQ(65, intValue->getValue());
    // Shift from the press over the whole scale of 0..10 moves one step.
    s = intScale(UBitmapScale::kManipulate, 0);
    // 99 pixels are 9.9 steps, a tenth of which is 0.99 and rounds to 1.
    play(s, {{0, UPoint(0, 5), true, 1}, {40, UPoint(99, 5), true, 1}, {80, UPoint(99, 5), false, 1}});
    EXPECT_EQ(1, intValue->getValue());
}

// The press still counts as handled in both cases, so the return value does not tell whether the
// value changed.
TEST_F(UBitmapScaleDragTest, WithoutManipulateOrWhileDisabledAPressChangesNothing)
{
    UBitmapScale* plain = intScale(0, 5);
    EXPECT_TRUE(click(plain, UPoint(90, 5)));
    EXPECT_EQ(5, intValue->getValue());
    EXPECT_FALSE(plain->offersValue());

    UBitmapScale* disabled = intScale(UBitmapScale::kManipulate, 5);
    intValue->setEnabled(false);
    EXPECT_TRUE(click(disabled, UPoint(90, 5)));
    EXPECT_EQ(5, intValue->getValue());
}

// The press at 20 gives 2, the move to 21 stays on 2 and sends nothing, and 40 gives 4. That makes
// two updates between one BeginEdit and one EndEdit.
TEST_F(UBitmapScaleDragTest, ADragIsOneEditThatTellsTheTargetEachNewStep)
{
    UBitmapScale* s = intScale(UBitmapScale::kManipulate, 0);
    std::vector<std::string> log;
    auto target = CmRef<uctest::LogReceiver>::adopt(new uctest::LogReceiver(&log));
    intValue->setTarget(target, 1, false);
    intValue->setEditMessages(true);
    play(s, {{0, UPoint(20, 5), true, 0}, {30, UPoint(21, 5), true, 0}, {60, UPoint(40, 5), true, 0},
             {90, UPoint(40, 5), false, 0}});
    const std::vector<std::string> expected{"BeginEdit", "update:1", "update:1", "EndEdit"};
    EXPECT_EQ(expected, log);
    EXPECT_EQ(4, intValue->getValue());
    // The value lives in the fixture and outlasts the test body, while the target and its log are
    // locals, so the target is taken off before they go.
    intValue->setTarget(nullptr, 0, false);
}

// Even a scale that can be dragged does not react to the wheel; it answers 1 in both styles.
TEST_F(UBitmapScaleDragTest, TheWheelIsTakenAndChangesNothing)
{
    for (int32 style : {0, int32(UBitmapScale::kManipulate)}) {
        UBitmapScale* s = intScale(style, 5);
        FMessage wheel("Wheel");
        wheel.setInt("Distance", 1);
        EXPECT_EQ(1, s->handleMessage(wheel));
        EXPECT_EQ(5, intValue->getValue());
    }
}
