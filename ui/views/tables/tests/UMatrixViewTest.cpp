// The matrix: the definition's contract, rows and selection of the view, cell painting in pixels,
// selection by mouse and keys, scrolling into view, type-ahead, in-place editors, drops and the context
// menu's cell.
#include "core/CmRef.h"
#include "core/FDependencies.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "core/tests/CmCountedWork.h"
#include "core/tests/CmWorkGrowth.h"
#include "ui/controls/values/UScrollValue.h"
#include "ui/controls/text/UTextEdit.h"
#include "ui/controls/values/UValue.h"
#include "ui/controls/tests/GestureTestSupport.h"
#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/tests/DrawTestSupport.h"
#include "ui/views/tables/UColumn.h"
#include "ui/views/tables/UColumnList.h"
#include "ui/views/tables/UMatrixClient.h"
#include "ui/views/tables/UMatrixDef.h"
#include "ui/views/tables/UMatrixView.h"
#include "ui/views/tables/UScrollClient.h"
#include "ui/views/tests/ViewLifetimeTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace matrixtest {

// A definition that records what the view asks and answers as the test says.
class RecordingDef : public UMatrixDef
{
    CM_CLASS_UNREGISTERED(RecordingDef, UMatrixDef)
public:
    // Paints nothing and only notes the call, so the pixels seen in the drawing tests come from
    // the client: backgrounds, grid lines and the focus mark. The pairs are pushed in call order,
    // which lets tests check the order of drawing as well.
    bool drawCell(UDrawPort&, const URect& cell, int32 column, int32 row) override
    {
        drawn.push_back({column, row});
        cells.push_back(cell);
        return true;
    }
    // Without an opener the press is refused, and the view goes on with its own handling of the
    // click. A test that returns true from opener takes the press away from the view.
    bool onCellMouseDown(const URect& cell, int32 column, int32 row, int32 request) override
    {
        presses.push_back({column, row});
        return opener ? opener(cell, column, row, request) : false;
    }
    // The function's result is passed back unchanged, so it has to return true for a cell that may
    // take the focus, whatever its name suggests. Without a function every cell may.
    bool canFocusCell(int32 column, int32 row) override { return !refuseFocus || refuseFocus(column, row); }
    bool acceptsDrop(UDragPack*, int32 column, int32 row) override
    {
        dropAsks.push_back({column, row});
        return acceptDrops;
    }
    bool dropOnCell(UDragPack*, int32 column, int32 row) override
    {
        drops.push_back({column, row});
        return takeDrops;
    }
    const char* getRowText(int32 row) override
    {
        // The pointer belongs to the string in texts and is good only while that vector is left
        // alone. Rows outside it answer null, that is, no text.
        return row >= 0 && row < int32(texts.size()) ? texts[size_t(row)].c_str() : nullptr;
    }
    int32 handleMessage(FMessage& message) override
    {
        // The point and rectangle are copied, not kept by pointer, because the client takes both
        // attributes off the message again once it has been handled. The message counts as handled
        // with 1.
        if (message.isNamed("ContextMenu")) {
            if (UPoint* p = cmCast<UPoint>(message.getObject("CellPoint")))
                cellPoint = *p;
            if (URect* r = cmCast<URect>(message.getObject("CellRect")))
                cellRect = *r;
            column = int32(message.getInt("Column"));
            row = int32(message.getInt("Row"));
            return 1;
        }
        return 0;
    }

    // All of these hold {column, row}, in the order of the arguments, not row first.
    std::vector<std::pair<int32, int32>> drawn, presses, dropAsks, drops;
    std::vector<URect> cells;
    std::vector<std::string> texts;
    std::function<bool(const URect&, int32, int32, int32)> opener;
    std::function<bool(int32, int32)> refuseFocus;
    bool acceptDrops = false;
    bool takeDrops = false;
    UPoint cellPoint;
    URect cellRect;
    // A start value that the view does not send, so a test can tell "never asked" from -1, which
    // stands for no cell.
    int32 column = -9;
    int32 row = -9;
};

// Columns of the widths, numbered in order.
UColumnList* columnsOf(std::vector<int32> widths)
{
    // The tests hand this list straight to a view's constructor and do not release it themselves.
    // All titles are the same, so the tests tell columns apart by number and width.
    auto list = new UColumnList(UColumnList::kColumnsMovable | UColumnList::kColumnsInteractive);
    for (int32 w : widths)
        list->addColumn(w, "c");
    return list;
}

std::vector<int32> selectedRows(UMatrixView* view)
{
    // Asks the view row by row through its public question, so it gives the right answer whether
    // the view or its definition keeps the selection. The result is ascending. It walks the whole
    // row count, so it is no use for the tests with INT32_MAX rows.
    std::vector<int32> rows;
    for (int32 i = 0; i < view->getRowCount(); ++i)
        if (view->isRowSelected(i))
            rows.push_back(i);
    return rows;
}

} // namespace matrixtest

using matrixtest::RecordingDef;
using matrixtest::columnsOf;
using matrixtest::selectedRows;

class UMatrixViewBasics : public ::testing::Test
{
protected:
    void SetUp() override { scheme = gesturetest::installKnownScheme(); }
    void TearDown() override { UScheme::setCurrent(nullptr); }

    // The common case: a frame of 200 by 100 with rows of 10 pixels, so ten rows make a page, and
    // columns of 50, 60 and 40 that end at 150 and leave 50 pixels free on the right. The view
    // takes over the definition, and a test may keep using its raw pointer as long as the view
    // lives.
    CmRef<UMatrixView> make(uint64 style, RecordingDef* def = nullptr, int32 rows = 10, int32 options = 0)
    {
        auto view = CmRef<UMatrixView>::adopt(
            new UMatrixView(URect(0, 0, 200, 100), style, def ? def : new RecordingDef(), columnsOf({50, 60, 40}), 16, options));
        view->setRowHeight(10);
        view->setRowCount(rows);
        return view;
    }
    CmRef<UScheme> scheme;
};

TEST_F(UMatrixViewBasics, PlainDefinitionSelectsRowsAndRefusesTheRest)
{
    UMatrixDef plain;
    EXPECT_EQ(plain.getTextWidth("Text", false), 0); // no view
    auto view = CmRef<UMatrixView>::adopt(new UMatrixView(URect(0, 0, 200, 100), UMatrixView::kRowSelection,
                                                          new UMatrixDef(), nullptr, 16, 0));
    // A null column list gives the view one column of its own, 100 wide.
    EXPECT_EQ(view->getColumnCount(), 1);
    EXPECT_EQ(view->getColumnList()->getColumn(0)->width, 100);
    UMatrixDef* def = view->getDef();
    EXPECT_EQ(def->getView(), view.get());
    EXPECT_GT(def->getTextWidth("Wide text", true), 0);
    // Only "not narrower" is asked of the true variant, since the two widths may turn out equal
    // with some fonts.
    EXPECT_GE(def->getTextWidth("Wide text", true), def->getTextWidth("Wide text", false));
    EXPECT_FALSE(def->acceptsDrop(nullptr, 0, 0));
    EXPECT_FALSE(def->onKeyDown(UKeyCode('a', 0, 0)));
    EXPECT_EQ(def->getRowText(0), nullptr);
    view->setRowCount(3);
    view->selectRow(1);
    EXPECT_EQ(selectedRows(view), (std::vector<int32>{1}));
    // Replacing the definition tells the old one it has no view.
    auto old = CmRef<UMatrixDef>(def);
    view->setDef(new RecordingDef());
    EXPECT_EQ(old->getView(), nullptr);
}

TEST_F(UMatrixViewBasics, RowCountsKeepASelectionWhenAsked)
{
    auto view = make(UMatrixView::kRowSelection | UMatrixView::kKeepSelection, nullptr, 0);
    view->setRowCount(5);
    // Going from no rows to some selects row 0 under kKeepSelection.
    EXPECT_EQ(selectedRows(view), (std::vector<int32>{0}));
    view->setRowCount(10);
    view->deselectAll();
    view->selectRow(7);
    // Row 7 is cut off when ten rows shrink to four, and the selection moves to the new last row,
    // 3, instead of vanishing.
    view->setRowCount(4);
    EXPECT_EQ(selectedRows(view), (std::vector<int32>{3}));
    // A negative count is ignored and the old one stays.
    view->setRowCount(-1);
    EXPECT_EQ(view->getRowCount(), 4);
    // Without the style nothing is selected for the caller.
    auto plain = make(UMatrixView::kRowSelection, nullptr, 0);
    plain->setRowCount(5);
    EXPECT_TRUE(selectedRows(plain).empty());
    EXPECT_EQ(plain->getFirstSelectedRow(), -1);
}

