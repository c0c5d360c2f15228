// The scheme's standard parts drawn into a real window, checked in pixels computed from the scheme's own
// colours and metrics. The scheme under test takes them from a small test skin that gives every colour key
// a colour of its own, so that a pixel tells which pen or brush drew it.
#include "core/CmRef.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/platform/tests/UScreenTestWindow.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/files/UIDescriptionReader.h"
#include "ui/skin/schemes/UScheme.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>

namespace uschemedrawtest {

// The low byte is 0x40, while keyColor always ends in 0x11, so a pixel that nothing painted cannot
// be mistaken for a key's colour.
const uint32 kBackground = 0x203040;

// The high digit cycles through 1 to 15 and the index itself starts at bit 11, so two keys never
// share a colour while the index stays below 512. Index 1 gives 0x200000 + 0x800 + 0x11 =
// 0x200811; index 15 has the high digit of index 0 again, yet comes out as 0x107811 against
// 0x100011. The constant 0x11 at the end also keeps the keys apart from the literal colours used
// below, such as 0x00C000 and 0xFF0000.
uint32 keyColor(int32 index) { return 0x100000u * uint32(1 + index % 15) + 0x000800u * uint32(index) + 0x11u; }

// Draws whatever the test asks on its paint.
class CanvasView : public UView
{
    CM_CLASS_UNREGISTERED(CanvasView, UView)
public:
    explicit CanvasView(const URect& frame) : UView(frame) {}
    void draw(const URect& update) override
    {
        UDrawPort port(this);
        // Filling first wipes the previous drawing from the update area. Without it, a probe that
        // expects the background could hit what an earlier paint call in the same test left
        // behind.
        port.setBrush(UBrush(UColor(kBackground)));
        port.fillRect(update);
        if (paint)
            paint(port);
    }
    // Empty until the fixture's paint() sets it, which is why draw checks it: the window can be
    // drawn while it is first being shown.
    std::function<void(UDrawPort&)> paint;
};

// SetUp builds the skinned scheme and puts a canvas into a shown window, paint() runs a drawing
// function on that canvas, and expectPixels() reads the result back through the native handle. The
// canvas starts at (0, 0) and covers the window's 200 by 120, so the rectangles given to the
// scheme and the probed points share one coordinate system.
class OnScreenSchemeDrawing : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        scheme = CmRef<UScheme>::adopt(new UScheme());
        scheme->initColors();
        scheme->initFonts();
        // Runs after initColors and initFonts, so that the skin's values replace the initial ones.
        applyTestSkin();

        window = cmNew<UWindow>(URect(0, 0, 200, 120), 0u, "scheme");
        canvas = new CanvasView(URect(0, 0, 200, 120));
        window->addView(canvas);
        native = uctest::showOnScreen(window.get(), 60, 60, 200, 120);
    }
    // The test skin's scheme: every colour key a colour of its own, and two metrics of its own.
    void applyTestSkin()
    {
        std::string text = "<skin><scheme>";
        for (int32 i = 0; i < UScheme::kColorCount; ++i) {
            // Just large enough: "#", six hex digits and the terminating zero. keyColor must
            // therefore stay within 24 bits, or snprintf would cut the value short.
            char value[8];
            std::snprintf(value, sizeof value, "#%06X", unsigned(keyColor(i)));
            text += std::string("<color name=\"") + UScheme::colorName(i) + "\" value=\"" + value + "\"/>";
        }
        text += "<size name=\"scrollbarwidth\" value=\"7\"/><size name=\"margin\" value=\"6\"/></scheme></skin>";
        // The skin is applied to whichever scheme is the default, so the test scheme takes that
        // place for the duration of the parse and the earlier default is put back afterwards.
        CmRef<UScheme> saved(UScheme::getDefault());
        UScheme::setDefault(scheme);
        UIDescriptionReader reader(text.c_str(), int32(text.size()));
        // An EXPECT rather than an ASSERT, because an ASSERT would return from here at once and
        // leave the test scheme installed as the default for the tests that follow.
        EXPECT_TRUE(reader.parse(nullptr));
        CmRef<UIDescription> description = CmRef<UIDescription>::adopt(reader.take(false));
        description->applySchemeToDefault(false); // as a loader applies a description read whole
        UScheme::setDefault(saved);
        // Checked last, when the earlier default is already back, so a failure here leaves no
        // global state changed.
        ASSERT_TRUE(scheme->isSkinDefined());
    }
    void TearDown() override
    {
        // Closing needs both the window and its native handle, so it comes before the references
        // are dropped. The base fixture is torn down last, the reverse of SetUp.
        uctest::closeOnScreen(window.get(), native);
        window = nullptr;
        scheme = nullptr;
        uctest::ControllerFixture::TearDown();
    }
    // The function stays on the canvas until the next call replaces it, so a further redraw of the
    // window repeats the same drawing. Tests read pixels as soon as this returns and so depend on
    // redraw having painted by then.
    void paint(std::function<void(UDrawPort&)> what)
    {
        canvas->paint = std::move(what);
        window->invalidateRect(URect(0, 0, 200, 120));
        window->redraw(false);
    }
    uint32 pixel(int32 x, int32 y) { return uctest::screenPixel(native, x, y); }
    struct Probe
    {
        int32 x, y;
        uint32 rgb;
    };
    // Uses EXPECT, so one wrong pixel does not hide the others; the label and the coordinates in
    // the message tell which edge failed.
    void expectPixels(const char* what, std::initializer_list<Probe> probes)
    {
        for (const Probe& p : probes)
            EXPECT_EQ(pixel(p.x, p.y), p.rgb) << what << " at (" << p.x << ", " << p.y << ")";
    }

    CmRef<UScheme> scheme;
    CmRef<UWindow> window;
    // Handed to the window with addView and not deleted here; kept so that paint() can reach its
    // drawing function.
    CanvasView* canvas = nullptr;
    HWND native = nullptr;
};

} // namespace uschemedrawtest

