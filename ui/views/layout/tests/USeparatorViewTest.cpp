// Separators as geometry: the frames a bar gives itself and its two views when it is made, the drag through
// the input seam within the minimum sizes (live or on release), chained bars, the reset to the first
// position, the stored position and the minimums kept when the parent shrinks.
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "core/containers/CmNodeSteps.h"
#include "core/tests/CmWorkGrowth.h"
#include "persistence/attributes/FAttributes.h"
#include "ui/controls/tests/GestureTestSupport.h"
#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/tests/DrawTestSupport.h"
#include "ui/views/layout/USeparatorView.h"
#include "ui/views/tests/ViewLifetimeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <functional>
#include <string>
#include <vector>

namespace {

// Checks what a separator bar does to the two views on either side of it, by comparing exact
// frames after each step. The first tests make views and a bar by hand under a plain root; those
// built on the fixture place a container in its window. For drags, a scripted input moves the
// pointer and lets the button go while the bar's press handler is still running, so a whole drag
// is one call that returns when the press is over. Cases in a loop share the window, which has to
// be emptied before the next one builds. Pointers to panes and bar are stale once their container
// has dropped them.
typedef USeparatorView S;

// One row gives the frames and style handed to the bar's constructor and the frames all three
// views must have afterwards.
struct MakeCase
{
    const char* name;
    URect before;
    URect after;
    int32 style;
    int32 bitmapSize; // 0: no picture
    URect wantBefore;
    URect wantAfter;
    URect wantBar;
    // Attach values the two views must carry once the bar is made. They depend on direction and on
    // which side stretches: a vertical bar gives 0xb00 and 0xf00, and with kStretchBefore 0xf00
    // and 0xe00.
    int32 beforeAttach;
    int32 afterAttach;
};

TEST(USeparatorViewMakeTest, TheBarOpensItsGapAndTakesItsPlaceBetweenTheViews)
{
    // The default gap is 4, split evenly: a border at 100 becomes 98 to 102. With one view kept,
    // the other gives up the whole gap, which is then 5: 100 to 105, or 95 to 100. A picture of 7
    // splits unevenly, 3 before and 4 after, hence 97 to 104. Overlapping edges at 104 and 96
    // first meet at 100. Across its length the bar covers only what both views share, so rows 0 to
    // 80 and 10 to 70 give a bar from 10 to 70.
    const MakeCase cases[] = {
        {"touching views open 4 pixels centred on the border", URect(0, 0, 100, 80), URect(100, 0, 200, 80), 0, 0,
         URect(0, 0, 98, 80), URect(102, 0, 200, 80), URect(98, 0, 102, 80), 0xb00, 0xf00},
        {"a wide gap stays", URect(0, 0, 100, 80), URect(110, 10, 200, 70), 0, 0,
         URect(0, 0, 100, 80), URect(110, 10, 200, 70), URect(100, 10, 110, 70), 0xb00, 0xf00},
        {"overlapping views meet in the middle first", URect(0, 0, 104, 80), URect(96, 0, 200, 80), 0, 0,
         URect(0, 0, 98, 80), URect(102, 0, 200, 80), URect(98, 0, 102, 80), 0xb00, 0xf00},
        {"the before view keeps its frame", URect(0, 0, 100, 80), URect(100, 0, 200, 80), S::kKeepBefore, 0,
         URect(0, 0, 100, 80), URect(105, 0, 200, 80), URect(100, 0, 105, 80), 0xb00, 0xf00},
        {"the after view keeps its frame", URect(0, 0, 100, 80), URect(100, 0, 200, 80), S::kKeepAfter, 0,
         URect(0, 0, 95, 80), URect(100, 0, 200, 80), URect(95, 0, 100, 80), 0xb00, 0xf00},
        {"a thin bar", URect(0, 0, 100, 80), URect(100, 0, 200, 80), S::kThin, 0,
         URect(0, 0, 99, 80), URect(101, 0, 200, 80), URect(99, 0, 101, 80), 0xb00, 0xf00},
        {"the before view stretches", URect(0, 0, 100, 80), URect(100, 0, 200, 80), S::kStretchBefore, 0,
         URect(0, 0, 98, 80), URect(102, 0, 200, 80), URect(98, 0, 102, 80), 0xf00, 0xe00},
        {"a picture sets the gap", URect(0, 0, 100, 80), URect(100, 0, 200, 80), 0, 7,
         URect(0, 0, 97, 80), URect(104, 0, 200, 80), URect(97, 0, 104, 80), 0xb00, 0xf00},
        {"a horizontal bar", URect(0, 0, 100, 50), URect(10, 50, 90, 150), S::kHorizontal, 0,
         URect(0, 0, 100, 48), URect(10, 52, 90, 150), URect(10, 48, 90, 52), 0x700, 0xf00},
        {"a horizontal bar whose before view stretches", URect(0, 0, 100, 50), URect(0, 50, 100, 150),
         S::kHorizontal | S::kStretchBefore, 0,
         URect(0, 0, 100, 48), URect(0, 52, 100, 150), URect(0, 48, 100, 52), 0xf00, 0xd00},
    };
    for (const MakeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // adopt takes over the reference that new made. The panes and the bar are added as raw
        // pointers and left to their parent, so nothing here deletes them.
        auto root = CmRef<UView>::adopt(new UView(URect(0, 0, 300, 300)));
        UView* before = new UView(c.before);
        UView* after = new UView(c.after);
        root->addView(before);
        root->addView(after);
        CmRef<UBitmap> picture;
        if (c.bitmapSize > 0)
            picture = CmRef<UBitmap>::adopt(new UBitmap(UPoint(c.bitmapSize, c.bitmapSize)));
        // The constructor already resizes both panes, so they need their starting frames before
        // this line.
        auto* bar = new USeparatorView(before, after, c.style, picture);
        root->addView(bar);
        EXPECT_EQ(c.wantBefore, before->getFrame());
        EXPECT_EQ(c.wantAfter, after->getFrame());
        EXPECT_EQ(c.wantBar, bar->getFrame());
        EXPECT_EQ(c.beforeAttach, before->getAttach());
        EXPECT_EQ(c.afterAttach, after->getAttach());
        EXPECT_TRUE(bar->hasFlag(UView::kPersistent));
    }
}

// With kAfterFromBefore the after view's minimum is the width the before view had on entry: 60,
// not the 58 left once the gap is open. The before view's minimum starts at 35.
TEST(USeparatorViewMakeTest, MinimumsFromTheOtherViewAndTheirSetters)
{
    auto root = CmRef<UView>::adopt(new UView(URect(0, 0, 300, 300)));
    UView* before = new UView(URect(0, 0, 60, 80));
    UView* after = new UView(URect(60, 0, 200, 80));
    root->addView(before);
    root->addView(after);
    auto* bar = new USeparatorView(before, after, S::kAfterFromBefore, nullptr);
    root->addView(bar);
    EXPECT_EQ(35, bar->getMinimumBefore());
    EXPECT_EQ(60, bar->getMinimumAfter());
    // Under this style the setter leaves the after view's minimum at 60, while the before view's
    // minimum does follow its own setter, from 35 to 20.
    bar->setMinimumAfter(10);
    bar->setMinimumBefore(20);
    EXPECT_EQ(60, bar->getMinimumAfter());
    EXPECT_EQ(20, bar->getMinimumBefore());
    EXPECT_TRUE(bar->containsView(before));
    EXPECT_FALSE(bar->containsView(root));
    // Removing a view makes the bar forget it, so a second removal of the same view reports false.
    EXPECT_TRUE(bar->removeView(before));
    EXPECT_FALSE(bar->containsView(before));
    EXPECT_FALSE(bar->removeView(before));
}

// A parent that answers "Reset Position" as told and logs the manipulation notices of the window.
class ResetParent : public UView
{
    CM_CLASS_UNREGISTERED(ResetParent, UView)
public:
    explicit ResetParent(const URect& frame) : UView(frame) {}
    // Only "Reset Position" gets the configured answer; any other message returns 0. The callback
    // runs before the answer is returned and may drop this view's children, but must leave this
    // view alive because answer is read afterwards.
    int32 handleMessage(FMessage& message) override
    {
        heard.push_back(message.getName());
        if (!message.isNamed("Reset Position"))
            return 0;
        if (onReset)
            onReset();
        return answer;
    }
    // 0 leaves the reset to the bar; 1 claims it, and the bar then stays where it is.
    int32 answer = 0;
    std::function<void()> onReset;
    std::vector<std::string> heard;
};

class USeparatorViewTest : public gesturetest::GestureFixture
{
protected:
    // Two panes side by side (or one above the other) in a container of the window, and the bar between.
    void build(int32 style, const URect& before = URect(0, 0, 150, 100), const URect& after = URect(150, 0, 300, 100))
    {
        container = place(new ResetParent(URect(0, 0, 300, 300)));
        first = new UView(before);
        second = new UView(after);
        container->addView(first);
        container->addView(second);
        bar = new USeparatorView(first, second, style, nullptr);
        container->addView(bar);
    }
    // Presses the bar at the window point and moves the pointer through the window points by the clock;
    // samples the before view's far edge on every tick.
    // Held, the bar is pressed as the window's press dispatch presses a child: holding it for the call.
    bool drag(const UPoint& press, std::vector<std::pair<uint32, UPoint>> path, bool held = false)
    {
        samples.clear();
        input.cursor = press;
        input.down[VK_LBUTTON] = true;
        UController::setMouseDown(press, 1);
        const uint32 start = input.ticks;
        // Set before the press, because the handler returns only after the drag and this callback
        // is what moves the pointer and raises the button meanwhile. The path is captured by
        // value.
        input.onTick = [this, path, start](uctest::ScriptedInput& in) {
            const uint32 elapsed = in.ticks - start;
            // The last step whose time has come wins: with steps at 10 and 40, a tick at 25 shows
            // the first point and a tick at 45 the second.
            for (const auto& step : path)
                if (elapsed >= step.first)
                    in.cursor = step.second;
            // The button goes up 20 ticks after the last step, which leaves the bar time to see
            // the final position.
            in.down[VK_LBUTTON] = elapsed < path.back().first + 20;
            // Runs before the sampling, because it may rebuild the panel and clear first; the
            // check below then skips the sample instead of reading a destroyed pane.
            if (during)
                during(elapsed);
            if (first)
                samples.push_back(first->getFrame().right);
        };
        // When held is set, this reference keeps the bar alive until drag returns, even if the
        // container drops it midway. Otherwise the bar can be destroyed inside its own handler, so
        // nothing after the press may touch it.
        CmRef<UView> pressing(held ? bar : nullptr);
        UPoint local(press);
        bar->windowToLocal(local);
        const bool taken = bar->onMouseDown(local);
        input.onTick = nullptr;
        input.down[VK_LBUTTON] = false;
        return taken;
    }

