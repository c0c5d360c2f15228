// Multi-pane and tab views: which pane shows, the tab row's geometry for each style, the tab width from the
// titles, switching by click, by Ctrl+Tab and by a linked value, and the panes that follow resizing.
#include "core/CmRef.h"
#include "core/FDependencies.h"
#include "core/FMessage.h"
#include "core/containers/CmNodeSteps.h"
#include "core/tests/CmWorkGrowth.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/tests/GestureTestSupport.h"
#include "ui/controls/tests/ValueTestSupport.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/tests/DrawTestSupport.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/layout/UMultiPane.h"
#include "ui/views/layout/UTabView.h"
#include "ui/views/tests/ViewLifetimeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The root of a tree that hangs in a window (the tests need no native window).
class AttachedRoot : public UView
{
    CM_CLASS_UNREGISTERED(AttachedRoot, UView)
public:
    explicit AttachedRoot(const URect& frame) : UView(frame) {}
    // Views added below this root count as attached, which a plain UView as parent does not give
    // them: RespectValueChoosesThePaneWhenAttached builds its view in a plain holder first and
    // moves it here to see the difference.
    bool isAttached() const override { return true; }
    bool isVisible() const override { return true; }
};

// A pane that logs the "SetActivePane" notices it hears.
class LoggingPane : public UView
{
    CM_CLASS_UNREGISTERED(LoggingPane, UView)
public:
    LoggingPane(const URect& frame, const char* title) : UView(frame, title) {}
    // Puts the index, the onAttach number and whether the message carries this very pane as its
    // View into one string, so a single compare checks all three. Choosing a pane directly gives
    // "Index 2 onAttach 0 view", attaching gives "Index 1 onAttach 1". Other messages leave no
    // trace, and the answer is 0 either way.
    int32 handleMessage(FMessage& message) override
    {
        if (message.isNamed("SetActivePane"))
            notices.push_back("Index " + std::to_string(message.getInt("Index")) + " onAttach " +
                              std::to_string(message.getInt("onAttach")) +
                              (message.getObject("View") == this ? " view" : ""));
        return 0;
    }
    std::vector<std::string> notices;
};

class UMultiPaneTest : public ::testing::Test
{
protected:
    // The scheme comes first because titles are measured with the current scheme's font and the
    // tab row takes its height from the metrics. The tab height of 20 set here is the 20 in the
    // expected rectangles below, so the two have to change together.
    void SetUp() override
    {
        scheme = gesturetest::installKnownScheme();
        scheme->initFonts();
        scheme->setMetric(UScheme::kMetricTabHeight, 20);
        scheme->setMetric(UScheme::kMetricTabOverlap, 2);
        root = CmRef<AttachedRoot>::adopt(new AttachedRoot(URect(0, 0, 600, 600)));
    }
    void TearDown() override
    {
        root = nullptr;
        UScheme::setCurrent(nullptr);
    }
    static int32 boldTabWidth(const char* title)
    {
        UFont font = UScheme::getCurrent()->getFont(10);
        font.addStyle(UFont::kBold);
        return UDrawPort::measureStringWidth(font, title);
    }
    // The view joins the root before its panes come, so they are added to an attached view and the
    // first of them becomes active at index 0. The root owns the result: the pointer is good until
    // root->removeAllViews() or TearDown(). An empty title list gives a view without panes.
    UMultiPane* makePanes(const URect& frame, int32 style, std::vector<const char*> titles)
    {
        auto* view = new UMultiPane(frame, style);
        root->addView(view);
        for (const char* title : titles)
            view->addView(new LoggingPane(URect(0, 0, 50, 40), title));
        return view;
    }
    // A value changed from outside reaches its views through deferred notices, so a test calls
    // this between value->setValue() and its check of the view. The other way, from the view to
    // the value and its target, needs no delivery.
    void deliver() { FDependencies::instance()->deliverDeferred(); }

    CmRef<UScheme> scheme;
    CmRef<AttachedRoot> root;
};

