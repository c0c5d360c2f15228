/*
 * Checks a slider drawn from bitmaps: its handle length, strip colour, track looks, light strip,
 * handle, partial redraw and copying. Some tests only ask the slider for numbers; the others draw
 * one part into the fixture's canvas and compare pixels with pixelColor(x, y), the colour a placed
 * picture has at that place. at() reads in the slider's own coordinates, while the canvas itself
 * counts from its own corner, where the slider starts at (10, 10). The canvas is shared within a
 * test, so a test that draws again and looks at the whole result first clears it to white.
 */
#include "core/CmRef.h"
#include "ui/controls/sliders/UBitmapSlider.h"
#include "ui/controls/values/UFloatValue.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/tests/BitmapControlTestSupport.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UFont.h"

#include <gtest/gtest.h>

#include <string>

using bitmaptest::pixelColor;
using bitmaptest::runs;

namespace bitmapslidertest {

const int32 kH = USlider::kHorizontal;
const int32 kV = USlider::kVertical;

// Builds sliders on a 0 to 1 float value and draws the track or the handle alone, so that a
// failing pixel points at one drawing method and not at the other painting over it.
class UBitmapSliderTest : public bitmaptest::BitmapControlFixture
{
protected:
    // Each call puts a fresh value into the fixture, so after several calls `value` belongs to the
    // latest slider. The position is set before the slider is built, so it is already there during
    // construction. The bitmaps come in as raw pointers; the callers keep their own references for
    // the rest of the test.
    UBitmapSlider* slider(int32 style, float position, int32 w, int32 h, UBitmap* handle, UBitmap* background,
                          UPoint offset = UPoint(0, 0))
    {
        value = CmRef<UFloatValue>::adopt(new UFloatValue(0.0f, 1.0f));
        value->setNormalized(position);
        return place(new UBitmapSlider(frameAt(w, h), style, value, handle, background, offset));
    }
    // Passes the whole local rectangle as the area to draw, so the track's extent is decided by
    // the slider and its pictures and not by the area asked for.
    void drawTrackOnly(USlider* s)
    {
        UDrawPort port(s);
        URect local;
        s->drawTrack(port, s->getLocalRect(local), false);
    }
    // The caller chooses the handle rectangle, so where the handle lands does not depend on the
    // slider's value.
    void drawHandleOnly(USlider* s, const URect& handle)
    {
        UDrawPort port(s);
        s->drawHandle(port, handle, false);
    }
    // Along a row or column of the slider: 'o' the background's pixel of the same place, 'N' the on
    // picture's pixel for that place (the given distance further in the background), '.' white.
    std::string trace(bool alongRow, int32 fixed, int32 from, int32 to, UPoint onShift)
    {
        // The unshifted colour is tested first, so a pixel that would match both places counts as
        // 'o'. Anything that is neither picture nor white becomes '?', which makes a wrong copy
        // show up in the compared string.
        std::string out;
        for (int32 i = from; i <= to; ++i) {
            const int32 x = alongRow ? i : fixed, y = alongRow ? fixed : i;
            const uint32 pixel = at(x, y);
            if (pixel == pixelColor(x, y))
                out += 'o';
            else if (pixel == pixelColor(x + onShift.h, y + onShift.v))
                out += 'N';
            else
                out += pixel == drawtest::kWhite ? '.' : '?';
        }
        return out;
    }

    // Kept by the fixture so a test can move or read the value after the slider exists. With the
    // range 0 to 1 the plain value and the normalized one are the same number.
    CmRef<UFloatValue> value;
};

} // namespace bitmapslidertest

using namespace bitmapslidertest;

TEST_F(UBitmapSliderTest, TheHandleLengthComesFromTheHandleBitmap)
{
    // The sides differ so that the wrong one would show: a vertical slider takes the height 8, a
    // horizontal one the width 12. Without a handle bitmap the length is 1, not 0.
    auto handle = bitmaptest::placePicture(12, 8);
    EXPECT_EQ(8, slider(kV, 0.0f, 20, 100, handle, nullptr)->getHandleLength());
    EXPECT_EQ(12, slider(kH, 0.0f, 100, 20, handle, nullptr)->getHandleLength());
    EXPECT_EQ(1, slider(kH, 0.0f, 100, 20, nullptr, nullptr)->getHandleLength());
    // The bit that the bitmap slider clears.
    EXPECT_EQ(kH, slider(kH | UBitmapSlider::kClearedStyle, 0.0f, 100, 20, handle, nullptr)->getStyle());
}

