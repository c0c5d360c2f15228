/*
 * Plays mouse gestures on a viewer and checks the actions the size manipulator sends. A tool made
 * by useEdges() builds a manipulator at the press, drag() plays press, move and release, and the
 * viewer notes what arrives, which sent() then reads. An edges word must therefore be set before
 * the drag it is meant for, and it stays in force for later drags. The viewer only notes the
 * actions and leaves the box as it is, so each drag starts again from (40, 30, 100, 80).
 */
#include "core/CmRef.h"
#include "edit/manipulators/GSizeManipulator.h"
#include "edit/modifiers/GEditModifiers.h"
#include "edit/modifiers/tests/ModifierTestSupport.h"
#include "edit/tools/GEditTools.h"
#include "edit/viewer/tests/ViewerTestSupport.h"
#include "ui/platform/input/UController.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

using gesturetest::Moment;
using modifiertest::makeSet;
using viewertest::LambdaTool;
using viewertest::ViewerFixture;

namespace {

const int32 kSizeCtrl = UController::kCtrl;
const int32 kSizeShift = UController::kShift;

// Sizes the box "a" (40, 30, 100, 80) of the viewer with a size gesture of the given edges.
class SizeGesture : public ViewerFixture
{
protected:
    void SetUp() override
    {
        ViewerFixture::SetUp();
        box = viewer->add("a", URect(40, 30, 100, 80));
    }
    void TearDown() override
    {
        // The tool's lambda refers to this fixture and its box, so the tool leaves the viewer
        // before the base class tears down.
        viewer->setTool(nullptr);
        ViewerFixture::TearDown();
    }
    void useEdges(int32 edges, const URect& limit = URect(0, 0, 300, 200))
    {
        // The lambda runs after this call has returned, so edges and limit are captured by value;
        // box->rect is read only at the press.
        auto tool = CmRef<LambdaTool>::adopt(new LambdaTool([this, edges, limit](GViewer* v, const UPoint& where) {
            made = new GSizeManipulator(v, where, edges, box->rect, limit, box);
            return made;
        }));
        viewer->setTool(tool);
    }
    // Presses at `from`, moves to `to` and releases there, with the keys held.
    void drag(const UPoint& from, const UPoint& to, int32 keys = 0)
    {
        // Clearing first makes entry 0 the action of this drag, which sent() relies on.
        viewer->noted.clear();
        play(viewer, {{0, from, true, keys}, {40, to, true, keys}, {80, to, false, keys}});
    }
    URect sent(const char* name) const { return viewer->noted.at(0).rects.at(name); }

    modifiertest::GlobalPoolAside aside;
    viewertest::Box* box = nullptr;
    GSizeManipulator* made = nullptr;
};

} // namespace

TEST_F(SizeGesture, AnEdgeMovesAlongItsAxisAndACornerMovesFreely)
{
    useEdges(GSizeManipulator::kLeft);
    // The press is one pixel inside the edge at 40. The new left is 20, the pointer's own x, and
    // not 40 - 21 = 19, so the edge goes to the pointer instead of moving by the distance dragged.
    // The way from y 50 to 90 has no effect.
    drag(UPoint(41, 50), UPoint(20, 90));
    ASSERT_EQ(1u, viewer->noted.size());
    EXPECT_EQ("Size", viewer->noted[0].name);
    EXPECT_EQ(URect(20, 30, 100, 80), sent("NewSize"));
    EXPECT_EQ(URect(40, 30, 100, 80), sent("OldSize"));
    EXPECT_EQ(box, viewer->noted[0].objects.at("Object"));
    EXPECT_EQ(URect(0, 0, 300, 200), sent("MaxSize"));
    // Without kSizeSelection the entry is absent, not zero, so the test counts it.
    EXPECT_EQ(0u, viewer->noted[0].ints.count("SizeSelection"));

    useEdges(GSizeManipulator::kRight | GSizeManipulator::kBottom);
    drag(UPoint(99, 79), UPoint(150, 120));
    EXPECT_EQ(URect(40, 30, 150, 120), sent("NewSize"));

    // The left edge wins over the right one.
    useEdges(GSizeManipulator::kLeft | GSizeManipulator::kRight | GSizeManipulator::kAlternative);
    // The press is near the right edge, yet the left one goes to 60 and the right one stays at
    // 100.
    drag(UPoint(99, 50), UPoint(60, 50));
    EXPECT_EQ(URect(60, 30, 100, 80), sent("NewSize"));
    EXPECT_EQ(1, viewer->noted[0].ints.at("Alternative"));

    // Releasing on the edge where the press was sends nothing.
    useEdges(GSizeManipulator::kLeft);
    drag(UPoint(40, 50), UPoint(40, 50));
    EXPECT_TRUE(viewer->noted.empty());
}