TEST_F(UMatrixViewBasics, SelectAllWithSingleSelectionKeepsTheLastRow)
{
    auto view = make(UMatrixView::kRowSelection | UMatrixView::kSingleSelection, nullptr, 6);
    view->selectAll();
    // All rows cannot stay selected at once with this style, so the last one, 5, is what remains.
    EXPECT_EQ(selectedRows(view), (std::vector<int32>{5}));
    auto multi = make(UMatrixView::kRowSelection, nullptr, 6);
    multi->selectAll();
    EXPECT_EQ(selectedRows(multi).size(), 6u);
    multi->selectRow(6); // outside: ignored
    multi->deselectAll();
    EXPECT_TRUE(selectedRows(multi).empty());
    // Clearing the selection takes the current row away too, leaving -1.
    EXPECT_EQ(multi->getCurrentRow(), -1);
}

TEST_F(UMatrixViewBasics, ClientFillsTheViewLessOneRowAndFollowsRowsAndColumns)
{
    auto view = make(UMatrixView::kRowSelection, nullptr, 3);
    UMatrixClient* client = view->getMatrixClient();
    EXPECT_EQ(client->getFrame().getWidth(), 200);  // wider than the columns (150)
    EXPECT_EQ(client->getFrame().getHeight(), 90); // at least the view less one row
    view->setRowCount(30);
    EXPECT_EQ(client->getFrame().getHeight(), 300);
    EXPECT_EQ(view->getVerticalValue()->getMax(), 30 - 10); // scrolling by rows
    // The columns now add up to 50 + 200 + 40 = 290, more than the view's 200, so they set the
    // client's width.
    view->getColumnList()->setWidth(1, 200);
    EXPECT_EQ(client->getFrame().getWidth(), 290);
    view->setRowHeight(20);
    // 30 rows of 20 pixels.
    EXPECT_EQ(client->getFrame().getHeight(), 600);
}

// Rows whose total height passes what 32 bits hold keep the client as tall as it can be: every row past
// the first page stays reachable by scrolling.
TEST_F(UMatrixViewBasics, TwoHundredMillionRowsKeepATallClient)
{
    auto view = make(UMatrixView::kRowSelection, nullptr, 3);
    view->setRowHeight(16);
    // 200000000 rows of 16 pixels come to 3.2 billion, past INT32_MAX at 2147483647. A plain
    // 32-bit product would wrap to a negative height; the checks want a height close to the limit
    // instead.
    view->setRowCount(200000000);
    UMatrixClient* client = view->getMatrixClient();
    EXPECT_GT(client->getFrame().bottom, 2000000000);
    EXPECT_GT(client->getFrame().getHeight(), 2000000000);
    EXPECT_GT(view->getVerticalValue()->getMax(), 100000000);
    // The true top of this row, 150000000 * 16 = 2.4 billion, does not fit either, so it has to
    // stay near the limit rather than wrap round.
    EXPECT_GE(view->getRowTop(150000000), 2000000000);
}

// A definition that counts what the view tells it of the selection.
class SelectionCountingDef : public RecordingDef
{
    CM_CLASS_UNREGISTERED(SelectionCountingDef, RecordingDef)
public:
    // Counts the call and does not go on to the base class, so the numbers show just how often the
    // view asked. The same holds for deselectRow.
    bool selectRow(int32) override
    {
        ++selected;
        return true;
    }
    bool deselectRow(int32) override
    {
        ++deselected;
        return true;
    }
    int64 selected = 0;
    int64 deselected = 0;
};

// Over the most rows a table can have, choosing, selecting all, clearing, the drag image and a drawing
// pass cost the selected or drawn rows, never the row count: the selection is kept as ranges.
TEST_F(UMatrixViewBasics, AHugeTableCostsItsSelectedAndDrawnRowsNotItsRowCount)
{
    auto* def = new SelectionCountingDef();
    auto single = make(UMatrixView::kRowSelection | UMatrixView::kSingleSelection, def, INT32_MAX);
    // The far row is selected first so that choosing row 5 has something to clear. A view that
    // cleared by walking all rows would make about two billion calls here instead of one.
    single->selectRow(2000000000);
    single->selectRow(5);
    EXPECT_EQ(2, def->selected);
    EXPECT_EQ(1, def->deselected) << "only the selected row is deselected";
    EXPECT_EQ(5, single->getFirstSelectedRow());
    EXPECT_EQ(5, single->getLastSelectedRow());
    single->selectAll();
    // The third call overall: selecting all asks for the last row alone and not for every row on
    // the way.
    EXPECT_EQ(3, def->selected) << "with single selection only the last row stays";
    EXPECT_EQ(INT32_MAX - 1, single->getFirstSelectedRow());
    EXPECT_EQ(1u, single->getSelection().getRanges().size());

    auto* multiDef = new SelectionCountingDef();
    auto multi = make(UMatrixView::kRowSelection, multiDef, INT32_MAX);
    // Rows 0 and 1 are neighbours, though chosen far apart in time, and must join into one range.
    // Four selected rows therefore make three ranges: 0 to 1, 1000000000, and the last row.
    for (int32 row : {0, 1000000000, INT32_MAX - 1, 1})
        multi->selectRow(row);
    EXPECT_EQ(INT32_MAX - 1, multi->getLastSelectedRow());
    // The search starts at the given row, so rows 0 and 1 are left out and the billion in between
    // costs nothing.
    EXPECT_EQ(1000000000, multi->getNextSelectedRow(2));
    EXPECT_EQ(3u, multi->getSelection().getRanges().size());
    multiDef->drawn.clear();
    UBitmap* image = multi->makeDragImage();
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(4 * 10, image->getHeight());
    EXPECT_EQ(4u, multiDef->drawn.size());
    // The caller owns the image makeDragImage returns and has to give the reference back.
    image->decRef();
    multi->deselectAll();
    EXPECT_EQ(4, multiDef->deselected);
    EXPECT_TRUE(multi->getSelection().isEmpty());

    // A pass over three rows a hundred million rows down draws those rows' cells only.
    drawtest::Canvas canvas(200, 100);
    UMatrixClient* client = multi->getMatrixClient();
    // 100000000 rows of 10 pixels put the top at one billion, which still fits 32 bits, so this
    // row's position is exact.
    const int32 top = multi->getRowTop(100000000);
    multiDef->drawn.clear();
    client->setDrawDevice(canvas.device);
    client->draw(URect(0, top, 200, top + 30));
    client->setDrawDevice(nullptr);
    ASSERT_FALSE(multiDef->drawn.empty());
    // Three rows of three columns would be nine cells. The limit leaves room for one more row at
    // the edge of the drawn area, but not for a walk from the top.
    EXPECT_LE(multiDef->drawn.size(), 4u * 3u);
    EXPECT_EQ(100000000, multiDef->drawn.front().second);
}

