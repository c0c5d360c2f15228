// A table shown as a popup list: its cells are the entries, the highlight is the row's selection, Return
// takes the first selected row and does nothing without one, Esc always closes without a choice, and a
// press dragged to a row and released there chooses it. The table itself scrolls the list.
#include "core/CmRef.h"
#include "ui/platform/windows/UPopupListWindow.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/views/tables/UMatrixDef.h"
#include "ui/views/tables/UMatrixPopupClient.h"
#include "ui/views/tables/UMatrixView.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace matrixpopuptest {

// In these tests the key sits in UKeyCode's second argument and the character in the first, which
// is 0 here because neither key types anything.
const uint8 kKeyReturn = 4;
const uint8 kKeyEsc = 6;
// makeTable gives the table this height and rowInWindow computes with it, so the two have to
// agree; row 3, for example, has its middle at 3 * 20 + 10 = 70.
const int32 kRowHeight = 20;

// The middle of a row in the popup's coordinates (the table sits at the popup's corner).
UPoint rowInWindow(int32 row) { return UPoint(40, row * kRowHeight + kRowHeight / 2); }

class MatrixPopupTest : public uctest::ControllerFixture
{
protected:
    // Six rows of 20 fill the 120-pixel frame exactly, so the list has nothing to scroll and
    // rowInWindow needs no scroll offset.
    CmRef<UMatrixView> makeTable()
    {
        auto view = CmRef<UMatrixView>::adopt(
            new UMatrixView(URect(0, 0, 100, 120), UMatrixView::kRowSelection, new UMatrixDef(), nullptr, 0, 0));
        view->setRowHeight(kRowHeight);
        view->setRowCount(6);
        return view;
    }
};

TEST_F(MatrixPopupTest, CellsSelectionsAndKeysActAsTheListsEntries)
{
    struct Case
    {
        const char* name;
        std::vector<int32> selected;
        std::function<void(UPopupListWindow*, uctest::TrackingInput&)> act;
        bool chosen;
        // The row popup() writes back, checked even where nothing is chosen: after Esc it still
        // names the selected row.
        int32 row;
        std::vector<int32> selectedAfter;
    };
    const std::vector<Case> cases = {
        {"Return takes the first selected row", {2, 4},
         [](UPopupListWindow* w, uctest::TrackingInput&) { w->onKeyDown(UKeyCode(0, kKeyReturn)); }, true, 2, {2, 4}},
        {"Esc closes without a choice", {3},
         [](UPopupListWindow* w, uctest::TrackingInput&) { w->onKeyDown(UKeyCode(0, kKeyEsc)); }, false, 3, {3}},
        {"hovering moves the selection with the mouse", {2},
         [](UPopupListWindow* w, uctest::TrackingInput&) {
             // Row 4 is only passed through: each move replaces the selection, so neither the
             // initial row 2 nor row 4 may be left when Esc comes.
             w->onMouseMove(rowInWindow(4));
             w->onMouseMove(rowInWindow(1));
             w->onKeyDown(UKeyCode(0, kKeyEsc));
         },
         false, 1, {1}},
        {"a press dragged to a row and released there chooses it", {},
         [](UPopupListWindow* w, uctest::TrackingInput& input) {
             // The press itself lands on row 0 while the scripted cursor already stands on row 5,
             // so a result of 5 can only come from the place of the release. The cursor is set in
             // screen coordinates, hence the conversion.
             UPoint at = rowInWindow(5);
             w->clientToScreen(at);
             input.cursor = at;
             input.down[VK_LBUTTON] = true;
             input.turnsLeft = 2;
             w->onMouseDown(rowInWindow(0));
         },
         true, 5, {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto table = makeTable();
        for (int32 row : c.selected)
            table->selectRow(row);
        UMatrixPopupClient client(table.get());
        uctest::TrackingInput input;
        // No row has the number -7 and it differs from the -1 for no row, so an output that
        // popup() leaves alone shows up.
        int32 row = -7, column = -7;
        UScrollView* scroller = nullptr;
        uctest::ModalResponderScope scope([&](UWindow* w, int32 round) {
            UPopupListWindow* popupList = static_cast<UPopupListWindow*>(w);
            // The action runs in the first round only, so a list that stays open does not get the
            // same key or press again.
            if (round == 0) {
                scroller = popupList->getScrollView();
                c.act(popupList, input);
            }
            return round < 5;
        });
        EXPECT_EQ(c.chosen, client.popup(UPoint(200, 200), &row, &column, 0));
        EXPECT_EQ(c.row, row);
        // Every row is compared, not just the expected ones, so a stray extra selection fails too.
        for (int32 r = 0; r < table->getRowCount(); ++r) {
            const bool expected = std::find(c.selectedAfter.begin(), c.selectedAfter.end(), r) != c.selectedAfter.end();
            EXPECT_EQ(expected, table->isRowSelected(r)) << "row " << r;
        }
        EXPECT_EQ(table.get(), scroller) << "the table scrolls its own rows";
        EXPECT_EQ(nullptr, UPopupListWindow::getCurrentPopupList());
    }
}

TEST_F(MatrixPopupTest, ReturnWithoutASelectedRowDoesNothing)
{
    auto table = makeTable();
    UMatrixPopupClient client(table.get());
    int32 row = 0, column = 0;
    std::vector<bool> openAfter;
    uctest::ModalResponderScope scope([&](UWindow* w, int32 round) {
        if (round == 0)
            w->onKeyDown(UKeyCode(0, kKeyReturn));
        // Noted before the Esc of round 1 is sent, so the first entry shows the effect of Return
        // alone.
        openAfter.push_back(UPopupListWindow::getCurrentPopupList() != nullptr);
        if (round == 1)
            w->onKeyDown(UKeyCode(0, kKeyEsc));
        return round < 3;
    });
    EXPECT_FALSE(client.popup(UPoint(200, 200), &row, &column, 0));
    // The variable started at 0, a valid row, so -1 proves that popup() reported having no row.
    EXPECT_EQ(-1, row);
    ASSERT_GE(openAfter.size(), 1u);
    EXPECT_TRUE(openAfter[0]) << "Return left the list open";
}

TEST_F(MatrixPopupTest, PointsMapToTheTablesCellsAndOffTheRowsToNone)
{
    auto table = makeTable();
    UMatrixPopupClient client(table.get());
    struct Case
    {
        UPoint where;
        bool found;
        int32 row;
    };
    // The six rows end at 6 * 20 = 120: a point at 119 is still in row 5, one at 130 is below the
    // last row.
    const Case cases[] = {
        {UPoint(10, 5), true, 0},
        {rowInWindow(3), true, 3},
        {UPoint(10, 6 * kRowHeight - 1), true, 5},
        {UPoint(10, 130), false, -1},
    };
    for (const Case& c : cases) {
        int32 row = -1, column = -1;
        EXPECT_EQ(c.found, client.getCellAt(c.where, row, column)) << c.where.v;
        if (c.found) {
            EXPECT_EQ(c.row, row) << c.where.v;
            EXPECT_EQ(0, column) << c.where.v;
        }
    }
    int32 row = 9, column = 9;
    EXPECT_FALSE(client.getSelection(row, column));
    table->selectRow(4);
    EXPECT_TRUE(client.getSelection(row, column));
    EXPECT_EQ(4, row);
    EXPECT_EQ(9, column) << "the column is left as it was";
}

} // namespace matrixpopuptest
