// Picture animations on the controller's clock: film strips show each frame once per step in the order
// their direction says and end, turn or start over at the ends (a backward strip runs down to its first
// frame and, repeating, starts again at its last); blends fade by 8 a step and hold by the clock;
// rotations end after one turn and draw the picture turned.
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "ui/platform/bitmaps/UDIBitmap.h"
#include "ui/platform/bitmaps/UDelegatedBitmap.h"
#include "ui/platform/bitmaps/UFilmStrip.h"
#include "ui/platform/input/UTimer.h"
#include "ui/platform/tests/DrawTestSupport.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/views/tests/AnimationTestSupport.h"
#include "ui/views/layout/UView.h"
#include "ui/views/display/UViewAnimation.h"
#include "ui/views/display/UViewAnimationBitmaps.h"

#include <gtest/gtest.h>

#include <vector>

namespace uviewanimationbitmapstest {

// The target view: notes the strip frame current at each repaint request and the end of the animation.
class StageView : public UView
{
public:
    StageView() : UView(URect(0, 0, 40, 40)) {}
    // Notes the frame before passing the request on. An animation asks for a repaint once for each
    // frame it shows, so the list is the order of frames on screen, while the repaint count also
    // works for animations without a strip.
    bool invalidateRect(const URect& rect) override
    {
        if (strip)
            shown.push_back(strip->getFrame());
        ++repaints;
        return UView::invalidateRect(rect);
    }
    int32 handleMessage(FMessage& message) override
    {
        // Counts the messages, so that an end reported twice shows up as well as a missing one.
        if (message.isNamed("AnimationDone"))
            ++done;
        return 0;
    }
    // Borrowed, and set just while a film strip test runs. It must be cleared before the animation
    // goes, or a later repaint request would read through a dead pointer.
    UFilmStripAnimation* strip = nullptr;
    std::vector<int32> shown;
    int repaints = 0;
    int done = 0;
};

// Written as red, green and blue from the high byte down. The index is the frame number, so a
// pixel's colour tells which frame was drawn.
const uint32 kFrameColours[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0x808080};

// A horizontal strip of four 10 x 10 frames, each of one colour.
CmRef<UFilmStrip> colourStrip()
{
    auto pixels = CmRef<UDIBitmap>::adopt(new UDIBitmap(UPoint(40, 10), 32));
    for (int32 y = 0; y < 10; ++y)
        for (int32 x = 0; x < 40; ++x) {
            // Four bytes a pixel, in the order blue, green, red, alpha. Frame 0 is 0xFF0000, so
            // its low byte 0 goes to p[0] and 255 to p[2].
            uint8* p = pixels->getRowFromTop(y) + x * 4;
            // Ten columns make a frame: x from 10 to 19 gives 1.
            const uint32 rgb = kFrameColours[x / 10];
            p[0] = uint8(rgb);
            p[1] = uint8(rgb >> 8);
            p[2] = uint8(rgb >> 16);
            p[3] = 255;
        }
    // Four frames across and one down. The 50 comes back as the interval of an animation made from
    // this strip.
    return CmRef<UFilmStrip>::adopt(new UFilmStrip(pixels.get(), 4, 1, 50, 0));
}

// Supplies the view that the animations repaint and report to. Time moves just when a test calls
// runTicks, which stops early when the animation ends and returns the number of ticks used.
class PictureAnimationTest : public animationtest::AnimationClockFixture
{
protected:
    void SetUp() override
    {
        animationtest::AnimationClockFixture::SetUp();
        stage = CmRef<StageView>::adopt(new StageView());
    }
    void TearDown() override
    {
        stage = nullptr;
        animationtest::AnimationClockFixture::TearDown();
    }

