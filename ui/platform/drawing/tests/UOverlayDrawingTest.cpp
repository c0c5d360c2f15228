/*
 * Checks how UOverlayDrawing joins the areas of feedback shapes and later shows or erases them
 * through a view or an overlay window. The logging subclasses write their calls into the fixture's
 * single log, so the tests compare sequences of calls instead of pixels. Shapes go in through a
 * UDrawPort on the fixture's view and grow the area; erase sends that area out by the current mode
 * and empties it. Window mode needs an overlay window set beforehand and keeps the area in window
 * coordinates.
 */
#include "ui/platform/drawing/UOverlayDrawing.h"

#include "core/CmRef.h"
#include "core/FDependencies.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UTransform2D.h"
#include "ui/platform/windows/UTransparentWindow.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/views/layout/UView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace uoverlaydrawingtest {
namespace {

// The order is left, top, right, bottom, as in the expected log texts.
std::string rectText(const URect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// A window that logs redraws and a view that logs what reaches it; no native window.
class LoggingWindow : public UWindow
{
    CM_CLASS_UNREGISTERED(LoggingWindow, UWindow)
public:
    explicit LoggingWindow(std::vector<std::string>& log) : UWindow(URect(0, 0, 300, 200), 0, "w"), log(log) {}
    bool redraw(bool buffered) override
    {
        // The flag goes into the text so that a test can tell a buffered redraw from a plain one.
        log.push_back(buffered ? "window redraw buffered" : "window redraw");
        return true;
    }
    std::vector<std::string>& log;
};

// Neither override calls UView, so a log entry is the sole effect. Rectangles are logged just as
// they arrive, which shows the coordinates the caller used.
class LoggingView : public UView
{
    CM_CLASS_UNREGISTERED(LoggingView, UView)
public:
    LoggingView(const URect& frame, std::vector<std::string>& log) : UView(frame), log(log) {}
    bool invalidateRect(const URect& r) override
    {
        log.push_back("invalidate " + rectText(r));
        return true;
    }
    bool redrawRect(const URect& r) override
    {
        log.push_back("redraw " + rectText(r));
        return true;
    }
    std::vector<std::string>& log;
};

class OverlayWindow : public UTransparentWindow
{
    CM_CLASS_UNREGISTERED(OverlayWindow, UTransparentWindow)
public:
    explicit OverlayWindow(std::vector<std::string>& log) : UTransparentWindow(URect(0, 0, 10, 10), 0, false), log(log) {}
    void drawOverlay(UDrawPort* port, const URect& area) override
    {
        // A missing port is logged, not treated as an error, so the expected text also proves that
        // a port was passed.
        log.push_back(std::string("overlay ") + (port ? "port " : "no port ") + rectText(area));
    }
    std::vector<std::string>& log;
};

class OverlayDrawingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = new LoggingWindow(log);
        view = new LoggingView(URect(20, 30, 120, 90), log);
        window->addView(view);
    }
    // The view gets no release of its own here; the fixture gives up just the window. The log is
    // still alive at this point, as members are destroyed after TearDown.
    void TearDown() override { window->decRef(); }

    std::vector<std::string> log;
    LoggingWindow* window = nullptr;
    LoggingView* view = nullptr;
};

TEST_F(OverlayDrawingTest, EachModeShowsTheAreaItsOwnWay)
{
    URect area(1, 2, 11, 12);
    // The now flag separates the first two modes: kInvalidate marks the area and then redraws the
    // window, while kRedraw draws the area directly and without now falls back to invalidating.
    // Window mode without a window, kInvert and the undefined mode 4 must leave the log empty.
    struct Case
    {
        int32 mode;
        bool now;
        bool withWindow;
        std::vector<std::string> log;
    } cases[] = {
        {UOverlayDrawing::kInvalidate, false, false, {"invalidate 1,2,11,12"}},
        {UOverlayDrawing::kInvalidate, true, false, {"invalidate 1,2,11,12", "window redraw buffered"}},
        {UOverlayDrawing::kRedraw, true, false, {"redraw 1,2,11,12"}},
        {UOverlayDrawing::kRedraw, false, false, {"invalidate 1,2,11,12"}},
        {UOverlayDrawing::kWindowMode, true, false, {}},
        {UOverlayDrawing::kWindowMode, false, true, {"overlay port 1,2,11,12"}},
        {UOverlayDrawing::kInvert, true, false, {}},
        {4, true, true, {}},
    };
    for (const Case& c : cases) {
        log.clear();
        UOverlayDrawing drawing;
        EXPECT_EQ(UOverlayDrawing::kInvalidate, drawing.getMode());
        drawing.setMode(c.mode);
        // Declared after the drawing, this reference goes first at the end of the pass. If the
        // window was set, the drawing's own reference keeps it until the drawing is destroyed too.
        auto overlay = CmRef<OverlayWindow>::adopt(new OverlayWindow(log));
        if (c.withWindow)
            drawing.setWindow(overlay.get());
        drawing.drawArea(area, view, c.now);
        EXPECT_EQ(c.log, log) << c.mode << " " << c.now;
    }
}