TEST_F(UMatrixViewBasics, CellsAreFoundByNumberAfterColumnsMoveAndResize)
{
    auto view = make(UMatrixView::kRowSelection, nullptr, 5);
    UMatrixClient* client = view->getMatrixClient();
    struct Case
    {
        UPoint point;
        bool hit;
        int32 column, row;
        URect cell;
    } before[] = {
        {UPoint(10, 5), true, 0, 0, URect(0, 0, 50, 10)},
        {UPoint(55, 25), true, 1, 2, URect(50, 20, 110, 30)},
        {UPoint(149, 49), true, 2, 4, URect(110, 40, 150, 50)},
        {UPoint(160, 5), false, 0, 0, URect()}, // right of the last column
        {UPoint(10, 55), false, 0, 0, URect()}, // below the rows
    };
    for (const Case& c : before) {
        int32 column = -1, row = -1;
        URect cell;
        EXPECT_EQ(client->getCellAt(c.point, column, row, cell), c.hit) << c.point.h << "," << c.point.v;
        EXPECT_EQ(column, c.column);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(cell, c.cell);
    }
    view->getColumnList()->moveColumn(0, 2); // order 1, 2, 0
    // The least width is lowered first so that the 10 asked for in the next line is allowed.
    view->getColumnList()->setMinWidth(2, 5);
    ASSERT_TRUE(view->getColumnList()->setWidth(2, 10));
    int32 column = -1, row = -1;
    URect cell;
    // The order is now 1, 2, 0 with widths 60, 10 and 50, so the columns start at 0, 60 and 70.
    // The point at 65 falls into the second place, and the answer is the column's number, 2, not
    // its position.
    ASSERT_TRUE(client->getCellAt(UPoint(65, 5), column, row, cell));
    EXPECT_EQ(column, 2);
    EXPECT_EQ(cell, URect(60, 0, 70, 10));
    ASSERT_TRUE(client->getCellAt(UPoint(75, 5), column, row, cell));
    EXPECT_EQ(column, 0);
    EXPECT_EQ(cell, URect(70, 0, 120, 10));
    // The list look stretches the last column to the client's width.
    auto list = make(UMatrixView::kRowSelection | UMatrixView::kListLook, nullptr, 5);
    // With plain columns ending at 150 this point would miss, as (160, 5) did above.
    ASSERT_TRUE(list->getMatrixClient()->getCellAt(UPoint(190, 5), column, row, cell));
    EXPECT_EQ(column, 2);
    EXPECT_EQ(cell.right, 200);
}

TEST_F(UMatrixViewBasics, DragImageHoldsAtMostTwentyRows)
{
    auto def = new RecordingDef();
    auto view = make(UMatrixView::kRowSelection, def, 40);
    // Without a selected row there is no image at all.
    EXPECT_EQ(view->makeDragImage(), nullptr);
    for (int32 row = 5; row < 35; ++row)
        view->selectRow(row);
    // Forgets earlier drawing, so that only the cells of the image are counted.
    def->drawn.clear();
    UBitmap* image = view->makeDragImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getHeight(), 20 * 10);
    EXPECT_EQ(image->getWidth(), 200);
    ASSERT_EQ(def->drawn.size(), 20u);
    // Rows 5 to 34 are selected, thirty in all, and the first twenty of them, 5 to 24, are drawn.
    // With row selection a row goes into the image as one cell, number 0, over the full width; its
    // position counts from the image's top, so row 6 lies at 10 to 20.
    EXPECT_EQ(def->drawn.front(), std::make_pair(0, 5));
    EXPECT_EQ(def->drawn.back(), std::make_pair(0, 24));
    EXPECT_EQ(def->cells[1], URect(0, 10, 200, 20));
    image->decRef();
}

TEST_F(UMatrixViewBasics, DropsReachTheCellAndARefusedDropIsNoCopy)
{
    auto def = new RecordingDef();
    auto view = make(UMatrixView::kRowSelection | UMatrixView::kDropTarget, def, 3);
    UMatrixClient* client = view->getMatrixClient();
    struct Case
    {
        UPoint point;
        bool accept, take;
        std::pair<int32, int32> cell;
        // What onDrop answers: 2 when the definition took the drop, 0 when it did not.
        int32 result;
    } cases[] = {
        {UPoint(60, 15), true, true, {1, 1}, 2},
        {UPoint(60, 15), true, false, {1, 1}, 0},
        {UPoint(60, 70), false, true, {-1, -1}, 2}, // empty space below the rows
        {UPoint(60, 70), false, false, {-1, -1}, 0},
    };
    for (const Case& c : cases) {
        def->acceptDrops = c.accept;
        def->takeDrops = c.take;
        EXPECT_EQ(client->acceptsDrag(c.point, nullptr), c.accept);
        EXPECT_EQ(def->dropAsks.back(), c.cell);
        EXPECT_EQ(client->onDragOver(c.point, nullptr), c.accept);
        EXPECT_EQ(client->onDrop(c.point, nullptr), c.result);
        EXPECT_EQ(def->drops.back(), c.cell);
    }
    // Without the drop style the client takes no part.
    auto plain = make(UMatrixView::kRowSelection, nullptr, 3);
    EXPECT_FALSE(plain->getMatrixClient()->acceptsDrag(UPoint(5, 5), nullptr));
    EXPECT_EQ(plain->getMatrixClient()->onDrop(UPoint(5, 5), nullptr), 0);
}

TEST_F(UMatrixViewBasics, ContextMenuCarriesTheCellOnlyWhileHandled)
{
    auto def = new RecordingDef();
    auto view = make(UMatrixView::kRowSelection, def, 3);
    // Column 1 starts at 50 and row 2 at 20, so inside its cell this point is (7, 4), the value
    // expected below.
    UPoint where(57, 24);
    auto message = CmRef<FMessage>::adopt(new FMessage("ContextMenu"));
    message->setObject("Where", &where, false);
    EXPECT_EQ(view->getMatrixClient()->handleMessage(*message), 1);
    EXPECT_EQ(def->column, 1);
    EXPECT_EQ(def->row, 2);
    EXPECT_EQ(def->cellPoint, UPoint(7, 4));
    EXPECT_EQ(def->cellRect, URect(50, 20, 110, 30));
    EXPECT_FALSE(message->hasAttribute("CellPoint"));
    EXPECT_FALSE(message->hasAttribute("CellRect"));
    UPoint outside(57, 80);
    auto off = CmRef<FMessage>::adopt(new FMessage("ContextMenu"));
    off->setObject("Where", &outside, false);
    // Row space ends at 30, so there is no cell at 80. The definition would have answered 1, so
    // the 0 shows that its answer did not come into play.
    EXPECT_EQ(view->getMatrixClient()->handleMessage(*off), 0);
}

TEST_F(UMatrixViewBasics, CellsPaintSelectionAlternateRowsAndGridLines)
{
    // The columns end at 45 and the four rows at 40, which leaves a strip free on the right and
    // below, where the pixel checks can see how far lines and colours reach.
    auto view = CmRef<UMatrixView>::adopt(new UMatrixView(
        URect(0, 0, 60, 60), UMatrixView::kRowSelection | UMatrixView::kRowLines | UMatrixView::kColumnLines,
        new RecordingDef(), columnsOf({10, 20, 15}), 16, UMatrixView::kAlternateRows));
    view->setRowHeight(10);
    view->setRowCount(4);
    UMatrixDef* def = view->getDef();
    def->setColor(UMatrixClient::kSelectColor, UColor(uint32(0x0000FF)));
    def->setColor(UMatrixClient::kGridColor, UColor(uint32(0x202020)));
    def->setColor(UMatrixClient::kAlternateColor, UColor(uint32(0xCCCCCC)));
    EXPECT_EQ(def->getColor(UMatrixClient::kSelectColor), UColor(uint32(0x0000FF)));
    view->selectRow(2);
    drawtest::Canvas canvas(60, 60);
    UMatrixClient* client = view->getMatrixClient();
    // The client draws straight into the canvas, without a window, so a pixel no one paints keeps
    // the canvas's white.
    client->setDrawDevice(canvas.device);
    client->draw(URect(0, 0, 60, 60));
    client->setDrawDevice(nullptr);
    struct Pixel
    {
        int32 x, y;
        uint32 rgb;
    } pixels[] = {
        {3, 3, drawtest::kWhite},   // row 0: the client leaves the background
        {3, 13, 0xCCCCCC},          // row 1: odd
        {3, 23, 0x0000FF},          // row 2: selected
        {3, 33, 0xCCCCCC},          // row 3: odd
        {3, 9, 0x202020},           // row line at the bottom pixel of each row
        {50, 29, 0x202020},
        {9, 3, 0x202020},           // column lines at 9, 29 and 44
        {29, 23, 0x202020},
        {44, 33, 0x202020},
        {50, 3, drawtest::kWhite},  // right of the last column
        {9, 45, drawtest::kWhite},  // column lines stop at the last row
        {3, 45, drawtest::kWhite},
    };
    for (const Pixel& p : pixels)
        EXPECT_EQ(canvas.pixel(p.x, p.y), p.rgb) << p.x << "," << p.y;
    // Deselecting repaints the row in the alternate colour of a full redraw's odd rows.
    view->deselectRow(2);
    // Even rows get no background from the client, so without clearing the old selection colour
    // would still be there and the check of row 2 would fail.
    canvas.clear(drawtest::kWhite);
    client->setDrawDevice(canvas.device);
    client->draw(URect(0, 0, 60, 60));
    client->setDrawDevice(nullptr);
    EXPECT_EQ(canvas.pixel(3, 23), drawtest::kWhite);
    EXPECT_EQ(canvas.pixel(3, 13), 0xCCCCCCu);
}