TEST_F(UMultiPaneTest, ExactlyTheActivePaneIsTheOnlyChildAndHearsThatItShows)
{
    UMultiPane* view = makePanes(URect(0, 0, 300, 200), UMultiPane::kTabsTop, {"One", "Two", "Three"});
    EXPECT_EQ(0, view->getActiveIndex());
    ASSERT_EQ(1, view->countChildren());
    EXPECT_EQ(view->getPane(0), view->getChild(0));
    view->setActivePane(2);
    ASSERT_EQ(1, view->countChildren());
    EXPECT_EQ(view->getPane(2), view->getChild(0));
    EXPECT_EQ(nullptr, view->getPane(0)->getParent());
    auto* third = static_cast<LoggingPane*>(view->getPane(2));
    EXPECT_EQ(std::vector<std::string>({"Index 2 onAttach 0 view"}), third->notices);
    // The same index again takes the pane out and puts it back, and tells it again.
    view->setActivePane(2);
    EXPECT_EQ(2u, third->notices.size());
    // An index without pane shows nothing but is kept.
    view->setActivePane(7);
    // Index 7 takes the shown pane out and puts none in its place, so getActiveIndex() can return
    // a number beyond getPaneCount().
    EXPECT_EQ(0, view->countChildren());
    EXPECT_EQ(7, view->getActiveIndex());
}

TEST_F(UMultiPaneTest, CtrlTabCyclesThroughThePanes)
{
    struct Case
    {
        int32 panes;
        int32 active;
        uint8 modifiers;
        int32 want;
    };
    const uint8 ctrl = UKeyCode::kCtrl;
    const uint8 back = UKeyCode::kCtrl | UKeyCode::kShift;
    // The step wraps at both ends: with three panes Ctrl+Tab goes from 2 to 0, and with Shift from
    // 0 to 2. From -1, where no pane shows, a forward step lands on 0.
    const Case cases[] = {
        {3, 0, ctrl, 1}, {3, 2, ctrl, 0}, {3, 0, back, 2}, {3, 1, back, 0}, {3, -1, ctrl, 0},
        // No panes: nothing happens, and nothing divides by their count.
        {0, -1, ctrl, -1}, {0, -1, back, -1},
    };
    for (const Case& c : cases) {
        std::vector<const char*> titles(size_t(c.panes), "Pane");
        UMultiPane* view = makePanes(URect(0, 0, 300, 200), 0, titles);
        view->setActivePane(c.active);
        EXPECT_TRUE(view->onKeyDown(UKeyCode(0, UKeyCode::kKeyTab, c.modifiers)));
        EXPECT_EQ(c.want, view->getActiveIndex()) << c.panes << " " << c.active << " " << int(c.modifiers);
        root->removeAllViews();
    }
    UMultiPane* view = makePanes(URect(0, 0, 300, 200), 0, {"A", "B"});
    EXPECT_FALSE(view->onKeyDown(UKeyCode(0, UKeyCode::kKeyTab, 0)));
    EXPECT_EQ(0, view->getActiveIndex());
}

TEST_F(UMultiPaneTest, TabsAreAsWideAsTheWidestBoldTitleUnlessTheyWouldNotFit)
{
    const char* titles[] = {"Oscillator", "Filter envelope", "Amp"};
    int32 widest = 0;
    for (const char* t : titles)
        widest = std::max(widest, boldTabWidth(t));
    const int32 natural = widest + 18;
    struct Case
    {
        int32 frameWidth;
        int32 fixed;
        int32 want;
    };
    // Three tabs of the natural width fit exactly into 3 * natural. With one pixel less the width
    // is shared out by integer division: for a natural width of 60, 179 / 3 gives 59. A fixed
    // width is kept even where it does not fit: 3 * 80 is 240 in a frame of 200 or 100.
    const Case cases[] = {
        {3 * natural, 0, natural},
        {3 * natural + 50, 0, natural},
        {3 * natural - 1, 0, (3 * natural - 1) / 3},
        {200, 80, 80},
        {100, 80, 80},
    };
    for (const Case& c : cases) {
        auto* view = new UMultiPane(URect(0, 0, c.frameWidth, 100), UMultiPane::kTabsTop);
        view->setTabWidth(c.fixed);
        root->addView(view);
        for (const char* t : titles)
            view->addView(new UView(URect(0, 0, 10, 10), t));
        EXPECT_EQ(c.want, view->getTabWidth()) << c.frameWidth << " " << c.fixed;
        URect tab;
        // With the view's frame showing, the tabs start 6 from its left edge. For the fixed width
        // of 80 the third tab is (166, 0, 246, 20), which runs past a frame of 200: the rectangle
        // is not cut off at the view's edge.
        EXPECT_EQ(URect(6 + 2 * c.want, 0, 6 + 3 * c.want, 20), view->getTabRect(2, tab));
        root->removeAllViews();
    }
    // Panes without titles have no width to measure.
    UMultiPane* untitled = makePanes(URect(0, 0, 300, 100), 0, {"", ""});
    EXPECT_EQ(0, untitled->getTabWidth());
}

