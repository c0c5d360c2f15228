// The GDI draw device, seen in the pixels of an offscreen bitmap.
#include "ui/platform/drawing/UDrawPath.h"
#include "ui/platform/drawing/UPolygon.h"
#include "ui/platform/tests/DrawTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using drawtest::Canvas;
using drawtest::kWhite;

namespace {

// Goes through the device's pen position, so afterwards the pen stands at the second point.
void line(UPhysicalDrawDevice& device, int32 x1, int32 y1, int32 x2, int32 y2)
{
    device.moveTo(UPoint(x1, y1));
    device.lineTo(UPoint(x2, y2));
}

// A rectangle laid into the context as the current path, through its transform.
class RectPath : public UDrawPath
{
public:
    explicit RectPath(const URect& rect) : rect(rect) {}
    void build(UPhysicalDrawDevice* device) override
    {
        // Works on a copy because transformRect changes its argument, and one path object is built
        // several times.
        URect r(rect);
        transform.transformRect(r);
        // Between BeginPath and EndPath GDI records the shape instead of drawing it. EndPath then
        // leaves it as the context's current path for the device to fill, stroke or clip with.
        BeginPath(device->getDC());
        Rectangle(device->getDC(), r.left, r.top, r.right, r.bottom);
        EndPath(device->getDC());
    }
    URect rect;
};

} // namespace

TEST(UPhysicalDrawDevice, SolidLinesIncludeTheirLastPixel)
{
    Canvas canvas;
    UPhysicalDrawDevice& device = *canvas.device;
    line(device, 10, 5, 20, 5);
    // The string covers x from 8 to 22 inclusive, so the eleven marks are 10 to 20. GDI's LineTo
    // leaves out the end point; the device has to add it.
    EXPECT_EQ(canvas.row(5, 8, 22), "..###########..");
    canvas.clear(kWhite);
    // Drawn backwards, the last pixel is at the left end and must be there too.
    line(device, 20, 5, 10, 5);
    EXPECT_EQ(canvas.row(5, 8, 22), "..###########..");
    canvas.clear(kWhite);
    line(device, 7, 30, 7, 20);
    EXPECT_EQ(canvas.column(7, 18, 32), "..###########..");
    // The position is the end that was asked for, not one moved by the extra pixel.
    EXPECT_EQ(device.getPenPosition(), UPoint(7, 20));

    // A wide pen is not extended.
    canvas.clear(kWhite);
    UPen wide;
    wide.setWidth(3);
    device.setPen(wide);
    line(device, 10, 5, 20, 5);
    // Ten marks, 10 to 19: the end pixel is missing, as GDI leaves it.
    EXPECT_EQ(canvas.row(5, 8, 22), "..##########...");
}

TEST(UPhysicalDrawDevice, DottedLines)
{
    Canvas canvas;
    UPhysicalDrawDevice& device = *canvas.device;
    UPen dotted;
    dotted.setStyle(UPen::kDotted);
    device.setPen(dotted);
    line(device, -3, 4, 6, 4);
    // Dots fall on every second pixel counted from the start at -3, so on odd x. Those at -3 and
    // -1 lie outside the canvas, which leaves 1, 3 and 5.
    EXPECT_EQ(canvas.row(4, 0, 7), ".#.#.#..");
    EXPECT_EQ(canvas.countInked(), 3);

    // A diagonal runs from its lower-left to its upper-right end.
    canvas.clear(kWhite);
    line(device, 0, 10, 10, 0);
    for (int32 x = 0; x <= 10; ++x)
        EXPECT_EQ(canvas.pixel(x, 10 - x) != kWhite, x % 2 == 0) << x;
    // Even x from 0 to 10 makes six dots.
    EXPECT_EQ(canvas.countInked(), 6);

    // Dots do not take the pen width.
    canvas.clear(kWhite);
    dotted.setWidth(5);
    device.setPen(dotted);
    line(device, 2, 20, 2, 26);
    EXPECT_EQ(canvas.column(2, 19, 27), ".#.#.#.#.");
    // Dots at y 20, 22, 24 and 26. Counting the whole canvas shows that a width of 5 did not spill
    // into neighbouring columns.
    EXPECT_EQ(canvas.countInked(), 4);
}

