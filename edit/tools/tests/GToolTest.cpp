/*
 * Plays scripted mouse input against the select and size tools and checks the options, cursors and
 * cloning of the base tool. The select tool fixture sets three boxes in a row on a viewer and
 * swaps the drag loop for one that records the pack and answers at once. What the keys mean comes
 * from modifier sets in a global pool, which is set aside during these tests, so that they begin
 * with the fallback keys. A tool is taken off its viewer before either of them goes.
 */
#include "core/CmRef.h"
#include "edit/manipulators/GManipulators.h"
#include "edit/modifiers/GEditModifiers.h"
#include "edit/modifiers/tests/ModifierTestSupport.h"
#include "edit/selection/GSelection.h"
#include "edit/tools/GEditTools.h"
#include "edit/tools/GSelectTool.h"
#include "edit/tools/GTool.h"
#include "edit/viewer/tests/ViewerTestSupport.h"
#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UCursor.h"
#include "ui/platform/input/UDragPack.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

using modifiertest::makeSet;
using viewertest::BoxViewer;
using viewertest::ViewerFixture;

namespace {

const int32 kToolShift = UController::kShift;
const int32 kToolAlt = UController::kAlt;
const int32 kToolCtrl = UController::kCtrl;

// What a drag carried, noted by a scripted drag loop.
struct DragSeen
{
    // Counts the drag loops, so a press that stayed a click shows up as zero.
    int runs = 0;
    std::vector<std::string> selected;
    uint32 flags = 0;
    bool hasKeySettings = false;
    bool copyWithAlt = false, copyWithCtrl = false, constrainWithShift = false;
    URect dragRect;
    // Kept for comparison only; no reference is taken.
    CmObject* reference = nullptr;
};

class SelectToolFixture : public ViewerFixture
{
protected:
    void SetUp() override
    {
        ViewerFixture::SetUp();
        // The boxes are 20 wide with gaps of 20, so x = 15, 55 and 95 each hit just one of them,
        // and (200, 150) hits none.
        a = viewer->add("a", URect(10, 10, 30, 30));
        b = viewer->add("b", URect(50, 10, 70, 30));
        c = viewer->add("c", URect(90, 10, 110, 30));
        tool = CmRef<GSelectTool>::adopt(new GSelectTool());
        viewer->setTool(tool);
        // The loop captures the fixture, so TearDown has to restore the previous one.
        previousLoop = UDragPack::setDragLoop([this](UDragPack& pack) {
            ++seen.runs;
            // Read while the drag runs, because this is the selection being carried; a later click
            // may change it.
            seen.selected = viewer->selected();
            seen.flags = pack.getFlags();
            // Asks about each key by itself, which tells what the key means to the pack whether or
            // not it was held in the script.
            seen.copyWithAlt = pack.isCopy(kToolAlt);
            seen.copyWithCtrl = pack.isCopy(kToolCtrl);
            seen.constrainWithShift = pack.isConstraintKey(kToolShift);
            seen.dragRect = pack.getDragRect();
            seen.reference = pack.getReferenceObject();
            return int32(UDragPack::kMoved);
        });
    }
    void TearDown() override
    {
        // The viewer is still needed to let go of the tool, so the base fixture is torn down last.
        UDragPack::setDragLoop(previousLoop);
        viewer->setTool(nullptr);
        tool = nullptr;
        ViewerFixture::TearDown();
    }
    void select(std::initializer_list<viewertest::Box*> boxes)
    {
        // Emptied first, so the listed boxes become the whole selection, in the given order.
        viewer->getSelection()->removeAll();
        for (viewertest::Box* box : boxes)
            viewer->getSelection()->add(box);
    }
    bool dragFrom(const UPoint& where, int32 keys)
    {
        // A press, a move by 20 and 5 with the button down, and a release at the same point. The
        // move is what makes a drag out of the click, and the keys stay the same throughout.
        return play(viewer, {{0, where, true, keys}, {30, UPoint(where.h + 20, where.v + 5), true, keys},
                             {60, UPoint(where.h + 20, where.v + 5), false, keys}});
    }

    // Being the first member it is destroyed last, so the pool comes back only after the tool
    // reference is gone.
    modifiertest::GlobalPoolAside aside;
    CmRef<GSelectTool> tool;
    viewertest::Box *a = nullptr, *b = nullptr, *c = nullptr;
    DragSeen seen;
    UDragPack::DragLoop previousLoop;
};

} // namespace

