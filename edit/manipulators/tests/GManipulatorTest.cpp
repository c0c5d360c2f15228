/*
 * Runs mouse gestures against a scripted input source and checks what reaches the viewer: points,
 * messages, selection changes and sent actions. Most gesture tests install a tool that makes the
 * manipulator and then play a list of timed mouse moments; the hook tests skip the tool and call
 * the manipulator's phases by hand. Others take the viewer away in the middle of a press and check
 * that the gesture ends and who still holds the viewer. The drag feedback is tested without a
 * running drag, from a registered press and a pack built on the spot.
 */
#include "core/CmRef.h"
#include "core/CmStringBuffer.h"
#include "edit/crosshair/UCrossHairCursor.h"
#include "edit/manipulators/GManipulationHooks.h"
#include "edit/manipulators/GManipulator.h"
#include "edit/manipulators/GManipulators.h"
#include "edit/manipulators/GViewerDragFeedback.h"
#include "edit/viewer/tests/ViewerTestSupport.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UDragPack.h"
#include "ui/platform/input/UInputSource.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using gesturetest::Moment;
using viewertest::LambdaTool;
using viewertest::ViewerFixture;

namespace {

const int32 kGestureCtrl = UController::kCtrl;

bool contains(const std::vector<UPoint>& points, const UPoint& p)
{
    return std::find(points.begin(), points.end(), p) != points.end();
}

// Keeps its own reference to the tool, so a test can swap or drop it while the viewer exists. A
// test calls `use` before it plays a press, because the press asks the current tool for the
// gesture.
class GestureFixture : public ViewerFixture
{
protected:
    // The viewer's tool makes the gesture.
    void use(std::function<GManipulator*(GViewer*, const UPoint&)> make)
    {
        tool = CmRef<LambdaTool>::adopt(new LambdaTool(make));
        viewer->setTool(tool);
    }
    void TearDown() override
    {
        // The viewer is null here when a test took it out of the window and finished with it
        // itself; otherwise it must let go of the tool before the base class takes the fixture
        // down.
        if (viewer)
            viewer->setTool(nullptr);
        tool = nullptr;
        ViewerFixture::TearDown();
    }

    // Presses the left button at the point (the viewer's coordinates) and runs the gesture; 40 ticks into
    // it `leave` takes a view away, and the button comes up after 2000 ticks. The ticks the gesture took.
    uint32 pressWhileLeaving(const UPoint& where, const std::function<void()>& leave, bool& left)
    {
        input.onTick = nullptr;
        input.down[VK_LBUTTON] = true;
        UPoint screen(where);
        viewer->localToScreen(screen);
        input.cursor = screen;
        UController::setMouseDown(screen, 1);
        const uint32 start = input.ticks;
        // `left` must be false on entry, or `leave` is not called at all; it also keeps `leave`
        // from running twice. The release after 2000 ticks is only a way out for a gesture that
        // misses the end of its press, so callers tell the two apart by a result below 2000.
        input.onTick = [&](uctest::ScriptedInput& in) {
            if (!left && in.ticks - start > 40) {
                left = true;
                leave();
            }
            if (in.ticks - start > 2000)
                in.down[VK_LBUTTON] = false;
        };
        // The call returns when the gesture is over, with the ticks running inside it, so the
        // difference taken afterwards is the gesture's length.
        EXPECT_TRUE(viewer->onMouseDown(where));
        // The handler refers to locals of this call and must not outlive it.
        input.onTick = nullptr;
        input.down[VK_LBUTTON] = false;
        return input.ticks - start;
    }

    CmRef<LambdaTool> tool;
};

// Gives a fixed text for every point.
class FixedText : public GManipTextProvider
{
public:
    explicit FixedText(const char* text) : text(text) {}
    bool getText(UView*, const UPoint&, CmStringBuffer& out) override
    {
        // A null text stands for a provider that has nothing to say; `out` is left as it was.
        if (!text)
            return false;
        out.assign(text);
        return true;
    }
    const char* text;
};

} // namespace