TEST_F(UMatrixViewBasics, DrawCellGetsNumbersInColumnOrderAndTheFocusMark)
{
    auto def = new RecordingDef();
    auto view = CmRef<UMatrixView>::adopt(new UMatrixView(URect(0, 0, 60, 60),
                                                          UMatrixView::kCellFocus | UMatrixView::kAlwaysMarkFocus,
                                                          def, columnsOf({10, 20, 15}), 16, 0));
    view->setRowHeight(10);
    view->setRowCount(2);
    EXPECT_EQ(view->getCurrentRow(), 0); // canFocusCell (0, 0) made it the focus cell
    EXPECT_EQ(view->getCurrentColumn(), 0);
    view->getColumnList()->setColumnVisible(0, true);
    view->getColumnList()->getColumn(0)->setFlag(UColumn::kColumnHideable, true);
    view->getColumnList()->setColumnVisible(0, false); // the focus column is hidden
    // The hidden column 0 goes to the end, so numbers 1 and 2 are the ones shown, at 0 to 20 and
    // 20 to 35. Numbers and positions now differ, which is what the next checks need.
    view->getColumnList()->moveColumn(0, 2);
    view->setCurrentColumn(2);
    drawtest::Canvas canvas(60, 60);
    UMatrixClient* client = view->getMatrixClient();
    def->drawn.clear();
    client->setDrawDevice(canvas.device);
    client->draw(URect(0, 0, 60, 60));
    client->setDrawDevice(nullptr);
    // Cells come row by row, and in each row by position on screen. The hidden column is not asked
    // for.
    EXPECT_EQ(def->drawn, (std::vector<std::pair<int32, int32>>{{1, 0}, {2, 0}, {1, 1}, {2, 1}}));
    // Without the focus the mark is green, around the cell of column number 2 (20..35) in row 0.
    EXPECT_EQ(canvas.pixel(20, 5), 0x00FF00u);
    EXPECT_EQ(canvas.pixel(35, 5), 0x00FF00u);
    EXPECT_EQ(canvas.pixel(25, 0), 0x00FF00u);
    // Neither the row below nor the inside of the neighbouring column may carry any of the mark.
    EXPECT_EQ(canvas.pixel(25, 15), drawtest::kWhite);
    EXPECT_EQ(canvas.pixel(5, 5), drawtest::kWhite);
}

// Each visible column of a wide table is taken once per row drawn or per point looked up, not found by a
// walk over the columns before it.
TEST_F(UMatrixViewBasics, WideTablesDrawAndFindCellsInWorkThatGrowsWithTheColumns)
{
    struct Case
    {
        const char* name;
        std::function<void(UMatrixView&, RecordingDef&, int32 columns)> run;
    };
    const Case cases[] = {
        {"a drawing pass over two rows with column lines",
         [](UMatrixView& view, RecordingDef& def, int32 columns) {
             // The canvas is only 64 pixels wide while the drawn area covers all columns, each 2
             // wide. The definition is still asked for every cell, so the work counted does grow
             // with the columns.
             drawtest::Canvas canvas(64, 20);
             UMatrixClient* client = view.getMatrixClient();
             def.drawn.clear();
             client->setDrawDevice(canvas.device);
             client->draw(URect(0, 0, 2 * columns, 20));
             client->setDrawDevice(nullptr);
             EXPECT_EQ(size_t(2 * columns), def.drawn.size());
         }},
        {"the cell under a point in the last column",
         [](UMatrixView& view, RecordingDef&, int32 columns) {
             int32 column = -1;
             int32 row = -1;
             URect cell;
             // The last pixel of the last column, the place where a search from the left has the
             // longest way to go. A height of 15 is in row 1.
             EXPECT_TRUE(view.getMatrixClient()->getCellAt(UPoint(2 * columns - 1, 15), column, row, cell));
             EXPECT_EQ(columns - 1, column);
             EXPECT_EQ(1, row);
         }},
    };
    for (const Case& c : cases) {
        // Builds a new table of n columns for every size. Only the action runs inside
        // cmListWorkOf, so making the view and its columns is kept out of the count.
        auto work = [&](int32 n) {
            auto def = new RecordingDef();
            auto view = CmRef<UMatrixView>::adopt(new UMatrixView(
                URect(0, 0, 200, 100), UMatrixView::kColumnLines, def, columnsOf(std::vector<int32>(size_t(n), 2)), 16, 0));
            view->setRowHeight(10);
            view->setRowCount(2);
            return cmListWorkOf([&](int32) { c.run(*view, *def, n); }, n);
        };
        std::string shown;
        EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 50, 10, shown)) << c.name << ": " << shown;
    }
}

class UMatrixViewInput : public gesturetest::GestureFixture
{
protected:
    UMatrixView* make(uint64 style, RecordingDef* def, int32 rows)
    {
        // The view is placed in the fixture's window and comes back as a raw pointer. It stays
        // usable until the window gives it up, as removeAllViews does in the tests that build
        // several views in a row.
        auto view = new UMatrixView(URect(0, 0, 200, 100), style, def, columnsOf({50, 60, 40}), 16, 0);
        place(view);
        view->setRowHeight(10);
        view->setRowCount(rows);
        return view;
    }
    // The default x of 20 lies in column 0, and y is the middle of the row: row 4 gives 45. This
    // holds only while the view is not scrolled.
    UPoint rowPoint(int32 row, int32 x = 20) { return UPoint(x, row * 10 + 5); }
    // Change notices are deferred, so whatever follows from them, such as scrolling or repainting,
    // is not seen before this call.
    void deliver() { FDependencies::instance()->deliverDeferred(); }
};

TEST_F(UMatrixViewInput, ClicksWithShiftAndCtrlSelectRanges)
{
    auto def = new RecordingDef();
    UMatrixView* view = make(UMatrixView::kRowSelection, def, 10);
    UMatrixClient* client = view->getMatrixClient();
    // The last argument of click holds the modifiers, 1 for Shift and 4 for Ctrl. This click also
    // sets row 4 as the anchor, from which the next Shift click runs to row 6.
    click(client, rowPoint(4), 1); // Shift without an anchor: a plain click
    EXPECT_EQ(selectedRows(view), (std::vector<int32>{4}));
    click(client, rowPoint(6), 1);
    EXPECT_EQ(selectedRows(view), (std::vector<int32>{4, 5, 6}));
    click(client, rowPoint(5), 4); // Ctrl on a selected row deselects only it
    EXPECT_EQ(selectedRows(view), (std::vector<int32>{4, 6}));
    click(client, rowPoint(8), 4);
    EXPECT_EQ(selectedRows(view), (std::vector<int32>{4, 6, 8}));
    // A click without modifiers drops the earlier selection as a whole and moves the current row
    // along.
    click(client, rowPoint(2));
    EXPECT_EQ(selectedRows(view), (std::vector<int32>{2}));
    EXPECT_EQ(def->presses.back(), std::make_pair(0, 2));
    EXPECT_EQ(view->getCurrentRow(), 2);
}

