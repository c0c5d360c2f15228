// Image views: the factory's classes by style word, plain, scaled, repeated and tiled drawing into a
// window's device, mouse messages to a target, animations that follow the view and its control value,
// and custom pictures dropped as files, stored when the view goes and forgotten on a skin reload.
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "persistence/settings/FDefaultPool.h"
#include "platform/files/FNPath.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/input/UDragPack.h"
#include "ui/platform/bitmaps/UFilmStrip.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/tests/DrawTestSupport.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/views/display/UCustomImage.h"
#include "ui/views/display/UImageView.h"
#include "ui/views/display/UViewAnimation.h"
#include "ui/views/display/UViewAnimationBitmaps.h"
#include "ui/views/tests/AnimationTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

using drawtest::Canvas;
using drawtest::kWhite;
using drawtest::patternBitmap;
using drawtest::placeColor;

namespace imageviewtest {

// Draws the view's background into a canvas through a window that paints on it.
void paint(UImage* image, Canvas& canvas, const URect& update)
{
    auto window = CmRef<UWindow>::adopt(new UWindow(URect(0, 0, canvas.width(), canvas.height()), 0));
    window->setDrawDevice(canvas.device.get());
    // The window gets a reference of its own for the time it holds the view, so the caller's one
    // is still good after removeView().
    image->incRef();
    window->addView(image);
    image->drawBackground(update);
    // The device belongs to the canvas, so it is taken out of the window before the window goes at
    // the end of this function.
    window->setDrawDevice(nullptr);
    window->removeView(image);
}

// Runs until stopped.
class EndlessAnimation : public UAnimation
{
public:
    explicit EndlessAnimation(CmObject* target) : UAnimation(target, 20) {}
    // As a step never ends the run by itself, a change in isRunning() can only come from the view
    // under test.
    bool step() override { return true; }
};

} // namespace imageviewtest

using namespace imageviewtest;

// The low bits of the style pick the class, while 0x100 and 0x200 leave the choice alone: 0x300 is
// still a plain image and 0x101 is scaled like 1. In 0x11 the custom bit wins over the scaled one,
// and 0x80 falls back to the plain class.
TEST(ImageViews, TheFactoryChoosesTheClassByTheStyleWord)
{
    auto bitmap = patternBitmap(40, 20, placeColor);
    struct Case
    {
        int32 style;
        const char* className;
    } cases[] = {
        {0, "UImage"},          {0x300, "UImage"},         {1, "UScaledImage"},         {0x101, "UScaledImage"},
        {2, "URepeatedImage"},  {4, "URepeatedImage"},     {6, "URepeatedImage"},       {8, "UAnimatedImage"},
        {0x10, "UCustomImage"}, {0x11, "UCustomImage"},    {0x20, "UTiledMarginImage"}, {0x40, "UTiledBorderImage"},
        {0x80, "UImage"},
    };
    for (const Case& c : cases) {
        // The frame starts and ends at (5, 6), so it is empty, and the 40 by 20 bitmap stretches
        // it to (45, 26) while its corner stays.
        auto view = CmRef<UImage>::adopt(UImage::createImageView(URect(5, 6, 5, 6), bitmap.get(), c.style));
        ASSERT_TRUE(view) << c.style;
        EXPECT_STREQ(view->getClassName(), c.className) << c.style;
        EXPECT_TRUE(view->isTypeOf("UImage")) << c.style;
        EXPECT_EQ(view->getFrame(), URect(5, 6, 45, 26)) << c.style; // an empty frame takes the bitmap's size
        EXPECT_EQ(view->getBitmap(), bitmap.get()) << c.style;
    }
    auto scaled = CmRef<UImage>::adopt(UImage::createImageView(URect(), bitmap.get(), 0x101));
    // The 0x100 that did not matter for choosing the class arrives in the view as its keep-aspect
    // flag.
    EXPECT_EQ(static_cast<UScaledImage*>(scaled.get())->getFlags(), UScaledImage::kKeepAspect);
    auto tiled = CmRef<UImage>::adopt(UImage::createImageView(URect(), bitmap.get(), 0x20));
    EXPECT_EQ(static_cast<UTiledMarginImage*>(tiled.get())->getMargins(), URect(18, 18, 18, 18));
    // A custom image cannot be made without a bitmap and the factory gives null, while style 0
    // gives a view that keeps its frame and has no picture.
    EXPECT_EQ(UImage::createImageView(URect(0, 0, 10, 10), nullptr, 0x10), nullptr);
    auto empty = CmRef<UImage>::adopt(UImage::createImageView(URect(0, 0, 10, 10), nullptr, 0));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->getFrame(), URect(0, 0, 10, 10));
}

