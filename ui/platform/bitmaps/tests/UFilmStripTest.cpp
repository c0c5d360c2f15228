/*
 * Checks film strips and bitmap sections, two bitmaps that show a part of another one, by
 * comparing pixels. Sources are painted so that a pixel's colour follows from its position. A
 * canvas that received a drawing therefore tells which source rectangle arrived and where. The
 * rectangle tests pin down the frame arithmetic first, and later tests take their expected source
 * areas from getFrameRect. Reference counts and null sources are covered beside the drawing.
 */
#include "ui/platform/tests/DrawTestSupport.h"

#include "core/CmRef.h"
#include "ui/platform/bitmaps/UBitmapSection.h"
#include "ui/platform/bitmaps/UFilmStrip.h"

#include <gtest/gtest.h>

using drawtest::Canvas;
using drawtest::kWhite;
using drawtest::patternBitmap;
using drawtest::placeColor;

namespace filmstriptest {

// True when the canvas shows the source's pixels of sourceRect at destination's top-left.
::testing::AssertionResult showsSource(Canvas& canvas, const URect& sourceRect, const UPoint& at)
{
    // Pixels outside the copied area are not looked at, so callers that care about spilled drawing
    // also check inked(). An empty sourceRect compares nothing and succeeds.
    for (int32 y = sourceRect.top; y < sourceRect.bottom; ++y)
        for (int32 x = sourceRect.left; x < sourceRect.right; ++x) {
            // With sourceRect (30, 0, 40, 10) shown at (3, 4), source pixel (31, 2) is expected at
            // canvas (4, 6).
            int32 cx = at.h + x - sourceRect.left, cy = at.v + y - sourceRect.top;
            if (canvas.pixel(cx, cy) != placeColor(x, y))
                return ::testing::AssertionFailure()
                       << "canvas (" << cx << ", " << cy << ") is " << std::hex << canvas.pixel(cx, cy)
                       << ", source (" << std::dec << x << ", " << y << ") is " << std::hex << placeColor(x, y);
        }
    return ::testing::AssertionSuccess();
}

// The pattern bitmap's holder ends with the return statement, so the strip lives on through the
// reference the film strip took. The default start makes frame 0 current.
CmRef<UFilmStrip> makeStrip(int32 w, int32 h, int32 count, int32 horizontal, int32 start = 0)
{
    return CmRef<UFilmStrip>::adopt(new UFilmStrip(patternBitmap(w, h, placeColor).get(), count, horizontal, 0, start));
}

} // namespace filmstriptest

using namespace filmstriptest;

// Frames split the strip along its direction; a count of 0 is one frame.
TEST(UFilmStrip, FrameSizesAndRectangles)
{
    struct Case
    {
        const char* name;
        int32 w, h, count, horizontal;
        int32 frameW, frameH;
        // The rectangle of index 2, the third frame: with frames 20 wide it begins at 2 * 20 = 40.
        // In the uneven case 50 / 3 gives 16, so frame 2 is 32 to 48 and the last two columns
        // belong to no frame.
        URect frame2;
    } cases[] = {
        {"horizontal", 100, 20, 5, 1, 20, 20, URect(40, 0, 60, 20)},
        {"vertical", 20, 100, 5, 0, 20, 20, URect(0, 40, 20, 60)},
        {"count 0 is one frame", 30, 10, 0, 1, 30, 10, URect(60, 0, 90, 10)},
        {"uneven width truncates", 50, 8, 3, 1, 16, 8, URect(32, 0, 48, 8)},
    };
    for (const Case& c : cases) {
        CmRef<UFilmStrip> strip = makeStrip(c.w, c.h, c.count, c.horizontal);
        EXPECT_EQ(strip->getFrameCount(), c.count > 0 ? c.count : 1) << c.name;
        EXPECT_EQ(strip->getWidth(), c.frameW) << c.name;
        EXPECT_EQ(strip->getHeight(), c.frameH) << c.name;
        URect bounds;
        strip->getBounds(bounds);
        EXPECT_EQ(bounds, URect(0, 0, c.frameW, c.frameH)) << c.name;
        URect frame;
        // The index is not clamped to the frame count: with the single frame of the count 0 case,
        // index 2 still gives 60 to 90, beyond the 30 pixels of the strip.
        strip->getFrameRect(frame, 2);
        EXPECT_EQ(frame, c.frame2) << c.name;
    }
}