TEST_F(SelectToolFixture, ClicksSelectToggleAndKeepTheSelectionAsTheKeysSay)
{
    EXPECT_TRUE(click(viewer, UPoint(15, 15)));
    EXPECT_EQ(std::vector<std::string>({"a"}), viewer->selected());
    // Has to stop the test here, since back() on an empty vector is undefined.
    ASSERT_FALSE(viewer->focus.empty());
    EXPECT_EQ(a, viewer->focus.back().first);
    EXPECT_TRUE(viewer->focus.back().second);

    // Shift toggles: b joins the selection here, and the next click takes out a, which was in it.
    // Ctrl does the same below with c.
    click(viewer, UPoint(55, 15), kToolShift);
    EXPECT_EQ(std::vector<std::string>({"a", "b"}), viewer->selected());
    click(viewer, UPoint(15, 15), kToolShift);
    EXPECT_EQ(std::vector<std::string>({"b"}), viewer->selected());
    click(viewer, UPoint(95, 15), kToolCtrl);
    EXPECT_EQ(std::vector<std::string>({"b", "c"}), viewer->selected());
    click(viewer, UPoint(95, 15), kToolCtrl);
    EXPECT_EQ(std::vector<std::string>({"b"}), viewer->selected());
    // Alt (any other combination with a key) selects the object alone.
    click(viewer, UPoint(15, 15), kToolAlt);
    EXPECT_EQ(std::vector<std::string>({"a"}), viewer->selected());

    // A plain click on a member of a larger selection leaves it selected alone.
    select({a, b, c});
    // The selection cannot shrink at the press already: the same press followed by a move has to
    // drag all three, as the next test checks.
    click(viewer, UPoint(55, 15));
    EXPECT_EQ(std::vector<std::string>({"b"}), viewer->selected());

    // A click on empty space empties the selection (not with Shift or Ctrl) and draws the band.
    select({a, b});
    click(viewer, UPoint(200, 150), kToolShift);
    EXPECT_EQ(std::vector<std::string>({"a", "b"}), viewer->selected());
    click(viewer, UPoint(200, 150));
    EXPECT_TRUE(viewer->selected().empty());
    // None of the clicks above was taken for a drag.
    EXPECT_EQ(0, seen.runs);
}

TEST_F(SelectToolFixture, APressOnASelectedObjectDragsTheWholeSelection)
{
    select({a, b, c});
    EXPECT_TRUE(dragFrom(UPoint(55, 15), 0));
    ASSERT_EQ(1, seen.runs);
    EXPECT_EQ(std::vector<std::string>({"a", "b", "c"}), seen.selected);
    // The reference is the box under the press, not the first one selected.
    EXPECT_EQ(b, seen.reference);
    // The rectangle encloses the whole selection, from the left edge of a at 10 to the right edge
    // of c at 110.
    EXPECT_EQ(URect(10, 10, 110, 30), seen.dragRect);
    // Options 11: both constraint bits and copying; no key settings without the set: Alt copies.
    EXPECT_EQ(uint32(UDragPack::kConstrainFirst | UDragPack::kConstrainSecond | UDragPack::kCopyAllowed), seen.flags);
    // No set is registered yet, so the fallback applies, in which Alt copies and Ctrl does not.
    EXPECT_TRUE(seen.copyWithAlt);
    EXPECT_FALSE(seen.copyWithCtrl);

    // Ctrl on a selected object drags the whole selection too; with the "Drag & Drop" set its keys decide,
    // and holding its constraint keys locks the direction from the start.
    GSelectTool::registerDragDropModifiers(kToolCtrl, kToolShift | kToolCtrl, kToolShift);
    // The arguments were copy, shared copy and constraint, in that order.
    EXPECT_EQ(kToolCtrl, GSelectTool::getCopyModifiers());
    EXPECT_EQ(kToolShift, GSelectTool::getConstraintModifiers());
    dragFrom(UPoint(95, 15), kToolCtrl);
    ASSERT_EQ(2, seen.runs);
    // A Ctrl click would have taken c out of the selection; a Ctrl drag must leave it in.
    EXPECT_EQ(std::vector<std::string>({"a", "b", "c"}), seen.selected);
    EXPECT_TRUE(seen.copyWithCtrl);
    EXPECT_FALSE(seen.copyWithAlt);
    EXPECT_TRUE(seen.constrainWithShift);
    // Ctrl now means copy and Shift is the constraint key, so holding Ctrl does not lock the axis.
    EXPECT_FALSE(seen.flags & UDragPack::kAxisPerMove);
    // Gives the constraint to Ctrl as well, so the same drag as before now starts with the axis
    // locked. The lookup relies on the set registered above.
    GEditModifierPool::getGlobal()->find(GSelectTool::kDragDropSet)->setModifiers("Constraint Direction", kToolCtrl);
    dragFrom(UPoint(95, 15), kToolCtrl);
    EXPECT_TRUE(seen.flags & UDragPack::kAxisPerMove);
}