using namespace uschemedrawtest;

TEST_F(OnScreenSchemeDrawing, FieldFramesWithAndWithoutTheCutCorner)
{
    // Right and bottom are exclusive: the last column is 69 and the last row 49, and x = 70
    // already lies outside. The frame is two pixels thick, so 10 and 69 probe the outer ring and
    // 11 and 68 the inner one. The middle stays in the background colour because part 0 has no
    // fill.
    const URect r(10, 10, 70, 50);
    const uint32 top = keyColor(UScheme::kColorFrameTop), bottom = keyColor(UScheme::kColorFrameBottom),
                 frame = keyColor(UScheme::kColorFrame);
    paint([&](UDrawPort& port) { scheme->drawPart(port, r, 0); });
    expectPixels("field", {{10, 30, bottom}, {40, 10, bottom}, {69, 30, top}, {40, 49, top}, {11, 30, frame},
                           {40, 11, frame}, {68, 30, bottom}, {40, 48, bottom}, {40, 30, kBackground},
                           {69, 49, top}, {70, 30, kBackground}});

    // The size of the cut corner. With the test skin's 7, the right edge ends at y = 49 - 7 = 42,
    // the cut's horizontal edge runs along y = 42 and its vertical edge along x = 69 - 7 = 62,
    // with the inner line beside it at x = 61.
    const int32 m = scheme->getMetric(UScheme::kMetricScrollBarWidth);
    paint([&](UDrawPort& port) { scheme->drawPart(port, r, 1); });
    expectPixels("field with the corner cut",
                 {{69, 49 - m, top},       // the right edge stops above the corner
                  {69, 48, kBackground},   // the corner square stays free
                  {64, 46, kBackground},
                  {69 - m, 45, top},       // the cut's vertical edge
                  {66, 49 - m, top},       // the cut's horizontal edge
                  {30, 49, top},
                  {30, 48, bottom},
                  {68 - m, 45, bottom},
                  {11, 30, frame}});
}

TEST_F(OnScreenSchemeDrawing, PartsOutsideTheTableDrawNothing)
{
    // Values on both sides of the part numbers that draw: an unknown part is still answered with
    // true.
    for (int32 part : {-4, 18, 1000}) {
        bool answered = false;
        paint([&](UDrawPort& port) {
            // A brush unlike the background, so that a part wrongly filled with the port's brush
            // would show up as white.
            port.setBrush(UBrush(UColor(0xFFFFFFu)));
            answered = scheme->drawPart(port, URect(10, 10, 60, 40), part);
        });
        EXPECT_TRUE(answered);
        expectPixels("no part", {{10, 10, kBackground}, {30, 25, kBackground}, {59, 39, kBackground}});
    }
    // -1 fills and -3 frames with the port's own brush and pen.
    paint([&](UDrawPort& port) {
        port.setBrush(UBrush(UColor(0xFFFFFFu)));
        scheme->drawPart(port, URect(10, 10, 60, 40), -1);
        port.setPen(UPen(UColor(0x00FF00u)));
        scheme->drawPart(port, URect(80, 10, 120, 40), -3);
    });
    // The point (119, 39) is the last pixel inside the second rectangle, so the pen's frame stays
    // within its bounds, and (100, 25) shows that -3 leaves the middle unfilled.
    expectPixels("port's own", {{30, 25, 0xFFFFFFu}, {80, 20, 0x00FF00u}, {119, 39, 0x00FF00u}, {100, 25, kBackground}});
}

