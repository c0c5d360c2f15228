// Views draw through ports in their own coordinates: offsets, scales, clipping to the visible part,
// parent coordinates and double buffering, seen on an offscreen that stands for the window's screen.
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/tests/DrawTestSupport.h"
#include "ui/skin/schemes/UScheme.h"

#include <gtest/gtest.h>

using drawtest::Canvas;
using drawtest::kWhite;

namespace {

// A window without a native window whose views draw on a canvas.
struct PortFixture
{
    // adopt takes over the reference that the new window starts with and adds none, so this CmRef
    // is what the fixture holds the window by.
    PortFixture() : window(CmRef<UWindow>::adopt(new UWindow(URect(0, 0, 64, 64), 0)))
    {
        window->setDrawDevice(canvas.device.get());
    }
    // The body runs before any member is destroyed, and the members then go in reverse order,
    // window first and canvas last. The window is therefore already off the canvas's device when
    // the two are torn down.
    ~PortFixture() { window->setDrawDevice(nullptr); }

    // The frame is in the parent's coordinates. Callers get a plain pointer and never release it:
    // the view is handed to its parent and is used only while the fixture lives.
    UView* addView(UView* parent, const URect& frame)
    {
        auto view = new UView(frame);
        parent->addView(view);
        return view;
    }

    Canvas canvas;
    CmRef<UWindow> window;
};

// A window that draws in a scheme of its own (as dialogs do).
class SchemedWindow : public UWindow
{
    CM_CLASS_UNREGISTERED(SchemedWindow, UWindow)
public:
    // The member takes a reference of its own, so a caller may pass the pointer of a temporary
    // CmRef, as the erase test below does.
    SchemedWindow(const URect& frame, UScheme* scheme) : UWindow(frame, 0), scheme(scheme) {}
    UScheme* getScheme() const override { return scheme.get(); }

private:
    CmRef<UScheme> scheme;
};

// A scheme of the system's colours whose window background is the colour.
CmRef<UScheme> schemeWithWindowBack(uint32 rgb)
{
    auto scheme = CmRef<UScheme>::adopt(new UScheme());
    // The system's colours are filled in first, so that the single colour set next is the one that
    // stays.
    scheme->initColors();
    scheme->setColor(UScheme::kColorWindowBack, UColor(rgb));
    return scheme;
}

// A view whose content lies two pixels inside its frame.
class BorderedView : public UView
{
    CM_CLASS_UNREGISTERED(BorderedView, UView)
public:
    // A virtual call made inside UView's constructor cannot reach an override in a derived class,
    // so syncSize has to be called again here for the inset to take effect.
    explicit BorderedView(const URect& frame) : UView(frame) { syncSize(); }
    // size holds the content's rectangle relative to the frame's corner. A frame of (10, 20, 40,
    // 50) is 30 by 30, which gives (2, 2, 28, 28) and puts the content's corner at (12, 22) in the
    // window.
    void syncSize() override { size.set(2, 2, frame.getWidth() - 2, frame.getHeight() - 2); }
};

} // namespace

// The border shows the difference between the two coordinate systems. Local (0, 0) adds the
// frame's corner and the inset, 10 + 2 and 20 + 2. In parent coordinates the window's origin
// counts, so (10, 20) stays (10, 20) on the device.
TEST(UDrawPort, ParentCoordinatesReachTheBorderOfAnInsetView)
{
    PortFixture f;
    auto view = new BorderedView(URect(10, 20, 40, 50));
    f.window->addView(view);
    UDrawPort port(view);
    port.moveTo(UPoint(0, 0));
    EXPECT_EQ(f.canvas.device->getPenPosition(), UPoint(12, 22)); // the content's corner
    port.useParentCoordinates();
    port.moveTo(UPoint(10, 20));
    EXPECT_EQ(f.canvas.device->getPenPosition(), UPoint(10, 20)); // the frame's corner
    port.setFillColor(UColor::kBlack);
    port.fillRect(URect(0, 0, 64, 64)); // clipped to the whole frame, border included
    EXPECT_EQ(f.canvas.inked(), URect(10, 20, 40, 50));
    // Switching back brings the inset offset back as it was: (0, 0) lands on (12, 22) again, so
    // the switches do not add up.
    port.useLocalCoordinates();
    port.moveTo(UPoint(0, 0));
    EXPECT_EQ(f.canvas.device->getPenPosition(), UPoint(12, 22));
}