TEST(UFilmStrip, PositionsChooseTheNearestFrameWithinTheStrip)
{
    // Five frames put the last index at 4, and the position is scaled by that and rounded: 0.12
    // gives 0.48 and frame 0, 0.13 gives 0.52 and frame 1, 0.9 gives 3.6 and frame 4. Positions
    // below 0 or above 1 end at the first or last frame.
    CmRef<UFilmStrip> strip = makeStrip(100, 20, 5, 1);
    struct Case
    {
        float position;
        int32 frame;
    } cases[] = {{0.0f, 0}, {0.5f, 2}, {-1.0f, 0}, {2.0f, 4}, {1.0f, 4}, {0.12f, 0}, {0.13f, 1}, {0.9f, 4}};
    for (const Case& c : cases) {
        URect at, expected;
        strip->getFrameRectAt(at, c.position);
        strip->getFrameRect(expected, c.frame);
        EXPECT_EQ(at, expected) << "position " << c.position;
    }
}

TEST(UFilmStrip, PartRectanglesGrowFrameByFrame)
{
    // A part consists of whole frames, rounded down: 0.5 of five frames is 2.5, so two frames or
    // 40 pixels, and 0.99 is 4.95, so four frames or 80. Fraction 0 leaves no width but keeps the
    // height.
    struct Case
    {
        int32 horizontal;
        float fraction;
        URect part;
    } cases[] = {
        {1, 0.5f, URect(0, 0, 40, 20)}, {1, 1.0f, URect(0, 0, 100, 20)}, {1, 0.0f, URect(0, 0, 0, 20)},
        {0, 0.5f, URect(0, 0, 20, 40)}, {0, 0.99f, URect(0, 0, 20, 80)},
    };
    for (const Case& c : cases) {
        CmRef<UFilmStrip> strip = c.horizontal ? makeStrip(100, 20, 5, 1) : makeStrip(20, 100, 5, 0);
        URect part;
        strip->getPartRect(part, c.fraction);
        EXPECT_EQ(part, c.part) << (c.horizontal ? "horizontal " : "vertical ") << c.fraction;
    }
}

// Every bitmap operation shows the current frame: drawing, copying out and copying in.
TEST(UFilmStrip, BitmapOperationsShowTheCurrentFrame)
{
    for (int32 horizontal : {1, 0}) {
        // Both strips have four frames of 10 x 10 and start at frame 2, so the first drawing also
        // proves that the constructor's start frame is used.
        CmRef<UFilmStrip> strip = horizontal ? makeStrip(40, 10, 4, 1, 2) : makeStrip(10, 40, 4, 0, 2);
        const char* name = horizontal ? "horizontal" : "vertical";
        URect frame2;
        strip->getFrameRect(frame2, 2);
        EXPECT_EQ(strip->getFrame(), 2) << name;

        Canvas canvas(32, 32);
        // The source rectangle counts from the frame's corner, not the strip's, which is why the
        // same call serves both directions.
        EXPECT_TRUE(strip->draw(canvas.device.get(), URect(0, 0, 10, 10), URect(5, 6, 15, 16), 0)) << name;
        EXPECT_TRUE(showsSource(canvas, frame2, UPoint(5, 6))) << name;

        strip->setFrame(1);
        URect frame1;
        strip->getFrameRect(frame1, 1);
        // In the horizontal strip frame 1 begins at x = 10, so this copies strip pixels (12, 3) to
        // (16, 7). The caller owns the returned bitmap.
        auto copy = CmRef<UBitmap>::adopt(strip->copyRect(URect(2, 3, 6, 7)));
        ASSERT_TRUE(copy) << name;
        Canvas copied(8, 8);
        copy->draw(copied.device.get(), URect(0, 0, 4, 4), URect(0, 0, 4, 4), 0);
        EXPECT_TRUE(showsSource(copied, URect(frame1.left + 2, frame1.top + 3, frame1.left + 6, frame1.top + 7),
                                UPoint(0, 0)))
            << name;

        // A black patch copied into the current frame lands in that frame of the strip.
        auto black = drawtest::solidBitmap(2, 2, 0x000000);
        strip->copyFromBitmap(black.get(), URect(0, 0, 2, 2), URect(1, 1, 3, 3), 0);
        Canvas whole(48, 48);
        // The whole strip is drawn, past the film strip's frame logic, to see where the patch
        // went. The square covers a strip of either direction.
        strip->getStrip()->draw(whole.device.get(), URect(0, 0, 40, 40), URect(0, 0, 40, 40), 0);
        EXPECT_EQ(whole.pixel(frame1.left + 1, frame1.top + 1), 0u) << name;
        // The patch covers offsets 1 and 2 in both directions, so offset 3 is the first pixel
        // beyond it. The next check looks at the same offset in frame 0, which a write that
        // ignored the current frame would have blackened.
        EXPECT_EQ(whole.pixel(frame1.left + 3, frame1.top + 3), placeColor(frame1.left + 3, frame1.top + 3)) << name;
        EXPECT_EQ(whole.pixel(1, 1), placeColor(1, 1)) << name;
    }
}