TEST_F(UMultiPaneTest, TheTabBarAndTheContentAreaFollowTheStyle)
{
    struct Case
    {
        const char* name;
        int32 style;
        URect bar;
        URect sizeRect;
    };
    // The view is 200 by 150. With its frame the bar runs from 6 to 200 - 12 = 188, without it
    // from 0 to 200. A bar at the bottom starts at 150 - 20 = 130. The content area gives up the
    // 20 of the bar when one of the tab styles is set; with style 0 it keeps the full height of
    // 150.
    const Case cases[] = {
        {"tabs on top", UMultiPane::kTabsTop, URect(6, 0, 188, 20), URect(0, 20, 200, 150)},
        {"tabs at the bottom", UMultiPane::kTabsBottom, URect(6, 130, 188, 150), URect(0, 0, 200, 130)},
        {"neither: tabs at the bottom over the content", 0, URect(6, 130, 188, 150), URect(0, 0, 200, 150)},
        {"no frame: tabs across the whole width", UMultiPane::kTabsTop | UMultiPane::kHideFrame,
         URect(0, 0, 200, 20), URect(0, 20, 200, 150)},
    };
    for (const Case& c : cases) {
        // The frame starts at (10, 10) so that the expected rectangles show themselves to be
        // relative to the view's own corner and not to the parent's.
        UMultiPane* view = makePanes(URect(10, 10, 210, 160), c.style, {"A"});
        EXPECT_EQ(c.bar, view->getTabBar()) << c.name;
        EXPECT_EQ(c.sizeRect, view->getSize()) << c.name;
        root->removeAllViews();
    }
}

TEST_F(UMultiPaneTest, AClickOnATabShowsItsPaneUnlessTheValueIsDisabled)
{
    // Without the frame the tabs start at x = 0, so the tab under a point is x divided by the tab
    // width: w + w / 2 lies in the middle of tab 1, and 3 * w + 5 lies right of the last tab.
    UMultiPane* view = makePanes(URect(0, 0, 300, 200), UMultiPane::kTabsTop | UMultiPane::kHideFrame, {"A", "B", "C"});
    const int32 w = view->getTabWidth();
    ASSERT_GT(w, 0);
    // A click in the tab row reaches the frame handler through the parent.
    EXPECT_TRUE(root->onMouseDown(UPoint(w + w / 2, 10)));
    EXPECT_EQ(1, view->getActiveIndex());
    EXPECT_FALSE(view->onMouseDownInFrame(UPoint(3 * w + 5, 10)));
    EXPECT_EQ(1, view->getActiveIndex());

    auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 2));
    view->setValueObject(value);
    value->setEnabled(false);
    EXPECT_TRUE(view->onMouseDownInFrame(UPoint(w / 2, 10)));
    EXPECT_EQ(1, view->getActiveIndex());

    UMultiPane* empty = makePanes(URect(0, 300, 300, 400), UMultiPane::kTabsTop, {});
    EXPECT_FALSE(empty->onMouseDownInFrame(UPoint(10, 10)));
}

