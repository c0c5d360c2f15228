// Window painting on a real display: the invalid area painted through draw ports, directly or through
// the offscreen, and update suspension batching several changes into one paint.
#include "core/CmRef.h"
#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/windows/UWindowUpdateLock.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/platform/tests/UScreenTestWindow.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace uwindowpainttest {

// Paints its frame in its colour and counts its draws.
class SwatchView : public UView
{
    CM_CLASS_UNREGISTERED(SwatchView, UView)
public:
    SwatchView(const URect& frame, uint32 rgb) : UView(frame), rgb(rgb) {}
    void draw(const URect& update) override
    {
        // Counts calls, not pixels, so a test can tell one combined paint from several.
        ++draws;
        UDrawPort port(this);
        port.setBrush(UBrush(UColor(rgb)));
        // Fills just the part that is asked for; pixels outside it keep the old colour even after
        // rgb has changed.
        port.fillRect(update);
    }
    uint32 rgb;
    int draws = 0;
};

// While it draws, copies the whole window from the window's draw device into its bitmap.
class CopyingView : public UView
{
    CM_CLASS_UNREGISTERED(CopyingView, UView)
public:
    CopyingView(const URect& frame, UBitmap* target) : UView(frame), target(target) {}
    void draw(const URect&) override
    {
        // Filled in by getDrawDevice and not used further, since the copy is made in coordinates
        // of the whole window.
        UPoint offset;
        UWindow* window = getWindow();
        if (UPhysicalDrawDevice* device = window ? window->getDrawDevice(offset) : nullptr)
            target->copyFromDevice(device, URect(0, 0, 120, 80), URect(0, 0, 120, 80), 0);
    }
    // A plain pointer that the view does not own; the test holds the bitmap.
    UBitmap* target;
};

class OnScreenWindowPaint : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        window = cmNew<UWindow>(URect(0, 0, 120, 80), 0u, "paint");
        UBrush back(UColor(0x0000FFu));
        window->setBackground(back);
        // Red on the blue background, so that one pixel tells whether the view or the window
        // painted it.
        swatch = new SwatchView(URect(10, 10, 50, 40), 0xFF0000);
        window->addView(swatch);
        // Shown last, so that the first paint already has the background and the swatch.
        native = uctest::showOnScreen(window.get(), 100, 100, 120, 80);
    }
    void TearDown() override
    {
        // The native window is closed while the UWindow still exists; then the window is released,
        // and the controller goes last.
        uctest::closeOnScreen(window.get(), native);
        window = nullptr;
        uctest::ControllerFixture::TearDown();
    }
    uint32 pixel(int32 x, int32 y) { return uctest::screenPixel(native, x, y); }

    CmRef<UWindow> window;
    SwatchView* swatch = nullptr;
    HWND native = nullptr;
};

} // namespace uwindowpainttest

using namespace uwindowpainttest;

TEST_F(OnScreenWindowPaint, FirstPaintFillsTheBackgroundAndDrawsTheViews)
{
    EXPECT_TRUE(window->getState() & UWindow::kPainted);
    EXPECT_FALSE(window->isDrawingDeferred());
    EXPECT_EQ(pixel(5, 5), 0x0000FFu);
    EXPECT_EQ(pixel(20, 20), 0xFF0000u);
    // The swatch ends at x = 50, so x = 60 shows the background again.
    EXPECT_EQ(pixel(60, 20), 0x0000FFu);
}

TEST_F(OnScreenWindowPaint, BufferedRedrawPaintsOnlyTheInvalidArea)
{
    swatch->rgb = 0x00FF00;
    int before = swatch->draws;
    // Changing rgb alone invalidates nothing. The 10 x 10 square is the only part marked for
    // painting, hence green at (15, 15) and still red at (30, 30).
    EXPECT_TRUE(window->invalidateRect(URect(10, 10, 20, 20)));
    EXPECT_TRUE(window->redraw(true));
    EXPECT_EQ(swatch->draws, before + 1);
    EXPECT_EQ(pixel(15, 15), 0x00FF00u);
    EXPECT_EQ(pixel(30, 30), 0xFF0000u); // outside the invalid area: as it was
    EXPECT_EQ(pixel(5, 5), 0x0000FFu);

    // Without an invalid area nothing is drawn.
    EXPECT_TRUE(window->redraw(true));
    // The count stays where the previous redraw left it, although the call succeeds.
    EXPECT_EQ(swatch->draws, before + 1);
}

TEST_F(OnScreenWindowPaint, UpdateLockBatchesChangesIntoOnePaint)
{
    int before = swatch->draws;
    {
        UWindowUpdateLock lock(window.get());
        swatch->rgb = 0x00FFFF;
        swatch->invalidate();
        EXPECT_FALSE(window->redraw(true)); // redraws wait for the lock's end
        EXPECT_EQ(swatch->draws, before);
        URect moved(60, 10, 100, 40);
        // Invalidates the old place before the frame moves; the call after setFrame does the same
        // for the new place. Without the first one the old swatch could remain on the screen.
        swatch->invalidate();
        swatch->setFrame(moved);
        swatch->invalidate();
        EXPECT_EQ(swatch->draws, before);
    }
    // The lock's destructor has ended the suspension at the closing brace, and the three
    // invalidations come out as one draw.
    EXPECT_EQ(swatch->draws, before + 1);
    EXPECT_EQ(pixel(70, 20), 0x00FFFFu);
}

TEST_F(OnScreenWindowPaint, CopyingFromTheWindowWhileItPaintsTakesOnlyTheUpdateRegion)
{
    auto copy = CmRef<UBitmap>::adopt(new UBitmap(UPoint(120, 80)));
    // Black occurs nowhere in the window, so a pixel that is still black was not copied.
    copy->fill(UColor(0x000000u));
    // The view covers the whole window and asks for all 120 x 80 pixels, so the update region is
    // what limits the copy, not the view's frame.
    window->addView(new CopyingView(URect(0, 0, 120, 80), copy.get()));
    EXPECT_EQ(nullptr, UWindow::getPaintUpdateRegion());
    window->invalidateRect(URect(60, 10, 80, 30));
    EXPECT_TRUE(window->redraw(false));
    EXPECT_EQ(nullptr, UWindow::getPaintUpdateRegion()) << "the region goes when the paint ends";

    auto pixelOf = [&](int32 x, int32 y) {
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        // A bitmap has to be selected into a device context before its pixels can be read, and the
        // old one goes back before the context is deleted so that the bitmap is free for the next
        // call.
        HGDIOBJ old = SelectObject(memory, copy->getHandle());
        uint32 rgb = uctest::rgbOf(GetPixel(memory, x, y));
        SelectObject(memory, old);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
        return rgb;
    };
    EXPECT_EQ(0x0000FFu, pixelOf(65, 15)); // inside the update region: the window's background
    EXPECT_EQ(0x000000u, pixelOf(20, 20)) << "the swatch lies outside the update region";
    // The background at this point is blue on the screen; black shows that it too was left out.
    EXPECT_EQ(0x000000u, pixelOf(100, 60));
}