    CmRef<StageView> stage;
};

TEST_F(PictureAnimationTest, FilmStripsShowTheirFramesInTheOrderTheirFlagsSay)
{
    struct Case
    {
        const char* name;
        uint16 flags;
        int limit;
        std::vector<int32> shown;
        bool ends;
        // While the animation runs, the current frame is the next to be shown, not the last one
        // shown. Forwards and repeating, the tenth tick shows frame 1 and leaves 2 current.
        int32 lastFrame; // the frame current at the end
    };
    // Bit 0x10 runs forwards, 0x20 backwards, both together back and forth, and 0x1 repeats. Going
    // back and forth, the last frame is shown once at the turn, but a repeated cycle shows frame 0
    // twice in a row, as the end of one pass and the start of the next.
    const Case cases[] = {
        {"forwards once", 0x10, 20, {0, 1, 2, 3}, true, 0},
        {"forwards, repeating", 0x11, 10, {0, 1, 2, 3, 0, 1, 2, 3, 0, 1}, false, 2},
        {"back and forth once", 0x30, 20, {0, 1, 2, 3, 2, 1, 0}, true, 0},
        {"back and forth, repeating", 0x31, 10, {0, 1, 2, 3, 2, 1, 0, 0, 1, 2}, false, 3},
        {"backwards once runs down to the first frame", 0x20, 20, {3, 2, 1, 0}, true, 0},
        {"backwards, repeating, starts over at the last frame", 0x21, 10, {3, 2, 1, 0, 3, 2, 1, 0, 3, 2}, false,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto strip = colourStrip();
        auto animation = CmRef<UFilmStripAnimation>::adopt(new UFilmStripAnimation(stage.get(), strip.get()));
        EXPECT_EQ(50u, animation->getInterval()) << "the strip's animation value";
        animation->setFlags(c.flags);
        stage->strip = animation.get();
        stage->shown.clear();
        stage->done = 0;
        animation->start();
        // For the repeating cases the limit is what ends the run, and it equals the number of
        // frames expected. For the others 20 leaves room, so reaching it would mean that the
        // animation failed to end.
        const int ticks = runTicks(animation.get(), c.limit);
        EXPECT_EQ(c.shown, stage->shown);
        EXPECT_EQ(c.ends, !animation->isRunning());
        EXPECT_EQ(c.ends ? 1 : 0, stage->done);
        if (c.ends) {
            // Four frames forwards take 5 ticks, and the seven of back and forth take 8.
            EXPECT_EQ(int(c.shown.size()) + 1, ticks) << "the last step shows nothing and ends";
        }
        EXPECT_EQ(c.lastFrame, animation->getFrame());
        // The repeating cases are still running and have to be stopped before the animation is let
        // go.
        animation->stop();
        stage->strip = nullptr;
    }
}

TEST_F(PictureAnimationTest, AStopRequestEndsTheCycleOrWithItsFlagTheNextStep)
{
    for (bool atNextStep : {false, true}) {
        SCOPED_TRACE(atNextStep ? "at the next step" : "at the end of the cycle");
        auto strip = colourStrip();
        auto animation = CmRef<UFilmStripAnimation>::adopt(new UFilmStripAnimation(stage.get(), strip.get()));
        // Repeating is on in both rounds, so the animation can end through the request alone.
        animation->setFlags(uint16(0x11 | (atNextStep ? UAnimation::kStopAtNextStep : 0)));
        stage->strip = animation.get();
        stage->shown.clear();
        animation->start();
        runTicks(animation.get(), 2);
        // Frames 0 and 1 have been shown by now. Without the flag the cycle still shows 2 and 3
        // before it ends; with it no further frame appears.
        animation->requestStop();
        runTicks(animation.get(), 20);
        EXPECT_FALSE(animation->isRunning());
        EXPECT_EQ(atNextStep ? std::vector<int32>({0, 1}) : std::vector<int32>({0, 1, 2, 3}), stage->shown);
        stage->strip = nullptr;
    }
}

TEST_F(PictureAnimationTest, AFilmStripDrawsItsFrameCentredAndNothingOutsideTheStrip)
{
    auto strip = colourStrip();
    auto animation = CmRef<UFilmStripAnimation>::adopt(new UFilmStripAnimation(stage.get(), strip.get()));
    animation->setFlags(0x10);
    animation->start();
    runTicks(animation.get(), 2); // frames 0 and 1 shown: frame 2 is current
    drawtest::Canvas canvas(40, 40);
    // A frame of 10 by 10 centred in 30 by 30 covers 10 to 19 both ways, so the checks take its
    // two corner pixels and the pixels just outside them.
    const URect box(0, 0, 30, 30);
    EXPECT_TRUE(animation->draw(canvas.device.get(), box, box));
    EXPECT_EQ(kFrameColours[2], canvas.pixel(10, 10));
    EXPECT_EQ(kFrameColours[2], canvas.pixel(19, 19));
    EXPECT_EQ(drawtest::kWhite, canvas.pixel(9, 9));
    EXPECT_EQ(drawtest::kWhite, canvas.pixel(20, 20));

    drawtest::Canvas blank(40, 40);
    animation->setFlags(0x10 | UAnimation::kDrawNothing);
    // Drawing nothing on purpose is still answered with true, unlike a frame outside the strip
    // further down.
    EXPECT_TRUE(animation->draw(blank.device.get(), box, box));
    EXPECT_EQ(0, blank.countInked());
    animation->setFlags(0x10);
    // With the two ticks before, four frames have been shown and the current one is 4, just past
    // the strip. The animation has not ended yet, as that takes a fifth tick, so draw has to cope
    // with this state and answers false.
    runTicks(animation.get(), 2); // past the last frame
    EXPECT_EQ(4, animation->getFrame());
    EXPECT_FALSE(animation->draw(blank.device.get(), box, box));
    EXPECT_EQ(0, blank.countInked());

    auto copy = CmRef<UFilmStripAnimation>::adopt(static_cast<UFilmStripAnimation*>(animation->clone()));
    EXPECT_EQ(strip.get(), copy->getStrip()) << "a copy shares the strip";
    // The original is still running at this point, so the copy takes over the strip but not the
    // running state.
    EXPECT_FALSE(copy->isRunning());
}

TEST_F(PictureAnimationTest, ABlendFadesOutByEightAStep)
{
    auto picture = CmRef<UDIBitmap>::adopt(new UDIBitmap(UPoint(8, 8), 32));
    auto animated = CmRef<UAnimatedBitmap>::adopt(new UAnimatedBitmap(picture.get()));
    auto blend = CmRef<UBlendAnimation>::adopt(new UBlendAnimation(stage.get(), animated.get()));
    EXPECT_EQ(20u, blend->getInterval());
    blend->start();
    // The target is the picture's own alpha at the start, 255 here and 100 in the second part.
    EXPECT_EQ(255, blend->getTargetAlpha());
    EXPECT_EQ(UBlendAnimation::kFadingOut, blend->getState());
    // 255 - 31 * 8 = 7, so one more step is needed.
    runTicks(blend.get(), 31);
    EXPECT_EQ(7, blend->getAlpha());
    EXPECT_TRUE(blend->isRunning());
    runTicks(blend.get(), 1);
    // 7 - 8 would be below zero, so the last step is held at 0 instead of wrapping round to a high
    // alpha.
    EXPECT_EQ(0, blend->getAlpha());
    EXPECT_FALSE(blend->isRunning()) << "without repeat the fade ends at 0, after 32 steps";
    EXPECT_EQ(1, stage->done);
    EXPECT_EQ(32, stage->repaints);

    picture->setAlpha(100);
    blend->start();
    EXPECT_EQ(100, blend->getTargetAlpha());
    EXPECT_EQ(UBlendAnimation::kFadingIn, blend->getState()) << "a picture below full alpha fades in first";
    blend->stop();
}

TEST_F(PictureAnimationTest, ABlendBackAndForthHoldsByTheClockAndStopsAtItsTargetAlpha)
{
    auto picture = CmRef<UDIBitmap>::adopt(new UDIBitmap(UPoint(8, 8), 32));
    auto animated = CmRef<UAnimatedBitmap>::adopt(new UAnimatedBitmap(picture.get()));
    // Made by name, the blend comes with back and forth as its direction, while the one built
    // directly in the test above ends after a single fade.
    auto made = CmRef<UAnimation>::adopt(UAnimation::createAnimation("blend", stage.get(), animated.get()));
    UBlendAnimation* blend = cmCast<UBlendAnimation>(made.get());
    ASSERT_NE(nullptr, blend);
    EXPECT_EQ(UAnimation::kBackAndForth, blend->getDirection());
    blend->setHoldTime(100);
    // Adds the bit to the flags already there, since setting 1 alone would lose the back and forth
    // direction.
    blend->setFlags(uint16(blend->getFlags() | 1)); // repeating: the end of a hold does not end it
    blend->start();
    runTicks(blend, 32);
    EXPECT_EQ(0, blend->getAlpha());
    EXPECT_EQ(UBlendAnimation::kHoldingOut, blend->getState());
    // The interval is 20 ms, so four ticks fall short of the hold time and the fifth reaches 100
    // ms and turns the fade around.
    runTicks(blend, 4); // 80 ms of the 100 held
    EXPECT_EQ(UBlendAnimation::kHoldingOut, blend->getState());
    runTicks(blend, 1);
    EXPECT_EQ(UBlendAnimation::kFadingIn, blend->getState());
    EXPECT_TRUE(blend->isRunning()) << "back and forth goes on";
    // Twenty steps of 8 bring alpha up to about 160, leaving it partway when the stop is
    // requested.
    runTicks(blend, 20);
    blend->requestStop();
    const int ticks = runTicks(blend, 40);
    EXPECT_FALSE(blend->isRunning());
    EXPECT_EQ(255, blend->getAlpha()) << "a requested stop ends at the target alpha";
    // From 160 the remaining 95 takes 12 steps of 8. The stop therefore finishes the fade under
    // way and does not begin another.
    EXPECT_LE(ticks, 12);
}

TEST_F(PictureAnimationTest, ARotationEndsAfterOneTurnEvenWhenRepeating)
{
    auto picture = CmRef<UDIBitmap>::adopt(new UDIBitmap(UPoint(20, 20), 32));
    auto animated = CmRef<UAnimatedBitmap>::adopt(new UAnimatedBitmap(picture.get()));
    auto made = CmRef<UAnimation>::adopt(UAnimation::createAnimation("rotate", stage.get(), animated.get()));
    URotateAnimation* rotate = cmCast<URotateAnimation>(made.get());
    ASSERT_NE(nullptr, rotate);
    EXPECT_EQ(10u, rotate->getInterval());
    rotate->setFlags(0x1);
    rotate->start();
    // Each step turns by 0.1 radians. A full turn is about 6.283, so 63 steps, 6.3 radians,
    // complete it, and the 64th tick ends the animation without a repaint. The repeat flag set
    // above does not prolong it.
    EXPECT_EQ(64, runTicks(rotate, 100));
    EXPECT_EQ(63, stage->repaints) << "63 steps make the turn";
    EXPECT_EQ(1, stage->done);
}

TEST_F(PictureAnimationTest, ARotationDrawsThePictureTurned)
{
    // Left half black, right half white.
    auto picture = CmRef<UDIBitmap>::adopt(new UDIBitmap(UPoint(20, 20), 32));
    for (int32 y = 0; y < 20; ++y)
        for (int32 x = 0; x < 20; ++x) {
            uint8* p = picture->getRowFromTop(y) + x * 4;
            // The edge between the halves is at x = 10, the middle, which is what lets a half turn
            // swap the two sides.
            const uint8 v = x < 10 ? 0 : 255;
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    auto animated = CmRef<UAnimatedBitmap>::adopt(new UAnimatedBitmap(picture.get()));
    URotateAnimation rotate(stage.get(), animated.get());
    rotate.start();
    runTicks(&rotate, 31); // 3.1 radians: nearly half a turn
    drawtest::Canvas canvas(20, 20);
    const URect whole(0, 0, 20, 20);
    EXPECT_TRUE(rotate.draw(canvas.device.get(), whole, whole));
    // Half a turn is about 3.14 radians, so the picture is still slightly tilted. Columns 3 and 16
    // at middle height are well away from the centre line and the edges, where the tilt could
    // change the colour.
    EXPECT_EQ(drawtest::kWhite, canvas.pixel(3, 10));
    EXPECT_EQ(drawtest::kBlack, canvas.pixel(16, 10));
    rotate.stop();

    // An animation may be made without a picture; draw then answers false instead of reading
    // through the null pointer.
    URotateAnimation lost(stage.get(), nullptr);
    EXPECT_FALSE(lost.draw(canvas.device.get(), whole, whole)) << "no picture to turn";
}

TEST_F(PictureAnimationTest, NamedAnimationsNeedAnAnimatedBitmap)
{
    auto plain = CmRef<UBitmap>::adopt(new UBitmap(UPoint(4, 4)));
    // The name is valid here, so the null answer comes from the kind of bitmap. The next two calls
    // have the right bitmap and fail by name, which means callers must check for null in either
    // case.
    EXPECT_EQ(nullptr, UAnimation::createAnimation("blend", stage.get(), plain.get()));
    auto animated = CmRef<UAnimatedBitmap>::adopt(new UAnimatedBitmap(plain.get()));
    EXPECT_EQ(nullptr, UAnimation::createAnimation("spin", stage.get(), animated.get()));
    EXPECT_EQ(nullptr, UAnimation::createAnimation("Blend", stage.get(), animated.get())) << "names are exact";
}

TEST_F(PictureAnimationTest, AnAnimatedBitmapLetsItsAnimationDrawFirst)
{
    auto strip = colourStrip();
    auto animation = CmRef<UFilmStripAnimation>::adopt(new UFilmStripAnimation(stage.get(), strip.get()));
    animation->setFlags(0x10);
    animation->start();
    runTicks(animation.get(), 1); // frame 1 current
    // Its pixels are not filled by the test, so the green found below can come from the strip
    // alone.
    auto plain = CmRef<UDIBitmap>::adopt(new UDIBitmap(UPoint(30, 30), 32));
    auto animated = CmRef<UAnimatedBitmap>::adopt(new UAnimatedBitmap(plain.get()));
    animated->setDrawer(animation.get());
    drawtest::Canvas canvas(40, 40);
    const URect box(0, 0, 30, 30);
    EXPECT_TRUE(animated->draw(canvas.device.get(), box, box, 4));
    // The 10 by 10 frame is centred in the box and covers 10 to 19, so this pixel lies inside it.
    EXPECT_EQ(kFrameColours[1], canvas.pixel(15, 15));
    // Takes the animation off the bitmap while both still exist.
    animated->setDrawer(nullptr);
    animation->stop();
}

} // namespace uviewanimationbitmapstest