// The axis is chosen anew on each pass from the distances to the press at (100, 100). (130, 110)
// is 30 across and 10 down, so it becomes (130, 100); (105, 140) is 5 across and 40 down, so it
// becomes (100, 140).
TEST_F(GestureFixture, CtrlHeldAtThePressHoldsTheDirectGestureToTheDominantAxisOnEveryPass)
{
    use([](GViewer* v, const UPoint& where) {
        return new GDirectManipulator(v, where, GDirectManipulator::kCtrlConstrains, 0);
    });
    // The viewer applies nothing and the gesture has no finisher: the press answers false.
    EXPECT_FALSE(play(viewer, {{0, UPoint(100, 100), true, kGestureCtrl},
                              {40, UPoint(130, 110), true, kGestureCtrl},
                              {80, UPoint(105, 140), true, kGestureCtrl},
                              {120, UPoint(120, 120), true, kGestureCtrl},
                              {160, UPoint(120, 120), false, kGestureCtrl}}));
    const std::vector<UPoint>& points = viewer->direct;
    ASSERT_GE(points.size(), 4u);
    EXPECT_EQ(UPoint(100, 100), points.front());
    EXPECT_TRUE(contains(points, UPoint(130, 100)));
    EXPECT_TRUE(contains(points, UPoint(100, 140)));
    // Equal distances choose the vertical direction.
    EXPECT_TRUE(contains(points, UPoint(100, 120)));
    // Also covers points the test does not list: whatever the gesture sends must lie on one of the
    // two lines through the press.
    for (const UPoint& p : points)
        EXPECT_TRUE(p.h == 100 || p.v == 100) << p.h << "," << p.v;
    EXPECT_EQ(UPoint(100, 120), points.back());
}

// Unlike Ctrl held from the start, Ctrl pressed later fixes the axis once. At (140, 130) the
// distances are 40 and 30, so the horizontal axis is locked; (110, 160) then gives (110, 100),
// although 10 against 60 would choose the vertical. After the key is released the same mouse point
// goes through unchanged.
TEST_F(GestureFixture, CtrlPressedDuringTheGestureLocksTheAxisUntilItIsReleased)
{
    use([](GViewer* v, const UPoint& where) {
        return new GDirectManipulator(v, where, GDirectManipulator::kCtrlConstrains, 0);
    });
    play(viewer, {{0, UPoint(100, 100), true, 0},
                  {40, UPoint(130, 110), true, 0},
                  {80, UPoint(140, 130), true, kGestureCtrl},
                  {120, UPoint(110, 160), true, kGestureCtrl},
                  {160, UPoint(110, 160), true, 0},
                  {200, UPoint(110, 160), false, 0}});
    const std::vector<UPoint>& points = viewer->direct;
    EXPECT_TRUE(contains(points, UPoint(130, 110)));
    EXPECT_TRUE(contains(points, UPoint(140, 100)));
    EXPECT_TRUE(contains(points, UPoint(110, 100)));
    EXPECT_FALSE(contains(points, UPoint(100, 160)));
    EXPECT_EQ(UPoint(110, 160), points.back());
}

TEST_F(GestureFixture, ADirectGestureKeepsItsPointsInsideTheVisibleAreaAndToldOnlyWhenTheyChange)
{
    use([](GViewer* v, const UPoint& where) { return new GDirectManipulator(v, where, 0, 0); });
    // The second moment repeats the press point and must send nothing.
    play(viewer, {{0, UPoint(50, 50), true, 0},
                  {30, UPoint(50, 50), true, 0},
                  {60, UPoint(400, -20), true, 0},
                  {100, UPoint(400, -20), false, 0}});
    // Begin, one change, end.
    ASSERT_EQ(3u, viewer->direct.size());
    // The visible area ends at x 300 and begins at y 0, so (400, -20) is pulled back on both axes.
    EXPECT_EQ(UPoint(300, 0), viewer->direct[1]);
}

TEST_F(GestureFixture, AGestureWhoseViewerLeavesTheWindowEndsWithoutAResult)
{
    use([](GViewer* v, const UPoint& where) { return new GSelectManipulator(v, where, 0); });
    viewer->add("a", URect(100, 100, 120, 120));
    // Keeps the viewer alive after the window lets it go, so that its counters and messages can
    // still be read.
    CmRef<viewertest::BoxViewer> held(viewer);
    bool removed = false;
    // An undisturbed press first, so the count read below is that of a viewer that has already
    // been through a whole gesture.
    const bool taken = play(viewer, {{0, UPoint(10, 10), true, 0}, {200, UPoint(10, 10), false, 0}});
    (void)taken;
    // Again, taking the viewer out of its window while the band is dragged.
    const int collectsBefore = viewer->collects;
    viewer->messages.clear();
    EXPECT_LT(pressWhileLeaving(UPoint(10, 10), [this] { window->removeView(viewer); }, removed), 2000u);
    EXPECT_TRUE(removed);
    // The band caught nothing because it was never evaluated, yet the viewer is still told once
    // that the gesture is over.
    EXPECT_EQ(collectsBefore, viewer->collects);
    EXPECT_EQ(std::vector<std::string>({"ManipulatorFinished"}), viewer->messages);
    // The tool goes while the viewer still exists; clearing `viewer` then keeps TearDown from
    // touching one that is no longer in the window.
    held->setTool(nullptr);
    held->release(); // the window's reference, handed back by removeView
    viewer = nullptr;
    tool = nullptr;
}