TEST_F(UMatrixViewInput, DraggingOutAndBackShrinksTheRangeToTheMouse)
{
    UMatrixView* view = make(UMatrixView::kRowSelection, new RecordingDef(), 10);
    UMatrixClient* client = view->getMatrixClient();
    // Each step gives a time, a place, whether the button is down and the modifiers. On the way
    // out rows 5 to 9 get selected; coming back to row 7 has to let go of 8 and 9 again.
    play(client, {{0, rowPoint(5), true, 0},
                  {20, rowPoint(7), true, 0},
                  {40, rowPoint(9), true, 0},
                  {60, rowPoint(7), true, 0},
                  {80, rowPoint(7), false, 0}});
    EXPECT_EQ(selectedRows(view), (std::vector<int32>{5, 6, 7}));
    // Rows selected before a Shift press inside the range stay when the range shrinks.
    view->deselectAll();
    view->selectRow(2);
    view->selectRow(8);
    click(client, rowPoint(5), 4); // Ctrl: rows 2, 5, 8
    // The drag below depends on this anchor: Ctrl on row 5 must not have moved it away from row 2.
    ASSERT_EQ(client->getAnchorRow(), 2);
    // The range first runs from 2 to 9 and then shrinks to 2 to 6. Of the rows left outside, 7 and
    // 9 came in with the drag and go again, while 8 was selected before the press and stays.
    play(client, {{0, rowPoint(9), true, 1}, {20, rowPoint(6), true, 1}, {40, rowPoint(6), false, 1}});
    EXPECT_EQ(selectedRows(view), (std::vector<int32>{2, 3, 4, 5, 6, 8}));
}

// Out to the last row, up above the press and back, let go on row 7: taken as it comes or all at once late,
// the range runs from the press to the row of the release.
TEST_F(UMatrixViewInput, ADragTakenLateSelectsUpToTheRowOfTheRelease)
{
    for (bool releaseAway : {false, true})
        for (bool late : {false, true}) {
            SCOPED_TRACE(std::string(late ? "late" : "as it comes") +
                         (releaseAway ? ", the release alone on row 7" : ""));
            UMatrixView* view = make(UMatrixView::kRowSelection, new RecordingDef(), 10);
            // Row 2 lies on the other side of the press, so the range turns round once: 5 to 9,
            // then 2 to 5, then 5 to 7. Nothing of the first two may be left over.
            playQueued(view->getMatrixClient(), rowPoint(5), {rowPoint(9), rowPoint(2), rowPoint(7)}, late,
                       UController::kPrimaryButton, nullptr, releaseAway);
            EXPECT_EQ(selectedRows(view), (std::vector<int32>{5, 6, 7}));
            // Takes the view out before the next of the four rounds adds its own to the same
            // window.
            window->removeAllViews();
        }
}

TEST_F(UMatrixViewInput, SimpleClickDefersTheSingleSelectionToTheDefinition)
{
    auto def = new RecordingDef();
    UMatrixView* view = make(UMatrixView::kRowSelection | UMatrixView::kSimpleClick | UMatrixView::kKeepOnClick, def, 6);
    UMatrixClient* client = view->getMatrixClient();
    view->selectRow(2);
    view->selectRow(3);
    // The row is already one of two selected rows. As the definition does not take the press, the
    // click ends with row 3 alone.
    click(client, rowPoint(3));
    EXPECT_EQ(selectedRows(view), (std::vector<int32>{3}));
    // Restores the pair of rows, so the second click starts from the same state as the first and
    // differs only in what the definition answers.
    view->selectRow(2);
    def->opener = [](const URect&, int32, int32, int32) { return true; }; // the definition takes the press
    click(client, rowPoint(3));
    EXPECT_EQ(selectedRows(view), (std::vector<int32>{2, 3}));
    // A click on empty space clears the selection.
    def->opener = nullptr;
    // Six rows end at 60, so a click at 95 hits none of them. The opener is removed first, since
    // it would take this press as well.
    click(client, UPoint(20, 95));
    EXPECT_TRUE(selectedRows(view).empty());
}

TEST_F(UMatrixViewInput, ArrowKeysMoveTheSelectionAndScrollItIntoView)
{
    auto def = new RecordingDef();
    UMatrixView* view = make(UMatrixView::kRowSelection, def, 40);
    UMatrixClient* client = view->getMatrixClient();
    // With nothing selected, Down starts at row 0; Up from there has nowhere to go, yet the key
    // still counts as taken.
    EXPECT_TRUE(client->onKeyDown(UKeyCode(0, UMatrixClient::kKeyDown, 0)));
    EXPECT_EQ(selectedRows(view), (std::vector<int32>{0}));
    EXPECT_TRUE(client->onKeyDown(UKeyCode(0, UMatrixClient::kKeyUp, 0)));
    EXPECT_EQ(selectedRows(view), (std::vector<int32>{0}));
    for (int i = 0; i < 12; ++i)
        client->onKeyDown(UKeyCode(0, UMatrixClient::kKeyDown, 0));
    // The scroll position is read only after the deferred notices are out.
    deliver();
    EXPECT_EQ(selectedRows(view), (std::vector<int32>{12}));
    // Row 10 (100..110), the first one below the 100-pixel client, came in at the top; 11 and 12 were
    // in view then.
    EXPECT_EQ(view->getVerticalPosition(), 10);
    EXPECT_EQ(client->getFrame().top, -100);
    // Shift keeps row 12 as the fixed end, so two steps down give 12 to 14. The next key comes
    // without Shift and drops the range.
    client->onKeyDown(UKeyCode(0, UMatrixClient::kKeyDown, UKeyCode::kShift));
    client->onKeyDown(UKeyCode(0, UMatrixClient::kKeyDown, UKeyCode::kShift));
    EXPECT_EQ(selectedRows(view), (std::vector<int32>{12, 13, 14}));
    client->onKeyDown(UKeyCode(0, UMatrixClient::kKeyEnd, 0));
    EXPECT_EQ(selectedRows(view), (std::vector<int32>{39}));
    client->onKeyDown(UKeyCode(0, UMatrixClient::kKeyHome, 0));
    EXPECT_EQ(selectedRows(view), (std::vector<int32>{0}));
}

TEST_F(UMatrixViewInput, TypeAheadSelectsTheRowWhoseTextStartsWithTheKeys)
{
    auto def = new RecordingDef();
    def->texts = {"Alpha", "Bravo", "Beta", "Charlie", "Delta"};
    UMatrixView* view = make(UMatrixView::kRowSelection | UMatrixView::kTypeAhead, def, 5);
    UMatrixClient* client = view->getMatrixClient();
    // Upper and lower case do not matter: "c" finds "Charlie".
    EXPECT_TRUE(client->onKeyDown(UKeyCode('c', 0, 0)));
    EXPECT_EQ(selectedRows(view), (std::vector<int32>{3}));
    // The keys typed so far add up, so this asks for "cb" and not for "b". When nothing fits, the
    // key is not taken and the selection stays as it was.
    EXPECT_FALSE(client->onKeyDown(UKeyCode('b', 0, 0))); // no row starts with "cb"
    EXPECT_EQ(selectedRows(view), (std::vector<int32>{3}));
    view->deselectAll();
    // A new view has no typed keys pending; in the first one "cb" would still stand in front of
    // whatever comes next.
    auto typed = CmRef<UMatrixView>::adopt(new UMatrixView(URect(0, 0, 200, 100),
                                                           UMatrixView::kRowSelection | UMatrixView::kTypeAhead,
                                                           new RecordingDef(), nullptr, 16, 0));
    static_cast<RecordingDef*>(typed->getDef())->texts = {"Alpha", "Bravo", "Beta", "Charlie", "Delta"};
    typed->setRowCount(5);
    UMatrixClient* fresh = typed->getMatrixClient();
    EXPECT_TRUE(fresh->onKeyDown(UKeyCode('b', 0, 0)));
    EXPECT_EQ(selectedRows(typed), (std::vector<int32>{1}));
    // "b" alone stops at "Bravo", the first match. With the second key the text is "be", which
    // moves on to "Beta" in row 2.
    EXPECT_TRUE(fresh->onKeyDown(UKeyCode('e', 0, 0)));
    EXPECT_EQ(selectedRows(typed), (std::vector<int32>{2}));
    // Without the style the keys go to the definition and the view only.
    auto untyped = CmRef<UMatrixView>::adopt(new UMatrixView(URect(0, 0, 200, 100), UMatrixView::kRowSelection,
                                                             new RecordingDef(), nullptr, 16, 0));
    untyped->setRowCount(5);
    EXPECT_FALSE(untyped->getMatrixClient()->onKeyDown(UKeyCode('b', 0, 0)));
}