TEST(UFilmStrip, DrawsFramesByIndexPositionAndPart)
{
    CmRef<UFilmStrip> strip = makeStrip(40, 10, 4, 1);
    Canvas canvas(64, 64);
    // The current frame is still 0, so the pixels of frame 3 show that the index argument decides.
    strip->drawFrame(canvas.device.get(), UPoint(3, 4), 3, 0);
    EXPECT_TRUE(showsSource(canvas, URect(30, 0, 40, 10), UPoint(3, 4)));
    EXPECT_EQ(canvas.inked(), URect(3, 4, 13, 14));

    Canvas atPosition(64, 64);
    // With four frames the last index is 3: 0.4 * 3 = 1.2 rounds to frame 1, columns 10 to 20.
    strip->drawFrameAt(atPosition.device.get(), UPoint(0, 20), 0.4f, 0);
    EXPECT_TRUE(showsSource(atPosition, URect(10, 0, 20, 10), UPoint(0, 20)));

    Canvas part(64, 64);
    // 0.75 of four frames is three frames, 30 pixels wide; drawn at x = 2 they end at 32.
    strip->drawPart(part.device.get(), UPoint(2, 2), 0.75f);
    EXPECT_TRUE(showsSource(part, URect(0, 0, 30, 10), UPoint(2, 2)));
    EXPECT_EQ(part.inked(), URect(2, 2, 32, 12));
}

// A strip made without picture has no size and draws nothing.
TEST(UFilmStrip, WithoutStripDrawsNothing)
{
    auto strip = CmRef<UFilmStrip>::adopt(new UFilmStrip(nullptr, 4, 1, 0, 1));
    EXPECT_EQ(strip->getWidth(), 0);
    EXPECT_EQ(strip->getHandle(), nullptr);
    EXPECT_FALSE(strip->setSize(UPoint(10, 10)));
    // One canvas receives the three drawing calls, so a single count at the end covers them
    // together.
    Canvas canvas(16, 16);
    EXPECT_FALSE(strip->draw(canvas.device.get(), URect(0, 0, 4, 4), URect(0, 0, 4, 4), 0));
    strip->drawFrame(canvas.device.get(), UPoint(0, 0), 1, 0);
    strip->drawPart(canvas.device.get(), UPoint(0, 0), 1.0f);
    EXPECT_EQ(canvas.countInked(), 0);
    EXPECT_EQ(strip->copyRect(URect(0, 0, 2, 2)), nullptr);
}

// The strip's transparency is the strip's: a key colour set through the film strip keys the strip.
TEST(UFilmStrip, TransparencyIsTheStrips)
{
    CmRef<UFilmStrip> strip = makeStrip(20, 10, 2, 1);
    EXPECT_FALSE(strip->hasTransparentColor());
    strip->setTransparentColor(UColor(0x123456u));
    EXPECT_TRUE(strip->getStrip()->hasTransparentColor());
    EXPECT_EQ(strip->getTransparentColor(), strip->getStrip()->getTransparentColor());
    strip->clearTransparentColor();
    EXPECT_FALSE(strip->getStrip()->hasTransparentColor());
    EXPECT_EQ(strip->getDepth(), 24);
}