TEST_F(GestureFixture, AGestureEndsWithItsPressWhereverAndHoweverThatEnds)
{
    use([](GViewer* v, const UPoint& where) { return new GSelectManipulator(v, where, 0); });
    viewer->add("a", URect(100, 100, 120, 120));
    CmRef<viewertest::BoxViewer> held(viewer);
    for (gesturetest::PressEnd end : gesturetest::kPressEnds) {
        SCOPED_TRACE(gesturetest::nameOf(end));
        // A previous way of ending the press may have taken the viewer out, so it is put back
        // before the next one is tried.
        if (!viewer->getWindow())
            place(held.get())->incRef(); // the window's own reference
        CmRef<UView> removed;
        // Fresh for each pass, since a flag still true from the last one would keep the press from
        // being ended.
        bool left = false;
        const uint32 ticks =
            pressWhileLeaving(UPoint(10, 10), [&] { gesturetest::endPress(input, end, viewer, removed); }, left);
        // Events left over from this ending must not reach the next press.
        input.pointerQueue.clear();
        EXPECT_TRUE(left);
        EXPECT_LT(ticks, 2000u) << "the gesture ended with its press";
        EXPECT_EQ(nullptr, input.captured) << "the mouse is given back";
    }
    held->setTool(nullptr);
    viewer = nullptr;
    tool = nullptr;
}

TEST_F(GestureFixture, TheRubberBandSelectsTheObjectsItCatches)
{
    use([](GViewer* v, const UPoint& where) { return new GSelectManipulator(v, where, 0); });
    viewertest::Box* a = viewer->add("a", URect(10, 10, 30, 30));
    viewer->add("b", URect(50, 10, 70, 30));
    viewertest::Box* c = viewer->add("c", URect(200, 150, 220, 170));

    EXPECT_TRUE(play(viewer, {{0, UPoint(5, 5), true, 0}, {50, UPoint(80, 40), true, 0}, {100, UPoint(80, 40), false, 0}}));
    // The band from (5, 5) to (80, 40) covers a and b, while c starts at (200, 150). With two
    // objects caught, none becomes the focus object.
    EXPECT_EQ(std::vector<std::string>({"a", "b"}), viewer->selected());
    EXPECT_TRUE(viewer->focus.empty());
    EXPECT_FALSE(viewer->steps.empty());

    // One object caught: it becomes the focus object (not clicked).
    play(viewer, {{0, UPoint(190, 140), true, 0}, {50, UPoint(230, 180), true, 0}, {100, UPoint(230, 180), false, 0}});
    // Without Ctrl the caught object is added and the earlier selection stays.
    EXPECT_EQ(std::vector<std::string>({"a", "b", "c"}), viewer->selected());
    ASSERT_EQ(1u, viewer->focus.size());
    EXPECT_EQ(c, viewer->focus[0].first);
    EXPECT_FALSE(viewer->focus[0].second);

    // With Ctrl the caught objects are toggled.
    viewer->getSelection()->remove(a);
    play(viewer, {{0, UPoint(5, 5), true, kGestureCtrl}, {50, UPoint(40, 40), true, kGestureCtrl}, {100, UPoint(40, 40), false, kGestureCtrl}});
    // The band to (40, 40) reaches only a, which was just removed, so the toggle appends it behind
    // b and c.
    EXPECT_EQ(std::vector<std::string>({"b", "c", "a"}), viewer->selected());
    play(viewer, {{0, UPoint(5, 5), true, kGestureCtrl}, {50, UPoint(80, 40), true, kGestureCtrl}, {100, UPoint(80, 40), false, kGestureCtrl}});
    // This wider band catches a and b, both selected by now, so both go and c remains.
    EXPECT_EQ(std::vector<std::string>({"c"}), viewer->selected());

    // Escape cancels; a viewer that collects nothing leaves the selection and the press answers false.
    input.down[VK_ESCAPE] = true;
    // The cancelled press still answers true; had the band counted, a and b would have joined c.
    EXPECT_TRUE(play(viewer, {{0, UPoint(5, 5), true, 0}, {50, UPoint(80, 40), true, 0}, {100, UPoint(80, 40), false, 0}}));
    input.down[VK_ESCAPE] = false;
    EXPECT_EQ(std::vector<std::string>({"c"}), viewer->selected());
    viewer->collectAnswer = false;
    EXPECT_FALSE(play(viewer, {{0, UPoint(5, 5), true, 0}, {50, UPoint(80, 40), true, 0}, {100, UPoint(80, 40), false, 0}}));
    EXPECT_EQ(std::vector<std::string>({"c"}), viewer->selected());
}