TEST(UPhysicalDrawDevice, FrameRectColoursItsOutermostInnerPixels)
{
    Canvas canvas;
    // Right and bottom are exclusive, so the frame lies on rows and columns 0 and 9 and leaves 10
    // untouched.
    canvas.device->frameRect(URect(0, 0, 10, 10));
    EXPECT_EQ(canvas.row(0, 0, 10), "##########.");
    EXPECT_EQ(canvas.row(9, 0, 10), "##########.");
    EXPECT_EQ(canvas.row(5, 0, 10), "#........#.");
    EXPECT_EQ(canvas.row(10, 0, 10), "...........");
    canvas.clear(kWhite);
    // Zero width: no frame, not even a line.
    canvas.device->frameRect(URect(5, 5, 5, 9));
    EXPECT_EQ(canvas.countInked(), 0);
}

TEST(UPhysicalDrawDevice, ClipRectangles)
{
    Canvas canvas;
    UPhysicalDrawDevice& device = *canvas.device;
    device.setFillColor(UColor::kBlack);
    device.setClipRect(URect(10, 10, 20, 30));
    device.fillRect(URect(0, 0, 64, 64));
    EXPECT_EQ(canvas.inked(), URect(10, 10, 20, 30));

    // An inverted rectangle is stored with left = right: nothing is drawn.
    device.setClipRect(URect(30, 10, 20, 30));
    URect stored;
    device.getClipRect(stored);
    // The left edge is pulled back to the right one, 30 to 20, while top and bottom stay.
    EXPECT_EQ(stored, URect(20, 10, 20, 30));
    canvas.clear(kWhite);
    // An empty clip makes preparation fail, and the drawing calls below must then leave no pixel,
    // whether they fill, stroke, write text or invert.
    EXPECT_FALSE(device.preparePen());
    device.fillRect(URect(0, 0, 64, 64));
    line(device, 0, 15, 60, 15);
    device.drawString("Text", UPoint(22, 20));
    device.invertRect(URect(0, 0, 64, 64));
    EXPECT_EQ(canvas.countInked(), 0);
}

TEST(UPhysicalDrawDevice, FillsEllipsesPolygonsAndInversion)
{
    Canvas canvas;
    UPhysicalDrawDevice& device = *canvas.device;
    device.setFillColor(UColor::kRed);
    device.setPenColor(UColor::kBlue);
    device.fillEllipse(URect(0, 0, 20, 20));
    uint32 red = 0xFF0000;
    EXPECT_EQ(canvas.pixel(10, 10), red);
    // The rim is the brush colour, not the pen's: no blue pixel at all.
    for (int32 y = 0; y < 20; ++y)
        for (int32 x = 0; x < 20; ++x)
            ASSERT_NE(canvas.pixel(x, y), 0x0000FFu) << x << "," << y;
    // Drawing the rim in the brush colour must not change the pen set on the device.
    EXPECT_EQ(device.getPen().getColor(), UColor(UColor::kBlue));

    canvas.clear(kWhite);
    // The right angle is at (30, 30) and the slanted edge runs where x + y = 80. So (33, 33) with
    // 66 is inside and (48, 48) with 96 is outside.
    UPolygon triangle;
    triangle.addPoint(30, 30);
    triangle.addPoint(50, 30);
    triangle.addPoint(30, 50);
    device.fillPolygon(triangle);
    EXPECT_EQ(canvas.pixel(33, 33), red);
    EXPECT_EQ(canvas.pixel(48, 48), kWhite);
    canvas.clear(kWhite);
    device.framePolygon(triangle);
    EXPECT_EQ(canvas.pixel(33, 33), kWhite); // outline only
    EXPECT_EQ(canvas.pixel(40, 30), 0x0000FFu);
    canvas.clear(kWhite);
    device.drawPolyline(triangle); // open: no closing edge
    EXPECT_EQ(canvas.pixel(40, 30), 0x0000FFu);
    // This point is on the edge from the last point back to the first, which drawPolyline leaves
    // out.
    EXPECT_EQ(canvas.pixel(30, 40), kWhite);

    canvas.clear(kWhite);
    device.invertRect(URect(2, 2, 4, 3));
    // x from 1 to 4 on row 2: the rectangle covers x 2 and 3, and white turns black there.
    EXPECT_EQ(canvas.row(2, 1, 4), ".##.");
    EXPECT_EQ(canvas.pixel(2, 2), 0x000000u);

    // eraseRect fills white whatever the brush.
    canvas.clear(0x123456);
    device.eraseRect(URect(0, 0, 5, 5));
    EXPECT_EQ(canvas.pixel(4, 4), kWhite);
    EXPECT_EQ(canvas.pixel(5, 5), 0x123456u);
}