TEST(ImageViews, PlainImageDrawsOnlyInsideTheUpdate)
{
    auto bitmap = patternBitmap(20, 10, placeColor);
    auto image = CmRef<UImage>::adopt(new UImage(URect(0, 0, 30, 30), bitmap.get()));
    Canvas canvas(32, 32);
    paint(image.get(), canvas, URect(5, 2, 12, 20));
    // The update reaches down to 20 but the bitmap ends at 10, so the ink is the overlap of the
    // two. The pixel check below shows that clipping does not shift the picture: (6, 3) still has
    // its own colour.
    EXPECT_EQ(canvas.inked(), URect(5, 2, 12, 10));
    EXPECT_EQ(canvas.pixel(6, 3), placeColor(6, 3));

    Canvas outside(32, 32);
    image->setFrame(URect(0, 0, 30, 30), false);
    // True although the update lies wholly beyond the 20 by 10 bitmap and there is no window: the
    // result tells whether there is a bitmap, not whether anything was painted. Without a bitmap
    // it is false, as checked below.
    EXPECT_TRUE(image->drawBackground(URect(25, 25, 30, 30)));
    paint(image.get(), outside, URect(25, 25, 30, 30));
    EXPECT_EQ(outside.countInked(), 0);

    auto none = CmRef<UImage>::adopt(new UImage(URect(0, 0, 10, 10), nullptr));
    EXPECT_FALSE(none->drawBackground(URect(0, 0, 10, 10)));
}

// Each view is painted with an update covering the whole canvas, so the inked rectangle is the
// area the view itself chose. Fitting shrinks but does not enlarge: at width 6 the 10 by 5 bitmap
// becomes 6 by 3 and starts at (30 - 3) / 2 = 13, while in a 20 by 15 view it keeps its size and
// starts at (5, 5).
TEST(ImageViews, ScaledRepeatedAndTiledDrawings)
{
    auto bitmap = patternBitmap(10, 5, placeColor);
    struct Case
    {
        const char* name;
        UImage* view;
        URect inked;
    } cases[] = {
        {"stretched", new UScaledImage(URect(0, 0, 30, 30), bitmap.get(), 0), URect(0, 0, 30, 30)},
        {"fitted narrower than the bitmap", new UScaledImage(URect(0, 0, 6, 30), bitmap.get(), 0x100),
         URect(0, 13, 6, 16)},
        {"fitted small centred", new UScaledImage(URect(0, 0, 20, 15), bitmap.get(), 0x100), URect(5, 5, 15, 10)},
        {"repeated row", new URepeatedImage(URect(0, 0, 25, 30), bitmap.get(), 2), URect(0, 0, 25, 5)},
        {"repeated column", new URepeatedImage(URect(0, 0, 25, 12), bitmap.get(), 4), URect(0, 0, 10, 12)},
        {"repeated both", new URepeatedImage(URect(0, 0, 25, 12), bitmap.get(), 6), URect(0, 0, 25, 12)},
        {"tiled margins", new UTiledMarginImage(URect(0, 0, 27, 14), bitmap.get(), 0, 2), URect(0, 0, 27, 14)},
    };
    for (const Case& c : cases) {
        // The table holds plain pointers from new; each is taken over here and released at the end
        // of its turn. The loop uses only EXPECT, so a failure does not leave later views
        // unreleased.
        auto view = CmRef<UImage>::adopt(c.view);
        Canvas canvas(32, 32);
        paint(view.get(), canvas, URect(0, 0, 32, 32));
        EXPECT_EQ(canvas.inked(), c.inked) << c.name;
    }
    // The border variant leaves the middle.
    auto border = CmRef<UImage>::adopt(new UTiledBorderImage(URect(0, 0, 27, 14), bitmap.get(), 0, 2));
    Canvas canvas(32, 32);
    paint(border.get(), canvas, URect(0, 0, 32, 32));
    EXPECT_EQ(canvas.pixel(13, 7), kWhite);
    // With margins of 2, a bitmap 5 high has a single row between them, row 2. The left edge
    // repeats that row all the way down, hence the remainder by 1.
    EXPECT_EQ(canvas.pixel(0, 7), placeColor(0, 2 + (7 - 2) % 1));
}