TEST_F(UMultiPaneTest, TheLinkedValueChoosesThePaneAndHearsTheChoice)
{
    UMultiPane* view = makePanes(URect(0, 0, 300, 200), UMultiPane::kTabsTop, {"A", "B", "C"});
    auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 2));
    auto target = CmRef<valuetest::RecordingTarget>::adopt(new valuetest::RecordingTarget());
    value->setTarget(target, 1, false);
    view->setValueObject(value);
    EXPECT_EQ(0, value->getValue());
    value->setValue(2);
    deliver();
    EXPECT_EQ(2, view->getActiveIndex());
    EXPECT_EQ(view->getPane(2), view->getChild(0));
    view->setActivePane(1);
    EXPECT_EQ(1, value->getValue());
    EXPECT_EQ(1, target->valuesSeen.back());

    // A fourth pane raises a maximum of 2 to 3; a maximum of 10 stays.
    view->addView(new UView(URect(0, 0, 10, 10), "D"));
    // Four panes have the indices 0 to 3, and a maximum of 2 would keep the value from naming the
    // last one. Five panes need a maximum of 4, which the range up to 10 already covers, so adding
    // a pane raises a maximum and does not lower it.
    EXPECT_EQ(3, value->getMax());
    auto wide = CmRef<UIntValue>::adopt(new UIntValue(0, 10));
    view->setValueObject(wide);
    view->addView(new UView(URect(0, 0, 10, 10), "E"));
    EXPECT_EQ(10, wide->getMax());
}

TEST_F(UMultiPaneTest, RespectValueChoosesThePaneWhenAttached)
{
    auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 2));
    value->setValue(1);
    auto holder = CmRef<UView>::adopt(new UView(URect(0, 0, 600, 600)));
    auto* view = new UMultiPane(URect(0, 0, 300, 200), UMultiPane::kTabsTop | UMultiPane::kRespectValue);
    holder->addView(view);
    view->setValueObject(value);
    auto* first = new LoggingPane(URect(0, 0, 10, 10), "A");
    auto* second = new LoggingPane(URect(0, 0, 10, 10), "B");
    view->addView(first);
    view->addView(second);
    // With kRespectValue the choice waits for the attaching: two panes leave no child and the
    // index at -1, although the value already says 1.
    EXPECT_EQ(0, view->countChildren());
    EXPECT_EQ(-1, view->getActiveIndex());
    // removeView() hands the holder's reference to the caller and addView() takes it over, so the
    // view survives the move without an extra addRef(). The holder can go once the view has left
    // it.
    holder->removeView(view);
    root->addView(view);
    holder = nullptr;
    EXPECT_EQ(1, view->getActiveIndex());
    EXPECT_EQ(second, view->getChild(0));
    ASSERT_FALSE(second->notices.empty());
    EXPECT_EQ("Index 1 onAttach 1", second->notices.back());
}

TEST_F(UMultiPaneTest, RemovingTheActivePaneShowsTheFirstAndHandsTheReferenceBack)
{
    UMultiPane* view = makePanes(URect(0, 0, 300, 200), 0, {"A", "B", "C"});
    view->setActivePane(1);
    UView* b = view->getPane(1);
    // The false is no sign of failure: the pane has left the view, as the next checks show, and
    // its one remaining reference now belongs to the caller, who has to release it.
    EXPECT_FALSE(view->removeView(b));
    EXPECT_EQ(2, view->getPaneCount());
    EXPECT_EQ(nullptr, b->getParent());
    EXPECT_EQ(0, view->getActiveIndex());
    EXPECT_EQ(view->getPane(0), view->getChild(0));
    EXPECT_EQ(1, b->getRefCount());
    b->release();
    UView* c = view->getPane(1);
    view->removeView(c);
    EXPECT_EQ(0, view->getActiveIndex());
    c->release();
}