TEST_F(OverlayDrawingTest, EraseRemovesTheJoinedAreaOnceAndEmptiesIt)
{
    UOverlayDrawing drawing;
    UDrawPort port(view);
    drawing.drawFeedbackRect(&port, URect(0, 0, 10, 10));
    drawing.drawFeedbackBar(&port, URect(20, 5, 30, 8));
    // The join also covers the gap between the shapes. Outside window mode the bar counts with its
    // plain rectangle, so the right edge is 30 and not 31.
    EXPECT_EQ(URect(0, 0, 30, 10), drawing.getArea());
    drawing.erase(view, false);
    // The first call emptied the area, so this one adds no second entry to the log.
    drawing.erase(view, false);
    EXPECT_EQ((std::vector<std::string>{"invalidate 0,0,30,10"}), log);
    EXPECT_TRUE(drawing.getArea().isEmpty());
}

TEST_F(OverlayDrawingTest, InWindowModeTheAreaIsKeptInTheWindowsCoordinatesAndGoesBackToTheView)
{
    UOverlayDrawing drawing;
    drawing.setMode(UOverlayDrawing::kWindowMode);
    auto overlay = CmRef<OverlayWindow>::adopt(new OverlayWindow(log));
    UDrawPort port(view);
    // The port maps the view's coordinates into its device's, here the window's (the view's offset in
    // it), as a port on a window's device does.
    port.getTransform() = UTransform2D(UPoint(20, 30));
    // The bar's band is one pixel wider on each side.
    drawing.drawFeedbackBar(&port, URect(5, 5, 15, 8));
    // Across, 5 - 1 + 20 = 24 and 15 + 1 + 20 = 36; down, 5 + 30 = 35 and 8 + 30 = 38.
    EXPECT_EQ(URect(24, 35, 36, 38), drawing.getArea());
    drawing.erase(view, true); // no window: nothing drawn, the area emptied all the same
    EXPECT_TRUE(drawing.getArea().isEmpty());
    EXPECT_TRUE(log.empty());
    drawing.setWindow(overlay.get());
    drawing.drawFeedbackBar(&port, URect(5, 5, 15, 8));
    drawing.erase(view, true);
    // erase is given the view but not the port, so the way back uses the view's place (20, 30) in
    // the window: 24 - 20 = 4 and 35 - 30 = 5.
    EXPECT_EQ((std::vector<std::string>{"overlay port 4,5,16,8"}), log);
}

TEST_F(OverlayDrawingTest, TheLabelBoxSitsBelowRightOfThePointAndIsAddedToTheArea)
{
    UOverlayDrawing drawing;
    UDrawPort port(view);
    drawing.drawFeedbackLabel(&port, CmCString("12 px"), UPoint(40, 20));
    URect text;
    // Measured through the same port, so the expected values hold for whatever font it uses.
    port.getStringRect("12 px", text);
    const URect& box = drawing.getArea();
    // The area was empty before, so it is now the box alone, starting 15 right of the point: 40 +
    // 15.
    EXPECT_EQ(55, box.left);
    EXPECT_EQ(20 + text.getHeight() + 2, box.top);
    EXPECT_EQ(text.getWidth() + 10, box.getWidth());
    EXPECT_EQ(text.getHeight(), box.getHeight());
}

TEST_F(OverlayDrawingTest, TheWindowIsHeldUntilLeftAndForgottenWhenItGoesAway)
{
    auto overlay = CmRef<OverlayWindow>::adopt(new OverlayWindow(log));
    {
        UOverlayDrawing drawing;
        drawing.setWindow(overlay.get());
        // One reference is the test's, the other the drawing's.
        EXPECT_EQ(2, overlay->getRefCount());
        UOverlayDrawing copy(drawing);
        // A copy starts without the window, so its end must not release a reference it never took.
        EXPECT_EQ(nullptr, copy.getWindow());
        drawing.setWindow(nullptr);
        EXPECT_EQ(1, overlay->getRefCount());
        // Set again so that the drawing's destructor has a reference to give back.
        drawing.setWindow(overlay.get());
    }
    EXPECT_EQ(1, overlay->getRefCount());
    // A window being destroyed is forgotten without a release: its count is past use by then.
    UOverlayDrawing drawing;
    drawing.setWindow(overlay.get());
    // The notice is sent by hand while the window still lives, so its count stays at 2.
    drawing.update(overlay.get(), UView::kChangeDestroyed);
    EXPECT_EQ(nullptr, drawing.getWindow());
    EXPECT_FALSE(FDependencies::instance()->hasDependents(overlay.get()))
        << "a pair left with the destroyed window would reach the drawing through the next object at its address";
    // Gives back the reference the drawing took and, on the notice, dropped without releasing. The
    // CmRef then releases the last one.
    overlay->decRef();
}

TEST_F(OverlayDrawingTest, OpenPortNeedsAView)
{
    UOverlayDrawing drawing;
    EXPECT_EQ(nullptr, drawing.openPort(nullptr));
    UDrawPort* port = drawing.openPort(view);
    ASSERT_NE(nullptr, port);
    EXPECT_EQ(view, port->getView());
    // The caller owns the port that openPort returns.
    port->decRef();
}

} // namespace
} // namespace uoverlaydrawingtest
