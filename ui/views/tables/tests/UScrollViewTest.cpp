// Scroll views: the client area and ranges from the content, automatic bars, the wheel, page keys,
// middle-button dragging, scrolling a rectangle into view and the drag auto-scroller.
#include "core/CmRef.h"
#include "core/FDependencies.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "ui/controls/sliders/UScrollBar.h"
#include "ui/controls/values/UScrollValue.h"
#include "ui/controls/tests/GestureTestSupport.h"
#include "ui/views/tables/UScrollClient.h"
#include "ui/views/tables/UScrollView.h"
#include "ui/views/tables/UScroller.h"

#include <gtest/gtest.h>

namespace scrollviewtest {


::UScrollView* makeScrollView(const URect& frame, uint64 style, const URect& contentFrame, int32 headerHeight = 16)
{
    // The content view is created here and handed to the scroll view. The caller takes over the
    // returned view, through adopt() or by placing it in a window.
    return new ::UScrollView(frame, style, 0, new UView(contentFrame), headerHeight);
}

// A changed position moves the content's frame through a deferred notification. Tests that set a
// position call this before they read the frame; the position itself can be read at once.
void deliver() { FDependencies::instance()->deliverDeferred(); }

// Read from the current scheme, so it needs a fixture that has installed one.
int32 barWidth() { return UScheme::getCurrent()->getMetric(UScheme::kMetricScrollBarWidth); }

// A current scheme for the views that ask it for bars and metrics.
class UScrollViewGeometry : public ::testing::Test
{
protected:
    // The scheme must be current before a scroll view is built, because bar widths and other
    // metrics are looked up there.
    void SetUp() override { scheme = gesturetest::installKnownScheme(); }
    void TearDown() override { ::UScheme::setCurrent(nullptr); }
    CmRef<UScheme> scheme;
};

} // namespace scrollviewtest

using namespace scrollviewtest;

TEST_F(UScrollViewGeometry, SizeAndClientRectanglesFollowFrameHeaderAndBars)
{
    // The size rectangle is the view's own area inside its frame lines: the field frame takes 2
    // pixels a side, the group frame 1. The client then starts again at 0,0 inside that area,
    // below a header if there is one.
    struct Case
    {
        uint64 style;
        URect size;
        URect client; // without the bar widths, which the case adds itself
        bool hBar, vBar;
    } cases[] = {
        {0, URect(0, 0, 200, 100), URect(0, 0, 200, 100), false, false},
        {::UScrollView::kFieldFrame, URect(2, 2, 198, 98), URect(0, 0, 196, 96), false, false},
        {::UScrollView::kGroupFrame, URect(1, 1, 199, 99), URect(0, 0, 198, 98), false, false},
        {::UScrollView::kHasHeader, URect(0, 0, 200, 100), URect(0, 16, 200, 100), false, false},
        {::UScrollView::kVerticalBar, URect(0, 0, 200, 100), URect(0, 0, 200, 100), false, true},
        {::UScrollView::kHorizontalBar | ::UScrollView::kVerticalBar | ::UScrollView::kHasHeader, URect(0, 0, 200, 100),
         URect(0, 16, 200, 100), true, true},
    };
    for (const Case& c : cases) {
        // The frame starts at 10,10 while the expected rectangles start near 0, which shows that
        // they are in the view's own coordinates.
        auto view = CmRef<::UScrollView>::adopt(makeScrollView(URect(10, 10, 210, 110), c.style, URect(0, 0, 50, 50)));
        EXPECT_EQ(view->getSize(), c.size) << c.style;
        URect expected(c.client);
        // A horizontal bar takes its strip from the bottom of the client and a vertical one from
        // the right, so both can be subtracted independently.
        if (c.hBar)
            expected.bottom -= barWidth();
        if (c.vBar)
            expected.right -= barWidth();
        URect client;
        EXPECT_EQ(view->getClientRect(client), expected) << c.style;
        EXPECT_EQ(view->getClient()->getFrame(), expected) << c.style;
        EXPECT_EQ(view->getHorizontalBar() != nullptr, c.hBar) << c.style;
        EXPECT_EQ(view->getVerticalBar() != nullptr, c.vBar) << c.style;
        // The vertical bar sits at the right edge, 200, and ends above the horizontal bar when
        // both are there, leaving the corner free.
        if (c.vBar) {
            URect bar;
            view->getVerticalBarRect(bar);
            EXPECT_EQ(view->getVerticalBar()->getFrame(), bar);
            EXPECT_EQ(bar.right, 200);
            EXPECT_EQ(bar.bottom, c.hBar ? 100 - barWidth() : 100);
        }
    }
}