TEST(UDrawPort, MapsAViewsCoordinatesIntoTheDevice)
{
    PortFixture f;
    UView* view = f.addView(f.window.get(), URect(10, 20, 40, 50));
    UDrawPort port(view);
    // Drawing a line leaves the pen at its end point, and the device reports that point in its own
    // coordinates: (0, 0) plus the view's corner.
    port.lineTo(UPoint(0, 0));
    EXPECT_EQ(f.canvas.device->getPenPosition(), UPoint(10, 20));
    // A relative move must not get the view's offset a second time: 10 + 3 and 20 + 4.
    port.moveBy(UPoint(3, 4));
    EXPECT_EQ(f.canvas.device->getPenPosition(), UPoint(13, 24));
    port.useParentCoordinates();
    port.moveTo(UPoint(10, 20));
    EXPECT_EQ(f.canvas.device->getPenPosition(), UPoint(10, 20));
    port.useLocalCoordinates();
    port.moveTo(UPoint(1, 1));
    EXPECT_EQ(f.canvas.device->getPenPosition(), UPoint(11, 21));

    // drawLines maps the caller's array in place.
    int32 coords[4] = {0, 0, 5, 0};
    // The count is the number of integers, not of points: 4 values make the two points (0, 0) and
    // (5, 0), which become (10, 20) and (15, 20). A caller that needs its own coordinates
    // afterwards has to keep a copy.
    port.drawLines(coords, 4);
    EXPECT_EQ(coords[0], 10);
    EXPECT_EQ(coords[1], 20);
    EXPECT_EQ(coords[2], 15);
    // The text covers columns 9 to 16 with both ends included: one blank, ink in columns 10 to 14,
    // then two blanks.
    EXPECT_EQ(f.canvas.row(20, 9, 16), ".#####.."); // segments end before their last point
}

TEST(UDrawPort, ClipsToTheVisiblePartOfTheView)
{
    PortFixture f;
    UView* view = f.addView(f.window.get(), URect(10, 10, 30, 30));
    {
        // The port lives in a block of its own because the device's clip is restored when the port
        // ends, and that is checked after the block.
        UDrawPort port(view);
        port.setClipRect(URect(-100, -100, 100, 100));
        URect clip;
        port.getClipRect(clip);
        // A clip larger than the view is cut down to it, and the answer comes in local
        // coordinates: the view is 20 by 20.
        EXPECT_EQ(clip, URect(0, 0, 20, 20));
        port.setFillColor(UColor::kBlack);
        port.fillRect(URect(-50, -50, 50, 50));
    }
    EXPECT_EQ(f.canvas.inked(), URect(10, 10, 30, 30));
    // The port gives the device its clip back.
    URect clip;
    f.canvas.device->getClipRect(clip);
    EXPECT_EQ(clip, URect(-30000, -30000, 30000, 30000));

    // A child that sticks out of its parent draws only inside the parent.
    f.canvas.clear(kWhite);
    // The child's corner lies at 10 + 15 = 25 on the device and its frame would reach to 50, but
    // the parent ends at 30. A square of 5 by 5 pixels is left.
    UView* child = f.addView(view, URect(15, 15, 40, 40));
    {
        UDrawPort port(child);
        port.setFillColor(UColor::kBlack);
        port.fillRect(URect(0, 0, 25, 25));
    }
    EXPECT_EQ(f.canvas.inked(), URect(25, 25, 30, 30));

    // A view with nothing visible draws nothing.
    f.canvas.clear(kWhite);
    // This frame begins at 50 in a parent that is only 20 wide and high, so the clip comes out
    // empty and neither the fill nor the line may leave ink.
    UView* outside = f.addView(view, URect(50, 50, 60, 60));
    {
        UDrawPort port(outside);
        URect empty;
        port.getClipRect(empty);
        EXPECT_TRUE(empty.isEmpty());
        port.setFillColor(UColor::kBlack);
        port.fillRect(URect(0, 0, 10, 10));
        port.lineTo(UPoint(5, 5));
    }
    EXPECT_EQ(f.canvas.countInked(), 0);
}

