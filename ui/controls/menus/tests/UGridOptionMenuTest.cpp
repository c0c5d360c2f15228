// Grid option menus as people use them: the grid's layout places the cells, and a press shows the grid
// that follows the held mouse until the release chooses the cell under it (or nothing).
#include "core/CmRef.h"
#include "ui/controls/menus/UGridOptionMenu.h"
#include "ui/controls/menus/UGridPopupView.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/tests/ValueTestSupport.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/windows/UWindowPlane.h"
#include "ui/platform/tests/UControllerTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

using valuetest::RecordingTarget;

namespace {

// Each cell is 10 wide and 8 high, so the points and rectangles expected below can be worked out
// by hand.
UGridLayout makeLayout(int16 perRow, int16 count, int16 orientation)
{
    UGridLayout layout;
    layout.perRow = perRow;
    layout.count = count;
    layout.cellWidth = 10;
    layout.cellHeight = 8;
    layout.orientation = orientation;
    return layout;
}

// Cells filled grey, the highlighted one black; the highlights are noted and passed on.
class SwatchGrid : public UGridPopupView
{
    CM_CLASS_UNREGISTERED(SwatchGrid, UGridPopupView)
public:
    // The frame starts empty; the layout test expects it to equal the layout's bounds, so the size
    // comes from the layout alone.
    explicit SwatchGrid(const UGridLayout& layout) : UGridPopupView(URect(0, 0, 0, 0), layout) {}

    void drawCell(UDrawPort& port, int32 index, const URect& cell, bool highlighted) override
    {
        port.setBrush(UBrush(UColor(highlighted ? UColor::kBlack : UColor::kGray50)));
        port.fillRect(cell);
        if (highlighted)
            highlights.push_back(index);
        // Called for plain cells too, since a cell drawn without highlight is how the tracking
        // test sees that the mouse has left the grid.
        if (onCell)
            onCell(index, highlighted);
    }

    std::vector<int32> highlights;
    std::function<void(int32, bool)> onCell;
};

// Scripted input that runs a step when the tracking waits before it follows the mouse.
class GridInput : public uctest::ScriptedInput
{
public:
    void sleep(uint32 milliseconds) override
    {
        ScriptedInput::sleep(milliseconds);
        // Only the tracking delay runs the step; a wait of another length passes without one.
        if (milliseconds == UGridOptionMenu::kTrackingDelay && onSleep)
            onSleep();
    }
    std::function<void()> onSleep;
};

} // namespace

