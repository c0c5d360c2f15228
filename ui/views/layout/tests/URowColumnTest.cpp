// Rows and columns as geometry: given the children's sizes, the flags, margins, spacing and cell size, the
// frames the container gives its children and itself (stacking, flowing, distributing, hiding what does not
// fit, lining up cells), racks of expandable slots and slot columns that grow and shrink with their slots.
#include "core/CmBitSet.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "core/tests/CmWorkGrowth.h"
#include "persistence/attributes/FAttributes.h"
#include "ui/views/layout/UExpandView.h"
#include "ui/views/layout/URackView.h"
#include "ui/views/layout/URowColumn.h"
#include "ui/views/layout/URowColumnHold.h"
#include "ui/views/layout/tests/UFrameCountingView.h"
#include "ui/views/tables/USlotColumn.h"

#include "ui/controls/values/UIntValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <string>
#include <vector>

namespace {

typedef URowColumnLayout L;

struct LayoutCase
{
    const char* name;
    URect frame;
    uint32 flags;
    int32 margins[4]; // marginH, marginV, spacingH, spacingV
    // With -1 the children's own extents give the steps; a positive size gives the step whatever
    // the child measures.
    int32 cellSize;
    std::vector<URect> children;  // as added
    std::vector<URect> placed;    // after the layout
    URect container;              // the container's frame after the layout
    std::vector<bool> visible;    // empty: not checked
};

// Children start at the margin, each at the end of the one before plus the spacing, and the
// container closes with the same margin: in the first case 4 to 24, then 24 + 2 = 26 to 56, and a
// height of 56 + 4 = 60. A cell size replaces the child's own extent as the step: 50 + 2 puts the
// lefts at 3, 55 and 107, and the container ends at the furthest right edge, 135, plus 3.
std::vector<LayoutCase> layoutCases()
{
    // Distributing leaves the remainder to the last cell: 100 by three gives 33, 33 and 34, with
    // the spacing of 9 ignored. A flow wraps when a child would pass the far margin: in a width of
    // 110 with margins of 5 the fourth child would end at 131. A child hidden as overflow still
    // gets its place. With a cell size the whole cell has to fit, so the one from 25 to 45 is
    // hidden in a height of 44 although its child ends at 30.
    return {
        {"column with margins and spacing", URect(0, 0, 10, 10), L::kVertical, {4, 4, 0, 2}, -1,
         {URect(0, 0, 50, 20), URect(0, 0, 50, 30)},
         {URect(4, 4, 54, 24), URect(4, 26, 54, 56)},
         URect(0, 0, 58, 60), {}},
        {"row with spacing", URect(5, 5, 6, 6), L::kHorizontal, {2, 3, 4, 0}, -1,
         {URect(0, 0, 10, 10), URect(0, 0, 20, 15)},
         {URect(2, 3, 12, 13), URect(16, 3, 36, 18)},
         URect(5, 5, 43, 26), {}},
        {"row with a cell size steps whatever the widths", URect(0, 0, 10, 10), L::kHorizontal, {3, 0, 2, 0}, 50,
         {URect(0, 0, 10, 10), URect(0, 0, 80, 10), URect(0, 0, 20, 10)},
         {URect(3, 0, 13, 10), URect(55, 0, 135, 10), URect(107, 0, 127, 10)},
         URect(0, 0, 138, 10), {}},
        {"an empty child is neither placed nor counted", URect(0, 0, 10, 10), L::kVertical, {0, 0, 0, 0}, -1,
         {URect(0, 0, 30, 10), URect(7, 7, 7, 7), URect(0, 0, 20, 10)},
         {URect(0, 0, 30, 10), URect(7, 7, 7, 7), URect(0, 10, 20, 20)},
         URect(0, 0, 30, 20), {}},
        {"same cross extent in a row", URect(0, 0, 10, 10), L::kHorizontal | L::kSameCross, {0, 2, 0, 0}, -1,
         {URect(0, 0, 10, 10), URect(0, 0, 10, 30)},
         {URect(0, 2, 10, 32), URect(10, 2, 20, 32)},
         URect(0, 0, 20, 34), {}},
        {"same cross extent in a column", URect(0, 0, 10, 10), L::kVertical | L::kSameCross, {0, 0, 0, 0}, -1,
         {URect(0, 0, 10, 10), URect(0, 0, 40, 10)},
         {URect(0, 0, 40, 10), URect(0, 10, 40, 20)},
         URect(0, 0, 40, 20), {}},
        {"flowing rightward, one wide child per row", URect(0, 0, 100, 100), L::kFlow, {0, 0, 0, 0}, -1,
         {URect(0, 0, 60, 10), URect(0, 0, 60, 10), URect(0, 0, 60, 10)},
         {URect(0, 0, 60, 10), URect(0, 10, 60, 20), URect(0, 20, 60, 30)},
         URect(0, 0, 100, 100), {}},
        {"flowing rightward, a too wide first child stays", URect(0, 0, 100, 100), L::kFlow, {0, 0, 0, 0}, -1,
         {URect(0, 0, 150, 10), URect(0, 0, 30, 10)},
         {URect(0, 0, 150, 10), URect(0, 10, 30, 20)},
         URect(0, 0, 100, 100), {}},
        {"flowing rightward with margins and spacing", URect(0, 0, 110, 100), L::kFlow, {5, 5, 2, 3}, -1,
         {URect(0, 0, 30, 10), URect(0, 0, 30, 12), URect(0, 0, 30, 10), URect(0, 0, 30, 10)},
         {URect(5, 5, 35, 15), URect(37, 5, 67, 17), URect(69, 5, 99, 15), URect(5, 18, 35, 28)},
         URect(0, 0, 110, 100), {}},
        {"flowing downward wraps into columns at the top margin", URect(0, 0, 100, 54), L::kFlow | L::kHorizontal,
         {2, 2, 4, 0}, -1,
         {URect(0, 0, 10, 20), URect(0, 0, 12, 20), URect(0, 0, 10, 20), URect(0, 0, 10, 20)},
         {URect(2, 2, 12, 22), URect(2, 22, 14, 42), URect(16, 2, 26, 22), URect(16, 22, 26, 42)},
         URect(0, 0, 100, 54), {}},
        {"distributing three cells over 100", URect(0, 0, 110, 40), L::kHorizontal | L::kDistribute, {5, 5, 9, 9}, -1,
         {URect(0, 0, 1, 1), URect(0, 0, 1, 1), URect(0, 0, 1, 1)},
         {URect(5, 5, 38, 35), URect(38, 5, 71, 35), URect(71, 5, 105, 35)},
         URect(0, 0, 110, 40), {}},
        {"distributing a column", URect(0, 0, 20, 90), L::kDistribute, {0, 0, 0, 0}, -1,
         {URect(0, 0, 1, 1), URect(0, 0, 1, 1)},
         {URect(0, 0, 20, 45), URect(0, 45, 20, 90)},
         URect(0, 0, 20, 90), {}},
        {"a row that keeps its size hides what does not fit", URect(0, 0, 100, 20), L::kHorizontal | L::kHideOverflow,
         {0, 0, 0, 0}, -1,
         {URect(0, 0, 40, 20), URect(0, 0, 40, 20), URect(0, 0, 40, 20)},
         {URect(0, 0, 40, 20), URect(40, 0, 80, 20), URect(80, 0, 120, 20)},
         URect(0, 0, 100, 20), {true, true, false}},
        {"the first child stays even when it does not fit", URect(0, 0, 30, 20), L::kHorizontal | L::kHideOverflow,
         {0, 0, 0, 0}, -1,
         {URect(0, 0, 40, 20), URect(0, 0, 40, 20)},
         {URect(0, 0, 40, 20), URect(40, 0, 80, 20)},
         URect(0, 0, 30, 20), {true, false}},
        {"unless the first may be hidden too", URect(0, 0, 30, 20),
         L::kHorizontal | L::kHideOverflow | L::kHideFirst, {0, 0, 0, 0}, -1,
         {URect(0, 0, 40, 20), URect(0, 0, 40, 20)},
         {URect(0, 0, 40, 20), URect(40, 0, 80, 20)},
         URect(0, 0, 30, 20), {false, false}},
        {"overflow of a column measured by the cell size", URect(0, 0, 20, 44), L::kHideOverflow, {0, 5, 0, 0}, 20,
         {URect(0, 0, 20, 5), URect(0, 0, 20, 5), URect(0, 0, 20, 5)},
         {URect(0, 5, 20, 10), URect(0, 25, 20, 30), URect(0, 45, 20, 50)},
         URect(0, 0, 20, 44), {true, false, false}},
    };
}

TEST(URowColumnTest, TheContainerPlacesItsChildrenAndItselfByItsFlags)
{
    for (const LayoutCase& c : layoutCases()) {
        SCOPED_TRACE(c.name);
        auto root = CmRef<UView>::adopt(new UView(URect(0, 0, 500, 500)));
        auto* rc = new URowColumn(c.frame, int32(c.flags));
        root->addView(rc);
        // Cell size and margins are set before the children come, so the layouts that the adding
        // brings already use them. The test never calls layout() itself.
        rc->getLayout().cellSize = c.cellSize;
        rc->setMargins(c.margins[0], c.margins[1], c.margins[2], c.margins[3]);
        for (const URect& r : c.children)
            rc->addView(new UView(r));
        // Stops the case when the counts differ, because the loop below asks for a child at every
        // expected index.
        ASSERT_EQ(int32(c.placed.size()), rc->countChildren());
        for (size_t i = 0; i < c.placed.size(); ++i)
            EXPECT_EQ(c.placed[i], rc->getChild(int32(i))->getFrame()) << "child " << i;
        EXPECT_EQ(c.container, rc->getFrame());
        for (size_t i = 0; i < c.visible.size(); ++i)
            EXPECT_EQ(c.visible[i], rc->getChild(int32(i))->hasFlag(UView::kVisible)) << "child " << i;
    }
}

TEST(URowColumnTest, ResizingARowThatKeepsItsSizeHidesAndShowsItsLastChild)
{
    auto root = CmRef<UView>::adopt(new UView(URect(0, 0, 500, 500)));
    auto* row = new URowColumn(URect(0, 0, 130, 20), L::kHorizontal | L::kHideOverflow);
    root->addView(row);
    for (int i = 0; i < 3; ++i)
        row->addView(new UView(URect(0, 0, 40, 20)));
    EXPECT_TRUE(row->getChild(2)->hasFlag(UView::kVisible));
    // The children end at 40, 80 and 120. A width of 100 hides the third alone, and exactly 120
    // shows it again, so a child ending on the edge still fits. At 10 even the first is too wide,
    // but without kHideFirst it stays visible.
    row->setFrame(URect(0, 0, 100, 20));
    EXPECT_FALSE(row->getChild(2)->hasFlag(UView::kVisible));
    EXPECT_TRUE(row->getChild(1)->hasFlag(UView::kVisible));
    row->setFrame(URect(0, 0, 120, 20));
    EXPECT_TRUE(row->getChild(2)->hasFlag(UView::kVisible));
    row->setFrame(URect(0, 0, 10, 20));
    EXPECT_TRUE(row->getChild(0)->hasFlag(UView::kVisible));
    EXPECT_FALSE(row->getChild(1)->hasFlag(UView::kVisible));
}

TEST(URowColumnTest, AFlowWrapsAgainWhenItsWrappingExtentChangesAndFitsToShowAll)
{
    auto root = CmRef<UView>::adopt(new UView(URect(0, 0, 500, 500)));
    auto* flow = new URowColumn(URect(0, 0, 100, 100), L::kFlow);
    root->addView(flow);
    for (int i = 0; i < 4; ++i)
        flow->addView(new UView(URect(0, 0, 30, 10)));
    // Three children fill 0 to 90; the fourth would end at 120, past 100, and starts the second
    // row. In a width of 130 it fits, and the wider frame below brings it back to the first row at
    // 90.
    EXPECT_EQ(URect(0, 10, 30, 20), flow->getChild(3)->getFrame());
    flow->setFrame(URect(0, 0, 130, 100));
    EXPECT_EQ(URect(90, 0, 120, 10), flow->getChild(3)->getFrame());
    // A height change does not wrap a rightward flow again.
    flow->getChild(3)->setFrame(URect(0, 50, 30, 60));
    flow->setFrame(URect(0, 0, 130, 80));
    EXPECT_EQ(URect(0, 50, 30, 60), flow->getChild(3)->getFrame());

    // Fitting a rightward flow sets its bottom from the lowest child; hidden children are shown.
    flow->getChild(1)->hide();
    // The moved child ends at 60, which becomes the height. The width stays at 130, since it
    // decides the wrapping and is not fitted.
    flow->sizeToFit(0, 0);
    EXPECT_EQ(URect(0, 0, 130, 60), flow->getFrame());
    EXPECT_TRUE(flow->getChild(1)->hasFlag(UView::kVisible));
}

TEST(URowColumnTest, TheCellsOfSiblingRowsLineUp)
{
    auto table = CmRef<URowColumn>::adopt(new URowColumn(URect(0, 0, 300, 300), L::kAlignCells));
    auto* first = new URowColumn(URect(0, 0, 10, 10), L::kHorizontal);
    auto* second = new URowColumn(URect(0, 30, 10, 40), L::kHorizontal);
    auto* column = new URowColumn(URect(0, 60, 10, 70), L::kVertical);
    const int32 firstWidths[] = {10, 50, 5};
    for (int32 w : firstWidths)
        first->addView(new UView(URect(0, 0, w, 10)));
    second->addView(new UView(URect(0, 0, 30, 12)));
    second->addView(new UView(URect(0, 0, 20, 12)));
    column->addView(new UView(URect(0, 0, 8, 15)));
    table->addView(first);
    table->addView(second);
    table->addView(column);
    table->layout();
    // The cell at each index takes the largest width found there among the rows: max(10, 30) = 30,
    // then max(50, 20) = 50, and 5 where the first row alone has a third cell. A missing cell in a
    // shorter row is simply left out of the comparison.
    const int32 want[] = {30, 50, 5};
    for (int32 k = 0; k < 3; ++k)
        EXPECT_EQ(want[k], first->getChild(k)->getFrame().getWidth()) << k;
    EXPECT_EQ(30, second->getChild(0)->getFrame().getWidth());
    EXPECT_EQ(50, second->getChild(1)->getFrame().getWidth());
    // The positions stay where the rows put them.
    EXPECT_EQ(10, first->getChild(1)->getFrame().left);
    // A column's cells take the largest height at their index: its own 15 against the rows' widths.
    EXPECT_EQ(30, column->getChild(0)->getFrame().getHeight());
}

TEST(URowColumnTest, InsertingAndRemovingLaysOutAgain)
{
    auto root = CmRef<UView>::adopt(new UView(URect(0, 0, 500, 500)));
    auto* col = new URowColumn(URect(0, 0, 10, 10), L::kVertical);
    root->addView(col);
    UView* a = new UView(URect(0, 0, 10, 10), "a");
    UView* b = new UView(URect(0, 0, 10, 20), "b");
    UView* c = new UView(URect(0, 0, 10, 30), "c");
    col->addView(a);
    col->insertViewBefore(b, a);
    // The order is now b, c, a with the heights 20, 30 and 10, so a starts at 20 + 30 = 50 and the
    // column is 60 high. Without c it is 20 and 30.
    col->insertViewAt(c, 1);
    std::string order;
    for (int32 i = 0; i < col->countChildren(); ++i)
        order += col->getChild(i)->getTitle().text();
    EXPECT_EQ("bca", order);
    EXPECT_EQ(URect(0, 50, 10, 60), a->getFrame());
    EXPECT_EQ(60, col->getFrame().getHeight());
    col->removeView(c);
    c->release();
    EXPECT_EQ(URect(0, 20, 10, 30), a->getFrame());
    EXPECT_EQ(30, col->getFrame().getHeight());
    // A child resized through the column moves the ones after it.
    col->resizeChild(b, URect(0, 0, 10, 5), true);
    EXPECT_EQ(URect(0, 5, 10, 15), a->getFrame());
    // Nothing moves while the layout is suspended.
    col->getLayout().suspended = true;
    col->resizeChild(b, URect(0, 0, 10, 25), true);
    EXPECT_EQ(URect(0, 5, 10, 15), a->getFrame());
}

TEST(URowColumnTest, SuspendedAttachKeepsStretchingChildrenWhileTheContainerFits)
{
    struct Case
    {
        uint32 flags;
        int32 wantRight;
    };
    const Case cases[] = {{L::kVertical, 80}, {L::kVertical | L::kSuspendAttach, 40}};
    for (const Case& c : cases) {
        auto root = CmRef<UView>::adopt(new UView(URect(0, 0, 500, 500)));
        auto* col = new URowColumn(URect(0, 0, 40, 40), int32(c.flags));
        root->addView(col);
        UView* wide = new UView(URect(0, 0, 80, 10));
        UView* stretching = new UView(URect(0, 0, 40, 10));
        stretching->setAttach(UView::kAttachLeft | UView::kAttachRight);
        // Suspended while the children come, so that the one layout() below takes the column from
        // 40 to 80 in a single step and both cases start from the same frames.
        col->getLayout().suspended = true;
        col->addView(stretching);
        col->addView(wide);
        col->getLayout().suspended = false;
        col->layout();
        // The wide child makes the column grow by 40. Normally the child attached left and right
        // follows that growth from 40 to 80; with kSuspendAttach it keeps its 40 while the
        // container is fitted.
        EXPECT_EQ(c.wantRight, stretching->getFrame().right) << c.flags;
        EXPECT_EQ(80, col->getFrame().getWidth());
    }
}

struct FillCase
{
    const char* name;
    URect frame;
    uint32 flags;
    int32 cellSize;
    // Whether URowColumnHold takes effect on a container with these flags that stands alone; where
    // it does not, the children are laid out one by one even in the held run.
    bool holds;
};

// Child i of a fill: sizes that vary, an empty frame now and then, some children attached to the far sides.
UView* fillChild(int32 i, int64& count)
{
    // Child 16, 33 and so on have an empty frame, which a layout passes over. The others are 5 to
    // 17 wide and 4 to 12 high. The attach rules overlap: child 35 gets left, right and bottom,
    // child 7 adds the bottom to what it had from the start.
    const URect r = i % 17 == 16 ? URect(3, 3, 3, 3) : URect(0, 0, 5 + i % 13, 4 + i % 9);
    UView* child = new UFrameCountingView(r, count);
    if (i % 5 == 0)
        child->setAttach(UView::kAttachLeft | UView::kAttachRight);
    if (i % 7 == 0)
        child->setAttach(child->getAttach() | UView::kAttachBottom);
    return child;
}

struct Fill
{
    std::vector<URect> frames;
    std::vector<bool> visible;
    URect container;
    // The children are given a reference to this counter. In fill() the result is declared before
    // the container, so the counter outlives the children that count into it.
    int64 framesSet = 0;
    std::vector<URect> halfway; // the places a reader saw after half of the children
};

// Fills a standing-alone container with n children, one layout per child or under a hold.
Fill fill(const FillCase& c, int32 n, bool held)
{
    Fill out;
    auto row = CmRef<URowColumn>::adopt(new URowColumn(c.frame, int32(c.flags)));
    row->setMargins(3, 2, 4, 1);
    row->getLayout().cellSize = c.cellSize;
    {
        // A null container makes the hold do nothing, so both runs go through the same code. The
        // inner block matters: the hold ends there and the layout it put off is done before the
        // frames are read below.
        URowColumnHold hold(held ? row.get() : nullptr);
        for (int32 i = 0; i < n; ++i) {
            row->addView(fillChild(i, out.framesSet));
            if (i == n / 2) {
                // A held container has not placed its new children yet, so whoever reads places in
                // the middle of a filling has to ask for the layout first. With 150 children this
                // happens after the 76th, and the filling then goes on under the same hold.
                URowColumnHold::layOutNow(row.get());
                for (int32 k = 0; k < row->countChildren(); ++k)
                    out.halfway.push_back(row->getChild(k)->getFrame());
            }
        }
    }
    for (int32 i = 0; i < row->countChildren(); ++i) {
        out.frames.push_back(row->getChild(i)->getFrame());
        out.visible.push_back(row->getChild(i)->hasFlag(UView::kVisible));
    }
    out.container = row->getFrame();
    return out;
}

TEST(URowColumnTest, FillingAHeldContainerPlacesEveryChildAsALayoutPerChildWithWorkThatGrowsWithTheCount)
{
    const FillCase cases[] = {
        {"row", URect(0, 0, 10, 10), L::kHorizontal | L::kSuspendAttach, -1, true},
        {"column", URect(5, 5, 6, 6), L::kVertical | L::kSuspendAttach, -1, true},
        {"row with a cell size", URect(0, 0, 10, 10), L::kHorizontal | L::kSuspendAttach, 9, true},
        {"row that hides what does not fit", URect(0, 0, 900, 40),
         L::kHorizontal | L::kSuspendAttach | L::kHideOverflow, -1, true},
        {"flow rightward", URect(0, 0, 300, 200), L::kSuspendAttach | L::kFlow, -1, true},
        {"flow downward hiding", URect(0, 0, 300, 200), L::kHorizontal | L::kSuspendAttach | L::kFlow | L::kHideOverflow,
         -1, true},
        // The children's frames would depend on what the container did before: laid out per child.
        {"attach rules follow the fitting", URect(0, 0, 10, 10), L::kHorizontal, -1, false},
        {"same cross extent", URect(0, 0, 10, 10), L::kHorizontal | L::kSuspendAttach | L::kSameCross, -1, false},
        // Every cell is set from all the children at once.
        {"distributing", URect(0, 0, 300, 40), L::kHorizontal | L::kSuspendAttach | L::kDistribute, -1, true},
        {"distributing, the children following the fitting", URect(0, 0, 300, 40), L::kVertical | L::kDistribute, -1,
         true},
        {"lining up cells", URect(0, 0, 300, 40), L::kVertical | L::kSuspendAttach | L::kAlignCells, -1, true},
    };
    const int32 n = 150;
    for (const FillCase& c : cases) {
        int64 framesSet[2] = {0, 0};
        // Held and unheld runs must agree for both counts. The frames set are kept from the held
        // run alone, index 0 for 150 children and index 1 for 1500, for the growth check after the
        // loop.
        for (int32 size : {n, 10 * n}) {
            const Fill perChild = fill(c, size, false);
            const Fill held = fill(c, size, true);
            EXPECT_EQ(perChild.frames, held.frames) << c.name << " " << size;
            EXPECT_EQ(perChild.visible, held.visible) << c.name << " " << size;
            EXPECT_EQ(perChild.container, held.container) << c.name << " " << size;
            EXPECT_EQ(perChild.halfway, held.halfway) << c.name << " " << size;
            framesSet[size == n ? 0 : 1] = held.framesSet;
        }
        auto probe = CmRef<URowColumn>::adopt(new URowColumn(c.frame, int32(c.flags)));
        // The probe is empty and stands alone, so the flags decide here whether the hold takes
        // effect. The temporary hold ends with this statement.
        EXPECT_EQ(c.holds, URowColumnHold(probe.get()).isHolding()) << c.name;
        if (!c.holds)
            continue;
        // From n to 10n children: at most 10 * log(10n) / log(n) times the frames set.
        const double bound = 10.0 * std::log(10.0 * n) / std::log(double(n));
        // For 150 children the bound is about 14.6. A layout after every child sets frames in
        // proportion to the square of the count, near a hundredfold, and would fail.
        EXPECT_LE(double(framesSet[1]), bound * double(framesSet[0])) << c.name;
        // The growth check alone would let a large constant factor pass; this one allows at most
        // 600 frames set for 150 children.
        EXPECT_LE(framesSet[0], 4 * n) << c.name;
    }
}

// Equal cells and lined-up cells filled under a hold, the container standing in a parent: each child carries
// a child of its own attached to its far corner and one stretching with it, which end where the cell sizes
// of a layout per child leave them; the table's lines are rows or columns of cells of varied sizes.
TEST(URowColumnTest, HeldCellsEndAsALayoutPerChildLeavesThemWithFramesSetOnce)
{
    struct Case
    {
        const char* name;
        uint32 flags;
        bool lines; // the children are rows or columns of cells
    };
    const Case cases[] = {
        {"equal cells in a row", L::kHorizontal | L::kDistribute, false},
        {"equal cells in a column that lines up too", L::kVertical | L::kDistribute | L::kAlignCells, false},
        {"lines of cells", L::kVertical | L::kAlignCells, true},
        {"lines of cells in a row", L::kHorizontal | L::kAlignCells | L::kSuspendAttach, true},
    };
    // Child i: a cell with two children following it, or a line of cells.
    const auto makeChild = [](int32 i, bool line, int64& count) -> UView* {
        if (!line) {
            // Cells differ in size, so their own children start from different distances to the
            // edges. The corner child moves with the far corner and the other one stretches, and
            // both would show it if a held cell went through other sizes than in a layout per
            // child.
            UView* cell = new UFrameCountingView(URect(0, 0, 5 + i % 4, 3 + i % 5), count);
            UView* corner = new UFrameCountingView(URect(1, 1, 3, 3), count);
            corner->setAttach(UView::kAttachRight | UView::kAttachBottom);
            UView* stretching = new UFrameCountingView(URect(0, 0, 2, 2), count);
            stretching->setAttach(UView::kAttachAll);
            cell->addView(corner);
            cell->addView(stretching);
            return cell;
        }
        URowColumn* cells = new URowColumn(URect(0, 0, 1, 1), i % 3 == 2 ? L::kVertical : L::kHorizontal);
        for (int32 k = 0; k < 1 + (i * 5) % 7; ++k)
            cells->addView(new UFrameCountingView(URect(0, 0, 4 + (i * 3 + k * 7) % 23, 2 + (i + k) % 9), count));
        return cells;
    };
    // Collects the container's own frame, then for each child its frame at k = -1 followed by
    // those of its children. Starting at -1 keeps a child without children in the list.
    const auto framesBelow = [](const UView& view) {
        std::vector<URect> out{view.getFrame()};
        for (int32 i = 0; i < view.countChildren(); ++i)
            for (int32 k = -1; k < view.getChild(i)->countChildren(); ++k)
                out.push_back(k < 0 ? view.getChild(i)->getFrame() : view.getChild(i)->getChild(k)->getFrame());
        return out;
    };
    const int32 n = 40;
    for (const Case& c : cases) {
        int64 framesSet[2] = {0, 0};
        for (int32 size : {n, 10 * n}) {
            std::vector<URect> frames[2];
            for (bool held : {false, true}) {
                auto root = CmRef<UView>::adopt(new UView(URect(0, 0, 900, 900)));
                auto* container = new URowColumn(URect(5, 5, 305, 125), int32(c.flags));
                // In a parent before the hold begins: equal or lined-up cells can be held there
                // too, unlike the plain row in
                // AHoldLeavesAContainerInAParentOrAlreadySuspendedAsItIs.
                root->addView(container);
                container->setMargins(3, 2, 1, 1);
                int64 counted = 0;
                {
                    URowColumnHold hold(held ? container : nullptr);
                    EXPECT_EQ(held, hold.isHolding()) << c.name;
                    for (int32 i = 0; i < size; ++i) {
                        container->addView(makeChild(i, c.lines, counted));
                    }
                }
                frames[held ? 1 : 0] = framesBelow(*container);
                if (held)
                    framesSet[size == n ? 0 : 1] = counted;
            }
            EXPECT_EQ(frames[0], frames[1]) << c.name << " " << size;
        }
        EXPECT_TRUE(cmWorkGrowsAtMostNLogN(framesSet[0], framesSet[1], n, 10))
            << c.name << ": " << framesSet[0] << " then " << framesSet[1];
    }
}

TEST(URowColumnTest, AHoldLeavesAContainerInAParentOrAlreadySuspendedAsItIs)
{
    auto root = CmRef<UView>::adopt(new UView(URect(0, 0, 500, 500)));
    auto* inParent = new URowColumn(URect(0, 0, 10, 10), L::kHorizontal | L::kSuspendAttach);
    root->addView(inParent);
    // The same flags are held in a container that stands alone, as the "row" case of the filling
    // test shows; the parent alone makes the difference.
    EXPECT_FALSE(URowColumnHold(inParent).isHolding());

    auto row = CmRef<URowColumn>::adopt(new URowColumn(URect(0, 0, 10, 10), L::kHorizontal | L::kSuspendAttach));
    row->getLayout().suspended = true;
    UView* a = new UView(URect(0, 0, 20, 10));
    UView* b = new UView(URect(0, 0, 20, 10));
    {
        URowColumnHold hold(row.get());
        row->addView(a);
        row->addView(b);
        // Asking for the layout has no effect either: whoever suspended the container decides when
        // it is laid out. The hold must also leave the flag set when it ends, or it would undo a
        // suspension it did not start.
        URowColumnHold::layOutNow(row.get());
    }
    EXPECT_TRUE(row->getLayout().suspended);
    EXPECT_EQ(URect(0, 0, 20, 10), b->getFrame()) << "a suspended container stays unlaid";
    row->getLayout().suspended = false;
    row->layout();
    EXPECT_EQ(URect(20, 0, 40, 10), b->getFrame());
}

//------------------------------------------------------------------------------------------------------------

class URackViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = CmRef<UView>::adopt(new UView(URect(0, 0, 500, 500)));
        rack = new URackView(URect(0, 0, 100, 10), nullptr);
        root->addView(rack);
        const char* names[] = {"A", "B", "C"};
        for (const char* name : names) {
            // A closed slot is 20 high and its content adds 50 when it opens. The plain view of 5
            // added last is laid out with the slots but is not one of them, so the rack counts 3
            // slots and starts at 3 * 20 + 5 = 65.
            auto* slot = new UExpandView(URect(0, 0, 100, 20), 0, nullptr, nullptr);
            slot->setTitle(name);
            slot->setContentView(new UView(URect(0, 0, 100, 50)));
            rack->addView(slot);
        }
        rack->addView(new UView(URect(0, 0, 100, 5)));
    }
    // One character per slot in the rack's order, 1 for open: "101" means that the first and the
    // last are open.
    std::string states() const
    {
        std::string out;
        for (int32 i = 0; i < rack->countSlots(); ++i)
            out += rack->getSlot(i)->isExpanded() ? '1' : '0';
        return out;
    }
    CmRef<UView> root;
    URackView* rack = nullptr;
};