TEST_F(OnScreenSchemeDrawing, ButtonsAndBoxesInTheirPensAndBrushes)
{
    struct Case
    {
        int32 part;
        uint32 face, outerTopLeft, outerBottomRight, innerTopLeft, innerBottomRight;
    };
    // Part 5 reverses part 4: the dark pens move to the top left and the light ones to the bottom
    // right. Part 6 has the edges of 5 on the highlighted face, and part 9 is part 4 with its two
    // light pens exchanged. Parts 7 and 8 have the frame of field part 0, but fill the middle.
    const Case cases[] = {
        {4, keyColor(UScheme::kColorButtonFace), keyColor(UScheme::kColorButtonTop2),
         keyColor(UScheme::kColorButtonBottom2), keyColor(UScheme::kColorButtonTop), keyColor(UScheme::kColorButtonBottom)},
        {5, keyColor(UScheme::kColorButtonFace), keyColor(UScheme::kColorButtonBottom),
         keyColor(UScheme::kColorButtonTop2), keyColor(UScheme::kColorButtonBottom2), keyColor(UScheme::kColorButtonTop)},
        {6, keyColor(UScheme::kColorButtonHilight), keyColor(UScheme::kColorButtonBottom),
         keyColor(UScheme::kColorButtonTop2), keyColor(UScheme::kColorButtonBottom2), keyColor(UScheme::kColorButtonTop)},
        {9, keyColor(UScheme::kColorButtonFace), keyColor(UScheme::kColorButtonTop),
         keyColor(UScheme::kColorButtonBottom2), keyColor(UScheme::kColorButtonTop2), keyColor(UScheme::kColorButtonBottom)},
        {7, keyColor(UScheme::kColorDataFieldBack), keyColor(UScheme::kColorFrameBottom),
         keyColor(UScheme::kColorFrameTop), keyColor(UScheme::kColorFrame), keyColor(UScheme::kColorFrameBottom)},
        {8, keyColor(UScheme::kColorDialogBack), keyColor(UScheme::kColorFrameBottom),
         keyColor(UScheme::kColorFrameTop), keyColor(UScheme::kColorFrame), keyColor(UScheme::kColorFrameBottom)},
    };
    const URect r(20, 20, 80, 60);
    for (const Case& c : cases) {
        paint([&](UDrawPort& port) { scheme->drawPart(port, r, c.part); });
        std::string what = "part " + std::to_string(c.part);
        expectPixels(what.c_str(), {{50, 40, c.face}, {20, 40, c.outerTopLeft}, {50, 20, c.outerTopLeft},
                                    {79, 40, c.outerBottomRight}, {50, 59, c.outerBottomRight},
                                    {21, 40, c.innerTopLeft}, {50, 21, c.innerTopLeft},
                                    {78, 40, c.innerBottomRight}, {50, 58, c.innerBottomRight}});
    }
    // The flat box: face and one frame in "buttonbottom2".
    paint([&](UDrawPort& port) { scheme->drawPart(port, r, 10); });
    const uint32 edge = keyColor(UScheme::kColorButtonBottom2);
    // The pixel at (21, 40) already shows the face, which proves that this frame is one pixel
    // thick where the boxes above have two.
    expectPixels("flat box", {{50, 40, keyColor(UScheme::kColorButtonFace)}, {20, 40, edge}, {79, 40, edge},
                              {50, 20, edge}, {50, 59, edge}, {21, 40, keyColor(UScheme::kColorButtonFace)}});
}