TEST(UDrawPort, ScalesPointsFontsAndClip)
{
    PortFixture f;
    UView* view = f.addView(f.window.get(), URect(10, 10, 60, 60));
    UDrawPort port(view);
    // The scale applies to local coordinates before the view's offset is added. The clip edge 5
    // becomes 10 + 2 * 5 = 20 and the point (3, 4) becomes (10 + 6, 10 + 8), while getClipRect
    // undoes both steps and returns the rectangle as it was set.
    port.scaleBy(UPoint(2, 2));
    port.setClipRect(URect(0, 0, 5, 5));
    URect clip;
    port.getClipRect(clip);
    EXPECT_EQ(clip, URect(0, 0, 5, 5));
    f.canvas.device->getClipRect(clip);
    EXPECT_EQ(clip, URect(10, 10, 20, 20));
    port.moveTo(UPoint(3, 4));
    EXPECT_EQ(f.canvas.device->getPenPosition(), UPoint(16, 18));
    UPoint scale;
    port.getScale(scale);
    EXPECT_EQ(scale, UPoint(2, 2));

    // A second port on the same view starts unscaled even though the first is still alive. Its
    // font follows the vertical scale alone, 12 * 2 = 24; with the first port's scale carried over
    // it would be 48.
    UDrawPort tall(view);
    tall.scaleBy(UPoint(1, 2));
    tall.setFont(UFont(UFont::kGeneva, 12));
    EXPECT_EQ(f.canvas.device->getFont().getSize(), 24);
    EXPECT_EQ(tall.getFont().getSize(), 24);
}

TEST(UDrawPort, PenBrushAndEraseLiveOnTheDevice)
{
    PortFixture f;
    UView* view = f.addView(f.window.get(), URect(0, 0, 20, 20));
    UBrush own(UColor(0x336699u));
    f.window->setBackground(own);
    f.window->setStateBits(UWindow::kOwnBackground, true);
    {
        UDrawPort port(view);
        UPen pen(UColor::kRed);
        pen.setWidth(2);
        port.setPen(pen);
        // Setting a pen colour replaces the whole pen, not just its colour, so the width of 2 set
        // before is back at the default 1. Code that needs a wide coloured pen has to set the pen
        // itself.
        port.setPenColor(UColor::kBlue);
        EXPECT_EQ(f.canvas.device->getPen().getWidth(), 1);
        EXPECT_EQ(f.canvas.device->getPen().getColor(), UColor(UColor::kBlue));
        port.eraseRect(URect(0, 0, 5, 5));
        // eraseRect leaves the background brush selected on the device, so a fill colour chosen
        // earlier has to be set again after an erase.
        EXPECT_EQ(f.canvas.device->getBrush(), own);
    }
    EXPECT_EQ(f.canvas.pixel(2, 2), 0x336699u);
    EXPECT_EQ(f.canvas.pixel(6, 6), kWhite);
}