    // The container drops its bar and panes, as a panel that rebuilds itself does.
    void rebuild()
    {
        // Cleared before the views go, so that a later tick neither samples a dead pane nor
        // rebuilds a second time.
        first = second = nullptr;
        bar = nullptr;
        container->removeAllViews();
    }

    ResetParent* container = nullptr;
    std::function<void(uint32)> during; // on every tick of a drag, with the time since the press
    UView* first = nullptr;
    UView* second = nullptr;
    USeparatorView* bar = nullptr;
    std::vector<int32> samples;
};

TEST_F(USeparatorViewTest, DraggingMovesThePanesWithinTheirMinimums)
{
    struct Case
    {
        const char* name;
        int32 style;
        int32 toX;
        int32 wantBar;
    };
    // The limits apply to the bar's left edge. The far one is 300 - 35 = 265, which leaves the
    // after view 31 wide once the 4 pixel bar is taken off. With kAfterFromBefore the far limit is
    // the before view's minimum plus its first width, 35 + 150 = 185, although the parent has room
    // beyond that.
    const Case cases[] = {
        {"right within the limits", S::kLive, 200, 198},
        {"beyond the after view's right - 35", S::kLive, 290, 265},
        {"below the before view's 35", S::kLive, 5, 35},
        {"on release", 0, 100, 98},
        {"on release beyond the limit", 0, 299, 265},
        {"upper limit from the before view's first width", S::kLive | S::kAfterFromBefore, 290, 35 + 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build(c.style);
        ASSERT_EQ(148, bar->getFrame().left);
        // The first step is the midpoint between the press and the target, so the pointer travels
        // in two moves: for 200 it passes 175.
        EXPECT_TRUE(drag(UPoint(150, 50), {{10, UPoint(c.toX / 2 + 75, 50)}, {40, UPoint(c.toX, 50)}}));
        EXPECT_EQ(c.wantBar, bar->getFrame().left);
        EXPECT_EQ(c.wantBar, first->getFrame().right);
        EXPECT_EQ(c.wantBar + 4, second->getFrame().left);
        EXPECT_EQ(300, second->getFrame().right);
        // The dragging bit in the style has to be gone once the press is over, whether the drag
        // moved live or on release.
        EXPECT_FALSE(bar->getStyle() & S::kDragging);
        window->removeAllViews();
    }
}

TEST_F(USeparatorViewTest, ADragEndsWithItsPressWhereverAndHoweverThatEnds)
{
    for (gesturetest::PressEnd end : gesturetest::kPressEnds) {
        SCOPED_TRACE(gesturetest::nameOf(end));
        build(S::kLive);
        CmRef<UView> removed;
        // Holds the before view by reference, so its frame can still be read after the press has
        // ended, whatever that end did to the views.
        CmRef<UView> pane(first);
        int32 atEnd = -1;
        during = [&](uint32 elapsed) {
            // Acts once, on the first tick at 40 or later. By then the pointer has been at 200
            // since tick 10, so the live bar stands at 198; the edge is noted before the press is
            // ended.
            if (atEnd < 0 && elapsed >= 40) {
                atEnd = pane->getFrame().right;
                gesturetest::endPress(input, end, bar, removed);
            }
        };
        // To the right, then on to and fro while the buttons' state reads held until 1500 ms.
        const uint32 start = input.ticks;
        // The later points, 250 and 60, would pull the pane to 248 or 58 if the bar went on
        // following the pointer. The button reads as down until 1480 + 20 = 1500, so a drag that
        // only watched the button could not finish earlier.
        drag(UPoint(150, 50), {{10, UPoint(200, 50)}, {100, UPoint(250, 50)}, {200, UPoint(60, 50)}, {1480, UPoint(60, 50)}});
        // The callback refers to locals of this loop pass, so it must not outlive them.
        during = nullptr;
        input.pointerQueue.clear();
        EXPECT_LT(input.ticks - start, 1500u) << "the drag ended with its press";
        EXPECT_EQ(198, atEnd);
        EXPECT_EQ(atEnd, pane->getFrame().right) << "the panes stay where the end left them";
        EXPECT_EQ(nullptr, input.captured) << "the mouse is given back";
        window->removeAllViews();
        first = second = nullptr;
        bar = nullptr;
    }
}

// The bar dragged right, far left and back, let go at 200: taken as it comes or all at once late, live or
// on release, the last move there or the release alone, the panes part where the release puts the bar.
TEST_F(USeparatorViewTest, ADragTakenLateEndsWhereTheReleasePutsTheBar)
{
    // Eight combinations share one expected result, 200 - 2 = 198, so neither timing nor style may
    // change where the drag ends.
    for (int32 style : {int32(S::kLive), 0})
        for (bool late : {false, true})
            for (bool releaseAway : {false, true}) {
                SCOPED_TRACE(std::string(style ? "live" : "on release") + (late ? ", late" : ", as it comes") +
                             (releaseAway ? ", the release alone at 200" : ""));
                build(style);
                // Press and path are converted while the bar still stands at 148, giving x values
                // of 2, then 102, -88 and 52. Converted after the bar had moved, the same window
                // points would come out differently.
                UPoint press(150, 50);
                bar->windowToLocal(press);
                std::vector<UPoint> path = {UPoint(250, 50), UPoint(60, 50), UPoint(200, 50)};
                for (UPoint& p : path)
                    bar->windowToLocal(p);
                playQueued(bar, press, path, late, UController::kPrimaryButton, nullptr, releaseAway);
                EXPECT_EQ(198, first->getFrame().right);
                window->removeAllViews();
                first = second = nullptr;
                bar = nullptr;
            }
}

TEST_F(USeparatorViewTest, WithoutLiveDraggingThePanesWaitForTheRelease)
{
    struct Case
    {
        int32 style;
        bool movedDuringDrag;
    };
    const Case cases[] = {{0, false}, {S::kLive, true}};
    for (const Case& c : cases) {
        build(c.style);
        drag(UPoint(150, 50), {{10, UPoint(170, 50)}, {40, UPoint(200, 50)}});
        bool moved = false;
        // The last sample is left out, so that a move made by the release does not count as one
        // made during the drag. 148 is the pane's edge before the press.
        for (size_t i = 0; i + 1 < samples.size(); ++i)
            moved = moved || samples[i] != 148;
        EXPECT_EQ(c.movedDuringDrag, moved) << c.style;
        EXPECT_EQ(198, first->getFrame().right);
        window->removeAllViews();
    }
}

TEST_F(USeparatorViewTest, AFixedBarTakesNoPressAndAHorizontalBarDragsUpAndDown)
{
    // A fixed bar refuses the press even with live dragging on, so the caller gets false and the
    // bar stays at 148.
    build(S::kFixed | S::kLive);
    EXPECT_FALSE(drag(UPoint(150, 50), {{10, UPoint(200, 50)}}));
    EXPECT_EQ(148, bar->getFrame().left);
    window->removeAllViews();

    // The panes meet at y = 100, so the bar spans 98 to 102. Grabbed 2 pixels below its top and
    // taken to 140, it ends at 138 to 142.
    build(S::kHorizontal | S::kLive, URect(0, 0, 200, 100), URect(0, 100, 200, 250));
    ASSERT_EQ(URect(0, 98, 200, 102), bar->getFrame());
    EXPECT_TRUE(drag(UPoint(50, 100), {{10, UPoint(50, 140)}}));
    EXPECT_EQ(URect(0, 138, 200, 142), bar->getFrame());
    EXPECT_EQ(138, first->getFrame().bottom);
    EXPECT_EQ(142, second->getFrame().top);
}

TEST_F(USeparatorViewTest, ADoubleClickGoesBackToTheFirstPositionUnlessTheParentTakesIt)
{
    build(S::kResetOnDoubleClick | S::kLive);
    // The bar has not been moved since it was made, so the home position read next is the 148 it
    // was built at.
    bar->attached(container);
    EXPECT_EQ(148, bar->getHomePosition());
    CmCString tip;
    EXPECT_STREQ("Reset Position with a Double Click", bar->getToolTip(tip).text());
    // State 1 makes this an ordinary press: the bar follows the pointer to 220 - 2 = 218, away
    // from home, so that a reset has something to undo.
    controller()->setDoubleClickState(1);
    drag(UPoint(150, 50), {{10, UPoint(220, 50)}});
    EXPECT_EQ(218, bar->getFrame().left);

    // The parent claims the double click, so the press still counts as taken but the bar keeps its
    // 218.
    container->answer = 1;
    controller()->setDoubleClickState(2);
    EXPECT_TRUE(drag(UPoint(220, 50), {{10, UPoint(220, 50)}}));
    EXPECT_EQ(218, bar->getFrame().left);

    // Now the parent declines, and the bar resets itself and brings both panes along. The pointer
    // stays at 220 throughout, so the move to 148 can only come from the reset.
    container->answer = 0;
    controller()->setDoubleClickState(2);
    EXPECT_TRUE(drag(UPoint(220, 50), {{10, UPoint(220, 50)}}));
    EXPECT_EQ(148, bar->getFrame().left);
    EXPECT_EQ(148, first->getFrame().right);
    EXPECT_EQ(152, second->getFrame().left);
    // Replaces the state set above, so that a later press is not taken for a double click.
    controller()->setDoubleClickState(-1);
}

// The container drops bar and panes while the bar's own press handler is running. The handler must
// still return true and must leave the container empty.
TEST_F(USeparatorViewTest, ABarWhosePanelIsRebuiltDuringItsPressLeavesItsPanesAlone)
{
    struct Case
    {
        const char* name;
        int32 style;
        bool doubleClick;      // the reset rebuilds, else the panel is rebuilt midway through a drag
        bool held;        // held for the press as the press dispatch holds a child, else not
    };
    const Case cases[] = {
        {"live drag, held", S::kLive, false, true},
        {"live drag, not held", S::kLive, false, false},
        {"drag that moves on release, held", 0, false, true},
        {"double click whose reset rebuilds, held", S::kResetOnDoubleClick | S::kLive, true, true},
        {"double click whose reset rebuilds, not held", S::kResetOnDoubleClick | S::kLive, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build(c.style);
        bar->attached(container);
        // The bar now stands at 168, so the press at 170 hits it 2 pixels in and a reset would
        // have 20 pixels to go.
        bar->moveBy(20, true); // away from where it was first shown
        bool gone = false;
        // Sets gone when the bar is destroyed, which is checked after drag has returned and any
        // reference it held is released.
        auto watch = cmNew<viewtest::DestroyedWatch>(&gone);
        bar->addDependent(watch);
        if (c.doubleClick) {
            // The answer stays 0, so the parent rebuilds and still leaves the reset to the bar,
            // whose panes have just been dropped. That is the moment this case is about.
            container->onReset = [this] { rebuild(); };
            controller()->setDoubleClickState(2);
        } else {
            // The pointer moves at 10, so a live bar is already under way when the panel goes at
            // 20; the step at 40 then comes after the bar has been dropped. The test on bar makes
            // this happen once.
            during = [this](uint32 elapsed) {
                if (elapsed >= 20 && bar)
                    rebuild();
            };
        }

        EXPECT_TRUE(drag(UPoint(170, 50), {{10, UPoint(190, 50)}, {40, UPoint(230, 50)}}, c.held));

        EXPECT_TRUE(gone) << "the bar went with the rebuild";
        EXPECT_EQ(0, container->countChildren());
        container->onReset = nullptr;
        during = nullptr;
        controller()->setDoubleClickState(-1);
        window->removeAllViews();
    }
}

TEST_F(USeparatorViewTest, ThePositionIsStoredAndRestored)
{
    build(0);
    FAttributes stored;
    // What is stored is the position itself, 148 + 30 = 178, not the distance moved, so restoring
    // after a move to 128 lands on 178 again.
    bar->moveBy(30, true);
    ASSERT_TRUE(bar->storeAttributes(stored));
    int64 position = 0;
    ASSERT_TRUE(stored.getInt64("Position", position));
    EXPECT_EQ(178, position);
    bar->moveBy(-50, true);
    EXPECT_EQ(128, first->getFrame().right);
    ASSERT_TRUE(bar->restoreAttributes(stored));
    EXPECT_EQ(178, bar->getFrame().left);
    EXPECT_EQ(178, first->getFrame().right);
    EXPECT_EQ(182, second->getFrame().left);
    // With nothing stored the call still succeeds and the bar stays put.
    FAttributes empty;
    EXPECT_TRUE(bar->restoreAttributes(empty));
    EXPECT_EQ(178, bar->getFrame().left);
    // A stored position beyond 32 bits is passed over, not taken modulo 2^32 as a small move.
    for (int64 outside : {int64(0x100000000LL) + 150, int64(-0x100000000LL) + 150, int64(INT64_MAX)}) {
        // Cut to 32 bits, the first two values would both read as 150 and shift the bar from 178
        // to a plausible place. They have to be ignored, yet the call still reports success.
        FAttributes wide;
        wide.setInt("Position", outside);
        EXPECT_TRUE(bar->restoreAttributes(wide));
        EXPECT_EQ(178, bar->getFrame().left) << outside;
    }
}

TEST_F(USeparatorViewTest, ShrinkingTheParentKeepsTheAfterViewAtItsMinimumWhileTheBeforeViewCanGive)
{
    struct Case
    {
        const char* name;
        URect before;
        URect after;
        int32 shrinkTo;
        int32 wantBar;
    };
    // In the first row the after view starts at 152, so a parent of 180 leaves it 28, which is 7
    // short of 35, and the bar goes from 148 to 141. In the second row 18 remain, 17 short, but
    // the before view is 38 wide and giving that much would take it below its own 35, so the bar
    // stays. In the third row 98 remain and nothing has to move.
    const Case cases[] = {
        {"the bar moves by the shortfall", URect(0, 0, 150, 100), URect(150, 0, 300, 100), 180, 141},
        {"the before view cannot give", URect(0, 0, 40, 100), URect(40, 0, 300, 100), 60, 38},
        {"no shortfall", URect(0, 0, 100, 100), URect(100, 0, 300, 100), 200, 98},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build(0, c.before, c.after);
        container->setFrame(URect(0, 0, c.shrinkTo, 300));
        EXPECT_EQ(c.wantBar, bar->getFrame().left);
        EXPECT_EQ(c.wantBar, first->getFrame().right);
        EXPECT_EQ(c.wantBar + 4, second->getFrame().left);
        EXPECT_EQ(c.shrinkTo, second->getFrame().right);
        window->removeAllViews();
    }
}

TEST_F(USeparatorViewTest, MovingAChainedBarMovesTheChainedBarsAboveIt)
{
    // Built by hand, as this needs three panes. The middle pane is the after view of the upper bar
    // and the before view of the lower one, which is what links the two.
    container = place(new ResetParent(URect(0, 0, 300, 400)));
    UView* a = new UView(URect(0, 0, 100, 100));
    UView* b = new UView(URect(0, 100, 100, 200));
    UView* c = new UView(URect(0, 200, 100, 300));
    container->addView(a);
    container->addView(b);
    container->addView(c);
    const int32 style = S::kHorizontal | S::kChained | S::kLive;
    auto* upper = new USeparatorView(a, b, style, nullptr);
    container->addView(upper);
    auto* lower = new USeparatorView(b, c, style, nullptr);
    container->addView(lower);
    ASSERT_EQ(98, upper->getFrame().top);
    ASSERT_EQ(198, lower->getFrame().top);

    // Both bars go up by 10, so the middle pane keeps its height of 96 (92 to 188). The top pane
    // loses the 10 pixels and the bottom pane gains them.
    lower->moveBy(-10, true);
    EXPECT_EQ(88, upper->getFrame().top);
    EXPECT_EQ(188, lower->getFrame().top);
    EXPECT_EQ(URect(0, 0, 100, 88), a->getFrame());
    EXPECT_EQ(URect(0, 92, 100, 188), b->getFrame());
    EXPECT_EQ(URect(0, 192, 100, 300), c->getFrame());
    lower->moveBy(20, true);
    EXPECT_EQ(108, upper->getFrame().top);
    EXPECT_EQ(208, lower->getFrame().top);
    // The upper bar alone moves nothing below it.
    upper->moveBy(-5, true);
    EXPECT_EQ(208, lower->getFrame().top);
}

TEST_F(USeparatorViewTest, ChainedBarsResizeMoveAndRestoreInWorkThatGrowsWithTheirCount)
{
    // n panes of 60 one above the other, a chained bar between each two: bar k spans 60 (k + 1) -+ 2.
    std::vector<USeparatorView*> bars;
    std::vector<UView*> panes;
    // Replaces the previous stack. The lists are emptied because their pointers belong to views
    // the window has already dropped. For n panes there are n - 1 bars, each made after the two
    // panes it joins.
    auto stack = [&](int32 n) {
        container = place(new ResetParent(URect(0, 0, 100, 60 * n)));
        bars.clear();
        panes.clear();
        for (int32 k = 0; k < n; ++k) {
            panes.push_back(new UView(URect(0, 60 * k, 100, 60 * (k + 1))));
            container->addView(panes.back());
        }
        for (int32 k = 0; k + 1 < n; ++k) {
            bars.push_back(new USeparatorView(panes[size_t(k)], panes[size_t(k + 1)],
                                              S::kHorizontal | S::kChained | S::kLive, nullptr));
            container->addView(bars.back());
        }
    };
    // Each bar's top moved by `shift`, the panes closed around them, the last pane down to `bottom`.
    auto expectStack = [&](int32 shift, int32 bottom, const char* name) {
        for (size_t k = 0; k < bars.size(); ++k) {
            const int32 top = 60 * int32(k + 1) - 2 + shift;
            EXPECT_EQ(top, bars[k]->getFrame().top) << name << ", bar " << k;
            EXPECT_EQ(top, panes[k]->getFrame().bottom) << name << ", pane " << k;
            EXPECT_EQ(top + 4, panes[k + 1]->getFrame().top) << name << ", pane " << k + 1;
        }
        EXPECT_EQ(bottom, panes.back()->getFrame().bottom) << name;
    };
    struct Case
    {
        const char* name;
        int32 shift;                                  // of every bar
        int32 grow;                                   // of the parent
        // May be empty, in which case only the parent's growth is measured. Acting on the lowest
        // bar sends the change through the whole chain, since moves pass upwards.
        std::function<void(USeparatorView*)> change;  // on the lowest bar, after the parent grew
    } cases[] = {
        {"the parent grows", 0, 40, nullptr},
        {"the lowest bar moves up", -5, 0, [](USeparatorView* lowest) { lowest->moveBy(-5, true); }},
        {"the lowest bar moves down", 6, 0, [](USeparatorView* lowest) { lowest->moveBy(6, true); }},
        {"the lowest bar's stored position comes back", -7, 0,
         [](USeparatorView* lowest) {
             FAttributes stored;
             // One position 7 above the present one; restoring it must carry the chained bars
             // along just as a direct move does.
             stored.setInt("Position", int64(lowest->getPosition() - 7));
             lowest->restoreAttributes(stored);
         }},
    };
    for (const Case& c : cases) {
        auto work = [&](int32 n) -> int64_t {
            stack(n);
            // The counters are read after the stack is built and again before the frames are
            // checked, so only the resize or the move itself is measured.
            const int64 before = cmElementVisits() + cmNodeSteps();
            if (c.grow)
                container->setFrame(URect(0, 0, 100, 60 * n + c.grow));
            if (c.change)
                c.change(bars.back());
            const int64 counted = cmElementVisits() + cmNodeSteps() - before;
            expectStack(c.shift, 60 * n + c.grow, c.name);
            window->removeAllViews();
            // Adding n keeps the result above zero even when nothing was counted.
            return counted + n;
        };
        std::string shown;
        EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 20, 10, shown)) << c.name << ": " << shown;
    }
}

TEST_F(USeparatorViewTest, AThinBarDrawsNothingAndAPlainOneAsksTheScheme)
{
    auto scheme = gesturetest::installKnownScheme();
    struct Case
    {
        int32 style;
        bool inked;
    };
    // Both bars lie within the canvas, so an empty result for the thin one means that it drew
    // nothing, not that it was cut off.
    const Case cases[] = {{0, true}, {S::kThin, false}};
    for (const Case& c : cases) {
        build(c.style);
        drawtest::Canvas canvas(320, 120);
        window->setDrawDevice(canvas.device.get());
        URect local;
        bar->draw(bar->getLocalRect(local));
        EXPECT_EQ(c.inked, !canvas.inked().isEmpty()) << c.style;
        // The window outlives this canvas, so the device is taken away before the canvas goes at
        // the end of the pass.
        window->setDrawDevice(nullptr);
        window->removeAllViews();
    }
    // The current scheme is global to the views, so it is cleared here and later tests do not draw
    // with this one.
    UScheme::setCurrent(nullptr);
}

} // namespace