TEST_F(UBitmapSliderTest, AShowValueHandleIsAsWideAsTheWidestTextPlusTwelveGrownByItsRemainder)
{
    auto handle = bitmaptest::placePicture(40, 20);
    // The minimum has the longer text here, so measuring just the maximum's "5" would give too
    // short a handle. The assertion on the two widths makes sure the font really keeps that
    // difference.
    auto wide = CmRef<UIntValue>::adopt(new UIntValue(-1000, 5));
    UBitmapSlider* s = place(new UBitmapSlider(frameAt(200, 20), kH | UBitmapSlider::kShowValue, wide, handle,
                                               nullptr, UPoint(0, 0)));
    const UFont& font = scheme->getFont(UScheme::kFontSmallData);
    const int32 widest = UDrawPort::measureStringWidth(font, "-1000");
    ASSERT_GT(widest, UDrawPort::measureStringWidth(font, "5"));
    // The remainder is added, which does not round up to a multiple of 8: a text 30 wide gives 42,
    // then 42 + 2 = 44.
    const int32 x = widest + 12;
    EXPECT_EQ(x + x % 8, s->getHandleLength());
    // A vertical slider keeps the handle's height.
    UBitmapSlider* vertical = place(new UBitmapSlider(frameAt(20, 200), kV | UBitmapSlider::kShowValue, wide,
                                                      handle, nullptr, UPoint(0, 0)));
    EXPECT_EQ(20, vertical->getHandleLength());
}

// Measuring the texts of the ends while it is built leaves the person's value where it was.
TEST_F(UBitmapSliderTest, BuildingAShowValueSliderLeavesAFloatValueAlone)
{
    auto handle = bitmaptest::placePicture(40, 20);
    // 0.75 has an exact float form, so the value can be compared for equality below; even a small
    // change left by measuring the two ends would fail.
    UBitmapSlider* s = slider(kH | UBitmapSlider::kShowValue, 0.75f, 200, 20, handle, nullptr);
    EXPECT_GT(s->getHandleLength(), 12);
    EXPECT_EQ(value->getFloat(), 0.75f);
}

TEST_F(UBitmapSliderTest, TheStripColourIsTheSchemesLightStripElseGreen)
{
    EXPECT_EQ(UColor(UColor::kGreen).getRGB(), slider(kH, 0.0f, 100, 20, nullptr, nullptr)->getStripColor().getRGB());
    scheme->setNamedColor("lightstrip", UColor(uint32(0x123456)));
    // Built after the scheme has named the colour; the slider above was built before and had to
    // fall back to green. A colour set by hand then replaces the scheme's.
    UBitmapSlider* s = slider(kH, 0.0f, 100, 20, nullptr, nullptr);
    EXPECT_EQ(0x123456u, s->getStripColor().getRGB());
    s->setStripColor(UColor(uint32(0x654321)));
    EXPECT_EQ(0x654321u, s->getStripColor().getRGB());
}

TEST_F(UBitmapSliderTest, WithoutABackgroundNoTrackIsDrawn)
{
    drawTrackOnly(slider(kH | UBitmapSlider::kScale, 0.5f, 100, 20, nullptr, nullptr));
    EXPECT_EQ(0, canvas.countInked());
}

TEST_F(UBitmapSliderTest, ThePlainLookCopiesTheBackgroundAtTheOffset)
{
    // The picture is larger than slider plus offset: the slider's last pixel (49, 19) comes from
    // (54, 26), still inside 60 x 40.
    auto background = bitmaptest::placePicture(60, 40);
    UBitmapSlider* s = slider(kH, 0.5f, 50, 20, nullptr, background, UPoint(5, 7));
    drawTrackOnly(s);
    EXPECT_EQ(pixelColor(5, 7), at(0, 0));
    EXPECT_EQ(pixelColor(49 + 5, 19 + 7), at(49, 19));
    // Only the area asked for is copied.
    canvas.clear(drawtest::kWhite);
    // Slider columns 10 to 19 are canvas columns 20 to 29, and rows 0 to 19 are 10 to 29; right
    // and bottom edges are exclusive.
    UDrawPort port(s);
    s->drawTrack(port, URect(10, 0, 20, 20), true);
    EXPECT_EQ(URect(20, 10, 30, 30), canvas.inked());
}