TEST_F(OnScreenSchemeDrawing, GroupBoxTitlesLowerTheTopEdge)
{
    const char* title = "Group";
    URect text;
    // Measured in the scheme's label font, since the position of the top edge follows from the
    // title's height. With a height of 14, part 2 would have its edge at 10 + 18 / 2 = 19 and part
    // 3 at 10 + 14 / 2 = 17.
    UDrawPort::measureStringRect(scheme->getFont(UScheme::kFontLabel), title, text);
    const int32 h = text.getHeight();
    ASSERT_GT(h, 4);
    const URect r(10, 10, 190, 110);
    const uint32 top = keyColor(UScheme::kColorFrameTop), bottom = keyColor(UScheme::kColorFrameBottom);

    paint([&](UDrawPort& port) { scheme->drawPart(port, r, 2, title); });
    const int32 edge = 10 + (h + 4) / 2;
    // The top edge is probed at x = 180, to the right of the short title. The last probe lies one
    // pixel inside the title's own back; its 6 is the "margin" size from the test skin and has to
    // change together with it.
    expectPixels("group box", {{180, edge, top}, {180, edge - 1, kBackground}, {10, 60, top}, {189, 60, bottom},
                               {100, 109, bottom}, {180, edge + 1, kBackground},
                               {10 + 6 + 1, 10 + 1, keyColor(UScheme::kColorDialogBack)}});

    paint([&](UDrawPort& port) { scheme->drawPart(port, r, 3, title); });
    const int32 etched = 10 + h / 2;
    // An etched edge is a pair of lines, the second in the lighter role: on the left 10 and 11, on
    // the right 188 and 189, with the same order of colours on both sides.
    expectPixels("etched group box", {{180, etched, bottom}, {180, etched + 1, top}, {180, etched - 1, kBackground},
                                      {10, 60, bottom}, {11, 60, top}, {188, 60, bottom}, {189, 60, top}});

    // Parts 11 and 12 are the group box without a title: the edge stays at the top.
    for (int32 part : {11, 12}) {
        paint([&](UDrawPort& port) { scheme->drawPart(port, r, part, title); });
        expectPixels("group frame", {{100, 10, top}, {100, 11, kBackground}, {189, 60, bottom}});
    }
}

TEST_F(OnScreenSchemeDrawing, ProgressBarFillsUpToTheFraction)
{
    const URect r(10, 10, 110, 30);
    const UBrush bar(UColor(0x00C000u));
    const uint32 back = keyColor(UScheme::kColorDataFieldBack), window = keyColor(UScheme::kColorWindowBack);
    struct Case
    {
        float fraction;
        int32 x;
        uint32 leftOfX, atX;
    };
    // The bar is 100 pixels wide from x = 10, so 0.5 fills up to 59 and x = 60 is the first pixel
    // of the back. At 0 the back starts at 10 and there is nothing to its left, so that 0u is
    // never compared. A negative fraction shows the window's back throughout.
    const Case cases[] = {{0.5f, 60, 0x00C000u, back}, {0.0f, 10, 0u, back}, {1.0f, 109, 0x00C000u, 0x00C000u},
                          {-0.5f, 60, window, window}};
    for (const Case& c : cases) {
        paint([&](UDrawPort& port) {
            scheme->drawProgressBarStyled(port, r, c.fraction, nullptr, bar, scheme->getFont(UScheme::kFontData));
        });
        std::string what = "fraction " + std::to_string(c.fraction);
        if (c.x > 10)
            expectPixels(what.c_str(), {{c.x - 1, 20, c.leftOfX}, {10, 20, c.leftOfX}});
        expectPixels(what.c_str(), {{c.x, 20, c.atX}, {109, 29, c.fraction >= 1.0f ? 0x00C000u : c.atX}});
    }
    // The plain progress bar fills with the named colour blue.
    paint([&](UDrawPort& port) { scheme->drawProgressBar(port, r, 0.25f, nullptr); });
    // A quarter of 100 pixels ends at x = 35, between the two probes.
    expectPixels("plain bar", {{20, 20, UColor(UColor::kBlue).getRGB()}, {40, 20, back}});
}