TEST_F(UMultiPaneTest, ResizingMovesEveryPaneByItsAttachFlagsAndFittingAddsTheTabRow)
{
    UMultiPane* view = makePanes(URect(0, 0, 300, 220), UMultiPane::kTabsTop, {"A", "B"});
    // 220 less the 20 of the tab row is 200, so both panes fill the content area exactly. The view
    // then grows by 100 and 50, which takes them to 400 by 250. That includes the second pane,
    // which has no parent at that moment and is reached through the view's own list of panes.
    view->getPane(0)->setFrame(URect(0, 0, 300, 200));
    view->getPane(1)->setFrame(URect(0, 0, 300, 200));
    view->getPane(0)->setAttach(UView::kAttachAll);
    view->getPane(1)->setAttach(UView::kAttachAll);
    view->setFrame(URect(0, 0, 400, 270));
    EXPECT_EQ(URect(0, 0, 400, 250), view->getPane(0)->getFrame());
    EXPECT_EQ(URect(0, 0, 400, 250), view->getPane(1)->getFrame());
    EXPECT_EQ(nullptr, view->getPane(1)->getParent());

    view->getPane(0)->setAttach(0);
    view->getPane(1)->setAttach(0);
    view->getPane(0)->setFrame(URect(0, 0, 100, 60));
    view->getPane(1)->setFrame(URect(0, 0, 120, 80));
    // The width is the larger of the widest pane, 120, and both tabs together; the height is the
    // highest pane plus the tab row, 80 + 20 = 100.
    view->sizeToFit(0, 0);
    const int32 tabsWide = 2 * view->getTabWidth();
    EXPECT_EQ(URect(0, 0, std::max(120, tabsWide), 100), view->getFrame());
    // The 5 is added to the fitted width, while -1 leaves the height as it was: 100 and not 99.
    view->sizeToFit(5, -1);
    EXPECT_EQ(100, view->getFrame().getHeight());
    EXPECT_EQ(std::max(120, tabsWide) + 5, view->getFrame().getWidth());
}

TEST_F(UMultiPaneTest, AViewWithoutPanesDrawsItsFrameAndNoTabs)
{
    drawtest::Canvas canvas(220, 170);
    root->setDrawDevice(canvas.device.get());
    UMultiPane* empty = makePanes(URect(10, 10, 210, 160), UMultiPane::kTabsTop, {});
    // The frame and the tab row are the view's background, drawn in frame coordinates.
    empty->drawBackground(URect(0, 0, empty->getWidth(), empty->getHeight()));
    // The view's top at 10 plus the tab row of 20 makes 30 the first canvas row that may hold ink.
    // Whether there is ink at all is checked first, because the top of an empty area would say
    // nothing about the frame.
    EXPECT_FALSE(canvas.inked().isEmpty());
    // Nothing in the tab row: the frame lies below it.
    EXPECT_EQ(30, canvas.inked().top);
    canvas.clear(drawtest::kWhite);
    UMultiPane* tabs = makePanes(URect(10, 10, 210, 160), UMultiPane::kTabsTop, {"A", "B"});
    tabs->drawBackground(URect(0, 0, tabs->getWidth(), tabs->getHeight()));
    EXPECT_LT(canvas.inked().top, 30);
    // The canvas is a local and ends with this body, before TearDown() lets the root go, so the
    // root must not keep its device.
    root->setDrawDevice(nullptr);
}

//------------------------------------------------------------------------------------------------------------

typedef UMultiPaneTest UTabViewTest;

TEST_F(UTabViewTest, AClickSelectsATabAndTellsTheValueWithoutShowingAPane)
{
    auto* tabs = new UTabView(URect(0, 0, 400, 30), 0);
    root->addView(tabs);
    auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
    auto target = CmRef<valuetest::RecordingTarget>::adopt(new valuetest::RecordingTarget());
    value->setTarget(target, 1, false);
    tabs->setValueObject(value);
    const char* titles[] = {"A", "B", "C", "D"};
    for (const char* t : titles) {
        tabs->addView(new UView(URect(0, 0, 10, 10), t));
        EXPECT_EQ(0, tabs->getActiveIndex());
    }
    EXPECT_EQ(3, value->getMax());
    const int32 w = tabs->getTabWidth();
    ASSERT_GT(w, 0);
    URect third;
    EXPECT_EQ(URect(2 * w, 0, 3 * w, 20), tabs->getTabRect(2, third));
    EXPECT_TRUE(tabs->onMouseDown(UPoint(2 * w + 1, 5)));
    EXPECT_EQ(2, tabs->getActiveIndex());
    EXPECT_EQ(2, value->getValue());
    EXPECT_EQ(2, target->valuesSeen.back());
    EXPECT_EQ(0, tabs->countChildren());
    EXPECT_FALSE(tabs->onMouseDown(UPoint(2 * w + 1, 25)));

    value->setValue(3);
    deliver();
    EXPECT_EQ(3, tabs->getActiveIndex());
    value->setEnabled(false);
    // The point lies in tab 0. With the value disabled the click still counts as handled, but the
    // index does not move from 3.
    EXPECT_TRUE(tabs->onMouseDown(UPoint(1, 5)));
    EXPECT_EQ(3, tabs->getActiveIndex());
}