TEST_F(GestureFixture, ALineIsSentFromItsLeftToItsRightEnd)
{
    use([](GViewer* v, const UPoint& where) { return new GLineManipulator(v, where); });
    EXPECT_TRUE(play(viewer, {{0, UPoint(200, 100), true, 0}, {50, UPoint(50, 120), true, 0}, {100, UPoint(50, 120), false, 0}}));
    ASSERT_EQ(1u, viewer->noted.size());
    EXPECT_EQ("LineManipulation", viewer->noted[0].name);
    // The mouse went from right to left, but Start is the point with the smaller x and not the one
    // pressed first.
    EXPECT_EQ(UPoint(50, 120), viewer->noted[0].points.at("Start"));
    EXPECT_EQ(UPoint(200, 100), viewer->noted[0].points.at("End"));

    // A line of no length sends nothing; the press still counts.
    viewer->noted.clear();
    EXPECT_TRUE(play(viewer, {{0, UPoint(60, 60), true, 0}, {50, UPoint(60, 60), false, 0}}));
    EXPECT_TRUE(viewer->noted.empty());

    // A line that is vertical only keeps the start's x.
    struct VerticalLine : GLineManipulator
    {
        VerticalLine(GViewer* v, const UPoint& where) : GLineManipulator(v, where) {}
        bool isVerticalOnly() override { return true; }
    };
    use([](GViewer* v, const UPoint& where) { return new VerticalLine(v, where); });
    // The release at (90, 150) has its x replaced by that of the press, which gives (60, 150).
    play(viewer, {{0, UPoint(60, 60), true, 0}, {50, UPoint(90, 150), true, 0}, {100, UPoint(90, 150), false, 0}});
    ASSERT_EQ(1u, viewer->noted.size());
    EXPECT_EQ(UPoint(60, 60), viewer->noted[0].points.at("Start"));
    EXPECT_EQ(UPoint(60, 150), viewer->noted[0].points.at("End"));
}

TEST_F(GestureFixture, TheTextHookDrawsItsBoxBesideTheMouseAndTakesItAwayAtTheEnd)
{
    GManipulator manipulator(viewer, UPoint(20, 20), 0);
    auto* hook = new GStringFeedbackManipHook(new FixedText("width 12"), true);
    manipulator.addHook(hook);
    manipulator.notifyHooks(UPoint(40, 50), GManipulator::kBegin, false);
    const URect box = hook->getLastArea();
    ASSERT_FALSE(box.isEmpty());
    UPoint inWindow(40, 50);
    // The hook reports its area in window coordinates, so the mouse point is converted before the
    // two are compared.
    viewer->localToWindow(inWindow);
    EXPECT_EQ(inWindow.h + 15, box.left);
    EXPECT_EQ(inWindow.v + 2 + box.getHeight(), box.top);
    EXPECT_GT(box.getWidth(), 10);

    manipulator.notifyHooks(UPoint(60, 50), GManipulator::kMove, false);
    // The mouse moved 20 to the right and the box has to move by the same amount.
    EXPECT_EQ(box.left + 20, hook->getLastArea().left);
    // Around a scroll the box goes and comes back; the phase is kept.
    manipulator.updateTextFeedback(false, UPoint(60, 50));
    EXPECT_TRUE(hook->getLastArea().isEmpty());
    EXPECT_EQ(GManipulator::kMove, manipulator.getPhase());
    manipulator.updateTextFeedback(true, UPoint(60, 50));
    EXPECT_FALSE(hook->getLastArea().isEmpty());
    manipulator.notifyHooks(UPoint(60, 50), GManipulator::kEnd, false);
    EXPECT_TRUE(hook->getLastArea().isEmpty());

    // A provider without text draws nothing.
    FixedText silent(nullptr);
    // This provider lives on the stack, hence false where the heap provider above was passed with
    // true.
    GStringFeedbackManipHook quiet(&silent, false);
    manipulator.notifyHooks(UPoint(60, 50), GManipulator::kBegin, false);
    // `quiet` was not added to the manipulator, so notifyHooks does not reach it and it is called
    // directly.
    quiet.manipulate(&manipulator, UPoint(60, 50));
    EXPECT_TRUE(quiet.getLastArea().isEmpty());
}