TEST(UPhysicalDrawDevice, PatternBrushTilesWholeBitmaps)
{
    Canvas canvas;
    CmRef<UDIBitmap> tile = drawtest::solidBitmap(4, 4, 0x00FF00);
    // Rows are counted from the top here, so this is the tile's top left pixel. Its bytes are in
    // the order blue, green, red, and red is 0 already.
    uint8* corner = tile->getRowFromTop(0);
    corner[0] = 0xFF; // blue
    corner[1] = 0;
    UBrush brush(tile.get());
    canvas.device->setBrush(brush);
    canvas.device->fillRect(URect(10, 10, 19, 17));
    // Tiles start at every 4th pixel from the corner and are not cut at the rectangle's edges.
    EXPECT_EQ(canvas.pixel(10, 10), 0x0000FFu);
    EXPECT_EQ(canvas.pixel(14, 14), 0x0000FFu);
    EXPECT_EQ(canvas.pixel(18, 14), 0x0000FFu);
    EXPECT_EQ(canvas.pixel(11, 10), 0x00FF00u);
    // Tiles start at x 10, 14 and 18 and at y 10 and 14. The last ones run on to 22 and 18, past
    // the filled rectangle's 19 and 17.
    EXPECT_EQ(canvas.inked(), URect(10, 10, 22, 18));
}

TEST(UPhysicalDrawDevice, GdiObjectsAreMadeOnlyOnChange)
{
    Canvas canvas;
    UPhysicalDrawDevice& device = *canvas.device;
    HDC dc = device.getDC();
    // The context's own brush, kept to compare with after the release.
    HGDIOBJ original = GetCurrentObject(dc, OBJ_BRUSH);
    device.setFillColor(UColor::kRed);
    ASSERT_TRUE(device.prepareFill());
    HGDIOBJ first = GetCurrentObject(dc, OBJ_BRUSH);
    EXPECT_NE(first, original);
    ASSERT_TRUE(device.prepareFill());
    // Nothing changed in between, so the same GDI brush must still be selected.
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), first);
    device.setFillColor(UColor::kBlue);
    ASSERT_TRUE(device.prepareFill());
    EXPECT_NE(GetCurrentObject(dc, OBJ_BRUSH), first);

    // Released objects give the context its own ones back.
    device.releaseGdiObjects();
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), original);

    // resetState: defaults and an unset cache.
    device.setClipRect(URect(1, 2, 3, 4));
    device.resetState();
    URect clip;
    device.getClipRect(clip);
    EXPECT_EQ(clip, URect(-30000, -30000, 30000, 30000));
    EXPECT_EQ(device.getBrush().getColor(), UColor(UColor::kWhite));
    EXPECT_EQ(device.getBrush().getPatternWord(), 0);
    // No 24-bit colour has this value, so the cache cannot match a real brush colour and the next
    // prepareFill has to make one.
    EXPECT_EQ(device.getStateCache().brushColor, 0xFFFFFFFFu);
}

TEST(UPhysicalDrawDevice, DrawLinesInOneCallOrSegmentBySegment)
{
    // 512 segments are 2048 numbers and 1025 are 4100; the pixels must come out the same way for
    // both counts.
    for (int32 segments : {512, 1025}) {
        Canvas canvas;
        std::vector<int32> coords;
        for (int32 i = 0; i < segments; ++i) {
            // Segments are stacked 60 to a column with columns 3 apart, so none covers another:
            // number 125 lies at x 6, y 5. The last of 1025 starts at x 51, still on the canvas.
            int32 y = i % 60;
            int32 x = (i / 60) * 3;
            coords.insert(coords.end(), {x, y, x + 1, y});
        }
        // The count passed is that of the numbers, four to a segment, not of the segments.
        canvas.device->drawLines(coords.data(), int32(coords.size()));
        for (int32 i = 0; i < segments; ++i) {
            int32 y = i % 60, x = (i / 60) * 3;
            ASSERT_NE(canvas.pixel(x, y), kWhite) << segments << ":" << i;
        }
    }
}

