/*
 * Checks how a UBitmap draws, masks, greys, blends, copies, rescales and tiles its picture. The
 * tests build small pictures from a colour function, draw them on a Canvas and compare single
 * pixels or the bounds of what was inked. Several tests run twice, with TransparentBlt available
 * and with it hidden, because both drawing paths must give the same picture. The switch between
 * them is static, so those tests keep the value setMsimg32Hidden returns and put it back at the
 * end.
 */
#include "ui/platform/tests/DrawTestSupport.h"

#include "core/CmRef.h"
#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/bitmaps/UDIBitmap.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>

using drawtest::Canvas;
using drawtest::kWhite;

namespace ubitmaptest {

// Written as 0xRRGGBB, the form Canvas::pixel is compared with; a GDI COLORREF holds red in the
// low byte, so GetPixel results are compared with RGB() instead.
const uint32 kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

// A display-compatible bitmap whose pixel (x, y) is colorAt(x, y) (0xRRGGBB).
CmRef<UBitmap> compatibleBitmap(int32 w, int32 h, const std::function<uint32(int32, int32)>& colorAt)
{
    // The colours go into a 24-bit section first, because its rows can be written as plain bytes;
    // the display-compatible bitmap then receives them through a GDI copy.
    auto dib = CmRef<UDIBitmap>::adopt(new UDIBitmap(UPoint(w, h), 24));
    for (int32 y = 0; y < h; ++y)
        for (int32 x = 0; x < w; ++x) {
            // Each pixel takes three bytes, and getRowFromTop hides both the row order in memory
            // and the padding at the end of a row.
            uint8* p = dib->getRowFromTop(y) + x * 3;
            uint32 c = colorAt(x, y);
            // Bytes lie in the order blue, green, red, so kRed (0xFF0000) is stored as 0, 0, 0xFF.
            p[0] = uint8(c);
            p[1] = uint8(c >> 8);
            p[2] = uint8(c >> 16);
        }
    auto bitmap = CmRef<UBitmap>::adopt(new UBitmap(UPoint(w, h)));
    URect whole(0, 0, w, h);
    // Source and destination are the same rectangle, so nothing is scaled and pixel (x, y) keeps
    // its colour exactly.
    bitmap->copyFromBitmap(dib.get(), whole, whole, 0);
    return bitmap;
}

// Equal within 1 in every channel (the software blend rounds down).
bool closeTo(uint32 a, uint32 b)
{
    // The shifts select blue, green and red in turn; bits above the low 24 are not compared.
    for (int32 shift : {0, 8, 16}) {
        // Both channels become signed before the subtraction, so 0x7F against 0x80 gives -1 and
        // not a huge unsigned value.
        int32 d = int32((a >> shift) & 0xFF) - int32((b >> shift) & 0xFF);
        if (d < -1 || d > 1)
            return false;
    }
    return true;
}

// A 4 x 4 red picture whose pixel (1, 1) has the given colour.
CmRef<UBitmap> pictureWithSpot(uint32 spot)
{
    // The spot lies off the centre of the picture, so drawing it upside down or mirrored would
    // move it to row 2 or column 2 and fail the pixel checks.
    return compatibleBitmap(4, 4, [spot](int32 x, int32 y) { return x == 1 && y == 1 ? spot : kRed; });
}

// Counts the change notices it hears.
class Listener : public CmObject
{
public:
    void update(CmObject*, int32 code) override
    {
        // Other codes are let through uncounted, so the tests see change notices alone.
        if (code == 1)
            ++notices;
    }
    int32 notices = 0;
};

} // namespace ubitmaptest

using namespace ubitmaptest;