TEST_F(UScrollViewGeometry, RangesCountPixelsOrUnits)
{
    // The view is 300 high and the content 1000. In pixels the page is 300, the maximum 1000 - 300
    // = 700 and a line a fifth of the page, 60. With a unit of 20 the page is 300 / 20 = 15, the
    // content 1000 / 20 = 50 and the maximum 50 - 15 = 35; a line is then one unit, and a page
    // step keeps one unit in sight, 14.
    struct Case
    {
        int32 unit, lineStep, pageStep, pageSize, maximum;
    } cases[] = {
        {0, 60, 270, 300, 700},
        {20, 1, 14, 15, 35},
    };
    for (const Case& c : cases) {
        auto view = CmRef<::UScrollView>::adopt(makeScrollView(URect(0, 0, 200, 300), 0, URect(0, 0, 200, 1000)));
        // The -1 leaves the horizontal axis alone, and a unit of 0 counts pixels. The horizontal
        // page size below is therefore still 200 pixels in both cases.
        view->setScrollUnits(-1, c.unit);
        UScrollValue* v = view->getVerticalValue();
        EXPECT_EQ(v->getLineStep(), c.lineStep) << c.unit;
        EXPECT_EQ(v->getPageStep(), c.pageStep) << c.unit;
        EXPECT_EQ(v->getPageSize(), c.pageSize) << c.unit;
        EXPECT_EQ(v->getMax(), c.maximum) << c.unit;
        // A content that fits leaves nothing to scroll.
        UScrollValue* h = view->getHorizontalValue();
        EXPECT_EQ(h->getMax(), 0);
        EXPECT_EQ(h->getPageSize(), 200);
    }
}

TEST_F(UScrollViewGeometry, ContentMovesByTheValueTimesTheUnit)
{
    auto view = CmRef<::UScrollView>::adopt(makeScrollView(URect(0, 0, 200, 300), 0, URect(0, 0, 800, 1000)));
    view->setScrollUnits(10, 20);
    view->setVerticalPosition(7);
    view->setHorizontalPosition(3);
    deliver();
    // The left edge is -3 * 10 and the top -7 * 20. The content keeps its size of 800 by 1000,
    // which puts the right edge at 770 and the bottom at 860.
    EXPECT_EQ(view->getContentView()->getFrame(), URect(-30, -140, 770, 860));
    view->setVerticalPosition(0);
    deliver();
    EXPECT_EQ(view->getContentView()->getFrame().top, 0);
    // Setting the vertical position back leaves the horizontal offset as it was.
    EXPECT_EQ(view->getContentView()->getFrame().left, -30);
}