TEST(UPhysicalDrawDevice, TextPlacementAndMeasures)
{
    Canvas canvas(200, 64);
    UPhysicalDrawDevice& device = *canvas.device;
    UFont font(UFont::kGeneva, 16);
    device.setFont(font);

    // Expected measures from the font itself.
    HFONT handle = font.createHandle();
    HDC screen = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(screen, handle);
    SIZE extent;
    GetTextExtentPoint32A(screen, "HIT", 3, &extent);
    TEXTMETRICA metrics;
    GetTextMetricsA(screen, &metrics);
    // The font must leave the context before DeleteObject, which does not delete a selected font.
    SelectObject(screen, old);
    DeleteDC(screen);
    DeleteObject(handle);

    EXPECT_EQ(device.getStringWidth("HIT"), extent.cx);
    // Room for four values is needed, though the test compares just the first three.
    int32 measured[4];
    device.getFontMetrics(measured);
    EXPECT_EQ(measured[0], metrics.tmHeight);
    EXPECT_EQ(measured[1], metrics.tmAscent);
    EXPECT_EQ(measured[2], metrics.tmDescent);
    URect r;
    device.getStringRect("HIT", r);
    EXPECT_EQ(r, URect(0, 0, extent.cx, metrics.tmHeight));

    // Right and bottom: the text ends one pixel plus the inset left of the edge, its base line on it.
    URect box(20, 10, 150, 40);
    // 0x22 asks for right and bottom, 0x11 further down for left and top; the last argument is the
    // inset in pixels.
    device.drawStringInRect("HIT", box, 0x22, 3);
    URect ink = canvas.inked();
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_EQ(ink.bottom, box.bottom); // capitals sit on the base line
    int32 start = box.right - extent.cx - 3 - 1;
    // Glyphs rarely fill their cells to the edge, so the ink is held to a range around the
    // computed start instead of an exact column.
    EXPECT_GE(ink.left, start);
    EXPECT_LE(ink.right, start + extent.cx + 1);
    EXPECT_GT(ink.right, start + extent.cx - 4);

    // Left and top.
    canvas.clear(kWhite);
    device.drawStringInRect("HIT", box, 0x11, 5);
    ink = canvas.inked();
    EXPECT_GE(ink.left, box.left + 5);
    EXPECT_LT(ink.left, box.left + 5 + 4);
    // With top placement the base line lies at the top plus ascent minus descent, not at the full
    // ascent.
    EXPECT_EQ(ink.bottom, box.top + metrics.tmAscent - metrics.tmDescent);

    // A base point beyond the 16-bit range draws nothing and prepares nothing.
    canvas.clear(kWhite);
    // Clears the cache first, so a text colour still unset at the end proves that neither call got
    // as far as preparing.
    device.resetState();
    device.drawString("HIT", UPoint(40000, 30));
    device.drawString(nullptr, UPoint(30, 30));
    EXPECT_EQ(canvas.countInked(), 0);
    EXPECT_EQ(device.getStateCache().textColor, 0xFFFFFFFFu);
}

TEST(UPhysicalDrawDevice, SoftwareBlend)
{
    struct Case
    {
        int32 depth;
        int32 alpha;
        // At alpha 128 over white, red is 65025 >> 8 = 254 and green and blue are 32385 >> 8 =
        // 126, giving 0xFE7E7E. At 255 the formula would give red 254, yet the case expects the
        // source colour unchanged.
        uint32 expected;
    } cases[] = {
        // 24-bit: d * (255 - a) + s * a, shifted by 8.
        {24, 128, uint32((255 * 127 + 0xFF * 128) >> 8) << 16 | uint32((255 * 127) >> 8) << 8 | ((255 * 127) >> 8)},
        {24, 255, 0xFF0000},
    };
    for (const Case& c : cases) {
        Canvas canvas(16, 16);
        CmRef<UDIBitmap> source = CmRef<UDIBitmap>::adopt(new UDIBitmap(UPoint(4, 4), c.depth));
        uint8* bits = source->getBits();
        ASSERT_NE(bits, nullptr);
        for (int32 y = 0; y < 4; ++y)
            for (int32 x = 0; x < 4; ++x) {
                // Three bytes to a pixel, blue first, which fits because both cases use 24 bits.
                // Another depth in the table would need its own stride.
                uint8* p = source->getRowFromTop(y) + x * 3;
                p[0] = 0;
                p[1] = 0;
                p[2] = 0xFF;
            }
        EXPECT_TRUE(UPhysicalDrawDevice::blendBitmap(canvas.device.get(), URect(2, 2, 6, 6), source.get(),
                                                     URect(0, 0, 4, 4), c.alpha));
        EXPECT_EQ(canvas.pixel(3, 3), c.expected) << c.alpha;
        // One pixel outside the target on either side, to catch a blend that runs over its edges.
        EXPECT_EQ(canvas.pixel(1, 1), kWhite);
        EXPECT_EQ(canvas.pixel(6, 6), kWhite);
    }

    // 32-bit premultiplied at full alpha: d * (255 - own) >> 8, plus the source.
    Canvas canvas(16, 16);
    CmRef<UDIBitmap> source = CmRef<UDIBitmap>::adopt(new UDIBitmap(UPoint(2, 1), 32));
    uint8* p = source->getRowFromTop(0);
    const uint8 pixels[8] = {0, 0, 0, 0, 0x20, 0x40, 0x80, 0xFF};
    memcpy(p, pixels, 8);
    EXPECT_TRUE(UPhysicalDrawDevice::blendBitmap(canvas.device.get(), URect(0, 0, 2, 1), source.get(),
                                                 URect(0, 0, 2, 1), 255));
    // The source pixel is wholly transparent, yet white drops by one: 255 * 255 >> 8 = 254. The
    // second pixel has alpha 255, so nothing of the target remains and its own colour comes
    // through.
    EXPECT_EQ(canvas.pixel(0, 0), 0xFEFEFEu);
    EXPECT_EQ(canvas.pixel(1, 0), 0x804020u);
    // A target of zero width is reported as a failure.
    EXPECT_FALSE(UPhysicalDrawDevice::blendBitmap(canvas.device.get(), URect(0, 0, 0, 1), source.get(),
                                                  URect(0, 0, 2, 1), 255));

    // Through the device with the system blend turned off; alpha 0 draws nothing.
    bool was = UBitmap::setMsimg32Hidden(true);
    canvas.clear(kWhite);
    canvas.device->drawBitmapAlpha(source.get(), URect(0, 0, 2, 1), URect(5, 5, 7, 6), 255, 0);
    // The opaque pixel is the second in the source, so it lands at x 5 + 1.
    EXPECT_EQ(canvas.pixel(6, 5), 0x804020u);
    canvas.device->drawBitmapAlpha(source.get(), URect(0, 0, 2, 1), URect(8, 8, 10, 9), 0, 0);
    EXPECT_EQ(canvas.pixel(9, 8), kWhite);
    // The switch is static and outlasts this test, so the earlier value goes back for the tests
    // that follow.
    UBitmap::setMsimg32Hidden(was);
    // The blend buffers belong to the class and not to a device, so destroying the canvas would
    // not give them up.
    UPhysicalDrawDevice::releaseBlendBuffers();
}