TEST(UFilmStrip, CopiesShareTheStripAndKeepTheFrame)
{
    CmRef<UFilmStrip> strip = makeStrip(40, 10, 4, 1, 3);
    // The count is compared with this starting value because the film strip already holds
    // references of its own.
    int32 before = strip->getStrip()->getRefCount();
    auto copy = CmRef<UFilmStrip>::adopt(static_cast<UFilmStrip*>(strip->clone()));
    EXPECT_EQ(copy->getStrip(), strip->getStrip());
    EXPECT_EQ(copy->getStrip()->getRefCount(), before + 1);
    EXPECT_EQ(copy->getFrame(), 3);
    EXPECT_TRUE(copy->isTypeOf("UFilmStrip"));
    copy.reset();
    EXPECT_EQ(strip->getStrip()->getRefCount(), before);
}

// A section draws, copies and measures the rectangle of its source.
TEST(UBitmapSection, ShowsItsRectangleOfTheSource)
{
    auto source = patternBitmap(30, 30, placeColor);
    auto section = CmRef<UBitmapSection>::adopt(new UBitmapSection(source.get(), URect(10, 10, 20, 25)));
    EXPECT_EQ(section->getWidth(), 10);
    EXPECT_EQ(section->getHeight(), 15);
    URect bounds;
    section->getBounds(bounds);
    EXPECT_EQ(bounds, URect(0, 0, 10, 15));

    Canvas canvas(32, 32);
    // Rectangles count from the section's corner: its rows 0 to 10 are source rows 10 to 20, and
    // the remaining five rows stay undrawn.
    EXPECT_TRUE(section->draw(canvas.device.get(), URect(0, 0, 10, 10), URect(1, 2, 11, 12), 0));
    EXPECT_TRUE(showsSource(canvas, URect(10, 10, 20, 20), UPoint(1, 2)));
    EXPECT_EQ(canvas.inked(), URect(1, 2, 11, 12));

    Canvas viaDevice(32, 32);
    // Only a position is given here, so the extent of 10 x 15 has to come from the section itself.
    viaDevice.device->drawBitmap(section.get(), UPoint(0, 0), 0);
    EXPECT_TRUE(showsSource(viaDevice, URect(10, 10, 20, 25), UPoint(0, 0)));

    auto copy = CmRef<UBitmap>::adopt(section->copyRect(URect(2, 2, 5, 5)));
    ASSERT_TRUE(copy);
    Canvas copied(8, 8);
    copy->draw(copied.device.get(), URect(0, 0, 3, 3), URect(0, 0, 3, 3), 0);
    EXPECT_TRUE(showsSource(copied, URect(12, 12, 15, 15), UPoint(0, 0)));

    auto black = drawtest::solidBitmap(2, 2, 0x000000);
    // Writing goes through to the source: section pixel (0, 0) is source pixel (10, 10), while the
    // source's own corner keeps its colour.
    section->copyFromBitmap(black.get(), URect(0, 0, 2, 2), URect(0, 0, 2, 2), 0);
    EXPECT_EQ(drawtest::pixelBytes(source.get(), 10, 10), (std::vector<uint8>{0, 0, 0}));
    EXPECT_EQ(drawtest::pixelBytes(source.get(), 0, 0), (std::vector<uint8>{0x80, 0, 0}));
}

TEST(UBitmapSection, WithoutSourceDrawsNothing)
{
    // The rectangle is not empty, so the refusals below come from the null source and not from a
    // lack of area.
    auto section = CmRef<UBitmapSection>::adopt(new UBitmapSection(nullptr, URect(0, 0, 5, 5)));
    Canvas canvas(8, 8);
    EXPECT_FALSE(section->draw(canvas.device.get(), URect(0, 0, 5, 5), URect(0, 0, 5, 5), 0));
    EXPECT_EQ(canvas.countInked(), 0);
    EXPECT_EQ(section->copyRect(URect(0, 0, 2, 2)), nullptr);
    EXPECT_FALSE(section->copyFromBitmap(section.get(), URect(0, 0, 1, 1), URect(0, 0, 1, 1), 0));
}