TEST_F(URackViewTest, SlotsStackAndRestackAsTheyOpenAndClose)
{
    EXPECT_EQ(3, rack->countSlots());
    EXPECT_EQ(65, rack->getFrame().getHeight());
    // The open slot takes 20 + 50 = 70, so the next one starts there and the rack grows from 65 to
    // 115.
    ASSERT_TRUE(rack->getSlot(0)->setExpanded(true));
    EXPECT_EQ(URect(0, 70, 100, 90), rack->getSlot(1)->getFrame());
    EXPECT_EQ(115, rack->getFrame().getHeight());
    EXPECT_TRUE(rack->isTypeOf("URackView"));
    EXPECT_FALSE(rack->isTypeOf("URowColumn"));
    FMessage aware("UExpandViewAware");
    EXPECT_EQ(1, rack->handleMessage(aware));
}

TEST_F(URackViewTest, SlotControl)
{
    struct Step
    {
        const char* name;
        std::function<void(URackView&)> act;
        const char* after;
    };
    // Each step starts from the states the one before left, so moving or dropping a step changes
    // what the later ones expect. Next and previous count from the open slot and wrap at the ends;
    // with none open, next starts at the first. Without exclusive, next turns the following slot
    // over and leaves the others: from "111" it closes the second and gives "101".
    const Step steps[] = {
        {"expand first", [](URackView& r) { r.expandFirst(); }, "100"},
        {"next exclusive", [](URackView& r) { r.expandNext(true); }, "010"},
        {"next exclusive again", [](URackView& r) { r.expandNext(true); }, "001"},
        {"next after the last wraps", [](URackView& r) { r.expandNext(true); }, "100"},
        {"previous from the first wraps", [](URackView& r) { r.expandPrevious(); }, "001"},
        {"previous", [](URackView& r) { r.expandPrevious(); }, "010"},
        {"all", [](URackView& r) { r.setAllExpanded(true); }, "111"},
        {"next without exclusive closes it", [](URackView& r) { r.expandNext(false); }, "101"},
        {"named slot exclusive", [](URackView& r) { EXPECT_TRUE(r.setSlotExpanded("C", true, true)); }, "001"},
        {"named slot alone", [](URackView& r) { EXPECT_TRUE(r.setSlotExpanded("A", true, false)); }, "101"},
        {"unknown name", [](URackView& r) { EXPECT_FALSE(r.setSlotExpanded("X", true, true)); }, "101"},
        {"none", [](URackView& r) { r.setAllExpanded(false); }, "000"},
        {"next with none open", [](URackView& r) { r.expandNext(true); }, "100"},
    };
    for (const Step& s : steps) {
        s.act(*rack);
        EXPECT_EQ(s.after, states()) << s.name;
    }
    EXPECT_TRUE(rack->isSlotExpanded("A"));
    EXPECT_FALSE(rack->isSlotExpanded("B"));
    EXPECT_EQ(0, rack->indexOfFirstExpanded());
    // Bit i stands for slot i. The two bits set here open the second and third slot, and the clear
    // bit 0 closes the first, which was open until now.
    CmBitSet bits(3);
    bits.setBit(1);
    bits.setBit(2);
    rack->setExpandedFromBits(bits);
    EXPECT_EQ("011", states());
    EXPECT_EQ(1, rack->indexOfFirstExpanded());
    rack->setAllExpanded(false);
    EXPECT_TRUE(rack->isAllCollapsed());
}