TEST(UBitmap, WithoutPictureHasNoSizeAndFramesTheDestination)
{
    auto empty = CmRef<UBitmap>::adopt(new UBitmap(UPoint(0, 0)));
    EXPECT_EQ(empty->getHandle(), nullptr);
    EXPECT_EQ(empty->getWidth(), 0);
    EXPECT_EQ(empty->getHeight(), 0);
    EXPECT_EQ(empty->getDepth(), 0);
    // The values start out non-zero to prove that getBounds writes all four sides even when there
    // is no picture.
    URect bounds(1, 2, 3, 4);
    empty->getBounds(bounds);
    EXPECT_EQ(bounds, URect(0, 0, 0, 0));
    EXPECT_EQ(empty->copyRect(URect(0, 0, 2, 2)), nullptr);

    Canvas canvas(16, 16);
    // Drawing without a picture still reports success, and the frame follows the destination
    // rectangle, not the source.
    EXPECT_TRUE(empty->draw(canvas.device.get(), URect(0, 0, 4, 4), URect(2, 3, 8, 9), 0));
    EXPECT_EQ(canvas.inked(), URect(2, 3, 8, 9));
    EXPECT_EQ(canvas.pixel(4, 5), kWhite); // a frame, not a fill
    EXPECT_EQ(canvas.pixel(2, 5), 0u);
}

// Transparent drawing, with TransparentBlt and with the mask drawing that replaces it, unscaled and
// scaled: the key pixels (or white in mode 3 without key) leave the background.
TEST(UBitmap, TransparentDrawingLeavesKeyPixels)
{
    struct Case
    {
        const char* name;
        bool withKey;
        int32 mode;
        int32 scale;
    } cases[] = {
        {"key colour, plain mode", true, 0, 1},  {"key colour, mode 3", true, 3, 1},
        {"mode 3 without key: white", false, 3, 1}, {"key colour, scaled twice", true, 0, 2},
        {"mode 3 without key, scaled three times", false, 3, 3},
    };
    for (bool hidden : {false, true}) {
        // The call returns the previous setting, which is restored after the cases so that later
        // tests find the switch as it was.
        bool was = UBitmap::setMsimg32Hidden(hidden);
        for (const Case& c : cases) {
            std::string name = std::string(c.name) + (hidden ? " (mask drawing)" : " (TransparentBlt)");
            // With a key the spot has the key colour; without one it is white, the colour mode 3
            // treats as transparent.
            CmRef<UBitmap> picture = pictureWithSpot(c.withKey ? kGreen : kWhite);
            if (c.withKey)
                picture->setTransparentColor(UColor(UColor::kGreen));
            Canvas canvas(32, 32);
            // Blue occurs in neither the picture nor the key, so a blue pixel can only be
            // untouched background.
            canvas.clear(kBlue);
            int32 s = c.scale;
            ASSERT_TRUE(picture->draw(canvas.device.get(), URect(0, 0, 4, 4), URect(4, 4, 4 + 4 * s, 4 + 4 * s),
                                      c.mode))
                << name;
            for (int32 y = 0; y < 4 * s; ++y)
                for (int32 x = 0; x < 4 * s; ++x) {
                    // Integer division maps a destination pixel back to its source pixel: at scale
                    // 3, x from 3 to 5 gives 1, so the spot covers a block of 3 x 3.
                    bool spot = x / s == 1 && y / s == 1;
                    EXPECT_EQ(canvas.pixel(4 + x, 4 + y), spot ? kBlue : kRed) << name << " at " << x << "," << y;
                }
            // These two pixels lie diagonally just outside the drawn square and catch a picture
            // that is one pixel too large or misplaced.
            EXPECT_EQ(canvas.pixel(3, 3), kBlue) << name;
            EXPECT_EQ(canvas.pixel(4 + 4 * s, 4 + 4 * s), kBlue) << name;
            // Each case has a fresh picture, so a mask found here was made by this very draw; the
            // TransparentBlt path makes none.
            EXPECT_EQ(picture->getMask() != nullptr, hidden) << name;
        }
        UBitmap::setMsimg32Hidden(was);
    }
}