TEST_F(SelectToolFixture, ADoubleClickOpensTheObjectButNotEmptySpace)
{
    auto loose = CmRef<BoxViewer>::adopt(new BoxViewer(URect(0, 0, 100, 100)));
    viewertest::Box* box = loose->add("x", URect(10, 10, 30, 30));
    loose->setTool(tool);
    // Makes the next click count as the second of a double click; it is set anew before each click
    // that needs it.
    UController::setDoubleClickState(2);
    EXPECT_TRUE(click(loose, UPoint(15, 15)));
    ASSERT_EQ(1u, loose->noted.size());
    EXPECT_EQ("Open", loose->noted[0].name);
    // The message names the box under the pointer.
    EXPECT_EQ(box, loose->noted[0].objects.at("Object"));
    // Not taken: the press answers false.
    loose->interpretAnswer = 0;
    UController::setDoubleClickState(2);
    // The viewer's answer to "Open" decides the result of the press.
    EXPECT_FALSE(click(loose, UPoint(15, 15)));

    // The same tool goes to the fixture's viewer next, so it leaves this one first.
    loose->setTool(nullptr);

    // In empty space a double click starts the band and opens nothing.
    viewer->setTool(tool);
    UController::setDoubleClickState(2);
    const int collects = viewer->collects;
    EXPECT_TRUE(click(viewer, UPoint(200, 150)));
    EXPECT_TRUE(viewer->noted.empty());
    // One more collection of objects is the trace the band leaves, even when it encloses nothing.
    EXPECT_EQ(collects + 1, viewer->collects);
}

TEST(GSelectTool, TheDragAndDropKeysFallBackToAltShiftAltAndCtrl)
{
    modifiertest::GlobalPoolAside aside;
    EXPECT_EQ(kToolAlt, GSelectTool::getCopyModifiers());
    EXPECT_EQ(kToolShift | kToolAlt, GSelectTool::getSharedCopyModifiers());
    EXPECT_EQ(kToolCtrl, GSelectTool::getConstraintModifiers());
    // A set without an entry turns that meaning off.
    GEditModifierPool::getGlobal()->add(makeSet("Drag & Drop", {{"Copy", kToolAlt}}));
    // The fallback is therefore for a missing set as a whole and not for single entries: Shift
    // with Alt no longer gives a shared copy.
    EXPECT_EQ(0, GSelectTool::getSharedCopyModifiers());

    // This second set never enters the pool; the keys are read from it directly.
    CmRef<GEditModifiers> set = CmRef<GEditModifiers>::adopt(
        makeSet("Drag & Drop", {{"Copy", kToolAlt}, {"Shared Copy", 0}, {"Constraint Direction", kToolCtrl | kToolShift}}));
    GDragKeyModifiers keys(*set);
    struct Case
    {
        int32 held;
        bool copy, constraint;
    };
    // Copy needs exactly its keys: Alt copies, Alt with Shift does not. The constraint needs all
    // of its keys but puts up with more: Ctrl alone is too little, Ctrl with Shift is enough, and
    // adding Alt does no harm.
    const Case cases[] = {{kToolAlt, true, false}, {kToolAlt | kToolShift, false, false}, {0, false, false},
                          {kToolCtrl, false, false}, {kToolCtrl | kToolShift, false, true},
                          {kToolCtrl | kToolShift | kToolAlt, false, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.copy, keys.isCopy(c.held)) << c.held;
        EXPECT_EQ(c.constraint, keys.isConstraint(c.held)) << c.held;
    }

    EXPECT_FALSE(GSelectTool::isSelectToolModifier("Add"));
    GSelectTool::setSelectToolModifiers("Add", kToolShift);
    GSelectTool::setSelectToolModifiers("Remove", 0);
    // One is the "Drag & Drop" set added above; "Add" and "Remove" share the other.
    EXPECT_EQ(2, GEditModifierPool::getGlobal()->getCount());
}