TEST_F(GestureFixture, TheCrossHairHookShowsTheCursorInTheOutermostViewer)
{
    viewertest::BoxViewer* inner = new viewertest::BoxViewer(URect(30, 40, 130, 140));
    viewer->addView(inner);
    GManipulator manipulator(inner, UPoint(5, 5), 0);
    manipulator.addHook(new GCrossHairCursorManipHook());
    manipulator.notifyHooks(UPoint(5, 5), GManipulator::kBegin, true);
    EXPECT_EQ(nullptr, inner->getCrossHair());
    ASSERT_NE(nullptr, viewer->getCrossHair());
    // The nested viewer sits at (30, 40), so its point (5, 5) is (35, 45) in the outer one. The
    // nested viewer's own list still gets the point in its own coordinates.
    EXPECT_EQ(UPoint(35, 45), viewer->getCrossHair()->getPosition());
    EXPECT_EQ(std::vector<UPoint>({UPoint(5, 5)}), inner->steps);
    manipulator.notifyHooks(UPoint(10, 20), GManipulator::kMove, false);
    EXPECT_EQ(UPoint(40, 60), viewer->getCrossHair()->getPosition());
    manipulator.notifyHooks(UPoint(10, 20), GManipulator::kEnd, false);
    EXPECT_EQ(nullptr, viewer->getCrossHair());
    // A move without a shown cross-hair shows it.
    manipulator.notifyHooks(UPoint(10, 20), GManipulator::kMove, false);
    EXPECT_NE(nullptr, viewer->getCrossHair());
    // The last move showed the cross-hair with no end phase to follow, so the test hides it
    // itself.
    viewer->hideCrossHair(false);
}

TEST_F(GestureFixture, TheDragOutlineFollowsTheMouseAsTheViewerAndThePackSay)
{
    viewertest::Box* box = viewer->add("a", URect(40, 30, 80, 60));
    viewer->getSelection()->add(box);
    viewer->grid = 10;
    UPoint down(53, 47);
    viewer->localToScreen(down);
    // The pack takes its start point from this registered press, so it has to be set before a pack
    // is made.
    UController::setMouseDown(down, 1);
    auto at = [this](int32 h, int32 v) {
        UPoint p(h, v);
        viewer->localToScreen(p);
        return p;
    };
    {
        UDragPack pack(viewer->getSelection(), viewer, UDragPack::kOptCopy);
        GViewerDragFeedback feedback(viewer, &pack);
        EXPECT_EQ(URect(40, 30, 80, 60), pack.getDragRect());
        // The snapped press row (40) holds the outline's y; x follows the mouse less the grab offset.
        EXPECT_EQ(13, feedback.getGrabOffset().h);
        UPoint position;
        feedback.computePosition(&pack, at(103, 97), position);
        // 103 less the grab offset of 13 is 90; the row 97 is snapped as it stands and also gives
        // 90.
        EXPECT_EQ(UPoint(90, 90), position);
        // At the start the outline is the selection's rectangle.
        URect outline;
        feedback.computeOutline(&pack, outline, false);
        EXPECT_EQ(URect(40, 30, 80, 60), outline);
        // Above the top edge the outline stays at 0; x may go negative.
        feedback.move(&pack, viewer, at(3, 3));
        // 3 - 13 gives -10, and the row 3 snaps to 0. The outline's top would be 0 - 10 = -10 and
        // is raised to 0, with the height of 30 kept.
        EXPECT_EQ(UPoint(-10, 0), feedback.getPosition());
        feedback.computeOutline(&pack, outline, false);
        EXPECT_EQ(URect(-10, 0, 30, 30), outline);
    }
    viewer->setOptions(GViewer::kFreeVertical);
    {
        UDragPack pack(viewer->getSelection(), viewer, UDragPack::kOptCopy);
        GViewerDragFeedback feedback(viewer, &pack);
        EXPECT_EQ(UPoint(13, 17), feedback.getGrabOffset());
        UPoint position;
        feedback.computePosition(&pack, at(103, 97), position);
        // With free vertical movement the vertical grab offset of 47 - 30 = 17 is subtracted too,
        // so the row is 97 - 17 = 80 instead of 90.
        EXPECT_EQ(UPoint(90, 80), position);
    }
    viewer->setOptions(0);
    viewer->grid = 0;
    // The mouse state is static and would otherwise carry over into the next test.
    UController::setMouseDown(UPoint(0, 0), 0);
}