TEST_F(URackViewTest, SlotStatesStoreUnderTheirNamesAndAMissingNameCollapses)
{
    rack->setSlotExpanded("B", true, false);
    rack->setSlotExpanded("C", true, false);
    FAttributes stored;
    ASSERT_TRUE(rack->storeAttributes(stored));
    // Neither 0 nor 1, so that a read which stores nothing cannot pass for a closed slot.
    int64 state = -1;
    EXPECT_TRUE(stored.getInt64("A", state));
    EXPECT_EQ(0, state);
    EXPECT_TRUE(stored.getInt64("B", state));
    EXPECT_EQ(1, state);

    rack->setAllExpanded(false);
    ASSERT_TRUE(rack->restoreAttributes(stored));
    EXPECT_EQ("011", states());

    // Slot B is open at this point and has no entry here. Its closing in "100" therefore comes
    // from the missing name and not from an earlier state.
    FAttributes partial;
    partial.setMemberInt("A", 1);
    partial.setMemberInt("C", 0);
    ASSERT_TRUE(rack->restoreAttributes(partial));
    EXPECT_EQ("100", states());
}

TEST_F(URackViewTest, AStateChangeNoticeResetsTheValueAndARemovedSlotLeavesTheSlots)
{
    auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 5));
    value->setValue(3);
    auto other = CmRef<URackView>::adopt(new URackView(URect(0, 0, 10, 10), value));
    FMessage changed("expandStateChanged");
    EXPECT_EQ(1, other->handleMessage(changed));
    EXPECT_EQ(0, value->getValue());
    EXPECT_TRUE(other->hasFlag(UView::kPersistent));

    UExpandView* b = rack->getSlot(1);
    // The reference comes back to the caller, as with other containers, and is released at once.
    // The slots behind move up, so states() has two characters afterwards.
    rack->removeView(b);
    b->release();
    EXPECT_EQ(2, rack->countSlots());
    rack->setAllExpanded(true);
    EXPECT_EQ("11", states());
}