// Without a target, entering is refused and a press leaves no trace. With one, entering is
// accepted but sends nothing, so the log holds just the press, the move and the release.
TEST(ImageViews, MouseMessagesGoToTheTargetOnly)
{
    std::vector<std::string> log;
    auto target = cmNew<uctest::LogReceiver>(&log, "");
    auto image = CmRef<UImage>::adopt(new UImage(URect(0, 0, 10, 10), nullptr));
    EXPECT_FALSE(image->onMouseEnter(UPoint(1, 1)));
    image->onMouseDown(UPoint(1, 1));
    EXPECT_TRUE(log.empty());
    image->setEventTarget(target.get());
    EXPECT_TRUE(image->onMouseEnter(UPoint(1, 1)));
    image->onMouseDown(UPoint(1, 1));
    image->onMouseMove(UPoint(2, 1));
    image->onMouseUp(UPoint(2, 2));
    EXPECT_EQ(log, (std::vector<std::string>{"MouseDown", "MouseMove", "MouseUp"}));
}

class AnimatedImageTest : public animationtest::AnimationClockFixture
{
};

// The animation runs while the view is attached and shown and allowed; a control value going to 0 stops
// it; "AnimationDone" goes on to the event target.
TEST_F(AnimatedImageTest, TheAnimationFollowsTheViewAndItsControlValue)
{
    auto bitmap = patternBitmap(10, 10, placeColor);
    auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
    value->setValue(1);
    auto image = CmRef<UAnimatedImage>::adopt(new UAnimatedImage(URect(0, 0, 10, 10), bitmap.get(), 1, value.get(), 0));
    EXPECT_EQ(image->getAnimation(), nullptr); // the bitmap is no film strip: a plain image
    auto animation = CmRef<EndlessAnimation>::adopt(new EndlessAnimation(image.get()));
    // Set by hand because a plain bitmap brings no animation of its own; this one also keeps the
    // clock out of the test.
    image->setAnimation(animation.get());

    auto window = CmRef<UWindow>::adopt(new UWindow(URect(0, 0, 50, 50), 0));
    image->incRef();
    window->addView(image.get());
    image->attached(window.get());
    EXPECT_FALSE(animation->isRunning()); // the window is not shown

    // With immediate signals the view hears of a change within setValue(), so each expectation can
    // follow directly without delivering anything first.
    value->setImmediateSignal(true);
    value->setValue(0);
    EXPECT_FALSE(animation->isRunning());
    value->setValue(1);
    // Started by the value alone, before show() has been called.
    EXPECT_TRUE(animation->isRunning());
    value->setValue(0);
    EXPECT_FALSE(animation->isRunning());
    // The value is still 0 here and the animation starts all the same: the value acts when it
    // changes, and its level does not hold back show().
    image->show();
    EXPECT_TRUE(animation->isRunning());
    image->hide();
    EXPECT_FALSE(animation->isRunning());
    image->show();
    EXPECT_TRUE(animation->isRunning());
    image->removed(window.get());
    EXPECT_FALSE(animation->isRunning());
    // Going from 0 to 1 started the animation before, so this pair would start it again if the
    // view still listened after its removal.
    value->setValue(0);
    value->setValue(1);
    EXPECT_FALSE(animation->isRunning()); // no longer following the value

    std::vector<std::string> log;
    auto target = cmNew<uctest::LogReceiver>(&log, "");
    image->setEventTarget(target.get());
    FMessage done("AnimationDone");
    EXPECT_EQ(image->handleMessage(done), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"AnimationDone"}));
    FMessage other("Other");
    // Only "AnimationDone" is passed on and answered with 1; other messages are left unhandled.
    EXPECT_EQ(image->handleMessage(other), 0);
    window->removeView(image.get());
}