TEST(UDrawPort, EraseFillsWithTheSchemesWindowBackgroundUnlessTheWindowHasItsOwn)
{
    const uint32 current = 0x204060, windowOwn = 0x80A0C0, own = 0x336699;
    // The standard scheme's colour may differ from system to system, so it is read here and not
    // written down as a number.
    const uint32 standard = UScheme::getStandard().getBrush(UScheme::kColorWindowBack).getColor().getRGB();
    // Each row switches on one more source than the row above and keeps the others. The expected
    // colour thus shows the precedence: window's own background, window's own scheme, current
    // scheme, standard scheme.
    struct Case
    {
        const char* name;
        bool currentScheme;   // a current scheme whose window background is `current`
        bool schemedWindow;   // the window draws in a scheme of its own (`windowOwn`)
        bool ownBackground;   // the window's own background (`own`)
        uint32 erased;
    } cases[] = {
        {"no scheme set: the standard scheme's", false, false, false, standard},
        {"the current scheme's", true, false, false, current},
        {"the window's own scheme's", true, true, false, windowOwn},
        {"the window's own background", true, true, true, own},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CmRef<UScheme> scheme = schemeWithWindowBack(current);
        UScheme::setCurrent(c.currentScheme ? scheme.get() : nullptr);
        Canvas canvas;
        CmRef<UWindow> window = c.schemedWindow
                                    ? CmRef<UWindow>::adopt(new SchemedWindow(URect(0, 0, 64, 64),
                                                                              schemeWithWindowBack(windowOwn).get()))
                                    : CmRef<UWindow>::adopt(new UWindow(URect(0, 0, 64, 64), 0));
        window->setDrawDevice(canvas.device.get());
        if (c.ownBackground)
            window->setBackground(UBrush(UColor(own)));
        auto view = new UView(URect(10, 10, 30, 30));
        window->addView(view);
        // The port is a temporary that ends with this statement. The erased square covers 10 to 15
        // on the device, so (12, 12) lies inside it and (16, 16) outside.
        UDrawPort(view).eraseRect(URect(0, 0, 5, 5));
        EXPECT_EQ(c.erased, canvas.pixel(12, 12));
        // Asking the window for its background must follow the same precedence as erasing through
        // a port.
        EXPECT_EQ(c.erased, window->getBackgroundBrush().getColor().getRGB());
        EXPECT_EQ(kWhite, canvas.pixel(16, 16)) << "outside the erased rectangle";
        // As in the fixture, the window lets go of the device before this round's window and
        // canvas are destroyed.
        window->setDrawDevice(nullptr);
    }
    // The current scheme is global, so it is reset for the tests that run afterwards.
    UScheme::setCurrent(nullptr);
}

TEST(UDrawPort, DoubleBufferedPortCopiesExactlyItsArea)
{
    PortFixture f;
    UView* view = f.addView(f.window.get(), URect(10, 10, 50, 50));
    // With a copy area: only that reaches the screen.
    {
        URect copy(5, 5, 15, 12);
        // The offscreen is passed as a plain new object and the test never releases it. The copy
        // rectangle is in view coordinates: (5, 5, 15, 12) reaches the screen as (15, 15, 25, 22),
        // which is 10 * 7 = 70 pixels.
        UDrawPort port(view, new UOffscreen(view, URect(0, 0, 40, 40)), &copy, 0);
        // A port that cannot get the shared bitmap draws straight on the view's device, where the
        // checks below would mean nothing, so the test stops here in that case.
        ASSERT_NE(port.getDevice(), f.canvas.device.get()) << "the shared offscreen bitmap is not available";
        EXPECT_EQ(f.canvas.countInked(), 0);
        port.setFillColor(UColor::kBlack);
        port.fillRect(URect(0, 0, 40, 40));
        EXPECT_EQ(f.canvas.countInked(), 0); // nothing on the screen before the port ends
    }
    EXPECT_EQ(f.canvas.inked(), URect(15, 15, 25, 22));
    EXPECT_EQ(f.canvas.countInked(), 70);

    // Without: the offscreen's area, limited to the view's visible part.
    f.canvas.clear(kWhite);
    {
        // The area sticks out of the 40 by 40 view. What remains is (30, 30, 40, 35) in the view,
        // or (40, 40, 50, 45) on the device.
        UDrawPort port(view, new UOffscreen(view, URect(30, 30, 60, 35)), nullptr, 0);
        port.setFillColor(UColor::kBlack);
        port.fillRect(URect(0, 0, 40, 40));
    }
    EXPECT_EQ(f.canvas.inked(), URect(40, 40, 50, 45));
    URect clip;
    f.canvas.device->getClipRect(clip);
    EXPECT_EQ(clip, URect(-30000, -30000, 30000, 30000));
}