//------------------------------------------------------------------------------------------------------------

// Slots that are used or empty as the test says; each view is 10 high and titled by its slot.
class TestSlots : public USlotSource
{
public:
    explicit TestSlots(std::vector<bool> used) : used(std::move(used)) {}
    int32 getSlotCount(void* context) override
    {
        // The column passes the third argument of its constructor back as the context; the tests
        // give it the source itself, so a lost or mixed-up context shows here.
        EXPECT_EQ(this, context);
        return int32(used.size());
    }
    // The index is not checked: the column may ask only for 0 to getSlotCount() - 1.
    bool isSlotEmpty(int32 index, void*) override { return !used[size_t(index)]; }
    UView* createSlotView(int32 index, void*) override
    {
        // A new view for each call, handed over to the column. The title is the slot's number, by
        // which shownSlots() recognises it.
        return new UView(URect(0, 0, 50, 10), std::to_string(index).c_str());
    }
    // Tests change this directly. The column does not notice until it gets an "Update Slot"
    // message or a call of updateSlot().
    std::vector<bool> used;
};

std::string shownSlots(const UView& column)
{
    std::string out;
    // Joins the titles without a separator, which stays unambiguous for the tests' slots because
    // there are fewer than ten.
    for (int32 i = 0; i < column.countChildren(); ++i)
        out += column.getChild(i)->getTitle().text();
    return out;
}