TEST_F(UBitmapSliderTest, TheScaleLookStretchesTheWholeBackground)
{
    // One solid colour keeps the result independent of how stretching mixes neighbouring pixels.
    // The 10 x 5 picture must fill all 100 x 20, down to the last pixel (99, 19).
    auto background = drawtest::solidBitmap(10, 5, 0x3366AA);
    drawTrackOnly(slider(kH | UBitmapSlider::kScale, 0.5f, 100, 20, nullptr, background));
    EXPECT_EQ(URect(10, 10, 110, 30), canvas.inked());
    EXPECT_EQ(0x3366AAu, at(99, 19));
}

TEST_F(UBitmapSliderTest, TheTiledLookRepeatsTheMiddleBetweenTheCaps)
{
    // A handle of 8 gives caps of 4; the background's middle rows 4..19 repeat every 16 rows down to the
    // slider's height minus the cap, the last copy cut; the bottom cap rows 20..23 end the track.
    auto background = bitmaptest::placePicture(20, 24);
    auto handle = bitmaptest::placePicture(20, 8);
    drawTrackOnly(slider(kV | UBitmapSlider::kTiled, 0.5f, 20, 60, handle, background));
    // The source row expected at each slider row. Between the caps lie 60 - 8 = 52 rows: three
    // full copies of 16 reach row 51, then rows 52 to 55 take source rows 4 to 7 before the end
    // cap starts.
    const int32 sourceRow[60] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                 4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 4,  5,  6,  7,
                                 8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 4,  5,  6,  7,  20, 21, 22, 23};
    for (int32 y = 0; y < 60; ++y)
        EXPECT_EQ(pixelColor(3, sourceRow[y]), at(3, y)) << "row " << y;

    // Horizontal, without a handle: no caps, the whole background repeats.
    canvas.clear(drawtest::kWhite);
    // 40 is not a multiple of 16, so the third copy is cut after 8 columns; column 39 shows source
    // column 7.
    auto narrow = bitmaptest::placePicture(16, 10);
    drawTrackOnly(slider(kH | UBitmapSlider::kTiled, 0.5f, 40, 10, nullptr, narrow));
    for (int32 x = 0; x < 40; ++x)
        EXPECT_EQ(pixelColor(x % 16, 2), at(x, 2)) << "column " << x;
}

