// Sprites and rubber bands on a canvas: a sprite puts back exactly the pixels it covered, also when it
// moves over itself; a rubber band follows the mouse as its mode says and inverts its frame once.
#include "core/CmRef.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/URubberBand.h"
#include "ui/platform/drawing/USprite.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/tests/DrawTestSupport.h"
#include "ui/views/layout/UView.h"

#include <gtest/gtest.h>

namespace uspritetest {

// The value canvas.pixel gives for the sprite's colour. The pattern keeps the red byte zero while
// x is at most 85, as 85 * 3 = 255 still fits in one byte; the widest canvas here is 80 pixels, so
// no pattern pixel can pass for red.
const uint32 kRed = 0xFF0000;

// Global because drawRed is a free function with no other place to count. A test that checks the
// count sets it to 0 first, since earlier tests leave their runs in it.
int callbackRuns = 0;

// Fills the whole frame as the sprite reports it during the call, so while the sprite is shown a
// pixel inside that is not red counts as wrong.
void drawRed(UDrawDevice* device, USprite* sprite)
{
    ++callbackRuns;
    device->setBrush(UBrush(UColor(kRed)));
    device->fillRect(sprite->getFrame());
}

// A pattern whose every pixel differs from its neighbours and from red.
uint32 patternAt(int32 x, int32 y) { return uint32(x * 3) << 8 | uint32(y * 3); }

void paintPattern(drawtest::Canvas& canvas)
{
    for (int32 y = 0; y < canvas.height(); ++y)
        for (int32 x = 0; x < canvas.width(); ++x)
            canvas.set(x, y, patternAt(x, y));
}

// Pixels that do not show what they should: red inside the frame (when shown), the pattern elsewhere.
int32 wrongPixels(drawtest::Canvas& canvas, const URect* shownFrame)
{
    // Each comparison adds 0 or 1: for the frame (10, 8, 30, 20), 20 by 12 pixels, a sprite that
    // drew nothing would give 240. A null frame expects the bare pattern everywhere, as after a
    // hide. pointInside decides the border pixels, so it and fillRect must agree on which edges
    // belong to a rectangle.
    int32 wrong = 0;
    for (int32 y = 0; y < canvas.height(); ++y)
        for (int32 x = 0; x < canvas.width(); ++x) {
            bool inside = shownFrame && shownFrame->pointInside(UPoint(x, y));
            wrong += canvas.pixel(x, y) != (inside ? kRed : patternAt(x, y));
        }
    return wrong;
}

TEST(Sprite, ShowsItsPictureAndPutsBackExactlyWhatItCovered)
{
    drawtest::Canvas canvas(64, 48);
    paintPattern(canvas);
    callbackRuns = 0;
    auto sprite = CmRef<USprite>::adopt(
        new USprite(nullptr, URect(10, 8, 30, 20), 0, &drawRed, UPoint(12, 10), 0));
    sprite->show(canvas.device.get());
    EXPECT_EQ(1, callbackRuns);
    EXPECT_TRUE(sprite->isShown());
    EXPECT_EQ(0, wrongPixels(canvas, &sprite->getFrame()));
    sprite->hide(canvas.device.get());
    EXPECT_FALSE(sprite->isShown());
    EXPECT_EQ(0, wrongPixels(canvas, nullptr));
    sprite->hide(canvas.device.get());
    EXPECT_EQ(0, wrongPixels(canvas, nullptr)) << "hiding a hidden sprite changes nothing";
}

TEST(Sprite, ShowingTwiceKeepsTheBackgroundAndHidingErasesIt)
{
    drawtest::Canvas canvas(64, 48);
    paintPattern(canvas);
    callbackRuns = 0;
    auto sprite = CmRef<USprite>::adopt(
        new USprite(nullptr, URect(10, 8, 30, 20), 0, &drawRed, UPoint(12, 10), 0));
    sprite->show(canvas.device.get());
    // Were the background saved again here, it would hold the red picture, and hide would put red
    // back in place of the pattern.
    sprite->show(canvas.device.get());
    EXPECT_EQ(1, callbackRuns) << "the second show draws nothing";
    EXPECT_EQ(0, wrongPixels(canvas, &sprite->getFrame()));
    sprite->hide(canvas.device.get());
    EXPECT_FALSE(sprite->isShown());
    EXPECT_EQ(0, wrongPixels(canvas, nullptr)) << "no red left behind";
}

TEST(Sprite, MovesFollowTheGrabPointAndLeaveNoTrace)
{
    struct Case
    {
        const char* name;
        int32 flags;
        UPoint to;
    };
    // With the grab offset of 2, (17, 14) gives the frame (15, 12, 35, 24), which shares pixels
    // with the old (10, 8, 30, 20); (6, 5) gives (4, 3, 24, 15), overlapping from the other side;
    // (50, 40) gives (48, 38, 68, 50), which shares none. Pixels under both frames show red during
    // the move, so their background has to come from what was saved, not from the canvas.
    const Case cases[] = {
        {"plain, overlapping", 0, UPoint(17, 14)},
        {"plain, apart", 0, UPoint(50, 40)},
        {"flicker-free, right and down", USprite::kFlickerFree, UPoint(17, 14)},
        {"flicker-free, left and up", USprite::kFlickerFree, UPoint(6, 5)},
        {"flicker-free, sideways only", USprite::kFlickerFree, UPoint(20, 10)},
        {"flicker-free, apart", USprite::kFlickerFree, UPoint(50, 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drawtest::Canvas canvas(80, 64);
        paintPattern(canvas);
        // Grabbed 2 right and 2 below the top-left corner.
        auto sprite = CmRef<USprite>::adopt(
            new USprite(nullptr, URect(10, 8, 30, 20), c.flags, &drawRed, UPoint(12, 10), 0));
        sprite->show(canvas.device.get());
        sprite->moveTo(canvas.device.get(), c.to);
        EXPECT_EQ(URect(c.to.h - 2, c.to.v - 2, c.to.h + 18, c.to.v + 10), sprite->getFrame());
        // Checks both halves of the move at once: red in the new frame, and the pattern back where
        // the old frame was.
        EXPECT_EQ(0, wrongPixels(canvas, &sprite->getFrame()));
        // Three right and one up still overlaps a 20 by 12 frame. This move starts from a sprite
        // that has already moved, so a background saved wrongly by the first move comes out here
        // or at the hide.
        sprite->moveTo(canvas.device.get(), UPoint(c.to.h + 3, c.to.v - 1));
        EXPECT_EQ(0, wrongPixels(canvas, &sprite->getFrame())) << "second move";
        sprite->hide(canvas.device.get());
        EXPECT_EQ(0, wrongPixels(canvas, nullptr));
    }
}

TEST(Sprite, TheSamePointDrawsNothingAndAHiddenSpriteOnlyMoves)
{
    drawtest::Canvas canvas(64, 48);
    paintPattern(canvas);
    callbackRuns = 0;
    // The grab point is the top-left corner itself, so the frame's corner equals the point moved
    // to. The last argument is the user data read back below.
    auto sprite = CmRef<USprite>::adopt(
        new USprite(nullptr, URect(10, 8, 30, 20), USprite::kFlickerFree, &drawRed, UPoint(10, 8), 7));
    EXPECT_EQ(7, sprite->getUserData());
    sprite->show(canvas.device.get());
    sprite->moveTo(canvas.device.get(), UPoint(10, 8));
    EXPECT_EQ(1, callbackRuns) << "moving to the point it has";
    sprite->hide(canvas.device.get());
    // Only the frame moves: (20, 20) plus the size of 20 by 12 gives (20, 20, 40, 32), with no
    // callback and no pixel touched.
    sprite->moveTo(canvas.device.get(), UPoint(20, 20));
    EXPECT_EQ(1, callbackRuns);
    EXPECT_EQ(URect(20, 20, 40, 32), sprite->getFrame());
    EXPECT_EQ(0, wrongPixels(canvas, nullptr));
}

TEST(Sprite, ASizeChangeRemakesTheBuffers)
{
    drawtest::Canvas canvas(64, 48);
    paintPattern(canvas);
    auto sprite = CmRef<USprite>::adopt(new USprite(nullptr, URect(4, 4, 14, 14), 0, &drawRed, UPoint(4, 4), 0));
    // The corner stays at (4, 4) and the new size is added to it. A background left at 10 by 10
    // could not hold the 600 pixels the frame now covers, and the show and hide below would leave
    // red behind.
    sprite->setSize(UPoint(30, 20));
    EXPECT_EQ(URect(4, 4, 34, 24), sprite->getFrame());
    EXPECT_EQ(30, sprite->getBackground()->getWidth());
    EXPECT_EQ(20, sprite->getBackground()->getHeight());
    sprite->show(canvas.device.get());
    sprite->hide(canvas.device.get());
    EXPECT_EQ(0, wrongPixels(canvas, nullptr));
}

TEST(Sprite, DrawsThroughAViewsPortInTheViewsCoordinates)
{
    drawtest::Canvas canvas(80, 60);
    paintPattern(canvas);
    auto window = CmRef<UWindow>::adopt(new UWindow(URect(0, 0, 80, 60), 0));
    // The window draws into the canvas's device until it is set back to null at the end. The
    // window is declared after the canvas and so is destroyed before it.
    window->setDrawDevice(canvas.device.get());
    UView* view = new UView(URect(20, 10, 70, 50));
    window->addView(view);
    auto sprite = CmRef<USprite>::adopt(
        new USprite(nullptr, URect(5, 5, 15, 12), USprite::kFlickerFree, &drawRed, UPoint(5, 5), 0));
    {
        // The port lives only in this block, so it is gone before the last check and before the
        // window loses its device.
        UDrawPort port(view);
        sprite->show(&port);
        // The view's corner (20, 10) is added to the frame: (5, 5, 15, 12) lands on (25, 15, 35,
        // 22). The move by (4, 3) then takes it to (29, 18, 39, 25).
        URect onCanvas(25, 15, 35, 22);
        EXPECT_EQ(0, wrongPixels(canvas, &onCanvas));
        sprite->moveTo(&port, UPoint(9, 8));
        onCanvas.set(29, 18, 39, 25);
        EXPECT_EQ(0, wrongPixels(canvas, &onCanvas));
        sprite->hide(&port);
    }
    EXPECT_EQ(0, wrongPixels(canvas, nullptr));
    window->setDrawDevice(nullptr);
}

TEST(RubberBand, FollowsTheMouseAsItsModeSays)
{
    struct Case
    {
        const char* name;
        // As the cases use them: 1 draws a line, 2 moves the whole band, 4, 8, 0x10 and 0x20 drag
        // the left, right, top and bottom edge and can be combined, and 0x8000 lets an edge cross
        // the opposite one.
        uint16 flags;
        URect start;
        UPoint grab;
        URect limits;
        UPoint mouse;
        URect expected;
        uint16 flagsAfter;
    };
    // Limits that stop nothing. They serve for comparing only: the width from left to right would
    // not fit an int32.
    const URect none(-2147483647, -2147483647, 2147483647, 2147483647);
    // A move adds the mouse's distance from the grab point: (25, 32) - (15, 12) = (10, 20). In the
    // limited move the distance (85, -62) would put the corner at (95, -52); the band is pushed
    // back inside (0, 0, 50, 40) with its size of 20 by 10 kept. A line is not put in order, so
    // its bottom may lie above its top. Crossing turns flag 4 into 8, because the dragged edge has
    // become the right one.
    const Case cases[] = {
        {"line", 1, URect(10, 10, 10, 10), UPoint(10, 10), none, UPoint(40, 5), URect(10, 10, 40, 5), 1},
        {"move", 2, URect(10, 10, 30, 20), UPoint(15, 12), none, UPoint(25, 32), URect(20, 30, 40, 40), 2},
        {"move stops at the limits", 2, URect(10, 10, 30, 20), UPoint(15, 12), URect(0, 0, 50, 40),
         UPoint(100, -50), URect(30, 0, 50, 10), 2},
        {"left edge", 4, URect(10, 10, 30, 20), UPoint(10, 10), none, UPoint(5, 99), URect(5, 10, 30, 20), 4},
        {"left edge stops at the right edge", 4, URect(10, 10, 30, 20), UPoint(10, 10), none, UPoint(45, 15),
         URect(30, 10, 30, 20), 4},
        {"left edge crosses and the band flips", 0x8004, URect(10, 10, 30, 20), UPoint(10, 10), none,
         UPoint(45, 15), URect(30, 10, 45, 20), 0x8008},
        {"bottom and right edges", 0x28, URect(10, 10, 30, 20), UPoint(30, 20), none, UPoint(50, 44),
         URect(10, 10, 50, 44), 0x28},
        {"top edge stops at the bottom", 0x10, URect(10, 10, 30, 20), UPoint(30, 10), none, UPoint(0, 60),
         URect(10, 20, 30, 20), 0x10},
        {"edges are clipped to the limits", 0x28, URect(10, 10, 30, 20), UPoint(30, 20), URect(0, 0, 40, 35),
         UPoint(90, 90), URect(10, 10, 40, 35), 0x28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drawn over a view without window: the geometry alone.
        UView view(URect(0, 0, 100, 100));
        auto band = CmRef<URubberBand>::adopt(new URubberBand(&view, c.start, c.grab, c.flags));
        band->setLimits(c.limits);
        band->track(c.mouse);
        URect got;
        band->getRect(got);
        EXPECT_EQ(c.expected, got);
        EXPECT_EQ(c.flagsAfter, band->getFlags());
    }
}

TEST(RubberBand, AFlippedBandGoesOnWithTheOtherEdge)
{
    UView view(URect(0, 0, 100, 100));
    auto band = CmRef<URubberBand>::adopt(new URubberBand(&view, URect(10, 10, 30, 20), UPoint(10, 10), 0x8004));
    band->track(UPoint(45, 15));
    // The edge at 30 stays fixed through all three steps: the band spans 30 to 45, then 30 to 60,
    // then 20 to 30.
    band->track(UPoint(60, 15));
    EXPECT_EQ(URect(30, 10, 60, 20), band->getRect()) << "the right edge now follows the mouse";
    band->track(UPoint(20, 15));
    EXPECT_EQ(URect(20, 10, 30, 20), band->getRect()) << "and flips back when it crosses the left edge";
    EXPECT_EQ(0x8004, band->getFlags());
}

TEST(RubberBand, ShowingTwiceKeepsTheBandShownAndHidingErasesIt)
{
    drawtest::Canvas canvas(64, 48);
    auto window = CmRef<UWindow>::adopt(new UWindow(URect(0, 0, 64, 48), 0));
    window->setDrawDevice(canvas.device.get());
    auto band =
        CmRef<URubberBand>::adopt(new URubberBand(window.get(), URect(10, 10, 30, 20), UPoint(10, 10), 0x28));
    band->show();
    const int32 framePixels = canvas.countInked();
    EXPECT_GT(framePixels, 0);
    EXPECT_EQ(URect(10, 10, 30, 20), canvas.inked());
    // Drawing inverts pixels, so drawing the same frame a second time would wipe it out.
    band->show();
    EXPECT_TRUE(band->isShown());
    EXPECT_EQ(framePixels, canvas.countInked()) << "a second show must not erase the band";
    // A dragged edge goes to the mouse's own coordinate: right becomes 40, not 30 plus the
    // distance of 30 from the grab point.
    band->track(UPoint(40, 30));
    EXPECT_EQ(URect(10, 10, 40, 30), canvas.inked()) << "the old frame is gone, the new one drawn";
    band->track(UPoint(40, 30));
    EXPECT_TRUE(band->isShown());
    band->hide();
    EXPECT_FALSE(band->isShown());
    EXPECT_EQ(0, canvas.countInked());
    band->hide();
    EXPECT_EQ(0, canvas.countInked()) << "hiding a hidden band draws nothing";
    window->setDrawDevice(nullptr);
}

TEST(RubberBand, ASinglePointIsNotDrawn)
{
    drawtest::Canvas canvas(32, 32);
    auto window = CmRef<UWindow>::adopt(new UWindow(URect(0, 0, 32, 32), 0));
    window->setDrawDevice(canvas.device.get());
    auto band = CmRef<URubberBand>::adopt(new URubberBand(window.get(), URect(5, 5, 5, 5), UPoint(5, 5), 1));
    band->show();
    EXPECT_FALSE(band->isShown());
    EXPECT_EQ(0, canvas.countInked());
    // The band appears without another show, now that it has a length.
    band->track(UPoint(20, 5));
    EXPECT_TRUE(band->isShown());
    // The rectangle of the ink excludes its right and bottom edges, so a line from (5, 5) to (20,
    // 5) gives 21 and 6.
    EXPECT_EQ(URect(5, 5, 21, 6), canvas.inked()) << "the line from the start corner to the mouse, both ends inked";
    band->hide();
    EXPECT_EQ(0, canvas.countInked());
    window->setDrawDevice(nullptr);
}

} // namespace uspritetest