TEST(UDrawPort, DoubleBufferingFallsBackToTheViewsDevice)
{
    PortFixture f;
    UView* view = f.addView(f.window.get(), URect(10, 10, 50, 50));
    // A second area offscreen in use keeps the shared bitmap from the port.
    CmRef<UOffscreen> busy = CmRef<UOffscreen>::adopt(new UOffscreen(view, URect(0, 0, 5, 5)));
    {
        UDrawPort port(view, new UOffscreen(view, URect(0, 0, 10, 10)), nullptr, 0);
        EXPECT_EQ(port.getDevice(), f.canvas.device.get());
        port.setFillColor(UColor::kBlack);
        port.fillRect(URect(0, 0, 40, 40));
    }
    // Even when it draws directly, the port stays limited to the offscreen's area: the 40 by 40
    // fill leaves only the 10 by 10 square at the view's corner.
    EXPECT_EQ(f.canvas.inked(), URect(10, 10, 20, 20));
}

TEST(UDrawPort, PortWithoutDeviceDoesNothing)
{
    // This view was never added to a window, so there is no device to find. Drawing calls must
    // then pass without effect and measuring must answer 0.
    CmRef<UView> lone = CmRef<UView>::adopt(new UView(URect(0, 0, 10, 10)));
    UDrawPort port(lone.get());
    EXPECT_EQ(port.getDevice(), nullptr);
    port.fillRect(URect(0, 0, 10, 10));
    port.drawString("x", UPoint(1, 1));
    EXPECT_EQ(port.getStringWidth("x"), 0);
}

TEST(UDrawPort, MeasuresTextOutsideDrawing)
{
    // An earlier test may have left a measuring device behind, so it is released first; otherwise
    // the check that null text creates none could not hold.
    UDrawPort::releaseTextMeasureDevice();
    UFont font(UFont::kCourier, 15);
    EXPECT_EQ(UDrawPort::measureStringWidth(font, nullptr), 0);
    EXPECT_FALSE(UDrawPort::hasTextMeasureDevice());

    // The expected numbers come straight from GDI with the same font, because they depend on the
    // fonts installed on the machine.
    HFONT handle = font.createHandle();
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, handle);
    SIZE extent;
    GetTextExtentPoint32A(dc, "Measure", 7, &extent);
    TEXTMETRICA metrics;
    GetTextMetricsA(dc, &metrics);
    // GDI objects must not be deleted while they are selected into a device context, so the old
    // font goes back in before the context and the handle are deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(handle);

    EXPECT_EQ(UDrawPort::measureStringWidth(font, "Measure"), extent.cx);
    EXPECT_TRUE(UDrawPort::hasTextMeasureDevice());
    URect r;
    UDrawPort::measureStringRect(font, "Measure", r);
    EXPECT_EQ(r, URect(0, 0, extent.cx, metrics.tmHeight));
    // The caller provides room for four values, in this order: height, ascent, descent, external
    // leading.
    int32 measured[4];
    UDrawPort::measureFontMetrics(font, measured);
    EXPECT_EQ(measured[0], metrics.tmHeight);
    EXPECT_EQ(measured[1], metrics.tmAscent);
    EXPECT_EQ(measured[2], metrics.tmDescent);
    EXPECT_EQ(measured[3], metrics.tmExternalLeading);
    UDrawPort::releaseTextMeasureDevice();
    EXPECT_FALSE(UDrawPort::hasTextMeasureDevice());
}