TEST_F(UMatrixViewInput, EditorsCloseOnTheirChangeAndTabSkipsCellsWithoutOne)
{
    auto def = new RecordingDef();
    UMatrixView* view = make(UMatrixView::kCellFocus, def, 3);
    UMatrixClient* client = view->getMatrixClient();
    // Column number 1 opens no editor.
    def->opener = [view](const URect& cell, int32 column, int32 row, int32) {
        // This function is asked for Tab as well as for clicks. Refusing rows below 0 keeps a
        // press on empty space from opening an editor with no cell under it.
        if (column == 1 || row < 0)
            return false;
        view->editCellText(cell, "text", nullptr, 0, UTextDisplay::kAlignRight);
        return true;
    };
    click(client, UPoint(20, 15));
    ASSERT_NE(view->getEditControl(), nullptr);
    // A click at (20, 15) is in column 0, row 1, and the editor takes exactly that cell's frame.
    EXPECT_EQ(view->getEditControl()->getFrame(), URect(0, 10, 50, 20));
    EXPECT_EQ(int8(UTextDisplay::kAlignRight), static_cast<UTextDisplay*>(view->getEditControl())->getAlignment())
        << "the mode aligns the text";
    EXPECT_EQ(view->getEditControl()->getParent(), client);
    // Tab: column number 1 is skipped, number 2 opens.
    EXPECT_TRUE(client->onKeyDown(UKeyCode(0, UMatrixClient::kKeyTab, 0)));
    ASSERT_NE(view->getEditControl(), nullptr);
    EXPECT_EQ(view->getCurrentColumn(), 2);
    EXPECT_EQ(view->getCurrentRow(), 1);
    // Column number 2 starts at 50 + 60 = 110.
    EXPECT_EQ(view->getEditControl()->getFrame().left, 110);
    // Committing a change closes the editor once the posted notice arrives.
    auto edit = static_cast<UTextEdit*>(view->getEditControl());
    // Lets everything that opening the editor has queued run out first. If opening counted as a
    // change, the editor would be gone at the check that follows.
    FMessenger::instance()->dispatchPosted();
    deliver();
    FMessenger::instance()->dispatchPosted();
    ASSERT_EQ(view->getEditControl(), edit); // nothing changed yet
    // Changes the text as a user would by committing it. The notice then takes two steps, a
    // deferred delivery and a posted message, so both queues have to run before the editor closes;
    // after that edit points to nothing usable.
    edit->getValueObject()->setString("changed");
    deliver();
    FMessenger::instance()->dispatchPosted();
    EXPECT_EQ(view->getEditControl(), nullptr);
    // A press elsewhere cancels an open editor.
    client->onKeyDown(UKeyCode(0, UMatrixClient::kKeyReturn, 0));
    ASSERT_NE(view->getEditControl(), nullptr);
    // Three rows end at 30, so this press meets no cell and opens no other editor in place of the
    // one it closes.
    click(client, UPoint(20, 95));
    EXPECT_EQ(view->getEditControl(), nullptr);
}

TEST_F(UMatrixViewInput, CellFocusMovesWithArrowsPastCellsThatRefuse)
{
    auto def = new RecordingDef();
    // True means that the cell may take the focus, so (1, 0) is the only one refused.
    def->refuseFocus = [](int32 column, int32 row) { return !(column == 1 && row == 0); };
    UMatrixView* view = make(UMatrixView::kCellFocus, def, 3);
    UMatrixClient* client = view->getMatrixClient();
    ASSERT_EQ(view->getCurrentColumn(), 0);
    EXPECT_TRUE(client->onKeyDown(UKeyCode(0, UMatrixClient::kKeyRight, 0)));
    EXPECT_EQ(view->getCurrentColumn(), 2); // (1, 0) refused
    EXPECT_EQ(view->getCurrentRow(), 0);
    // Right from the last column goes on with the first column of the next row.
    EXPECT_TRUE(client->onKeyDown(UKeyCode(0, UMatrixClient::kKeyRight, 0)));
    EXPECT_EQ(view->getCurrentColumn(), 0);
    EXPECT_EQ(view->getCurrentRow(), 1);
    // With a focus cell End goes to the last row, here 2, and Down then has no further row but is
    // taken all the same.
    EXPECT_TRUE(client->onKeyDown(UKeyCode(0, UMatrixClient::kKeyEnd, 0)));
    EXPECT_EQ(view->getCurrentRow(), 2);
    EXPECT_TRUE(client->onKeyDown(UKeyCode(0, UMatrixClient::kKeyDown, 0))); // at the last row: stays
    EXPECT_EQ(view->getCurrentRow(), 2);
    // No opener is set, so no cell offers an editor; Tab finds nothing to go to and is left for
    // others.
    EXPECT_FALSE(client->onKeyDown(UKeyCode(0, UMatrixClient::kKeyTab, 0)));
}

namespace matrixtest {

// A window that notes the tags of the value notices it gets.
class TagWindow : public UWindow
{
    CM_CLASS_UNREGISTERED(TagWindow, UWindow)
public:
    TagWindow() : UWindow(URect(0, 0, 300, 300), 0) {}
    void update(CmObject* subject, int32 code) override
    {
        // Tag and code are packed into one number, so a test can compare a plain list: tag -1 with
        // code 1 becomes -10 + 1 = -9. Notices from anything but a value are passed over.
        if (UValue* value = cmCast<UValue>(subject))
            tags.push_back(value->getTag() * 10 + code);
    }
    std::vector<int32> tags;
};

} // namespace matrixtest

TEST_F(UMatrixViewInput, DialogListsAnswerEscAsCancel)
{
    auto dialog = CmRef<matrixtest::TagWindow>::adopt(new matrixtest::TagWindow());
    auto view = new UMatrixView(URect(0, 0, 200, 100), UMatrixView::kRowSelection | UMatrixView::kDialogList,
                                new RecordingDef(), nullptr, 16, 0);
    // The window is filled by hand and never run as a modal one, which is why Return has nothing
    // to close below.
    dialog->addView(view);
    view->setRowCount(3);
    EXPECT_TRUE(view->getMatrixClient()->onKeyDown(UKeyCode(0, UMatrixClient::kKeyEsc, 0)));
    // Esc arrives at the window as a change of a value tagged -1.
    EXPECT_EQ(dialog->tags, (std::vector<int32>{-10 + 1}));
    // Return closes only modal dialogs and popups; the key is taken all the same.
    EXPECT_TRUE(view->getMatrixClient()->onKeyDown(UKeyCode(0, UMatrixClient::kKeyReturn, 0)));
    EXPECT_EQ(dialog->tags.size(), 1u);
    UMatrixView* plain = make(UMatrixView::kRowSelection, new RecordingDef(), 3);
    // Without the dialog style Esc is not taken and stays free for whoever comes next.
    EXPECT_FALSE(plain->getMatrixClient()->onKeyDown(UKeyCode(0, UMatrixClient::kKeyEsc, 0)));
}

namespace matrixtest {

// A definition that keeps the selection itself.
class SelectingDef : public RecordingDef
{
    CM_CLASS_UNREGISTERED(SelectingDef, RecordingDef)
public:
    // Does not call the base class: under kDefinitionSelects this set is the one place where the
    // selection lives, and isRowSelected reads from it.
    bool selectRow(int32 row) override
    {
        selected.insert(row);
        return true;
    }
    bool deselectRow(int32 row) override
    {
        selected.erase(row);
        return true;
    }
    bool isRowSelected(int32 row) override { return selected.count(row) != 0; }
    std::set<int32> selected;
};

// Counts the change signals of a view.
class SignalCounter : public CmObject
{
    CM_CLASS_UNREGISTERED(SignalCounter, CmObject)
public:
    void update(CmObject*, int32 code) override
    {
        // Other codes are passed over, since only code 1 is counted as a change.
        if (code == 1)
            ++count;
    }
    int count = 0;
};

} // namespace matrixtest