TEST_F(UBitmapSliderTest, TheSplitAndSegmentLooksShowTheOnPictureUpToTheValue)
{
    // No handle is given, so the line can come close to the slider's ends. kSplitReversed keeps
    // the line and swaps the sides, while the small reversed orientation moves the line itself, to
    // 70 at 0.3. Centred looks show the on picture between the middle and the line, with a margin
    // at both ends: 3 columns horizontally, so 0.3 gives 27 to 52 and 0.8 gives 47 to 82, and 2
    // rows vertically, so the line at 75 gives 48 to 76.
    const int32 kSplit = UBitmapSlider::kSplit;
    struct Case
    {
        const char* name;
        int32 style;
        float position;
        bool alongRow;
        std::string expected;
    } cases[] = {
        // Horizontal: background 100 x 40, the on picture 20 rows further down; at 0.3 the line is at 30.
        {"plain", kH | kSplit, 0.3f, true, runs({{'N', 30}, {'o', 70}})},
        {"reversed", kH | kSplit | UBitmapSlider::kSplitReversed, 0.3f, true, runs({{'o', 30}, {'N', 70}})},
        {"centred below the middle", kH | kSplit | UBitmapSlider::kSplitCentered, 0.3f, true,
         runs({{'o', 27}, {'N', 26}, {'o', 47}})},
        {"centred above the middle", kH | kSplit | UBitmapSlider::kSplitCentered, 0.8f, true,
         runs({{'o', 47}, {'N', 36}, {'o', 17}})},
        {"small reversed", USlider::kHorizontalSmallReversed | kSplit, 0.3f, true, runs({{'N', 70}, {'o', 30}})},
        {"segments", kH | UBitmapSlider::kSegments, 0.3f, true, runs({{'N', 30}, {'o', 70}})},
        // Vertical: background 40 x 100, the on picture 20 columns further right; at 0.25 the line is at 75.
        {"vertical plain", kV | kSplit, 0.25f, false, runs({{'o', 75}, {'N', 25}})},
        {"vertical reversed", kV | kSplit | UBitmapSlider::kSplitReversed, 0.25f, false, runs({{'N', 75}, {'o', 25}})},
        {"vertical centred", kV | kSplit | UBitmapSlider::kSplitCentered, 0.25f, false,
         runs({{'o', 48}, {'N', 29}, {'o', 23}})},
        {"vertical segments", kV | UBitmapSlider::kSegments, 0.25f, false, runs({{'o', 75}, {'N', 25}})},
    };
    // Each background is twice the slider's size across its travel. The second half holds the on
    // picture, hence the shift of 20 given to trace().
    auto horizontalBackground = bitmaptest::placePicture(100, 40);
    auto verticalBackground = bitmaptest::placePicture(40, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvas.clear(drawtest::kWhite);
        if (c.alongRow) {
            drawTrackOnly(slider(c.style, c.position, 100, 20, nullptr, horizontalBackground));
            EXPECT_EQ(c.expected, trace(true, 5, 0, 99, UPoint(0, 20)));
        } else {
            drawTrackOnly(slider(c.style, c.position, 20, 100, nullptr, verticalBackground));
            EXPECT_EQ(c.expected, trace(false, 5, 0, 99, UPoint(20, 0)));
        }
    }
}

TEST_F(UBitmapSliderTest, ASplitLineLeavesRoomForHalfTheHandle)
{
    auto background = bitmaptest::placePicture(40, 100);
    // The handle's size along the travel counts: 10 for the vertical sliders, 20 for the
    // horizontal one. Vertical positions grow upwards, so 1.0 gives 90 - 90 + 5 = 5, half a handle
    // below the top edge.
    auto handle = bitmaptest::placePicture(20, 10);
    // Vertical: travel 100 - 10 = 90; at 0.5 the line is 90 - 45 + 5.
    EXPECT_EQ(50, slider(kV | UBitmapSlider::kSplit, 0.5f, 20, 100, handle, background)->getSplitLine(0.5f));
    EXPECT_EQ(5, slider(kV | UBitmapSlider::kSplit, 1.0f, 20, 100, handle, background)->getSplitLine(1.0f));
    // Horizontal: 0.25 of (40 - 20) plus 10.
    EXPECT_EQ(15, slider(kH | UBitmapSlider::kSplit, 0.25f, 40, 20, handle, background)->getSplitLine(0.25f));
}