// Without TransparentBlt the first transparent draw makes the mask and keeps it; setting the key colour
// again keeps it; clearing the key colour drops it, and plain drawing copies every pixel again.
TEST(UBitmap, MaskIsMadeOnceAndDroppedWithTheKeyColour)
{
    // The hidden setting has to come before the first draw, because only the mask path creates the
    // mask this test follows.
    bool was = UBitmap::setMsimg32Hidden(true);
    CmRef<UBitmap> picture = pictureWithSpot(kGreen);
    picture->setTransparentColor(UColor(UColor::kGreen));
    // Setting the key colour alone makes no mask; that waits for the first draw.
    EXPECT_EQ(picture->getMask(), nullptr);
    Canvas canvas(16, 16);
    picture->draw(canvas.device.get(), URect(0, 0, 4, 4), URect(0, 0, 4, 4), 0);
    HBITMAP mask = picture->getMask();
    ASSERT_NE(mask, nullptr);
    picture->draw(canvas.device.get(), URect(0, 0, 4, 4), URect(4, 4, 8, 8), 0);
    EXPECT_EQ(picture->getMask(), mask);
    picture->setTransparentColor(UColor(UColor::kGreen));
    EXPECT_EQ(picture->getMask(), mask);
    picture->clearTransparentColor();
    EXPECT_EQ(picture->getMask(), nullptr);
    EXPECT_FALSE(picture->hasTransparentColor());
    // Clearing removes the two earlier drawings, so the green pixel below must come from the last
    // draw.
    canvas.clear(kBlue);
    picture->draw(canvas.device.get(), URect(0, 0, 4, 4), URect(0, 0, 4, 4), 0);
    EXPECT_EQ(canvas.pixel(1, 1), kGreen);
    UBitmap::setMsimg32Hidden(was);
}

// The mask is built in one bitmap from the pixels of another: holder keeps it, picture only
// supplies the colours.
TEST(UBitmap, KeyColourMaskMarksKeyPixels)
{
    CmRef<UBitmap> picture = pictureWithSpot(kGreen);
    auto holder = CmRef<UBitmap>::adopt(new UBitmap(UPoint(4, 4)));
    holder->createMask(picture.get(), UColor(UColor::kGreen));
    ASSERT_NE(holder->getMask(), nullptr);
    BITMAP info = {};
    GetObjectA(holder->getMask(), sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, 1);
    EXPECT_EQ(info.bmWidth, 4);
    HDC dc = CreateCompatibleDC(nullptr);
    // GetPixel needs the mask selected into a device context; the old bitmap is put back before
    // the context is deleted, so the mask is not left selected.
    HGDIOBJ old = SelectObject(dc, holder->getMask());
    // A set bit, which marks a key pixel, reads as white and a clear bit as black.
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 2, 1), RGB(0, 0, 0));
    SelectObject(dc, old);
    DeleteDC(dc);
}

// Grey rendering: colours become grey; mode 8 and a key colour leave the key pixels out.
TEST(UBitmap, GreyRenderingOfDisabledPictures)
{
    for (bool hidden : {false, true}) {
        bool was = UBitmap::setMsimg32Hidden(hidden);
        CmRef<UBitmap> picture = pictureWithSpot(kWhite);
        Canvas canvas(16, 16);
        canvas.clear(kBlue);
        ASSERT_TRUE(picture->draw(canvas.device.get(), URect(0, 0, 4, 4), URect(0, 0, 4, 4), UBitmap::kGrayMode));
        uint32 grey = canvas.pixel(0, 0);
        // The exact shade is left open; the test only asks that the red has changed.
        EXPECT_NE(grey, kRed) << hidden;
        EXPECT_NE(canvas.pixel(1, 1), kBlue) << hidden; // white is drawn in mode 5
        // The second draw goes to a separate area at (8, 8), so its spot at (9, 9) shows clean
        // blue background if it is left out.
        ASSERT_TRUE(picture->draw(canvas.device.get(), URect(0, 0, 4, 4), URect(8, 8, 12, 12), UBitmap::kGrayMode2));
        EXPECT_TRUE(closeTo(canvas.pixel(9, 9), kBlue)) << hidden; // white is the scheme's transparent colour
        EXPECT_FALSE(closeTo(canvas.pixel(8, 8), kBlue)) << hidden;
        EXPECT_FALSE(closeTo(canvas.pixel(8, 8), kRed)) << hidden;
        UBitmap::setMsimg32Hidden(was);
    }
    UPhysicalDrawDevice::releaseBlendBuffers();
}