TEST(USlotColumnTest, ShowsEverySlotUpToTheLastUsedOnePlusOne)
{
    struct Case
    {
        std::vector<bool> used;
        const char* shown;
    };
    // The extra slot is the empty one after the last used: with 0 and 1 used, 2 shows as well.
    // Gaps before the last used slot are shown too, as in "0123" for 1 and 3, where 3 is the last
    // of all and nothing follows it. With no slot used the first is still offered, and a source
    // without slots shows nothing.
    const Case cases[] = {
        {{true, true, false, false, false}, "012"},
        {{false, false, false}, "0"},
        {{false, true, false, true}, "0123"},
        {{true, false, true, false, false, false}, "0123"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        TestSlots slots(c.used);
        auto column = CmRef<USlotColumn>::adopt(new USlotColumn(URect(0, 0, 50, 10), &slots, &slots));
        EXPECT_EQ(c.shown, shownSlots(*column));
        if (column->countChildren() > 0) {
            EXPECT_EQ(column->countChildren() * 10, column->getFrame().getHeight());
        }
    }
}

TEST(USlotColumnTest, FillingAndEmptyingSlotsGrowsAndShrinksTheColumnAndItsParent)
{
    TestSlots slots({true, true, false, false, false});
    auto holder = CmRef<UView>::adopt(new UView(URect(0, 0, 1, 1)));
    auto* column = new USlotColumn(URect(0, 0, 50, 10), &slots, &slots);
    holder->addView(column);
    EXPECT_EQ("012", shownSlots(*column));

    slots.used[2] = true;
    FMessage update("Update Slot");
    update.setInt("Index", 2);
    EXPECT_EQ(1, column->handleMessage(update));
    EXPECT_EQ("0123", shownSlots(*column));
    // The holder started at 1 by 1 and now has the column's size, four views of 10 in height. When
    // the slot is emptied again it shrinks along with the column to 30.
    EXPECT_EQ(URect(0, 0, 50, 40), holder->getFrame());

    slots.used[2] = false;
    EXPECT_EQ(1, column->handleMessage(update));
    EXPECT_EQ("012", shownSlots(*column));
    EXPECT_EQ(URect(0, 0, 50, 30), holder->getFrame());

    // Filling a slot beyond the shown ones adds every slot up to it and one more.
    slots.used[3] = true;
    // Slot 2 is empty again and just 0 to 2 are shown. Filling 3 brings its own view and that of
    // 4, the free one behind it.
    EXPECT_TRUE(column->updateSlot(3));
    EXPECT_EQ("01234", shownSlots(*column));
    // The last slot used: no extra one.
    slots.used[4] = true;
    EXPECT_TRUE(column->updateSlot(4));
    EXPECT_EQ("01234", shownSlots(*column));

    FMessage outside("Update Slot");
    outside.setInt("Index", 5);
    // The message is answered with 1 even for an index past the end, while updateSlot() itself
    // returns false for it. The answer thus says that the message was understood, not that a slot
    // changed.
    EXPECT_EQ(1, column->handleMessage(outside));
    EXPECT_FALSE(column->updateSlot(5));
    EXPECT_FALSE(column->updateSlot(-1));
    EXPECT_EQ("01234", shownSlots(*column));
}

TEST(USlotColumnTest, ACopyIsAPlainColumn)
{
    TestSlots slots({true});
    auto column = CmRef<USlotColumn>::adopt(new USlotColumn(URect(0, 0, 50, 10), &slots, &slots));
    EXPECT_STREQ("URowColumn", column->getClassName());
    auto copy = CmRef<CmObject>::adopt(column->clone());
    // The copy has the children's layout but no tie to the slot source: the message that a slot
    // column answers with 1 gets 0 here, so a copy does not grow or shrink with the slots.
    EXPECT_STREQ("URowColumn", copy->getClassName());
    FMessage update("Update Slot");
    EXPECT_EQ(0, copy->handleMessage(update));
}

} // namespace