TEST_F(UScrollViewGeometry, AutomaticHorizontalBarComesWithSlackAndGoesWithThePosition)
{
    // The content may be up to 16 pixels wider than the client before the automatic bar appears;
    // the 17th pixel brings it.
    struct Case
    {
        int32 extra;
        bool bar;
    } cases[] = {{10, false}, {16, false}, {17, true}};
    for (const Case& c : cases) {
        auto view = CmRef<::UScrollView>::adopt(
            makeScrollView(URect(0, 0, 200, 100), ::UScrollView::kAutoHorizontalBar, URect(0, 0, 200 + c.extra, 50)));
        EXPECT_EQ(view->getHorizontalBar() != nullptr, c.bar) << c.extra;
        // The style bit of the fixed bar goes with the automatic bar, so hasStyle tells whether a
        // bar is there now.
        EXPECT_EQ(view->hasStyle(::UScrollView::kHorizontalBar), c.bar) << c.extra;
    }
    auto view = CmRef<::UScrollView>::adopt(
        makeScrollView(URect(0, 0, 200, 100), ::UScrollView::kAutoHorizontalBar, URect(0, 0, 217, 50)));
    ASSERT_NE(view->getHorizontalBar(), nullptr);
    // The client gives up the bar's strip as soon as the bar has come.
    EXPECT_EQ(view->getClient()->getFrame().bottom, 100 - barWidth());
    // 17 is the far end of the range, 217 - 200, so the shrinking below makes this position
    // impossible.
    view->setHorizontalPosition(17);
    deliver();
    EXPECT_EQ(view->getContentView()->getFrame().left, -17);
    // The content shrinks back to the client's width through the client: the bar goes, position 0.
    view->getClient()->resizeChild(view->getContentView(), URect(-17, 0, 183, 50), false);
    // No deliver() stands between the resize and these checks: the resize itself has to remove the
    // bar, reset the position, move the content back and give the strip to the client.
    EXPECT_EQ(view->getHorizontalBar(), nullptr);
    EXPECT_EQ(view->getHorizontalPosition(), 0);
    EXPECT_EQ(view->getContentView()->getFrame().left, 0);
    EXPECT_EQ(view->getClient()->getFrame().bottom, 100);
}

TEST_F(UScrollViewGeometry, RemovingBarsWidensTheContentToTheClient)
{
    auto view = CmRef<::UScrollView>::adopt(makeScrollView(
        URect(0, 0, 200, 100), ::UScrollView::kHorizontalBar | ::UScrollView::kVerticalBar, URect(0, 0, 50, 20)));
    // The answer tells whether something changed. Removing or adding a bar a second time, as
    // below, answers false.
    EXPECT_TRUE(view->removeScrollBars(::UScrollView::kHorizontalBar | ::UScrollView::kVerticalBar, 0));
    // The content was 50 by 20, smaller than the client, and is stretched to the full 200 by 100.
    EXPECT_EQ(view->getContentView()->getFrame(), URect(0, 0, 200, 100));
    EXPECT_FALSE(view->removeScrollBars(::UScrollView::kHorizontalBar, 0));
    EXPECT_TRUE(view->addScrollBars(::UScrollView::kVerticalBar, 0));
    EXPECT_EQ(view->getClient()->getFrame(), URect(0, 0, 200 - barWidth(), 100));
    EXPECT_FALSE(view->addScrollBars(::UScrollView::kVerticalBar, 0));
}

TEST_F(UScrollViewGeometry, PageAndLineStepsMoveTheValueOfTheirAxis)
{
    auto view = CmRef<::UScrollView>::adopt(makeScrollView(URect(0, 0, 200, 300), 0, URect(0, 0, 1000, 1000)));
    // Down adds a page step of 270, and the line up then takes a fifth of the height away, 270 -
    // 60 = 210. The line to the right is a fifth of the width, 40. The positions are read without
    // deliver(), since the values change at once.
    EXPECT_TRUE(view->scrollByPage(::UScrollView::kDown));
    EXPECT_EQ(view->getVerticalPosition(), 270);
    EXPECT_TRUE(view->scrollByLine(::UScrollView::kUp));
    EXPECT_EQ(view->getVerticalPosition(), 210);
    EXPECT_TRUE(view->scrollByLine(::UScrollView::kRight));
    EXPECT_EQ(view->getHorizontalPosition(), 40);
    // A direction argument of 3 or 0 is refused with false.
    EXPECT_FALSE(view->scrollByPage(3));
    EXPECT_FALSE(view->scrollByPage(0));
    // Page down reaches the scroll view from a view deep inside the content.
    UView* inner = new UView(URect(0, 0, 10, 10));
    view->getContentView()->addView(inner);
    // The key is given to the innermost view, which has no scrolling of its own, and is answered
    // by the scroll view above it: 210 + 270 = 480.
    EXPECT_TRUE(inner->onKeyDown(UKeyCode(0, 16, 0)));
    EXPECT_EQ(view->getVerticalPosition(), 480);
    // With Shift held the same key is not taken, so it stays free for other uses.
    EXPECT_FALSE(inner->onKeyDown(UKeyCode(0, 16, UKeyCode::kShift)));
}