// A film strip gets its own animation, timed by the strip's animation value, that repeats as the low four
// bits of the mode say; shown, it steps through the frames on the clock, and a strip played once ends
// with "AnimationDone" at the event target.
TEST_F(AnimatedImageTest, AFilmStripPlaysInItsOwnAnimation)
{
    // Just the low four bits count: 0x11 gives 1, 0xF0 gives 0 and 0x0F gives 15. The upper bits
    // are set in two cases to show that they do not leak into the repeat value.
    struct Case {
        int32 mode;
        int32 repeat;
        bool ends;
    } cases[] = {
        {0x00, 0, true},
        {0x11, 1, false},
        {0xF0, 0, true},
        {0x0F, 15, false},
    };
    for (const Case& c : cases) {
        // Three frames in a bitmap 30 wide, with 40 as the animation value, which the view's
        // animation must take over as its interval.
        auto strip = CmRef<UFilmStrip>::adopt(new UFilmStrip(patternBitmap(30, 10, placeColor).get(), 3, 1, 40, 0));
        auto image = CmRef<UAnimatedImage>::adopt(new UAnimatedImage(URect(0, 0, 10, 10), strip.get(), 1, nullptr, c.mode));
        auto* animation = dynamic_cast<UFilmStripAnimation*>(image->getAnimation());
        ASSERT_NE(animation, nullptr) << c.mode;
        EXPECT_EQ(animation->getStrip(), strip.get()) << c.mode;
        EXPECT_EQ(animation->getInterval(), 40u) << c.mode;
        EXPECT_EQ(animation->getRepeat(), c.repeat) << c.mode;

        std::vector<std::string> log;
        auto target = cmNew<uctest::LogReceiver>(&log, "");
        image->setEventTarget(target.get());
        auto window = CmRef<UWindow>::adopt(new UWindow(URect(0, 0, 50, 50), 0));
        image->incRef();
        window->addView(image.get());
        image->attached(window.get());
        image->show();
        ASSERT_TRUE(animation->isRunning()) << c.mode;

        std::vector<int32> frames;
        // The limit of eight keeps repeating strips from looping forever. Ticks 4 and 7 both start
        // the strip over, so a strip with repeat 1 that still runs after eight shows that starting
        // over does not use the number up.
        for (int tick = 0; tick < 8 && animation->isRunning(); ++tick) {
            runTicks(animation, 1);
            frames.push_back(animation->getFrame());
        }
        if (c.ends) {
            // Each tick shows a frame and then moves on, so the recorded value runs one ahead. The
            // fourth tick finds 3 past the end, goes back to 0 and ends the run without showing
            // anything.
            EXPECT_EQ(frames, (std::vector<int32>{1, 2, 3, 0})) << c.mode; // the frame to show next
            EXPECT_FALSE(animation->isRunning()) << c.mode;
            EXPECT_EQ(log, (std::vector<std::string>{"AnimationDone"})) << c.mode;
        } else {
            EXPECT_EQ(frames.size(), 8u) << c.mode;
            EXPECT_TRUE(animation->isRunning()) << c.mode;
            EXPECT_TRUE(log.empty()) << c.mode;
        }
        image->removed(window.get());
        EXPECT_FALSE(animation->isRunning()) << c.mode;
        window->removeView(image.get());
    }
}

class CustomImageTest : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        picture = drawtest::tempFilePath("imgview", "dropped.bmp");
        // The 6 by 4 size and the single colour tell this picture apart from the 10 by 10 pattern
        // used as the skin.
        auto dib = CmRef<UDIBitmap>::adopt(new UDIBitmap(UPoint(6, 4), 24));
        dib->fill(UColor(0x204060u));
        auto path = CmRef<FNPath>::adopt(new FNPath(picture.c_str(), FPath::kFile));
        ASSERT_TRUE(dib->saveToFile(path.get(), false, 0));
        broken = drawtest::tempFilePath("imgview", "broken.bmp");
        HANDLE file = CreateFileA(broken.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        // The file starts with the "BM" mark of a bitmap file but has no usable header after it,
        // so it passes as a picture by its name and fails only when it is read.
        WriteFile(file, "BMnonsense", 10, &written, nullptr);
        // The file was opened without sharing, so it must be closed before the view can open it.
        CloseHandle(file);
    }
    void TearDown() override
    {
        DeleteFileA(picture.c_str());
        DeleteFileA(broken.c_str());
        uctest::ControllerFixture::TearDown();
    }
    static CmRef<UDragPack> packOf(const std::string& file)
    {
        auto path = CmRef<FNPath>::adopt(new FNPath(file.c_str(), FPath::kFile));
        return CmRef<UDragPack>::adopt(new UDragPack(path.get(), nullptr, 0));
    }

    std::string picture, broken;
};