TEST_F(OnScreenSchemeDrawing, SeparatorsTabsAndMarks)
{
    const uint32 top = keyColor(UScheme::kColorFrameTop), bottom = keyColor(UScheme::kColorFrameBottom);
    paint([&](UDrawPort& port) {
        scheme->drawPart(port, URect(10, 10, 90, 14), 17);
        // A tall rectangle gets vertical lines at x = 120 and 121, where the wide one above gets
        // horizontal lines at y = 10 and 11. The remaining two pixels of the thickness stay
        // untouched.
        scheme->drawSeparator(port, URect(120, 10, 124, 90));
    });
    expectPixels("separators", {{50, 10, top}, {50, 11, bottom}, {50, 12, kBackground}, {120, 50, top},
                                {121, 50, bottom}, {122, 50, kBackground}});

    const uint32 top2 = keyColor(UScheme::kColorButtonTop2), shade = keyColor(UScheme::kColorButtonBottom),
                 shade2 = keyColor(UScheme::kColorButtonBottom2), back = keyColor(UScheme::kColorWindowBack);
    // Both parts share their left, top and right edges. They differ at the bottom, where 13 stays
    // open and 14 has a light line in row 48.
    for (int32 part : {13, 14}) {
        paint([&](UDrawPort& port) { scheme->drawPart(port, URect(20, 20, 80, 50), part); });
        std::string what = "top tab " + std::to_string(part);
        expectPixels(what.c_str(), {{20, 35, top2}, {50, 20, top2}, {21, 21, top2}, {78, 35, shade}, {79, 35, shade2},
                                    {50, 40, back}, {50, 48, part == 13 ? back : top2}});
    }
    // The mirror case: the two dark lines lie at the bottom, in rows 48 and 49, and the upper side
    // is open for 15 but closed by two lines for 16.
    for (int32 part : {15, 16}) {
        paint([&](UDrawPort& port) { scheme->drawPart(port, URect(20, 20, 80, 50), part); });
        std::string what = "bottom tab " + std::to_string(part);
        expectPixels(what.c_str(), {{20, 35, top2}, {50, 49, shade2}, {79, 35, shade2}, {50, 48, shade},
                                    {78, 35, shade}, {50, 20, part == 15 ? back : shade},
                                    {50, 21, part == 15 ? back : shade2}});
    }

    paint([&](UDrawPort& port) { scheme->drawCheckMark(port, URect(10, 10, 27, 27), UColor(0xFF0000u)); });
    // x0 = 10 + (17 - 7) / 2 = 15, y0 = 15: the strokes pass (15, 17..19) and (17, 19..21).
    expectPixels("check mark", {{15, 17, 0xFF0000u}, {15, 19, 0xFF0000u}, {17, 21, 0xFF0000u}, {15, 16, kBackground},
                                {21, 15, 0xFF0000u}});

    // The box of 16 is centred in the 30 pixel square: 10 + (30 - 16) / 2 = 17, and 17 + 16 = 33,
    // so its last pixel is 32.
    paint([&](UDrawPort& port) { scheme->drawCrossBox(port, URect(10, 10, 40, 40), false, UColor(0xFF0000u), 16); });
    // The box is (17, 17, 33, 33).
    expectPixels("cross box", {{17, 25, UColor(UColor::kGray90).getRGB()}, {25, 25, keyColor(UScheme::kColorListBack)},
                               {16, 25, kBackground}, {32, 32, UColor(UColor::kGray90).getRGB()}});
    paint([&](UDrawPort& port) { scheme->drawCrossBox(port, URect(10, 10, 40, 40), true, UColor(0xFF0000u), 16); });
    // The strokes cross at the centre, 17 + 8 = 25. Five rows higher they have moved apart, and x
    // = 25 shows the back between them.
    expectPixels("checked cross box", {{25, 25, 0xFF0000u}, {25, 20, keyColor(UScheme::kColorListBack)}});
}

TEST_F(OnScreenSchemeDrawing, BevelsAndFramesSwapTheirPens)
{
    const URect r(20, 20, 60, 50);
    const uint32 top2 = keyColor(UScheme::kColorButtonTop2), shade = keyColor(UScheme::kColorButtonBottom);
    // The flag means the opposite of drawFrame's: false is raised here, true is raised there. The
    // extents differ as well, since a bevel draws its right and bottom lines on x = 60 and y = 50,
    // the rectangle's own limits, while a frame ends at 59 and 49.
    paint([&](UDrawPort& port) { scheme->drawBevel(port, r, false); });
    expectPixels("raised bevel", {{20, 30, top2}, {40, 20, top2}, {60, 30, shade}, {40, 50, shade}, {40, 30, kBackground}});
    paint([&](UDrawPort& port) { scheme->drawBevel(port, r, true); });
    expectPixels("sunken bevel", {{20, 30, shade}, {40, 20, shade}, {60, 30, top2}, {40, 50, top2}});

    const uint32 top = keyColor(UScheme::kColorFrameTop), bottom = keyColor(UScheme::kColorFrameBottom);
    paint([&](UDrawPort& port) { scheme->drawFrame(port, r, true); });
    expectPixels("raised frame", {{20, 30, top}, {40, 20, top}, {59, 30, bottom}, {40, 49, bottom}});
    paint([&](UDrawPort& port) { scheme->drawFrame(port, r, false); });
    expectPixels("sunken frame", {{20, 30, bottom}, {40, 20, bottom}, {59, 30, top}, {40, 49, top}});
}