TEST_F(ViewerFixture, TheSizeToolShowsTheVerticalSizeCursorOverASingleEdge)
{
    // Only 5 wide, so that a step of one unit changes the nearer edge.
    viewer->add("a", URect(10, 10, 15, 40));
    struct Case
    {
        int32 edges;
        UPoint where;
        int32 edge;
        int32 cursor;
    };
    // Between 10 and 15, x = 11 goes to the left edge and 12 already to the right. Only edges the
    // tool offers are considered: with the top alone, a point near the bottom still gives the top.
    // Two edges at once make a corner and show the arrow, as does a point off the box. An edge of
    // -1 means that edgeAt is not asked.
    const Case cases[] = {
        {GSizeTool::kLeft | GSizeTool::kRight, UPoint(11, 20), GSizeTool::kLeft, UCursor::kSizeVertical},
        {GSizeTool::kLeft | GSizeTool::kRight, UPoint(12, 20), GSizeTool::kRight, UCursor::kSizeVertical},
        {GSizeTool::kLeft | GSizeTool::kRight | GSizeTool::kTop | GSizeTool::kBottom, UPoint(14, 39),
         GSizeTool::kRight | GSizeTool::kBottom, UCursor::kArrow},
        {GSizeTool::kTop, UPoint(14, 39), GSizeTool::kTop, UCursor::kSizeVertical},
        {GSizeTool::kLeft | GSizeTool::kTop, UPoint(14, 39), GSizeTool::kLeft | GSizeTool::kTop, UCursor::kArrow},
        {GSizeTool::kLeft | GSizeTool::kRight, UPoint(200, 20), -1, UCursor::kArrow},
    };
    for (const Case& c : cases) {
        auto tool = CmRef<GSizeTool>::adopt(new GSizeTool(nullptr, c.edges));
        viewer->setTool(tool);
        if (c.edge >= 0) {
            EXPECT_EQ(c.edge, tool->edgeAt(URect(10, 10, 15, 40), c.where)) << c.edges;
        }
        // Both calls hand over a reference, which is released below; either may be null.
        UCursor* shown = tool->getCursor(c.where);
        UCursor* expected = UCursor::getCursor(c.cursor);
        EXPECT_EQ(expected, shown) << c.edges << " at " << c.where.h;
        if (shown)
            shown->release();
        if (expected)
            expected->release();
        // The viewer lets go before the loop's reference to the tool ends.
        viewer->setTool(nullptr);
    }
}

TEST_F(ViewerFixture, AToolsOptionsSetItsIconCursorAndAnnounceTheCurrentOne)
{
    auto tool = CmRef<GTool>::adopt(new GTool());
    // Without options there is no current position.
    EXPECT_EQ(-1, tool->getCurrentOptionIndex());
    auto first = CmRef<UBitmap>::adopt(new UBitmap(UPoint(4, 4)));
    UCursor* pencil = UCursor::getCursor(UCursor::kPencil);
    tool->addOption("Fine", 7, first, nullptr);
    tool->addOption("Coarse", 9, nullptr, pencil);
    // The first option added becomes current by itself. Its ID is 7 and its position 0.
    EXPECT_EQ(7, tool->getCurrentOption());
    EXPECT_EQ(0, tool->getCurrentOptionIndex());
    EXPECT_EQ(first.get(), tool->getIcon());
    EXPECT_TRUE(tool->hasOption("Coarse", 9));
    // Name and ID must belong to the same option.
    EXPECT_FALSE(tool->hasOption("Coarse", 7));

    viewer->setTool(tool);
    // Setting the tool already announces its current option to the viewer; each later choice adds
    // another entry.
    EXPECT_EQ(std::vector<int32>({7}), viewer->configured);
    tool->selectOptionAt(1);
    EXPECT_EQ(std::vector<int32>({7, 9}), viewer->configured);
    // "Coarse" brings no icon, and a plain tool has none to fall back on.
    EXPECT_EQ(nullptr, tool->getIcon());
    UCursor* shown = tool->getCursor(UPoint(0, 0));
    EXPECT_EQ(pencil, shown);
    if (shown)
        shown->release();
    tool->selectOptionAt(5);
    // Position 5 is beyond the two options, so the choice is ignored.
    EXPECT_EQ(9, tool->getCurrentOption());

    // Cursor modes take fixed cursors.
    EXPECT_TRUE(tool->setCursorMode(GTool::kCursorSizeHorizontal));
    // The result tells whether the mode changed, so setting it a second time answers false.
    EXPECT_FALSE(tool->setCursorMode(GTool::kCursorSizeHorizontal));
    UCursor* horizontal = tool->getCursor(UPoint(0, 0));
    UCursor* named = UCursor::getCursor(UCursor::kSizeHorizontal);
    EXPECT_EQ(named, horizontal);
    horizontal->release();
    named->release();
    tool->setCursorMode(GTool::kCursorSizeNESW);
    UCursor* system = tool->getCursor(UPoint(0, 0));
    // Checked with ASSERT, since the cursor is released right after.
    ASSERT_NE(nullptr, system);
    system->release();
    viewer->setTool(nullptr);
    if (pencil)
        pencil->release();

    // A clone copies the options and the current one, not the viewer.
    tool->setCursorMode(0);
    // clone() returns a new reference as the base type, which the cast and adopt take over.
    auto copy = CmRef<GTool>::adopt(static_cast<GTool*>(tool->clone()));
    EXPECT_EQ(2, copy->countOptions());
    // The current option is copied too; a freshly filled tool would stand at 7.
    EXPECT_EQ(9, copy->getCurrentOption());
    EXPECT_EQ(nullptr, copy->getViewer());
}