// A 32-bit picture blends with its own per-pixel alpha; alpha 0 draws nothing and succeeds.
TEST(UBitmap, AlphaDrawingUsesPerPixelAlpha)
{
    for (bool hidden : {false, true}) {
        bool was = UBitmap::setMsimg32Hidden(hidden);
        auto picture = CmRef<UDIBitmap>::adopt(new UDIBitmap(UPoint(2, 1), 32));
        // The colours are already multiplied by alpha, in the order blue, green, red, alpha. Over
        // white the first pixel gives red 0x80 + 0x7F = 0xFF and blue 0 + 0x7F = 0x7F.
        const uint8 pixels[8] = {0, 0, 0x80, 0x80, 0, 0, 0, 0}; // half-transparent dark red, transparent
        memcpy(picture->getRowFromTop(0), pixels, 8);
        Canvas canvas(8, 8);
        // The draw at alpha 0 comes first, while the canvas is still blank, so one inked pixel
        // would be enough to show a mistake.
        EXPECT_TRUE(picture->drawAlpha(canvas.device.get(), URect(0, 0, 2, 1), URect(0, 0, 2, 1), 0, 4));
        EXPECT_EQ(canvas.countInked(), 0) << hidden;
        EXPECT_TRUE(picture->drawAlpha(canvas.device.get(), URect(0, 0, 2, 1), URect(0, 0, 2, 1), 255, 4));
        uint32 half = canvas.pixel(0, 0);
        EXPECT_NEAR(int32(half >> 16), 0xFF, 2) << hidden;
        EXPECT_NEAR(int32(half & 0xFF), 0x7F, 2) << hidden;
        EXPECT_TRUE(closeTo(canvas.pixel(1, 0), kWhite)) << hidden;
        UBitmap::setMsimg32Hidden(was);
    }
    UPhysicalDrawDevice::releaseBlendBuffers();
}

TEST(UBitmap, CopiesRectanglesAndRescales)
{
    CmRef<UBitmap> picture = compatibleBitmap(4, 2, [](int32 x, int32) { return x < 2 ? kRed : kBlue; });
    picture->setTransparentColor(UColor(UColor::kGreen));
    // Columns 1 and 2 of the source are copied, one red and one blue, so the copy shows whether
    // the rectangle started at the right column. The caller owns the result.
    auto part = CmRef<UBitmap>::adopt(picture->copyRect(URect(1, 0, 3, 2)));
    ASSERT_TRUE(part);
    EXPECT_EQ(part->getWidth(), 2);
    ASSERT_NE(part->getTransparentColor(), nullptr);
    Canvas canvas(16, 16);
    part->draw(canvas.device.get(), URect(0, 0, 2, 2), URect(0, 0, 2, 2), 0);
    EXPECT_EQ(canvas.pixel(0, 0), kRed);
    EXPECT_EQ(canvas.pixel(1, 1), kBlue);

    // The listener joins after the key colour was set, so counting starts at zero: setSize gives
    // the first notice and clearing the key colour the second.
    auto listener = CmRef<Listener>::adopt(new Listener);
    picture->addDependent(listener.get());
    EXPECT_TRUE(picture->setSize(UPoint(8, 4)));
    EXPECT_EQ(picture->getWidth(), 8);
    EXPECT_EQ(picture->getHeight(), 4);
    EXPECT_EQ(listener->notices, 1);
    canvas.clear(kWhite);
    picture->clearTransparentColor();
    EXPECT_EQ(listener->notices, 2);
    picture->draw(canvas.device.get(), URect(0, 0, 8, 4), URect(0, 0, 8, 4), 0);
    EXPECT_EQ(canvas.pixel(0, 0), kRed);
    EXPECT_EQ(canvas.pixel(7, 3), kBlue);
    // The listener was declared after the picture and is destroyed before it, so it leaves the
    // picture's list first.
    picture->removeDependent(listener.get());
}