TEST_F(UBitmapSliderTest, TheLightStripRunsFromAnEndOrTheMiddleToTheHandle)
{
    // The strip is computed from the handle rectangle passed in, not from the value, which stays
    // at 0.5 in every case. It keeps 2 pixels clear on both long sides. At a height of 5 that
    // would leave one row, 2 to 3, so the bottom moves to 4. Bilinear strips join the middle, 50,
    // to the nearer edge of the handle. Without a handle bitmap the bilinear strip starts at 30,
    // ten columns after the rectangle's left edge at 20.
    const int32 kLin = UBitmapSlider::kLightStripLinear, kMax = UBitmapSlider::kLightStripLinearMax,
                kBi = UBitmapSlider::kLightStripBilinear;
    auto across = bitmaptest::placePicture(10, 20);
    auto upright = bitmaptest::placePicture(20, 10);
    struct Case
    {
        const char* name;
        int32 style, w, h;
        bool withHandle;
        URect handle, strip;
    } cases[] = {
        {"linear", kH | kLin, 100, 20, true, URect(40, 0, 50, 20), URect(0, 2, 40, 18)},
        {"linear max", kH | kMax, 100, 20, true, URect(40, 0, 50, 20), URect(50, 2, 100, 18)},
        {"bilinear left of the middle", kH | kBi, 100, 20, true, URect(20, 0, 30, 20), URect(30, 2, 50, 18)},
        {"bilinear right of the middle", kH | kBi, 100, 20, true, URect(70, 0, 80, 20), URect(50, 2, 70, 18)},
        {"bilinear without handle", kH | kBi, 100, 20, false, URect(20, 0, 21, 20), URect(30, 2, 50, 18)},
        {"the first strip bit wins", kH | kBi | kLin, 100, 20, true, URect(40, 0, 50, 20), URect(0, 2, 40, 18)},
        {"a thin slider's strip keeps 2 rows", kH | kLin, 100, 5, true, URect(40, 0, 50, 5), URect(0, 2, 40, 4)},
        {"vertical linear", kV | kLin, 20, 100, true, URect(0, 40, 20, 50), URect(2, 50, 18, 100)},
        {"vertical linear max", kV | kMax, 20, 100, true, URect(0, 40, 20, 50), URect(2, 0, 18, 40)},
        {"vertical bilinear above", kV | kBi, 20, 100, true, URect(0, 20, 20, 30), URect(2, 30, 18, 50)},
        {"vertical bilinear below", kV | kBi, 20, 100, true, URect(0, 70, 20, 80), URect(2, 50, 18, 70)},
        {"no orientation: the whole slider", kLin, 100, 20, true, URect(40, 0, 50, 20), URect(0, 0, 100, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The picture follows the slider's longer side: 20 x 10 for upright sliders, 10 x 20 for
        // the others, so the handle is 10 long in both.
        UBitmap* handle = c.withHandle ? (c.h > c.w ? upright.get() : across.get()) : nullptr;
        UBitmapSlider* s = slider(c.style, 0.5f, c.w, c.h, handle, nullptr);
        EXPECT_EQ(c.strip, s->getLightStripRect(c.handle));
    }
}

TEST_F(UBitmapSliderTest, TheHandleIsDrawnOverItsStripInTheStripColour)
{
    auto handle = bitmaptest::placePicture(10, 20);
    UBitmapSlider* s = slider(kH | UBitmapSlider::kLightStripLinear, 0.5f, 100, 20, handle, nullptr);
    s->setStripColor(UColor(uint32(0x00FF00)));
    // The strip covers columns 0 to 39 and rows 2 to 17. The checks take two opposite corners of
    // it, a pixel in the margin above, and the handle's first and last pixels.
    drawHandleOnly(s, URect(40, 0, 50, 20));
    EXPECT_EQ(0x00FF00u, at(0, 2));
    EXPECT_EQ(0x00FF00u, at(39, 17));
    EXPECT_EQ(drawtest::kWhite, at(20, 1));
    EXPECT_EQ(pixelColor(0, 0), at(40, 0));
    EXPECT_EQ(pixelColor(9, 19), at(49, 19));
    // Without a handle bitmap only the strip is drawn.
    canvas.clear(drawtest::kWhite);
    UBitmapSlider* bare = slider(kH | UBitmapSlider::kLightStripLinear, 0.5f, 100, 20, nullptr, nullptr);
    // The strip (0, 2, 40, 18) moved by the slider's corner (10, 10) gives the expected rectangle.
    // Its right edge at 50 shows that the handle's own column 40 stays white.
    drawHandleOnly(bare, URect(40, 0, 41, 20));
    EXPECT_EQ(URect(10, 12, 50, 28), canvas.inked());
}

TEST_F(UBitmapSliderTest, AShowValueHandleShowsTheValueBetweenItsTwoEnds)
{
    auto handle = bitmaptest::placePicture(60, 20);
    auto percent = CmRef<UIntValue>::adopt(new UIntValue(0, 100));
    percent->setValue(42);
    UBitmapSlider* s = place(new UBitmapSlider(frameAt(200, 20), kH | UBitmapSlider::kShowValue, percent, handle,
                                               nullptr, UPoint(0, 0)));
    s->setStripColor(UColor(uint32(0xFF00FF)));
    const int32 length = s->getHandleLength();
    // The length is x + x % 8, and both terms are odd or even together, so it is always even and
    // the two halves meet without a gap: x = 31 gives 38, two halves of 19.
    const int32 half = length / 2;
    // A half wider than the 60 column picture would make 60 - half negative, and the expected
    // colours below would lie outside the picture.
    ASSERT_LE(half, 60);
    drawHandleOnly(s, URect(50, 0, 50 + length, 20));
    // The left end from the handle's left columns, the right end from its right columns.
    EXPECT_EQ(pixelColor(0, 0), at(50, 0));
    EXPECT_EQ(pixelColor(half - 1, 0), at(50 + half - 1, 0));
    // The right half starts at picture column 60 - half, so the picture's middle columns are left
    // out when the handle is shorter than 60.
    EXPECT_EQ(pixelColor(60 - half, 0), at(50 + half, 0));
    EXPECT_EQ(pixelColor(59, 0), at(50 + 2 * half - 1, 0));
    // The text takes the strip colour. Counting its exact pixels shows that text was drawn, not
    // that it reads 42.
    int32 textPixels = 0;
    for (int32 y = 0; y < 20; ++y)
        for (int32 x = 50; x < 50 + length; ++x)
            textPixels += at(x, y) == 0xFF00FFu;
    EXPECT_GT(textPixels, 0);
}

TEST_F(UBitmapSliderTest, AnOpaqueSliderRedrawsOnlyTheStripTheHandleLeftAndTheHandle)
{
    drawAtOnce();
    auto background = bitmaptest::placePicture(110, 20);
    auto handle = drawtest::solidBitmap(10, 20, 0x0000FF);
    UBitmapSlider* s = slider(kH, 0.0f, 110, 20, handle, background);
    // Attached before the mark is set and the value moves, so drawing caused by attaching cannot
    // wipe out the mark.
    s->attached(window);
    canvas.set(10 + 100, 10 + 10, 0x123456); // a mark where the handle neither was nor goes
    // The travel is 110 - 10 = 100, so the handle goes from columns 0 to 9 to columns 50 to 59.
    // The mark at slider column 100 lies beyond both and survives only if the redraw leaves that
    // part alone.
    value->setNormalized(0.5f);
    URect local;
    EXPECT_TRUE(s->redrawRect(s->getLocalRect(local)));
    EXPECT_FLOAT_EQ(0.5f, s->getLastDrawnPosition());
    EXPECT_EQ(0x0000FFu, at(55, 10));         // the handle at its new place
    EXPECT_EQ(pixelColor(5, 10), at(5, 10)); // the track where it was
    EXPECT_EQ(0x123456u, at(100, 10));
}

TEST_F(UBitmapSliderTest, ACopyHoldsItsOwnBitmapsAndKeepsTheLook)
{
    auto handle = bitmaptest::placePicture(10, 20);
    auto background = bitmaptest::placePicture(100, 20);
    UBitmapSlider* s = slider(kH | UBitmapSlider::kTiled, 0.5f, 100, 20, handle, background, UPoint(3, 4));
    s->setStripColor(UColor(uint32(0x112233)));
    // Counted after the slider exists, so whatever it holds is already in the baseline and the
    // difference below belongs to the copy alone.
    const int32 handleRefs = handle->getRefCount(), backgroundRefs = background->getRefCount();
    // adopt() takes over the reference that clone() hands out without adding one. Otherwise
    // setting copy to nullptr would not destroy the copy, and the bitmap counts could not fall
    // back.
    CmRef<UBitmapSlider> copy = CmRef<UBitmapSlider>::adopt(cmCast<UBitmapSlider>(s->clone()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(handleRefs + 1, handle->getRefCount());
    EXPECT_EQ(backgroundRefs + 1, background->getRefCount());
    EXPECT_EQ(0x112233u, copy->getStripColor().getRGB());
    EXPECT_EQ(UPoint(3, 4), copy->getOffset());
    EXPECT_EQ(s->getHandleLength(), copy->getHandleLength());
    // The copy must still answer to its base type's name, not just to its own.
    EXPECT_TRUE(copy->isTypeOf("USlider"));
    copy = nullptr;
    EXPECT_EQ(handleRefs, handle->getRefCount());
    EXPECT_EQ(backgroundRefs, background->getRefCount());
}