TEST_F(CustomImageTest, DroppedPicturesReplaceTheImageAndComeBack)
{
    // The view stores its path under this name. The process id keeps test runs that overlap from
    // finding each other's entry.
    const std::string name = "ImageViewTest" + std::to_string(GetCurrentProcessId());
    auto skin = patternBitmap(10, 10, placeColor);
    auto image = CmRef<UCustomImage>::adopt(new UCustomImage(URect(0, 0, 10, 10), skin.get(), 0, name.c_str()));

    // A type no importer reads is refused; a readable file replaces the picture.
    EXPECT_FALSE(image->acceptsDrag(UPoint(1, 1), packOf(drawtest::tempFilePath("imgview", "notes.txt")).get()));
    // A refused drop answers 0 and an accepted one 2. The text file is not created here, so the
    // refusal has to come from its name.
    EXPECT_EQ(image->onDrop(UPoint(1, 1), packOf(drawtest::tempFilePath("imgview", "notes.txt")).get()), 0);
    EXPECT_TRUE(image->acceptsDrag(UPoint(1, 1), packOf(picture).get()));
    EXPECT_EQ(image->onDrop(UPoint(1, 1), packOf(picture).get()), 2);
    ASSERT_NE(image->getPicture()->getSource(), skin.get());
    EXPECT_EQ(image->getPicture()->getSource()->getWidth(), 6);
    Canvas canvas(16, 16);
    paint(image.get(), canvas, URect(0, 0, 16, 16));
    EXPECT_EQ(canvas.pixel(2, 2), 0x204060u);
    // With style 0 the picture is drawn at its own 6 by 4 size from the corner, and the rest of
    // the 10 by 10 view stays blank.
    EXPECT_EQ(canvas.inked(), URect(0, 0, 6, 4));

    // A file that cannot be read leaves the picture as it is.
    UBitmap* shown = image->getPicture()->getSource();
    // The drop still answers 2, because that depends on the file's type and not on whether it
    // loads. Comparing the pointers afterwards shows that the old picture was not even loaded
    // again.
    EXPECT_EQ(image->onDrop(UPoint(1, 1), packOf(broken).get()), 2);
    EXPECT_EQ(image->getPicture()->getSource(), shown);

    // Leaving the window stores the path; a view of the same name finds it again.
    image->removed(nullptr);
    // Style 1 this time: the stored path belongs to the name, not to the style, and attached() is
    // what loads it.
    auto again = CmRef<UCustomImage>::adopt(new UCustomImage(URect(0, 0, 10, 10), skin.get(), 1, name.c_str()));
    again->attached(nullptr);
    ASSERT_NE(again->getPicturePath(), nullptr);
    EXPECT_EQ(again->getPicture()->getSource()->getWidth(), 6);
    // Scaled to the view.
    Canvas scaled(16, 16);
    paint(again.get(), scaled, URect(0, 0, 16, 16));
    EXPECT_EQ(scaled.inked(), URect(0, 0, 10, 10));
    EXPECT_EQ(scaled.pixel(9, 9), 0x204060u);

    // A skin reload forgets the picture and its stored path.
    UIWizard::getInstance()->notifyListeners();
    EXPECT_EQ(again->getPicture()->getSource(), skin.get());
    EXPECT_EQ(again->getPicturePath(), nullptr);
    // A fresh view of the same name shows that the stored entry itself is gone, not just the path
    // held by the second view.
    auto third = CmRef<UCustomImage>::adopt(new UCustomImage(URect(0, 0, 10, 10), skin.get(), 0, name.c_str()));
    third->attached(nullptr);
    EXPECT_EQ(third->getPicturePath(), nullptr);
    EXPECT_EQ(third->getPicture()->getSource(), skin.get());
    // The name is unique to this process, so no later run would clear the entry away.
    FDefaultPool::instance()->removeDefaults(name.c_str(), 0);
}

TEST(ImageViews, PictureCacheKeepsOneScaledCopy)
{
    auto source = patternBitmap(8, 8, placeColor);
    auto cache = CmRef<UScaledBitmapCache>::adopt(new UScaledBitmapCache(source.get()));
    // Asking for the source's own size gives back the source itself, with no copy made.
    EXPECT_EQ(cache->getScaled(UPoint(8, 8)), source.get());
    UBitmap* big = cache->getScaled(UPoint(16, 12));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->getWidth(), 16);
    EXPECT_EQ(big->getHeight(), 12);
    // The same pointer again shows that the copy is kept between calls and not scaled anew.
    EXPECT_EQ(cache->getScaled(UPoint(16, 12)), big);
    EXPECT_EQ(cache->getScaledSize(), UPoint(16, 12));
}