TEST_F(UScrollViewGeometry, ScrollIntoViewAlignsTheSideThatSticksOut)
{
    auto view = CmRef<::UScrollView>::adopt(makeScrollView(URect(0, 0, 200, 300), 0, URect(0, 0, 200, 1000)));
    UView* content = view->getContentView();
    // The visible area is 300 high. A rectangle that sticks out at one side moves the content as
    // far as needed: 250..350 needs 350 - 300 = 50. If it is taller than the area, its top is what
    // gets aligned, and if it sticks out at both sides already, nothing moves.
    struct Case
    {
        int32 start;
        URect rect;
        bool scrolled;
        int32 position;
    } cases[] = {
        {0, URect(0, 10, 10, 290), false, 0},    // inside
        {0, URect(0, 250, 10, 350), true, 50},   // bottom sticks out: bottom aligned
        {0, URect(0, 400, 10, 800), true, 400},  // taller than the visible area, below: top aligned
        {500, URect(0, 400, 10, 450), true, 400}, // above: top aligned
        {0, URect(0, -10, 10, 500), false, 0},   // out on both sides
    };
    for (const Case& c : cases) {
        view->setVerticalPosition(c.start);
        // Without this the content would still lie where the previous case left it, and the
        // rectangle would be judged against the wrong visible area.
        deliver();
        EXPECT_EQ(content->scrollIntoView(c.rect), c.scrolled) << c.rect.top;
        deliver();
        EXPECT_EQ(view->getVerticalPosition(), c.position) << c.rect.top;
        // The frame is checked as well as the value, to show that the content followed.
        EXPECT_EQ(content->getFrame().top, -c.position) << c.rect.top;
    }
    // A point below the visible area.
    view->setVerticalPosition(0);
    deliver();
    EXPECT_TRUE(content->scrollPointIntoView(UPoint(5, 320)));
    // The point at 320 is brought to the bottom edge: 320 - 300 = 20.
    EXPECT_EQ(view->getVerticalPosition(), 20);
}

TEST_F(UScrollViewGeometry, ScrollIntoViewClimbsToTheContentAndSnapsByUnits)
{
    auto view = CmRef<::UScrollView>::adopt(makeScrollView(URect(0, 0, 200, 300), 0, URect(0, 0, 200, 1000)));
    // The vertical axis now counts in 20 pixel rows, so the position asked for below is in rows
    // and not pixels.
    view->setScrollUnits(-1, 20);
    UView* middle = new UView(URect(0, 100, 200, 900));
    view->getContentView()->addView(middle);
    UView* deep = new UView(URect(0, 0, 200, 800));
    middle->addView(deep);
    // The row at 500..520 of the deep view lies at 600..620 of the content: its bottom aligns, in units.
    EXPECT_TRUE(deep->scrollIntoView(URect(0, 500, 10, 520)));
    // The middle view starts at 100, which puts the row's bottom at 100 + 520 = 620. Aligning it
    // needs 620 - 300 = 320 pixels, which is 16 units of 20.
    EXPECT_EQ(view->getVerticalPosition(), 16);
}

TEST_F(UScrollViewGeometry, ClonesBuildTheirOwnClientAndValues)
{
    auto view = CmRef<::UScrollView>::adopt(
        makeScrollView(URect(0, 0, 200, 300), ::UScrollView::kVerticalBar, URect(0, 0, 200, 1000)));
    view->setScrollUnits(-1, 20);
    // The clone is a new object that the caller takes over, hence adopt().
    auto copy = CmRef<::UScrollView>::adopt(static_cast<::UScrollView*>(view->clone()));
    ASSERT_NE(copy->getClient(), nullptr);
    // Client, values and bar must be separate objects. If they were shared, scrolling the copy
    // would move the original too.
    EXPECT_NE(copy->getClient(), view->getClient());
    EXPECT_NE(copy->getVerticalValue(), view->getVerticalValue());
    EXPECT_NE(copy->getVerticalBar(), view->getVerticalBar());
    // The content is not cloned: the copy starts without one, while units and style carry over.
    EXPECT_EQ(copy->getContentView(), nullptr);
    EXPECT_EQ(copy->getVerticalUnit(), 20);
    EXPECT_EQ(copy->getStyle(), view->getStyle());
}