TEST_F(UTabViewTest, RespectValueTakesTheValuesIndexAndTheTabWidthStaysAfterResizing)
{
    auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 5));
    value->setValue(2);
    auto* tabs = new UTabView(URect(0, 0, 300, 30), UTabView::kRespectValue);
    root->addView(tabs);
    tabs->setValueObject(value);
    // The index is taken over at linking, before a pane exists, and it stays at 2 after two panes
    // have come, though their own indices end at 1.
    EXPECT_EQ(2, tabs->getActiveIndex());
    tabs->addView(new UView(URect(0, 0, 10, 10), "A"));
    tabs->addView(new UView(URect(0, 0, 10, 10), "B"));
    EXPECT_EQ(2, tabs->getActiveIndex());
    const int32 w = tabs->getTabWidth();
    tabs->setFrame(URect(0, 0, 20, 30));
    EXPECT_EQ(w, tabs->getTabWidth());
    EXPECT_EQ(2, tabs->getPaneCount());
}

// Panes added one at a time to an attached tabbed view: after each the tabs are as wide as a layout that
// measures every title makes them, also after the widest pane left, and the titles measured grow with the
// panes, not with their square.
template <typename View> void checkPanesAddedAreMeasuredOnce(UView* root)
{
    // Titles of 1 to 13 letters in changing order, the wide W for odd numbers and the narrow i for
    // even ones: 0 gives one i, 1 gives eight W, 2 gives two i. New panes thus come both wider and
    // narrower than the ones before them.
    const auto titleOf = [](int32 i) { return std::string(size_t(1 + (i * 7) % 13), i % 2 ? 'W' : 'i'); };
    auto* view = new View(URect(0, 0, 4000, 200), 0);
    root->addView(view);
    UView* widest = nullptr;
    for (int32 i = 0; i < 30; ++i) {
        UView* pane = new UView(URect(0, 0, 10, 10), i == 3 ? "WWWWWWWWWWWWWWWWWWWWWWWW" : titleOf(i).c_str());
        view->addView(pane);
        if (i == 3)
            widest = pane;
        // The width that the adding left is noted first, since layoutTabs() measures afresh and
        // would cover up a wrong one.
        const int32 added = view->getTabWidth();
        view->layoutTabs();
        ASSERT_EQ(view->getTabWidth(), added) << i;
        // From here on a remembered maximum from pane 3 with its 24 W would be wrong: the widest
        // title left is that of pane 11 with 13 W. The passes for 21 to 29 compare the width with
        // a fresh layout that no longer sees the removed pane.
        if (i == 20) {
            view->removeView(widest);
            widest->release();
        }
    }
    root->removeAllViews();

    const auto visitsAdding = [root](int32 n) {
        auto* filled = new View(URect(0, 0, 400000, 200), 0);
        root->addView(filled);
        // The counter runs on from earlier work, so the difference is taken. Adding n to it gives
        // a count that grows with the panes even if no element was visited.
        const int64 before = cmElementVisits();
        for (int32 i = 0; i < n; ++i)
            filled->addView(new UView(URect(0, 0, 10, 10), "Pane"));
        const int64 visits = cmElementVisits() - before + n;
        root->removeAllViews();
        return visits;
    };
    std::string shown;
    // If every new pane had the earlier ones measured again, ten times the panes would cost about
    // a hundred times the visits, far above what n log n allows.
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(visitsAdding, 40, 10, shown)) << shown;
}

TEST_F(UMultiPaneTest, PanesAddedOneAtATimeAreMeasuredOnceInBothTabbedViews)
{
    checkPanesAddedAreMeasuredOnce<UMultiPane>(root.get());
    checkPanesAddedAreMeasuredOnce<UTabView>(root.get());
}

} // namespace

