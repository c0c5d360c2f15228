/*
 * Draws into UOffscreen objects and checks the result in pixels, return values and change notices.
 * Two kinds are built: one over an area of a window, backed by the one shared bitmap, and one over
 * a caller's UBitmap. Area offscreens compete for that bitmap, so a test must drop one before the
 * next can attach; the CmRef scopes and reset calls do this.
 */
#include "ui/platform/tests/DrawTestSupport.h"

#include "core/CmRef.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/drawing/UOffscreen.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/views/layout/UView.h"

#include <gtest/gtest.h>

#include <windows.h>

using drawtest::Canvas;

namespace offscreentest {

class ChangeCounter : public CmObject
{
public:
    void update(CmObject*, int32 code) override
    {
        // Other codes are ignored, so the count stands for code 1 alone.
        if (code == 1)
            ++notices;
    }
    int32 notices = 0;
};

} // namespace offscreentest

using namespace offscreentest;

// The shared bitmap serves one area offscreen at a time, and only areas inside the screen.
TEST(UOffscreen, SharedBitmapServesAreasInsideTheScreen)
{
    auto window = CmRef<UWindow>::adopt(new UWindow(URect(0, 0, 64, 64), 0));
    int32 screenWidth = GetSystemMetrics(SM_CXSCREEN);
    struct Case
    {
        const char* name;
        // On a screen 1920 wide the second case spans 1910 to 1921, one column too far, and is
        // refused.
        URect area;
        bool attaches;
    } cases[] = {
        {"inside", URect(0, 0, 40, 40), true},
        {"beyond the right edge", URect(screenWidth - 10, 0, screenWidth + 1, 10), false},
        {"empty", URect(5, 5, 5, 5), false},
    };
    recreateSharedOffscreenBitmap();
    for (const Case& c : cases) {
        // Released at the end of the pass, which frees the shared bitmap for the next case.
        auto offscreen = CmRef<UOffscreen>::adopt(new UOffscreen(window.get(), c.area));
        EXPECT_EQ(offscreen->attachSharedBitmap(), c.attaches) << c.name;
        EXPECT_EQ(offscreen->getDC() != nullptr, c.attaches) << c.name;
    }
    auto first = CmRef<UOffscreen>::adopt(new UOffscreen(window.get(), URect(0, 0, 4, 4)));
    auto second = CmRef<UOffscreen>::adopt(new UOffscreen(window.get(), URect(0, 0, 4, 4)));
    // first has made no attach call yet, but constructing it over an area already claimed the
    // bitmap.
    EXPECT_FALSE(second->attachSharedBitmap());
    second.reset();
    EXPECT_TRUE(first->attachSharedBitmap());
    EXPECT_TRUE(first->attachSharedBitmap()); // ready already
    // A window without native window gives nothing to copy from.
    EXPECT_FALSE(first->copyFromWindow());
}

TEST(UOffscreen, CopiesItsAreaToADevice)
{
    auto window = CmRef<UWindow>::adopt(new UWindow(URect(0, 0, 64, 64), 0));
    Canvas canvas(32, 32);
    auto empty = CmRef<UOffscreen>::adopt(new UOffscreen(window.get(), URect(3, 3, 3, 9)));
    // An area of zero width counts as copied, though a null device still fails.
    EXPECT_TRUE(empty->copyToDevice(canvas.device.get(), nullptr, 0));
    EXPECT_FALSE(empty->copyToDevice(nullptr, nullptr, 0));
    EXPECT_EQ(canvas.countInked(), 0);
    empty.reset(); // one area offscreen at a time holds the shared bitmap

    auto area = CmRef<UOffscreen>::adopt(new UOffscreen(window.get(), URect(2, 2, 10, 10)));
    ASSERT_TRUE(area->attachSharedBitmap());
    area->setFillColor(UColor::kBlack);
    area->fillRect(URect(2, 2, 10, 10));
    URect clip(0, 0, 6, 6);
    EXPECT_TRUE(area->copyToDevice(canvas.device.get(), &clip, 0));
    // The clip (0,0,6,6) cuts the area (2,2,10,10) down to this.
    EXPECT_EQ(canvas.inked(), URect(2, 2, 6, 6));
    // Mode 2 combines with XNOR: black over black gives white.
    EXPECT_TRUE(area->copyToDevice(canvas.device.get(), nullptr, 2));
    // The first copy left (3,3) black but did not reach (8,8), which was still white: black over
    // white gives black.
    EXPECT_EQ(canvas.pixel(3, 3), drawtest::kWhite);
    EXPECT_EQ(canvas.pixel(8, 8), drawtest::kBlack);
}

// Drawing into a bitmap through an offscreen tells the bitmap's dependants when the device ends.
TEST(UOffscreen, BitmapOffscreenSignalsTheBitmapWhenItEnds)
{
    auto bitmap = CmRef<UBitmap>::adopt(new UBitmap(UPoint(8, 8)));
    auto counter = CmRef<ChangeCounter>::adopt(new ChangeCounter);
    bitmap->addDependent(counter.get());
    {
        auto offscreen = CmRef<UOffscreen>::adopt(new UOffscreen(bitmap.get()));
        EXPECT_EQ(offscreen->getRect(), URect(0, 0, 8, 8));
        EXPECT_EQ(offscreen->getMinCoordinate(), -5);
        EXPECT_EQ(offscreen->getMaxCoordinate(), 18);
        offscreen->setFillColor(UColor::kBlack);
        offscreen->fillRect(URect(0, 0, 8, 8));
        EXPECT_EQ(counter->notices, 0);
    }
    // Leaving the block released the offscreen, and that sends the one notice.
    EXPECT_EQ(counter->notices, 1);
    bitmap->fill(UColor(UColor::kRed));
    EXPECT_GE(counter->notices, 2);
    // The counter is declared later and so destroyed before the bitmap; the pair is undone while
    // both exist.
    bitmap->removeDependent(counter.get());
}