// Puts a scroll view into a window and drives it with scripted mouse, keys and wheel messages. The
// content is 1000 by 1000 in a 200 by 300 view, so both axes have room to move.
class UScrollViewInput : public gesturetest::GestureFixture
{
protected:
    ::UScrollView* placeScrollView(uint64 style = 0)
    {
        window->show();
        ::UScrollView* view = place(makeScrollView(URect(0, 0, 200, 300), style, URect(0, 0, 1000, 1000)));
        return view;
    }

    // Hands the message straight to the view and returns its answer. Axis 1 is vertical and 2
    // horizontal; a positive distance lowers the vertical position.
    int32 wheel(::UScrollView* view, int64 distance, int64 axis = 1)
    {
        CmRef<FMessage> message = CmRef<FMessage>::adopt(new FMessage("Wheel"));
        message->setInt("Distance", distance);
        message->setInt("Axis", axis);
        return view->handleMessage(*message);
    }
};

TEST_F(UScrollViewInput, WheelScrollsAFifthOfTheClientOrItsOwnStep)
{
    ::UScrollView* view = placeScrollView();
    // Starting at 100 leaves room to scroll both ways, so no result is cut at the end of the
    // range.
    view->setVerticalPosition(100);
    view->setHorizontalPosition(100);
    EXPECT_EQ(wheel(view, 1), 1);
    // A fifth of the height is 300 / 5 = 60, and 100 - 60 = 40.
    EXPECT_EQ(view->getVerticalPosition(), 40);
    setKeys(1); // Shift: horizontal, a negative fifth of the width
    wheel(view, 1);
    EXPECT_EQ(view->getHorizontalPosition(), 140);
    setKeys(0);
    // The same fifth of the width, 40, with the sign turned: 140 goes back to 100.
    wheel(view, -1, 2); // the horizontal axis
    EXPECT_EQ(view->getHorizontalPosition(), 100);
    // Gives the vertical axis a step of 25 pixels. Two notches down add 50 to the position of 40.
    view->setWheelSteps(-1, 25);
    wheel(view, -2);
    EXPECT_EQ(view->getVerticalPosition(), 90);
    // The position stays at the number 90, now read as units. One notch is 25 / 5 = 5 units, which
    // gives 85.
    view->setScrollUnits(-1, 5); // a wheel step in pixels counts units
    wheel(view, 1);
    EXPECT_EQ(view->getVerticalPosition(), 85);
}

TEST_F(UScrollViewInput, MiddleButtonDragMovesBothValuesByTheMouse)
{
    ::UScrollView* view = placeScrollView();
    view->setVerticalPosition(50);
    view->setHorizontalPosition(50);
    // The window's controller is replaced by a receiver that logs what it is told, which shows the
    // messages around the drag.
    auto log = std::vector<std::string>();
    auto listener = CmRef<uctest::LogReceiver>::adopt(new uctest::LogReceiver(&log));
    window->setController(listener);
    const UPoint start(100, 100);
    UPoint screen(start);
    // The scripted cursor works in screen coordinates while onMouseDown takes a point in the view,
    // so both forms of the same point are kept.
    view->localToScreen(screen);
    input.cursor = screen;
    // The button must be down before onMouseDown is called, because the drag goes on for as long
    // as the input reports it held.
    input.down[VK_MBUTTON] = true;
    UController::setMouseDown(screen, 2);
    int reads = 0;
    // Runs while onMouseDown is following the mouse. The third reading moves the cursor, and after
    // the sixth the button is let go; without that release the drag would not end.
    input.onTick = [&](uctest::ScriptedInput& in) {
        ++reads;
        if (reads == 3)
            in.cursor = UPoint(screen.h - 10, screen.v - 30); // 30 up, 10 left
        if (reads > 6)
            in.down[VK_MBUTTON] = false;
    };
    EXPECT_TRUE(view->onMouseDown(start));
    // The callback refers to locals of this test, so it is taken away before they go out of scope.
    input.onTick = nullptr;
    // The content follows the mouse, so moving 30 up raises the position from 50 to 80 and moving
    // 10 left raises it from 50 to 60.
    EXPECT_EQ(view->getVerticalPosition(), 80);
    EXPECT_EQ(view->getHorizontalPosition(), 60);
    // The log is a local, so the receiver that writes to it is detached from the window before the
    // test ends.
    window->setController(nullptr);
    ASSERT_GE(log.size(), 2u);
    // The first and last messages are fixed; others may come between them.
    EXPECT_EQ(log.front(), "WillScroll");
    EXPECT_EQ(log.back(), "ScrollDone");
}