TEST_F(SizeGesture, TheSentRectangleTakesTheSnappedPointOnlyWhenAskedAndTheLimitHoldsOnlyX)
{
    viewer->grid = 10;
    useEdges(GSizeManipulator::kRight | GSizeManipulator::kBottom);
    drag(UPoint(99, 79), UPoint(147, 123));
    // The grid is on, but without kSnappedRect the rectangle has the raw point (147, 123).
    EXPECT_EQ(URect(40, 30, 147, 123), sent("NewSize"));
    useEdges(GSizeManipulator::kRight | GSizeManipulator::kBottom | GSizeManipulator::kSnappedRect);
    drag(UPoint(99, 79), UPoint(147, 123));
    // The same drag now gives 140 and 120; 147 goes down to 140 although 150 is nearer.
    EXPECT_EQ(URect(40, 30, 140, 120), sent("NewSize"));
    // No snapping by the edges word.
    useEdges(GSizeManipulator::kRight | GSizeManipulator::kSnappedRect | GSizeManipulator::kNoSnapping);
    drag(UPoint(99, 50), UPoint(147, 50));
    EXPECT_EQ(URect(40, 30, 147, 80), sent("NewSize"));
    EXPECT_EQ(1, viewer->noted[0].ints.at("No Snapping"));
    viewer->grid = 0;

    // x stops at the limit, y does not.
    useEdges(GSizeManipulator::kLeft | GSizeManipulator::kTop | GSizeManipulator::kSnappedRect, URect(20, 0, 300, 200));
    drag(UPoint(41, 31), UPoint(5, -30));
    // x 5 is raised to the limit's left of 20, while y -30 passes the limit's top of 0 unchanged.
    EXPECT_EQ(URect(20, -30, 100, 80), sent("NewSize"));
}

TEST_F(SizeGesture, TheSizeObjectsKeysSwitchSnappingOffAndMoveTheEdgesToACommonPosition)
{
    // Without the set snapping stays on and no common position applies.
    viewer->grid = 10;
    useEdges(GSizeManipulator::kRight | GSizeManipulator::kSnappedRect);
    drag(UPoint(99, 50), UPoint(147, 50), kSizeShift | kSizeCtrl);
    EXPECT_EQ(URect(40, 30, 140, 80), sent("NewSize"));
    EXPECT_EQ(0u, viewer->noted[0].ints.count("Common Position"));

    // The set goes into the global pool, where it is found by name; the pool owns it from here on.
    GEditModifierPool::getGlobal()->add(makeSet(GSizeManipulator::kSetName,
                                                {{GSizeManipulator::kDisableSnapping, kSizeCtrl},
                                                 {GSizeManipulator::kCommonPosition, kSizeShift}}));
    drag(UPoint(99, 50), UPoint(147, 50), kSizeCtrl);
    EXPECT_EQ(URect(40, 30, 147, 80), sent("NewSize"));
    // The edges word has no kNoSnapping here; the held Ctrl key alone puts this entry into the
    // action.
    EXPECT_EQ(1, viewer->noted[0].ints.at("No Snapping"));
    // Both keys held match neither action.
    drag(UPoint(99, 50), UPoint(147, 50), kSizeShift | kSizeCtrl);
    // GEditModifiers::isHeld() compares whole masks, so Ctrl with Shift equals neither Ctrl nor
    // Shift, and 147 snaps to 140 again.
    EXPECT_EQ(URect(40, 30, 140, 80), sent("NewSize"));
    EXPECT_EQ(0u, viewer->noted[0].ints.count("Common Position"));

    // The common position limits by its own rectangle and is sent with the action.
    useEdges(GSizeManipulator::kRight | GSizeManipulator::kSnappedRect | GSizeManipulator::kSizeSelection);
    viewer->getSelection()->add(box);
    viewer->getSelection()->add(viewer->add("b", URect(40, 100, 70, 120)));
    viewer->grid = 0;
    viewer->noted.clear();
    input.onTick = nullptr;
    play(viewer, {{0, UPoint(99, 50), true, kSizeShift}, {40, UPoint(260, 50), true, kSizeShift}, {80, UPoint(260, 50), false, kSizeShift}});
    ASSERT_EQ(1u, viewer->noted.size());
    EXPECT_EQ(1, viewer->noted[0].ints.at("Common Position"));
    EXPECT_EQ(1, viewer->noted[0].ints.at("SizeSelection"));
    // 260 lies inside the limit's right side of 300 and the grid is off, so the pointer's x
    // arrives unchanged.
    EXPECT_EQ(URect(40, 30, 260, 80), sent("NewSize"));
}

TEST_F(SizeGesture, EscapeCancelsOnlyWhenTheEdgesAskForIt)
{
    useEdges(GSizeManipulator::kRight);
    // Escape stays down through both drags, so the edges word is the only difference between them.
    input.down[VK_ESCAPE] = true;
    drag(UPoint(99, 50), UPoint(150, 50));
    EXPECT_EQ(1u, viewer->noted.size());
    useEdges(GSizeManipulator::kRight | GSizeManipulator::kEscapeCancels);
    drag(UPoint(99, 50), UPoint(150, 50));
    EXPECT_TRUE(viewer->noted.empty());
    input.down[VK_ESCAPE] = false;
}

TEST_F(SizeGesture, TheSizeToolSelectsThePressedObjectAndGrabsItWithTheViewersLimit)
{
    viewertest::Box* other = viewer->add("b", URect(150, 30, 200, 80));
    // Another object is selected beforehand, to show that the press replaces the selection instead
    // of adding to it.
    viewer->getSelection()->add(other);
    auto tool = CmRef<GSizeTool>::adopt(new GSizeTool(nullptr, GSizeTool::kRight));
    viewer->setTool(tool);
    drag(UPoint(99, 50), UPoint(120, 50));
    EXPECT_EQ(std::vector<std::string>({"a"}), viewer->selected());
    ASSERT_EQ(1u, viewer->noted.size());
    EXPECT_EQ(URect(40, 30, 120, 80), sent("NewSize"));
    EXPECT_EQ(URect(0, 0, 300, 200), sent("MaxSize"));
    // No object under the press: no gesture.
    viewer->noted.clear();
    // The point (5, 150) is left of both boxes and below them.
    EXPECT_FALSE(click(viewer, UPoint(5, 150)));
}