TEST(UPhysicalDrawDevice, BitmapsDrawCopiedStretchedAndGrey)
{
    Canvas canvas(32, 32);
    CmRef<UDIBitmap> picture = drawtest::solidBitmap(4, 4, 0xFF0000);
    canvas.device->drawBitmap(picture.get(), UPoint(2, 2), 0);
    EXPECT_EQ(canvas.inked(), URect(2, 2, 6, 6));
    EXPECT_EQ(canvas.pixel(3, 3), 0xFF0000u);

    canvas.clear(kWhite);
    canvas.device->drawBitmapRect(picture.get(), URect(0, 0, 4, 4), URect(10, 10, 18, 18), 0);
    // The 4 by 4 source is doubled and must fill the 8 by 8 target to its edges.
    EXPECT_EQ(canvas.inked(), URect(10, 10, 18, 18));

    canvas.clear(kWhite);
    canvas.device->drawBitmapRect(picture.get(), URect(0, 0, 4, 4), URect(0, 0, 4, 4), UBitmap::kGrayMode);
    uint32 grey = canvas.pixel(1, 1);
    // Equal channels are what makes a grey. The exact shade is left open, apart from not being
    // white.
    EXPECT_EQ(grey >> 16, grey & 0xFF);
    EXPECT_EQ((grey >> 8) & 0xFF, grey & 0xFF);
    EXPECT_NE(grey, kWhite);

    canvas.clear(kWhite);
    // A null bitmap is accepted and draws nothing.
    canvas.device->drawBitmap(nullptr, UPoint(0, 0), 0);
    EXPECT_EQ(canvas.countInked(), 0);
}

TEST(UPhysicalDrawDevice, PathsStrokeFillAndClip)
{
    Canvas canvas;
    UPhysicalDrawDevice& device = *canvas.device;
    RectPath path(URect(10, 10, 20, 20));
    device.setFillColor(UColor::kBlack);
    // The device calls build again for each use of the path, so the same object serves filling,
    // stroking and clipping.
    device.fillPath(&path, true);
    EXPECT_EQ(canvas.pixel(15, 15), 0u);
    canvas.clear(kWhite);
    device.strokePath(&path, true);
    EXPECT_EQ(canvas.pixel(15, 15), kWhite);
    // On the left edge, where the outline runs; the middle stays white.
    EXPECT_EQ(canvas.pixel(10, 15), 0u);

    // The path's region clips what follows while the clip rectangle stays as it was.
    canvas.clear(kWhite);
    device.clipToPath(&path);
    // Covers the whole canvas, so whatever keeps ink out of the rest is the path's region.
    device.fillRect(URect(0, 0, 64, 64));
    URect ink = canvas.inked();
    // Needed before the next check: an empty ink rectangle would say nothing about the clip.
    EXPECT_FALSE(ink.isEmpty());
    EXPECT_TRUE(URect(10, 10, 20, 20).rectInside(ink));
}