TEST(UGridLayoutTest, CellsLieInRowsOrInColumns)
{
    struct Case
    {
        const char* name;
        int16 perRow;
        int16 orientation;
        UPoint where;
        // The index, or -1 for no cell. In rows the point (15, 9) is column 15 / 10 = 1 of row 9 /
        // 8 = 1, so 1 * 3 + 1 = 4. In columns (15, 17) is column 1, row 2, so 1 * 3 + 2 = 5, past
        // the last of five cells.
        int32 expectCell;
    };
    // Five cells of 10 x 8, three per row (or per column).
    const Case cases[] = {
        {"rows: first row, third column", 3, UGridLayout::kRows, UPoint(25, 3), 2},
        {"rows: second row, second column", 3, UGridLayout::kRows, UPoint(15, 9), 4},
        {"rows: past the last cell", 3, UGridLayout::kRows, UPoint(25, 9), -1},
        {"rows: right of the row", 3, UGridLayout::kRows, UPoint(31, 3), -1},
        {"rows: left of the grid", 3, UGridLayout::kRows, UPoint(-1, 3), -1},
        {"columns: second column, third row", 3, UGridLayout::kColumns, UPoint(15, 17), -1},
        {"columns: second column, second row", 3, UGridLayout::kColumns, UPoint(15, 9), 4},
        {"columns: first column, third row", 3, UGridLayout::kColumns, UPoint(5, 17), 2},
        {"columns: below the column", 3, UGridLayout::kColumns, UPoint(5, 25), -1},
        {"no cells per row", 0, UGridLayout::kRows, UPoint(5, 3), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UGridLayout layout = makeLayout(c.perRow, 5, c.orientation);
        EXPECT_EQ(layout.findCell(c.where), c.expectCell);
        URect cell;
        // The way back must agree: the rectangle of the cell found has to contain the point. A
        // point without a cell has no rectangle to check.
        if (c.expectCell >= 0) {
            ASSERT_TRUE(layout.getCellRect(c.expectCell, cell));
            EXPECT_TRUE(cell.pointInside(c.where));
        }
    }

    struct BoundsCase
    {
        int16 perRow;
        int16 orientation;
        // Five cells at three per line need two lines, and the second counts in full: 3 * 10 by 2
        // * 8 in rows, 2 * 10 by 3 * 8 in columns.
        URect expect;
    };
    const BoundsCase bounds[] = {
        {3, UGridLayout::kRows, URect(0, 0, 30, 16)},
        {3, UGridLayout::kColumns, URect(0, 0, 20, 24)},
        {0, UGridLayout::kRows, URect()},
    };
    for (const BoundsCase& b : bounds) {
        SCOPED_TRACE(testing::Message() << "per row " << b.perRow << " orientation " << b.orientation);
        EXPECT_EQ(makeLayout(b.perRow, 5, b.orientation).getBounds(), b.expect);
        auto grid = CmRef<SwatchGrid>::adopt(new SwatchGrid(makeLayout(b.perRow, 5, b.orientation)));
        EXPECT_EQ(grid->getFrame(), b.expect) << "the view is as large as its cells";
    }
}

TEST(UGridOptionMenuClass, AGridMenuIsAnOptionMenuOverTheCellIndexes)
{
    // The range 5..9 differs from the expected 0..11 at both ends, so those limits can only come
    // from the menu and its twelve cells.
    auto value = CmRef<UIntValue>::adopt(new UIntValue(5, 9));
    auto menu = CmRef<UGridOptionMenu>::adopt(new UGridOptionMenu(
        URect(0, 0, 60, 20), "Colour", new SwatchGrid(makeLayout(4, 12, UGridLayout::kRows)), value.get()));
    EXPECT_EQ(value->getMin(), 0);
    EXPECT_EQ(value->getMax(), 11);
    // The class name is that of the plain option menu, so only isTypeOf tells a grid menu apart.
    EXPECT_STREQ(menu->getClassName(), "UOptionMenu");
    EXPECT_TRUE(menu->isTypeOf("UGridOptionMenu"));
    EXPECT_EQ(menu->getFrame().getWidth(), 60) << "not sized to fit";
    EXPECT_TRUE(menu->isFocusable());
}

class UGridOptionMenuTest : public uctest::ControllerFixture
{
};

// The whole press runs inside onMouseDown, so the mouse is moved from callbacks: the tracking
// delay makes the first move, and the drawing of the expected cell makes each further one.
TEST_F(UGridOptionMenuTest, TheButtonReleasedOverACellChoosesIt)
{
    struct Case
    {
        const char* name;
        std::vector<int32> path; // cells the mouse goes to while held, -1 outside the grid; released after
        bool enabled;
        std::vector<int32> expectHighlights;
        int32 expectValue;
    };
    const std::vector<Case> cases = {
        {"dragged over two cells", {1, 6}, true, {1, 6}, 6},
        {"dragged off the grid", {2, -1}, true, {2}, 3},
        {"released before the grid follows", {}, true, {}, 3},
        {"a disabled value", {1}, false, {}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridInput input;
        // Building the menu replaces the range 0..1 by the cell indexes 0..7, so the 3 set after
        // it lies within the range.
        auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
        auto target = CmRef<RecordingTarget>::adopt(new RecordingTarget());
        SwatchGrid* grid = new SwatchGrid(makeLayout(4, 8, UGridLayout::kRows));
        auto menu = CmRef<UGridOptionMenu>::adopt(new UGridOptionMenu(URect(100, 100, 160, 120), "", grid, value.get()));
        value->setValue(3);
        // The target comes after the start value, so that updates() counts only what the press
        // changes.
        value->setTarget(target.get(), 0, false);
        value->setEnabled(c.enabled);

        const auto screenOf = [&](int32 cell) {
            // For -1 this counts on getCellRect leaving the rectangle alone: its middle (-25, -25)
            // lies outside the grid. Cell 6 is column 2 of row 1, with its middle at (25, 12).
            URect r(-30, -30, -20, -20);
            grid->getLayout().getCellRect(cell, r);
            UPoint p((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            return grid->localToScreen(p);
        };
        size_t step = 0;
        const auto next = [&] {
            // A used-up path lets the button go, which ends the tracking. An empty path does so at
            // the first delay, before a cell is highlighted.
            if (step >= c.path.size())
                input.down[VK_LBUTTON] = false;
            else
                input.cursor = screenOf(c.path[step]);
        };
        URect placed;
        // The place is read while the grid is up, because its popup window is gone once
        // onMouseDown returns.
        input.onSleep = [&] {
            RECT r;
            GetClientRect(grid->getWindow()->getWindowHandle(), &r);
            MapWindowPoints(grid->getWindow()->getWindowHandle(), nullptr, reinterpret_cast<POINT*>(&r), 2);
            placed = URect(r);
            next();
        };
        grid->onCell = [&](int32 index, bool highlighted) {
            // With the path {1, 6}, drawing cell 1 highlighted moves the mouse to 6, and drawing 6
            // highlighted releases the button. For -1 a cell drawn without highlight ends the
            // step.
            if (step < c.path.size() && ((highlighted && index == c.path[step]) || (!highlighted && c.path[step] < 0))) {
                ++step;
                next();
            }
        };
        input.down[VK_LBUTTON] = true;
        EXPECT_TRUE(menu->onMouseDown(UPoint(2, 2)));
        EXPECT_EQ(grid->highlights, c.expectHighlights);
        EXPECT_EQ(value->getValue(), c.expectValue);
        EXPECT_EQ(target->updates(), c.expectValue != 3 ? 1 : 0);
        EXPECT_EQ(grid->getParent(), nullptr) << "the grid goes back to its menu";
        EXPECT_EQ(grid->getHighlighted(), -1);
        EXPECT_EQ(controller()->getDesktop()->getPopupPlane()->getFrontWindow(), nullptr);
        // A disabled value shows no grid, so placed was not filled. Otherwise eight cells at four
        // per row measure 4 * 10 by 2 * 8.
        if (c.enabled) {
            UPoint below(0, UGridOptionMenu::kGridTop);
            menu->localToScreen(below);
            EXPECT_EQ(placed.getLeftTop(), below);
            EXPECT_EQ(placed.getWidth(), 40);
            EXPECT_EQ(placed.getHeight(), 16);
        }
    }
}