TEST_F(UMatrixViewBasics, TheDefinitionMayKeepTheSelection)
{
    auto def = new matrixtest::SelectingDef();
    // Filled before the view is made, because the view takes its first current row from what the
    // definition reports while it is being set up.
    def->selected = {3};
    auto view = make(UMatrixView::kRowSelection | UMatrixView::kDefinitionSelects, def, 6);
    EXPECT_EQ(view->getCurrentRow(), 3); // the first row the definition reports
    EXPECT_EQ(view->getFirstSelectedRow(), 3);
    view->selectRow(1);
    view->deselectRow(3);
    EXPECT_EQ(def->selected, (std::set<int32>{1}));
    EXPECT_EQ(selectedRows(view), (std::vector<int32>{1}));
    EXPECT_TRUE(view->getSelection().isEmpty()); // the view's own bits stay unused
    EXPECT_FALSE(view->isRowSelected(-1));
}

TEST_F(UMatrixViewBasics, UnchangedRowCountsAndRowsOutsideChangeNothing)
{
    auto def = new RecordingDef();
    auto view = make(UMatrixView::kRowSelection, def, 5);
    // Making the view has queued notices of its own; they go out before the counter is attached
    // and so are not counted.
    FDependencies::instance()->deliverDeferred();
    matrixtest::SignalCounter counter;
    view->addDependent(&counter);
    // Four calls that must have no effect: the count it already has, a negative count, the row
    // just past the last one (rows are 0 to 4), and row -1.
    view->setRowCount(5);
    view->setRowCount(-3);
    view->invalidateRow(5);
    view->deselectRow(-1);
    FDependencies::instance()->deliverDeferred();
    EXPECT_EQ(counter.count, 0);
    view->setRowCount(6);
    FDependencies::instance()->deliverDeferred();
    EXPECT_EQ(counter.count, 1);
    // The counter lives on the stack and must be off the view's list before it goes.
    view->removeDependent(&counter);
}

TEST_F(UMatrixViewBasics, EmptyTablesDrawOnlyTheirFullColumnLines)
{
    auto def = new RecordingDef();
    // No row count or row height is set, so the table has no rows and keeps the height of 16 from
    // the constructor.
    auto view = CmRef<UMatrixView>::adopt(new UMatrixView(URect(0, 0, 60, 60), UMatrixView::kFullColumnLines, def,
                                                          columnsOf({10, 20, 15}), 16, 0));
    // Asking for full lines turns on the plain column lines as well.
    EXPECT_TRUE(view->hasStyle(UMatrixView::kColumnLines));
    def->setColor(UMatrixClient::kGridColor, UColor(uint32(0x202020)));
    drawtest::Canvas canvas(60, 60);
    UMatrixClient* client = view->getMatrixClient();
    client->setDrawDevice(canvas.device);
    client->draw(URect(0, 0, 60, 60));
    client->setDrawDevice(nullptr);
    EXPECT_TRUE(def->drawn.empty());
    // Down the whole client: the view's height less one row.
    EXPECT_EQ(client->getHeight(), 60 - 16);
    // The 50 pixels from 0 to 49 at x = 9, the last pixel of the first column: the line covers the
    // client's 44 and the six below stay blank.
    EXPECT_EQ(canvas.column(9, 0, 49), std::string(44, '#') + std::string(6, '.'));
    EXPECT_EQ(canvas.pixel(29, 40), 0x202020u);
    EXPECT_EQ(canvas.pixel(5, 5), drawtest::kWhite);
}

TEST_F(UMatrixViewBasics, ShiftArrowsExtendFromTheAnchorAndTheSelectionColumnLimitsClicks)
{
    auto view = make(UMatrixView::kRowSelection, nullptr, 10);
    UMatrixClient* client = view->getMatrixClient();
    view->selectRow(4);
    // The client's current row is put on the selected row as well, so that selection and keyboard
    // start from the same place.
    client->setCurrentRow(4);
    client->onKeyDown(UKeyCode(0, UMatrixClient::kKeyUp, UKeyCode::kShift));
    client->onKeyDown(UKeyCode(0, UMatrixClient::kKeyUp, UKeyCode::kShift));
    EXPECT_EQ(selectedRows(view), (std::vector<int32>{2, 3, 4}));
    // Row 4, where the range began, stays fixed, so going back down takes row 2 off and does not
    // add one at the lower end.
    client->onKeyDown(UKeyCode(0, UMatrixClient::kKeyDown, UKeyCode::kShift));
    EXPECT_EQ(selectedRows(view), (std::vector<int32>{3, 4}));
    client->onKeyDown(UKeyCode(0, UMatrixClient::kKeyPageDown, 0));
    EXPECT_EQ(selectedRows(view), (std::vector<int32>{9})); // a page of 8 rows from the top, at most the last
}

namespace matrixtest {

// A definition that, told to select (or deselect) a row, takes its view out of its window and releases it
// the first time, as a definition whose selection rebuilds the panel does. It counts what reaches it once
// the view is gone.
class ReleasingDef : public RecordingDef
{
    CM_CLASS_UNREGISTERED(ReleasingDef, RecordingDef)
public:
    // Takes the address of the test's flag, not a copy, because the flag changes while this object
    // is in use. The flag has to outlive the definition.
    ReleasingDef(bool onSelect, const bool* gone) : onSelect(onSelect), gone(gone) {}
    bool selectRow(int32 row) override
    {
        // The call is noted before the view is released, so this call itself never counts as a
        // late one. The base class runs after the release, which works only because the test holds
        // a reference to the definition.
        note();
        if (onSelect)
            releaseView();
        return RecordingDef::selectRow(row);
    }
    bool deselectRow(int32 row) override
    {
        note();
        if (!onSelect)
            releaseView();
        return RecordingDef::deselectRow(row);
    }
    // All questions and notices the view may send while selecting go through note() first, so a
    // late one is counted whichever it is.
    bool isRowSelected(int32 row) override { return note(), RecordingDef::isRowSelected(row); }
    bool currentCellChanged(int32 row, int32 column, bool inside) override
    {
        return note(), RecordingDef::currentCellChanged(row, column, inside);
    }
    void willSelectRow(int32 row) override { note(), RecordingDef::willSelectRow(row); }
    bool canFocusCell(int32 column, int32 row) override { return note(), RecordingDef::canFocusCell(column, row); }

    UMatrixView* victim = nullptr;
    int32 callsAfterDeath = 0;

private:
    void releaseView()
    {
        if (!victim)
            return;
        UMatrixView* going = victim;
        // Cleared before the view is removed, so a call that comes back during the removal finds
        // nothing left to release. The test also reads the null as proof that the definition was
        // asked.
        victim = nullptr;
        going->getParent()->removeView(going);
        // removeView only takes the view out of its parent; the reference that is left is given up
        // here.
        going->release();
    }
    void note()
    {
        if (*gone)
            ++callsAfterDeath;
    }
    bool onSelect;
    const bool* gone;
};

} // namespace matrixtest