// Tiling a row 25 pixels wide with a bitmap 10 wide: two whole copies and one of 5 pixels from the
// bitmap's left part; copies outside the clip are skipped.
TEST(UBitmap, TilesRowsColumnsAndAreas)
{
    // Column 0 of the tile is black and the rest red, which makes the start of every copy visible:
    // here at x = 0, 10 and 20.
    CmRef<UBitmap> tile = compatibleBitmap(10, 2, [](int32 x, int32) { return x == 0 ? 0x000000u : kRed; });
    Canvas canvas(40, 40);
    tileBitmapHorizontally(canvas.device.get(), tile.get(), URect(0, 0, 25, 2), URect(0, 0, 40, 40));
    EXPECT_EQ(canvas.pixel(0, 0), 0u);
    EXPECT_EQ(canvas.pixel(10, 1), 0u);
    EXPECT_EQ(canvas.pixel(20, 0), 0u);
    EXPECT_EQ(canvas.pixel(24, 0), kRed);
    EXPECT_EQ(canvas.pixel(25, 0), kWhite);
    EXPECT_EQ(canvas.pixel(21, 2), kWhite);

    canvas.clear(kWhite);
    // The clip from 12 to 14 lies within the second copy. That copy is drawn whole, from 10 to 20,
    // since the clip only decides which copies are drawn and does not cut them.
    tileBitmapHorizontally(canvas.device.get(), tile.get(), URect(0, 0, 25, 2), URect(12, 0, 14, 2));
    EXPECT_EQ(canvas.inked(), URect(10, 0, 20, 2));

    canvas.clear(kWhite);
    CmRef<UBitmap> strip = compatibleBitmap(2, 10, [](int32, int32 y) { return y == 0 ? 0x000000u : kRed; });
    tileBitmapVertically(canvas.device.get(), strip.get(), URect(3, 0, 5, 25), URect(0, 0, 40, 40));
    // The string covers rows 0 to 25: 25 inked rows and one blank row below the area.
    EXPECT_EQ(canvas.column(3, 0, 25), "#########################.");
    EXPECT_EQ(canvas.pixel(3, 10), 0u);
    EXPECT_EQ(canvas.pixel(4, 20), 0u);

    canvas.clear(kWhite);
    // The last row of one pixel gets copies of the tile's whole height, as the row tiling draws them.
    tileBitmap(canvas.device.get(), tile.get(), URect(0, 0, 25, 5), URect(0, 0, 40, 40));
    // Tiles 2 high start at rows 0, 2 and 4, and the last one reaches row 6 although the area ends
    // at 5.
    EXPECT_EQ(canvas.inked(), URect(0, 0, 25, 6));
    EXPECT_EQ(canvas.pixel(10, 4), 0u); // the last row is cut from the tile's top
    canvas.clear(kWhite);
    tileBitmap(canvas.device.get(), tile.get(), URect(0, 0, 25, 9), URect(0, 5, 40, 6));
    // The clip spans row 5 only. The tiles from 4 to 6 cross it and those from 6 to 8 touch its
    // bottom edge; both are drawn, while those starting at 0, 2 and 8 are skipped.
    EXPECT_EQ(canvas.inked(), URect(0, 4, 25, 8));
}

TEST(UBitmap, FittedDrawingCentresOrScales)
{
    CmRef<UBitmap> small = compatibleBitmap(4, 2, [](int32, int32) { return kRed; });
    Canvas canvas(40, 40);
    drawBitmapFitted(canvas.device.get(), small.get(), URect(0, 0, 10, 10), false);
    // The picture fits, so it keeps its size and is centred: (10 - 4) / 2 = 3 across and (10 - 2)
    // / 2 = 4 down.
    EXPECT_EQ(canvas.inked(), URect(3, 4, 7, 6));

    canvas.clear(kWhite);
    drawBitmapFitted(canvas.device.get(), small.get(), URect(0, 0, 10, 10), true);
    EXPECT_EQ(canvas.inked(), URect(0, 2, 10, 7)); // 10 wide, 5 high, moved down by 2

    canvas.clear(kWhite);
    CmRef<UBitmap> tall = compatibleBitmap(2, 8, [](int32, int32) { return kRed; });
    // A picture too large for the box is shrunk even without the scaling flag: 8 high becomes 4, 2
    // wide becomes 1, and (20 - 1) / 2 rounds down to 9.
    drawBitmapFitted(canvas.device.get(), tall.get(), URect(0, 0, 20, 4), false);
    EXPECT_EQ(canvas.inked(), URect(9, 0, 10, 4)); // 1 wide, 4 high, moved right by 9
}