TEST_F(UScrollViewInput, HiddenScrollViewMovesTheContentWithoutTellingTheMouse)
{
    ::UScrollView* view = placeScrollView();
    // Empties the queue, so that what hasPosted reports below comes from the scrolling and not
    // from placing the view.
    FMessenger::instance()->dispatchPosted();
    view->hide();
    view->setVerticalPosition(120);
    deliver();
    EXPECT_EQ(view->getContentView()->getFrame().top, -120);
    // Scrolling under the pointer normally posts something to the controller. A hidden view moves
    // its content just the same but posts nothing.
    EXPECT_FALSE(FMessenger::instance()->hasPosted(controller()));
    view->show();
    view->setVerticalPosition(10);
    deliver();
    EXPECT_EQ(view->getContentView()->getFrame().top, -10);
    EXPECT_TRUE(FMessenger::instance()->hasPosted(controller()));
    // Leaves the queue empty for whatever runs next.
    FMessenger::instance()->dispatchPosted();
}

TEST_F(UScrollViewInput, ScrollerStepsTowardsThePointerNearAnEdge)
{
    ::UScrollView* view = placeScrollView();
    // Vertical steps now count rows of 10 pixels, while horizontal ones stay in pixels. The
    // expected steps below mix the two.
    view->setScrollUnits(-1, 10);
    deliver();
    UView* content = view->getContentView();
    // The margin is 20 pixels: in a client of 200 by 300 it begins at 180 on the right and at 280
    // at the bottom.
    UScroller scroller(20);
    // The pointer at 195 is 15 pixels into the right margin, which gives a step of 15. At 5 from
    // the top the step would go up, but position 0 can't go lower, so nothing is pending.
    struct Case
    {
        UPoint pointer; // in the client's coordinates
        int32 stepV, stepH;
    } cases[] = {
        {UPoint(100, 150), 0, 0},
        {UPoint(100, 295), 2, 0}, // 15 pixels past the bottom edge's margin: 1.5 rows, rounded
        {UPoint(195, 150), 0, 15},
        {UPoint(100, 5), 0, 0}, // at the top of the content already
    };
    for (const Case& c : cases) {
        UPoint screen(c.pointer);
        view->getClient()->localToScreen(screen);
        input.cursor = screen;
        // check() works out the pending steps and answers whether there are any. It doesn't move
        // the content, so the cases don't affect each other.
        EXPECT_EQ(scroller.check(content), c.stepV != 0 || c.stepH != 0);
        EXPECT_EQ(scroller.getPendingVertical(), c.stepV);
        EXPECT_EQ(scroller.getPendingHorizontal(), c.stepH);
    }
    UPoint screen(100, 295);
    view->getClient()->localToScreen(screen);
    input.cursor = screen;
    // The last case left nothing pending, so the steps have to be worked out again before scroll()
    // can apply them.
    ASSERT_TRUE(scroller.check(content));
    scroller.scroll();
    EXPECT_EQ(view->getVerticalPosition(), 2);
    // Two rows of 10 pixels. The frame is read without deliver(), so scroll() has to move the
    // content before it returns.
    EXPECT_EQ(content->getFrame().top, -20);
}