TEST_F(UMatrixViewInput, AViewReleasedByItsDefinitionWhileSelectingIsNotTouchedAfterwards)
{
    struct Case
    {
        const char* name;
        uint64 style;
        bool onSelect; // the definition releases on a selection, else on a deselection
        std::function<void(UMatrixView*)> act;
    };
    const uint64 rows = UMatrixView::kRowSelection;
    // Each case starts with row 2 selected and current. That gives the deselecting cases something
    // to clear: in a single selection, choosing row 5 first has to deselect row 2.
    const Case cases[] = {
        {"selectRow", rows, true, [](UMatrixView* v) { v->selectRow(3); }},
        {"deselectRow", rows, false, [](UMatrixView* v) { v->deselectRow(2); }},
        {"selectRow of a single selection", rows | UMatrixView::kSingleSelection, false,
         [](UMatrixView* v) { v->selectRow(5); }},
        {"selectAll", rows, true, [](UMatrixView* v) { v->selectAll(); }},
        {"deselectAll", rows, false, [](UMatrixView* v) { v->deselectAll(); }},
        {"Down key", rows, true,
         [](UMatrixView* v) { v->getMatrixClient()->onKeyDown(UKeyCode(0, UMatrixClient::kKeyDown, 0)); }},
        {"Shift Down key", rows, true,
         [](UMatrixView* v) {
             v->getMatrixClient()->onKeyDown(UKeyCode(0, UMatrixClient::kKeyDown, UKeyCode::kShift));
         }},
        {"Ctrl click", rows, true,
         [this](UMatrixView* v) { click(v->getMatrixClient(), rowPoint(6), 4); }},
        {"Ctrl click on a selected row", rows, false,
         [this](UMatrixView* v) { click(v->getMatrixClient(), rowPoint(2), 4); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the definition, which keeps a pointer to it and so must go first.
        bool gone = false;
        auto def = CmRef<matrixtest::ReleasingDef>::adopt(new matrixtest::ReleasingDef(c.onSelect, &gone));
        // One reference goes to the view and one stays here, so the counters can still be read
        // when the view is gone.
        def->incRef(); // the view takes over one reference
        UMatrixView* view = make(c.style, def, 10);
        view->selectRow(2);
        view->getMatrixClient()->setCurrentRow(2);
        // Attached as a dependent so that the flag is set when the view is destroyed; the test
        // itself holds no reference that could keep the view alive.
        auto watch = cmNew<viewtest::DestroyedWatch>(&gone);
        view->addDependent(watch);
        // Set last, since the selectRow(2) above would otherwise release the view during the
        // setup.
        def->victim = view;

        c.act(view);
        // Notices queued before the view went are delivered now, and they must not reach it
        // either.
        deliver();

        EXPECT_EQ(nullptr, def->victim) << "the definition was asked";
        EXPECT_TRUE(gone) << "the view is gone once the call is over";
        EXPECT_EQ(0, def->callsAfterDeath) << "nothing reached the definition after the view went";
        EXPECT_EQ(nullptr, def->getView());
    }
}

namespace matrixtest {

// A table over far more entries than it has rows: a window of kRows rows onto the entries from `first` on,
// which moves when the view scrolls within kMargin rows of one of its ends (the rows on show keep their
// entries), and which keeps its selection by entry.
class WindowDef : public RecordingDef
{
    CM_CLASS_UNREGISTERED(WindowDef, RecordingDef)
public:
    enum : int32 { kRows = 1000, kMargin = 100 };

    void watch(UMatrixView* table)
    {
        watched = table;
        // Listens to the scroll value and not to the view. unwatch has to be called while the view
        // still exists, because it goes through the same pointer.
        table->getVerticalValue()->addDependent(this);
    }
    void unwatch()
    {
        if (watched)
            watched->getVerticalValue()->removeDependent(this);
        watched = nullptr;
    }
    // Rows are only places in the window; the selection is kept under first + row. When first
    // changes, a selected entry therefore shows up at another row without the set being touched.
    bool isRowSelected(int32 row) override { return selected.count(first + row) != 0; }
    bool selectRow(int32 row) override { return selected.insert(first + row).second; }
    bool deselectRow(int32 row) override { return selected.erase(first + row) != 0; }
    const char* getRowText(int32 row) override
    {
        // The string is a member so that the returned pointer outlives the call; it is good until
        // the next row is asked for.
        text = std::to_string(first + row);
        return text.c_str();
    }
    void update(CmObject* subject, int32 changeCode) override
    {
        UScrollValue* scroll = watched ? watched->getVerticalValue() : nullptr;
        // setVerticalPosition below changes the same value and may lead back here, and moving
        // keeps that from shifting the window a second time.
        if (moving || !scroll || subject != scroll || changeCode != 1)
            return;
        const int32 top = scroll->getValue();
        const int32 page = std::max(scroll->getPageSize(), 1);
        // Nothing happens while the screen keeps kMargin rows away from both ends. At the very
        // start of the entries the upper margin does not count, since there is nothing before
        // entry 0 to bring in.
        if ((top >= kMargin || first == 0) && top + page <= kRows - kMargin)
            return;
        // Puts the screen in the middle of the window. With first 5000, top 99 and a page of 10
        // the window goes to 5000 + 99 - 495 = 4604, a delta of -396. The new top is 99 + 396 =
        // 495, and 4604 + 495 is entry 5099, the one that was on top before.
        const int64 to = std::max<int64>(first + top - (kRows - page) / 2, 0);
        const int32 delta = int32(to - first);
        if (delta == 0)
            return;
        moving = true;
        // Changed before the view is told, so that whatever it asks during moveRows is already
        // answered with the new entries.
        first = to;
        watched->moveRows(delta);
        watched->setVerticalPosition(top - delta);
        moving = false;
    }

    int64 first = 0;
    std::set<int64> selected;

private:
    UMatrixView* watched = nullptr;
    bool moving = false;
    std::string text;
};

} // namespace matrixtest

// Keys whose scroll moves the window of rows choose the entries their rows showed before it moved; a
// Shift range keeps its anchor's entry.
TEST_F(UMatrixViewInput, KeysAcrossAMoveOfTheWindowOfRowsChooseTheEntriesTheyName)
{
    using matrixtest::WindowDef;
    enum : int32 { kFirst = 5000 };
    struct Case
    {
        uint8 key;
        uint8 modifiers;
        bool atTop; // the selected row on the first line of the screen at the window's top margin, else
                    // on the last line at its bottom margin
        int32 from, to; // the entries selected afterwards, relative to the one selected before
    };
    // The rows of a screen.
    URect visible;
    // A table made only for measuring: the rows of a screen are taken from what is visible and not
    // worked out from the frame, and the view is removed again at once.
    make(UMatrixView::kRowSelection, new RecordingDef(), 100)->getMatrixClient()->getVisibleRect(visible);
    window->removeAllViews();
    const int32 page = visible.getHeight() / 10;
    ASSERT_GT(page, 2);
    const Case cases[] = {
        {UMatrixClient::kKeyUp, 0, true, -1, -1},
        {UMatrixClient::kKeyUp, UKeyCode::kShift, true, -1, 0},
        {UMatrixClient::kKeyPageUp, UKeyCode::kShift, true, -page + 1, 0},
        {UMatrixClient::kKeyDown, 0, false, 1, 1},
        {UMatrixClient::kKeyDown, UKeyCode::kShift, false, 0, 1},
        {UMatrixClient::kKeyPageDown, 0, false, 1, 1},
        {UMatrixClient::kKeyEnd, UKeyCode::kShift, false, 0, WindowDef::kMargin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << int(c.key) << " modifiers " << int(c.modifiers) << " at "
                                        << (c.atTop ? "top" : "bottom"));
        auto def = new WindowDef();
        def->first = kFirst;
        UMatrixView* view = make(UMatrixView::kRowSelection | UMatrixView::kDefinitionSelects, def, WindowDef::kRows);
        def->watch(view);
        // Row 100 at the top, row 899 at the bottom: 1000 - 100 - 1.
        const int32 row = c.atTop ? int32(WindowDef::kMargin) : WindowDef::kRows - WindowDef::kMargin - 1;
        // Both places are the last ones that do not move the window. At the top 100 is not below
        // the margin; at the bottom top + page is exactly 900, the greatest sum allowed. One more
        // row either way starts a move.
        view->setVerticalPosition(c.atTop ? row : row - page + 1);
        deliver();
        view->selectRow(row);
        view->setCurrentRow(row);
        ASSERT_EQ(kFirst, def->first) << "not moved yet";
        // Worked out before the key, while first is still kFirst; afterwards the same row number
        // stands for another entry.
        const int64 entry = kFirst + row;
        EXPECT_TRUE(view->getMatrixClient()->onKeyDown(UKeyCode(0, c.key, c.modifiers)));
        deliver();
        EXPECT_NE(kFirst, def->first) << "the key's scroll moved the window";
        std::set<int64> expected;
        for (int64 e = entry + c.from; e <= entry + c.to; ++e)
            expected.insert(e);
        // The whole set is compared, so an entry chosen by its old row number after the move fails
        // the test, and so does one left over from before.
        EXPECT_EQ(expected, def->selected);
        // Has to come before removeAllViews, which may end both the view and the scroll value the
        // definition listens to.
        def->unwatch();
        window->removeAllViews();
    }
}