// A copy holds its own reference on every pane and on the value and follows the value by itself; each view gives
// back exactly what it took, whichever goes first.
template <typename View>
void checkCopiesShareAndGiveBack()
{
    auto pane = CmRef<UView>::adopt(new UView(URect(0, 0, 10, 10), "A"));
    auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 5));
    auto original = CmRef<View>::adopt(new View(URect(0, 0, 100, 100), 0));
    // addView() takes over one reference while the local CmRef keeps its own. Without this extra
    // one both would give back the same reference.
    pane->addRef();
    original->addView(pane);
    original->setValueObject(value);
    const int32 paneRefs = pane->getRefCount();
    const int32 valueRefs = value->getRefCount();
    {
        auto copy = CmRef<View>::adopt(new View(*original));
        EXPECT_EQ(value.get(), copy->getValueObject());
        EXPECT_EQ(1, copy->getPaneCount());
        EXPECT_EQ(paneRefs + 1, pane->getRefCount());
        EXPECT_EQ(valueRefs + 1, value->getRefCount());
        // The original goes first, so what follows has to work on the copy's own references and on
        // its own link to the value.
        original = nullptr;
        value->setValue(0);
        copy->setActivePane(0);
        EXPECT_EQ(0, value->getValue());
    }
    EXPECT_EQ(1, pane->getRefCount());
    EXPECT_EQ(1, value->getRefCount());
}

TEST_F(UMultiPaneTest, CopiesOfBothTabbedViewsShareTheirPanesAndValueAndGiveThemBack)
{
    checkCopiesShareAndGiveBack<UMultiPane>();
    checkCopiesShareAndGiveBack<UTabView>();
}

//------------------------------------------------------------------------------------------------------------

TEST_F(UMultiPaneTest, BothTabbedViewsOutliveTheirOwnClickAndCtrlTab)
{
    struct Case
    {
        const char* name;
        bool tabView;  // else a multi-pane
        bool ctrlTab;  // else a click on the second tab
    };
    const Case cases[] = {
        {"tab view, click", true, false},
        {"multi-pane, click", false, false},
        {"multi-pane, Ctrl+Tab", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UView* view;
        if (c.tabView) {
            auto* tabs = new UTabView(URect(0, 0, 400, 30), 0);
            root->addView(tabs);
            for (const char* t : {"A", "B", "C"})
                tabs->addView(new UView(URect(0, 0, 10, 10), t));
            view = tabs;
        } else {
            view = makePanes(URect(0, 0, 300, 200), UMultiPane::kTabsTop | UMultiPane::kHideFrame, {"A", "B", "C"});
        }
        auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 2));
        // This target lets its victim go when the value tells it of a change, so the view is
        // destroyed in the middle of its own click or key handling. The handler therefore must not
        // touch the view's members after it has told the value, unless it holds a reference of its
        // own.
        auto target = cmNew<viewtest::ReleasingTarget>();
        value->setTarget(target, 1, false);
        if (c.tabView)
            static_cast<UTabView*>(view)->setValueObject(value);
        else
            static_cast<UMultiPane*>(view)->setValueObject(value);
        bool gone = false;
        auto watch = cmNew<viewtest::DestroyedWatch>(&gone);
        view->addDependent(watch);
        target->victim = view;
        const int32 w = c.tabView ? static_cast<UTabView*>(view)->getTabWidth()
                                  : static_cast<UMultiPane*>(view)->getTabWidth();
        ASSERT_GT(w, 0);

        bool taken;
        if (c.ctrlTab)
            taken = view->onKeyDown(UKeyCode(0, UKeyCode::kKeyTab, UKeyCode::kCtrl));
        else if (c.tabView)
            taken = view->onMouseDown(UPoint(w + w / 2, 5));
        else
            taken = view->onMouseDownInFrame(UPoint(w + w / 2, 10));
        // The gesture counts as handled though the view no longer exists. Its pointer is dead from
        // here on, so the checks ask the root, the value and the target instead, and the tab width
        // was read before the gesture.
        EXPECT_TRUE(taken);
        EXPECT_EQ(nullptr, target->victim) << "the gesture told the value's target";
        EXPECT_TRUE(gone);
        EXPECT_EQ(1, value->getValue());
        EXPECT_EQ(0, root->countChildren());
        value->setTarget(nullptr, 0, false);
    }
}
