/*
 * Tests a control that shows one picture out of a strip of stacked pictures, picked by how far an
 * integer value lies above its minimum. A test builds a value and a control through display(),
 * changes the value or the strip, and compares the canvas with pixelColor(), the colour expected
 * from a given spot of the strip. Tests that draw again after ink was laid down clear the canvas
 * first, so old pixels cannot satisfy a later check.
 */
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "ui/controls/text/UBitmapDisplay.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/tests/BitmapControlTestSupport.h"
#include "ui/platform/drawing/UColor.h"

#include <gtest/gtest.h>

using bitmaptest::pixelColor;

namespace bitmapdisplaytest {

class UBitmapDisplayTest : public bitmaptest::BitmapControlFixture
{
protected:
    // A display of 10 x 20 over a value of the range at the position, showing the picture strip.
    UBitmapDisplay* display(int32 min, int32 max, int32 position, UBitmap* strip, int32 style = 0)
    {
        // Replaces the value of an earlier call, so the member belongs to the newest display. The
        // position is set before the control exists: it is a starting state, not a change to react
        // to.
        value = CmRef<UIntValue>::adopt(new UIntValue(min, max));
        value->setValue(position);
        return place(new UBitmapDisplay(frameAt(10, 20), value, strip, style));
    }
    CmRef<UIntValue> value;
};

} // namespace bitmapdisplaytest

using namespace bitmapdisplaytest;

TEST_F(UBitmapDisplayTest, EachStepShowsItsPictureOfTheStrip)
{
    // Five 20-pixel pictures in a strip 100 high: steps 0..4 copy from 0, 20, 40, 60 and 80.
    auto strip = bitmaptest::placePicture(10, 100);
    for (int32 step = 0; step <= 4; ++step) {
        SCOPED_TRACE(step);
        canvas.clear(drawtest::kWhite);
        UBitmapDisplay* d = display(0, 4, step, strip);
        drawWhole(d);
        // The first and last pixels pin both the offset and the height of the picture: at step 3
        // they come from strip rows 60 and 79.
        EXPECT_EQ(pixelColor(0, 20 * step), at(0, 0));
        EXPECT_EQ(pixelColor(9, 20 * step + 19), at(9, 19));
        EXPECT_EQ(drawtest::kWhite, at(0, 20)); // nothing below the control
        URect source;
        ASSERT_TRUE(d->getPictureRect(source));
        EXPECT_EQ(URect(0, 20 * step, 10, 20 * step + 20), source);
    }
    // A range that does not start at 0 counts its pictures from its minimum.
    canvas.clear(drawtest::kWhite);
    // The value 1 lies 3 above the minimum -2, so the picture starts at row 3 * 20 = 60.
    drawWhole(display(-2, 2, 1, strip));
    EXPECT_EQ(pixelColor(3, 60 + 5), at(3, 5));
}

TEST_F(UBitmapDisplayTest, ADisabledValueIsDimmedOrHiddenByStyle)
{
    auto strip = bitmaptest::placePicture(10, 100);
    struct Case
    {
        const char* name;
        int32 style;
        bool drawn, grey;
    } cases[] = {
        {"plain", 0, true, false},
        {"inactive-dimmed", UBitmapDisplay::kInactiveDimmed, true, true},
        {"inactive-nodraw", UBitmapDisplay::kInactiveNoDraw, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvas.clear(drawtest::kWhite);
        UBitmapDisplay* d = display(0, 4, 2, strip, c.style);
        value->setEnabled(false);
        drawWhole(d);
        const uint32 pixel = at(5, 5);
        if (!c.drawn) {
            EXPECT_EQ(0, canvas.countInked());
            continue;
        }
        EXPECT_NE(drawtest::kWhite, pixel);
        EXPECT_EQ(c.grey, bitmaptest::isGrey(pixel));
        if (!c.grey) {
            // Value 2 starts at row 40, so row 5 of the control shows strip row 45, in its own
            // colour when not dimmed.
            EXPECT_EQ(pixelColor(5, 45), pixel);
        }
    }
}

TEST_F(UBitmapDisplayTest, NothingIsDrawnWithoutABitmapOrWithoutPictures)
{
    drawWhole(display(0, 4, 2, nullptr));
    EXPECT_EQ(0, canvas.countInked());
    // A maximum below the minimum leaves no picture to show.
    auto strip = bitmaptest::placePicture(10, 100);
    UBitmapDisplay* d = display(0, 4, 2, strip);
    // -3 lies below the minimum 0. The canvas needs no clearing before the next drawing, as the
    // one without a bitmap left no ink.
    value->setMax(-3);
    URect source;
    EXPECT_FALSE(d->getPictureRect(source));
    drawWhole(d);
    EXPECT_EQ(0, canvas.countInked());
}

TEST_F(UBitmapDisplayTest, AValueChangeRedrawsAtOnceUnlessTheBitmapHasAKeyColour)
{
    drawAtOnce();
    auto strip = bitmaptest::placePicture(10, 100);
    UBitmapDisplay* d = display(0, 4, 0, strip);
    d->attached(window);
    value->setValue(3);
    URect local;
    EXPECT_TRUE(d->redrawRect(d->getLocalRect(local)));
    // Step 3 starts at row 60, so row 4 shows strip row 64, painted by redrawRect alone.
    EXPECT_EQ(pixelColor(4, 64), at(4, 4));

    // With a key colour the display only invalidates: the window repaints the background under it.
    canvas.clear(drawtest::kWhite);
    strip->setTransparentColor(UColor(uint32(0x000000)));
    value->setValue(1);
    // The answer is true here as well, so it does not tell whether pixels were painted.
    EXPECT_TRUE(d->redrawRect(local));
    EXPECT_EQ(0, canvas.countInked());
}

TEST_F(UBitmapDisplayTest, TheWheelMovesTheValueAndACloneHoldsTheBitmap)
{
    auto strip = bitmaptest::placePicture(10, 100);
    UBitmapDisplay* d = display(0, 4, 2, strip, UBitmapDisplay::kInactiveDimmed);
    FMessage wheel("Wheel");
    wheel.setInt("Distance", 1);
    EXPECT_EQ(1, d->handleMessage(wheel));
    EXPECT_EQ(3, value->getValue());
    EXPECT_FALSE(d->offersValue());

    // Counted while the original already holds the strip, so the difference of one is the clone's
    // own reference, given back when the clone goes.
    const int32 before = strip->getRefCount();
    CmRef<UBitmapDisplay> copy = CmRef<UBitmapDisplay>::adopt(cmCast<UBitmapDisplay>(d->clone()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(before + 1, strip->getRefCount());
    EXPECT_EQ(strip.get(), copy->getBitmap());
    EXPECT_EQ(UBitmapDisplay::kInactiveDimmed, copy->getStyle());
    // The clone is bound to the same value object, not to a duplicate.
    EXPECT_EQ(value.get(), copy->getValueObject());
    copy = nullptr;
    EXPECT_EQ(before, strip->getRefCount());
}