namespace {

// What happened to a nested viewer that went away, noted where the test can read it after it is gone.
struct GoneNotes
{
    bool destroyed = false;
    bool finishedFirst = false; // "ManipulatorFinished" reached it before it was destroyed
    bool finished = false;
};

// A nested viewer that drags a band itself and notes its end.
class LeavingViewer : public viewertest::BoxViewer
{
    CM_CLASS_UNREGISTERED(LeavingViewer, viewertest::BoxViewer)
public:
    LeavingViewer(const URect& frame, GoneNotes* notes) : BoxViewer(frame), notes(notes) {}
    ~LeavingViewer()
    {
        notes->destroyed = true;
        // Copied at destruction, so the notes show whether the message came before the end of the
        // object and not merely that it came.
        notes->finishedFirst = notes->finished;
    }
    GManipulator* createManipulator(GTool*, const UPoint& where) override
    {
        return new GSelectManipulator(this, where, 0);
    }
    int32 handleMessage(FMessage& message) override
    {
        if (message.isNamed("ManipulatorFinished"))
            notes->finished = true;
        // Passed on to the base class, so noting the message does not change how it is handled.
        return BoxViewer::handleMessage(message);
    }
    GoneNotes* notes;
};

} // namespace

TEST_F(GestureFixture, ANestedViewerTakenOutDuringItsGestureLivesUntilTheGestureEnds)
{
    use([](GViewer* v, const UPoint& where) { return new GSelectManipulator(v, where, 0); });
    GoneNotes notes;
    LeavingViewer* nested = new LeavingViewer(URect(20, 20, 220, 220), &notes);
    nested->add("a", URect(100, 100, 120, 120));
    viewer->addView(nested);

    bool removed = false;
    // The press at (30, 30) lands in the nested viewer at its own (10, 10), and that viewer makes
    // the gesture itself.
    const uint32 took = pressWhileLeaving(UPoint(30, 30), [&] {
        // Its parent lets it go, as a closing view does.
        viewer->removeView(nested);
        // Gives up the test's last reference; from here only the running gesture keeps the viewer
        // alive, which the check inside the callback shows.
        nested->release();
        EXPECT_FALSE(notes.destroyed) << "the gesture holds its viewer";
    }, removed);
    EXPECT_TRUE(removed);
    EXPECT_LT(took, 2000u) << "the gesture ended when its viewer left the window";
    EXPECT_TRUE(notes.destroyed) << "the gesture let it go at its end";
    EXPECT_TRUE(notes.finishedFirst);
    EXPECT_EQ(0, viewer->countChildren());
}

TEST_F(GestureFixture, TheDragFeedbackHoldsItsViewerWhileTheDragShowsIt)
{
    GoneNotes notes;
    LeavingViewer* nested = new LeavingViewer(URect(20, 20, 220, 220), &notes);
    nested->add("a", URect(10, 10, 40, 40));
    viewer->addView(nested);
    viewertest::Box* dragged = viewer->add("b", URect(0, 0, 30, 30));
    viewer->getSelection()->add(dragged);
    UPoint down(5, 5);
    viewer->localToScreen(down);
    UController::setMouseDown(down, 1);
    {
        UDragPack pack(viewer->getSelection(), viewer, UDragPack::kOptCopy);
        // The nested viewer is not the source of the pack, so the feedback treats the drag as a
        // foreign one.
        pack.setFeedback(new GViewerDragFeedback(nested, &pack));
        viewer->removeView(nested);
        nested->release();
        EXPECT_FALSE(notes.destroyed) << "the feedback holds its viewer";
        // Dropping the feedback releases its reference to the viewer, and that was the last one.
        pack.setFeedback(nullptr);
    }
    EXPECT_TRUE(notes.destroyed);
    UController::setMouseDown(UPoint(0, 0), 0);
}
