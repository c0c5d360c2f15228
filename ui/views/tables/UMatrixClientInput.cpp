// The matrix client's mouse and keys: selection by clicks, drags, Shift and Ctrl, row and cell
// navigation, moving an open editor from cell to cell, and the dialog-list keys.
#include "ui/views/tables/UMatrixClient.h"

#include "core/CmRef.h"
#include "ui/controls/text/UKeySelector.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UMousePress.h"
#include "ui/platform/input/UInputSource.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/views/tables/UColumn.h"
#include "ui/views/tables/UColumnList.h"
#include "ui/views/tables/UMatrixDef.h"
#include "ui/views/tables/UMatrixView.h"

#include <algorithm>
#include <vector>

namespace matrix_input {

// kCtrl and kSecondaryButton share the value 4 but are not interchangeable: the first is masked
// out of the modifier bits, the second is compared for equality with the mouse buttons held down.
enum : int32 { kShift = 1, kCtrl = 4, kSecondaryButton = 4 };

// Without a controller the answer is 0, so the press counts as one without Shift or Ctrl.
int32 currentModifiers()
{
    UController* controller = UController::getInstance();
    return controller ? controller->getModifiers() : 0;
}

// The window tells the two outcomes apart by the tag alone, 1 from closeDialog and -1 from
// cancelDialog; the value is 1 in both cases.
void notifyWindow(UWindow* window, int32 tag)
{
    auto notice = CmRef<UValue>::adopt(new UValue());
    notice->setTag(tag);
    notice->setValue(1);
    window->update(notice, 1);
}

} // namespace matrix_input


// True only when the window is of one of the two kinds handled here. On false, onMouseDown carries
// on with a double click as with an ordinary press.
bool UMatrixClient::closeDialog()
{
    UWindow* window = getWindow();
    if (!window)
        return false;
    if (window->isClass("UModalDialog")) {
        matrix_input::notifyWindow(window, 1);
        return true;
    }
    if (window->isClass("UPopupWindow")) {
        window->postClose();
        return true;
    }
    return false;
}

void UMatrixClient::cancelDialog()
{
    if (UWindow* window = getWindow())
        matrix_input::notifyWindow(window, -1);
}

// A negative row stands for none, and equal rows are redrawn once, so callers can pass the old and
// new current row unchecked.
void UMatrixClient::redrawRows(int32 a, int32 b)
{
    if (a >= 0)
        redrawRow(a);
    if (b >= 0 && b != a)
        redrawRow(b);
}

//------------------------------------------------------------------------------------------------------------
// Mouse
//------------------------------------------------------------------------------------------------------------

bool UMatrixClient::onMouseDown(const UPoint& where)
{
    if (UView::onMouseDown(where))
        return true;
    if (!owner)
        return false;
    // A disabled table swallows the press, so nothing behind it reacts.
    if (!owner->isEnabled())
        return true;
    // The selection's definition or value target may release the table: both stay until the press is over.
    CmRef<UMatrixClient> self(this);
    CmRef<UMatrixView> heldOwner(owner);
    UMatrixDef* def = owner->getDef();
    CmRef<UMatrixDef> heldDef(def);
    int32 column = 0;
    int32 row = 0;
    URect cell;
    // A press outside the cells still commits the open editor and tells the definition that no
    // cell is current. The definition then gets an empty rectangle and row -1, and only the column
    // tells the misses apart: 0 beside an existing row, -1 elsewhere.
    if (!getCellAt(where, column, row, cell)) {
        closeEditor(true);
        if (def)
            def->currentCellChanged(-1, -1, false);
        const int32 rowHere = owner->getRowAt(where.v);
        const bool rightOfRow = rowHere >= 0 && rowHere < owner->getRowCount() && where.h >= 0;
        if (def && def->onCellMouseDown(URect(), rightOfRow ? 0 : -1, -1, 0))
            return true;
        if (hasStyle(UMatrixView::kKeepOnClick) && !hasStyle(UMatrixView::kKeepSelection))
            owner->deselectAll();
        return false;
    }
    // Selecting may move a window of rows: the row clicked follows.
    const int32 clickedRow = row;
    // This must stand before currentCellChanged and closeEditor, which call out and may already
    // shift the rows. clickedRow deliberately stays behind, to show later whether the number
    // changed.
    UMatrixView::KeptRows kept(owner, {&row});
    if (def)
        def->currentCellChanged(row, column, true);
    closeEditor(true);

    bool deferredSingle = false;
    const int32 selectionColumn = owner->getSelectionColumn();
    // A selection column of -1 lets a press in any column select; otherwise presses in other
    // columns only move the cell focus below.
    if (hasStyle(UMatrixView::kRowSelection) && (selectionColumn == -1 || selectionColumn == column)) {
        const int32 modifiers = matrix_input::currentModifiers() & (matrix_input::kShift | matrix_input::kCtrl);
        // A press on a selected row can be the start of something done to the whole selection, so
        // with kKeepOnClick or the secondary button alone it is not reduced at once.
        const bool keep = owner->isRowSelected(row) && (hasStyle(UMatrixView::kKeepOnClick) ||
                                                        UController::getMouseDownButtons() == matrix_input::kSecondaryButton);
        int32 endRow = row;
        UMatrixView::KeptRows keptEnd(owner, {&endRow});
        if (hasStyle(UMatrixView::kSimpleClick) && modifiers == 0) {
            if (!keep) {
                owner->deselectAll();
                owner->selectRow(row);
            } else {
                // More than this row selected: a second selected row is enough to know.
                const int32 first = owner->getFirstSelectedRow();
                // With rows 2, 5 and 7 selected and a press on 5, first is 2 and the search from 3
                // finds 5, so the reduction to row 5 is put off until the definition has declined
                // the press. If row 5 alone is selected, nothing is left to reduce.
                deferredSingle = first >= 0 && first < INT32_MAX && owner->getNextSelectedRow(first + 1) >= 0;
            }
        } else if (modifiers & matrix_input::kCtrl) {
            // Ctrl is tested before Shift, so both together toggle the row. With single selection
            // the other rows go first, but only when the row is being added.
            if (owner->isRowSelected(row)) {
                owner->deselectRow(row);
            } else {
                if (hasStyle(UMatrixView::kSingleSelection))
                    owner->deselectAll();
                owner->selectRow(row);
            }
        } else {
            // Returns only when the press is over; the row the drag ended on comes back through
            // lastTrackedRow.
            trackSelection(row, modifiers, keep, cell);
            endRow = lastTrackedRow;
        }
        // A drag to another row, or a press with Shift or Ctrl, is purely a selection: it neither
        // moves the focus nor closes a dialog nor reaches onCellMouseDown.
        if (endRow != row || modifiers != 0)
            return true;
        if (hasStyle(UMatrixView::kCellFocus) && (column != currentColumn || row != currentRow)) {
            // A refused cell consumes the press and leaves the current cell where it was.
            if (def && !def->canFocusCell(column, row))
                return true;
            const int32 old = currentRow;
            currentColumn = column;
            currentRow = row;
            redrawRows(old, row);
        }
    } else if (hasStyle(UMatrixView::kCellFocus) && (column != currentColumn || row != currentRow)) {
        if (def && !def->canFocusCell(column, row))
            return true;
        const int32 old = currentRow;
        currentColumn = column;
        currentRow = row;
        redrawRows(old, row);
    }

    if (hasStyle(UMatrixView::kDialogList) && getWindow())
        if (UController* controller = UController::getInstance())
            if (controller->isDoubleClick() && closeDialog())
                return true;

    // The followed row can have become negative through the calls above; then there is no cell to
    // make current or to hand on.
    if (row < 0)
        return true;
    const bool columnChanged = currentColumn != column;
    currentColumn = column;
    currentRow = row;
    if (columnChanged)
        redrawRow(row);
    // The rectangle was measured for the row number at the time of the press. If the rows moved,
    // an editor opened in it would sit over the wrong row, so it is measured again.
    if (row != clickedRow)
        getCellRect(owner->getColumnList()->getVisiblePosition(column), row, cell);

    if (def && def->onCellMouseDown(cell, column, row, 0)) {
        UView::onMouseDown(where);
        return true;
    }
    // The definition did not take the press, so the reduction put off above happens now.
    if (deferredSingle) {
        owner->deselectAll();
        owner->selectRow(row);
    }
    return false;
}

// Runs its own input loop for the length of the press. Each round applies the row under the mouse
// to the selection, repaints, waits for input and looks up the next row. The first round acts on
// the press itself, later ones extend or shrink the range from anchorRow. The result is left in
// lastTrackedRow, since the return value is the same on every path.
bool UMatrixClient::trackSelection(int32 startRow, int32 modifiers, bool keep, const URect& startCell)
{
    owner->setMouseTracking(true);
    UController* controller = UController::getInstance();
    UWindow* window = getWindow();
    UMousePress press(this);
    const bool single = hasStyle(UMatrixView::kSingleSelection);
    const bool shift = (modifiers & matrix_input::kShift) != 0;
    URowSelection preselected; // rows of the first Shift range that were selected before the drag
    int32 lastRow = -1;
    int32 row = startRow;
    // Scrolling and selecting may move a window of rows: the rows held follow.
    UMatrixView::KeptRows kept(owner, {&row, &lastRow});
    URect cell(startCell);
    bool firstRound = true;
    for (;;) {
        bool wasDeferred = true;
        if (window) {
            // The earlier state is remembered and put back after the round, so the row changes are
            // painted together, and a caller that had already deferred drawing keeps control of
            // when it resumes.
            wasDeferred = window->isDrawingDeferred();
            window->suspendUpdates(true);
        }
        bool scrolled = false;
        if (row != lastRow) {
            if (lastRow != -1) {
                // Going down, the point lies 2 below the new cell, which brings its lower edge
                // fully into view; going up, the cell's top left corner is enough. The first round
                // skips this, as lastRow is still -1.
                const UPoint edge = row > lastRow ? UPoint(cell.right, cell.bottom + 2) : UPoint(cell.left, cell.top);
                scrolled = scrollPointIntoView(edge);
            }
            if (single) {
                // Only one row can be selected here, so after the first round it is enough to take
                // lastRow away instead of clearing everything.
                if (!owner->isRowSelected(row)) {
                    if (firstRound)
                        owner->deselectAll();
                    else
                        owner->deselectRow(lastRow);
                    owner->selectRow(row);
                }
            } else if (firstRound) {
                // Shift without an anchor falls through to the plain press. With keep set, the
                // first round leaves the selection as it is.
                if (shift && anchorRow >= 0) {
                    const int32 low = std::min(anchorRow, row);
                    const int32 high = std::max(anchorRow, row);
                    selectOnly(low, high, &preselected);
                } else if (!keep) {
                    owner->deselectAll();
                    owner->selectRow(row);
                }
            } else {
                const int32 a = anchorRow;
                const int32 low = std::min(lastRow, row);
                const int32 high = std::max(lastRow, row);
                // Only rows between the last and the new place are visited; the anchor is never
                // touched. Rows the drag withdraws from are deselected unless they were in
                // preselected, rows it newly covers are selected. With the anchor at 5, going from
                // 7 to 3 selects 3 and 4 and deselects 6 and 7; going from 8 to 6 deselects 7 and
                // 8.
                for (int32 i = low; i <= high; ++i) {
                    if (i == a)
                        continue;
                    const bool pre = preselected.contains(i);
                    if (((i < a && row > lastRow && i < row) || (i > a && row <= lastRow && i > row)) && !pre)
                        owner->deselectRow(i);
                    else if ((i < a && row <= lastRow && i < lastRow) || (i > a && row > lastRow && i > lastRow))
                        owner->selectRow(i);
                }
            }
        }
        if (window) {
            window->suspendUpdates(wasDeferred);
            if (!wasDeferred)
                window->redraw(true);
        }
        if (scrolled) {
            // The pause counts from after the repaint and limits the scrolling speed; without it,
            // a mouse held at the edge would run through the rows as fast as the loop turns.
            const uint32 since = UInputSource::get().getTickCount();
            UController::sleepUntil(since + 100);
        }
        lastRow = row;
        firstRound = false;
        // The next input, then the row under its place (the release's too) for the next round.
        if (!press.goesOn() || !controller || !controller->processPendingMessages())
            break;
        UPoint mouse;
        getMousePosition(mouse);
        int32 column = 0;
        int32 hitRow = 0;
        URect hitCell;
        // Outside the cells row and cell keep their values, so the next round finds row equal to
        // lastRow and changes nothing.
        if (getCellAt(mouse, column, hitRow, hitCell)) {
            row = hitRow;
            cell = hitCell;
        }
    }
    // onMouseDown compares this with the pressed row to tell a click from a drag, so it has to be
    // set however the loop ended.
    lastTrackedRow = lastRow;
    owner->setMouseTracking(false);
    return true;
}

// Makes the selection exactly low to high, both included. With 1, 4 and 9 selected and a range of
// 3 to 6, rows 1 and 9 go, 4 is noted in selectedBefore and 3, 5 and 6 are selected. Rows already
// right are not selected again.
void UMatrixClient::selectOnly(int32 low, int32 high, URowSelection* selectedBefore)
{
    // The selected rows outside go (only the selected rows are visited); those inside that were selected
    // are noted, the others selected.
    for (int32 row = owner->getFirstSelectedRow(); row >= 0; row = row < INT32_MAX ? owner->getNextSelectedRow(row + 1) : -1) {
        if (row < low || row > high)
            owner->deselectRow(row);
        else if (selectedBefore)
            selectedBefore->add(row);
    }
    // The 64-bit counter lets the loop end even when high is the largest int32, where a 32-bit one
    // would overflow.
    for (int64 row = low; row <= high; ++row)
        if (!owner->isRowSelected(int32(row)))
            owner->selectRow(int32(row));
}

//------------------------------------------------------------------------------------------------------------
// Keys
//------------------------------------------------------------------------------------------------------------

int32 UMatrixClient::rowsPerPage() const
{
    // Only whole rows count: 100 units of height with rows of 18 give 5. An area lower than one
    // row gives 0, and a row height of 0 gives 1 instead of a division by zero.
    URect visible;
    getVisibleRect(visible);
    const int32 height = owner->getRowHeight();
    return height > 0 ? visible.getHeight() / height : 1;
}

int32 UMatrixClient::topVisibleRow() const
{
    URect visible;
    getVisibleRect(visible);
    return std::max(owner->getRowAt(visible.top), 0);
}

// The qualified call goes straight to the scroll view's handling, past any override in the matrix
// view.
bool UMatrixClient::defaultKey(UKeyCode key) { return owner && owner->UScrollView::onKeyDown(key); }

// Moves position, a place among the visible columns, and row by one key, and returns whether the
// key is one it handles. At the table's edge it still returns true with both unchanged, so callers
// detect the end by comparing. It needs at least one row, as the last row is used as a limit.
bool UMatrixClient::stepCell(uint8 keyCode, bool shift, int32& position, int32& row, bool wrapTab)
{
    const int32 rows = owner->getRowCount();
    const int32 columnsVisible = owner->getColumnList()->countVisibleColumns();
    const int32 lastRow = rows - 1;
    switch (keyCode) {
    case kKeyUp:
        row = std::max(row - 1, 0);
        return true;
    case kKeyDown:
        row = std::min(row + 1, lastRow);
        return true;
    case kKeyPageUp:
        // The row at the top becomes the last of the new page: with row 20 on top and 10 rows a
        // page, the target is 11. Page down goes to 30, the first row below the page.
        row = std::max(topVisibleRow() - rowsPerPage() + 1, 0);
        return true;
    case kKeyPageDown:
        row = std::min(topVisibleRow() + rowsPerPage(), lastRow);
        return true;
    case kKeyTab:
    case kKeyHome:
    case kKeyEnd:
        if (!wrapTab)
            return false;
        // With 4 visible columns, a step from position 3 in row 2 goes to position 0 of row 3, and
        // Shift leads back the same way. The first and last cells of the table have no further
        // step.
        if (shift) {
            if (position > 0) {
                --position;
            } else if (row > 0) {
                --row;
                position = columnsVisible - 1;
            }
        } else if (position < columnsVisible - 1) {
            ++position;
        } else if (row < lastRow) {
            ++row;
            position = 0;
        }
        return true;
    default:
        return false;
    }
}

// Commits the open editor, then steps cell by cell until the definition takes one through
// onCellMouseDown, so cells without an editor are passed over. The focus comes back to the client
// first, because the closed editor had it or may have had it.
bool UMatrixClient::moveEditor(UKeyCode key)
{
    closeEditor(true);
    if (UController* controller = UController::getInstance())
        controller->setFocusView(this);
    UColumnList* list = owner->getColumnList();
    UMatrixDef* def = owner->getDef();
    const int32 startPosition = std::max(list->getVisiblePosition(currentColumn), 0);
    int32 startRow = std::max(currentRow, 0);
    const bool shift = (key.modifiers & matrix_input::kShift) != 0;
    int32 position = startPosition;
    int32 row = startRow;
    int32 previousPosition = -1;
    int32 previousRow = -1;
    UMatrixView::KeptRows kept(owner, {&startRow, &row, &previousRow});
    for (;;) {
        int32 nextPosition = position;
        int32 nextRow = row;
        stepCell(key.keyCode, shift, nextPosition, nextRow, true);
        // The previous values hold the cell just tried, so an equal result means the step is stuck
        // at the edge. No cell took the editor, and the starting cell becomes current again.
        if (nextPosition == previousPosition && nextRow == previousRow) {
            currentColumn = list->getVisibleColumnNumber(startPosition);
            currentRow = startRow;
            return true;
        }
        if (nextPosition == startPosition && nextRow == startRow)
            return true;
        previousPosition = nextPosition;
        previousRow = nextRow;
        currentColumn = list->getVisibleColumnNumber(nextPosition);
        if (nextRow != row) {
            // With row selection the selected row travels along with the editor; otherwise only
            // the two rows affected are repainted.
            if (hasStyle(UMatrixView::kRowSelection)) {
                owner->deselectRow(row);
                owner->selectRow(nextRow);
            } else {
                redrawRows(row, nextRow);
            }
        }
        currentRow = nextRow;
        position = nextPosition;
        row = nextRow;
        scrollCellIntoView(position, row);
        if (row < 0)
            return true;
        URect cell;
        // Measured only after scrolling, which can change both the cell's place and the row's
        // number.
        getCellRect(position, row, cell);
        if (def && def->onCellMouseDown(cell, currentColumn, row, 1))
            return true;
    }
}

// Moves the selection by whole rows. The switch works out the target, and the part below it
// informs the definition, scrolls and selects; Left and Right only change the current column and
// return early.
bool UMatrixClient::navigateRows(UKeyCode key)
{
    const int32 rows = owner->getRowCount();
    const int32 lastRow = rows - 1;
    const int32 first = owner->getFirstSelectedRow();
    const int32 last = owner->getLastSelectedRow();
    int32 target = -1;
    switch (key.keyCode) {
    case kKeyUp:
        if (first < 0)
            target = 0;
        else
            target = (anchorRow == first ? last : first) - 1;
        if (first >= 0 && anchorRow == first && last - 1 < 0)
            target = -1;
        if (target < 0 && first >= 0)
            return true;
        break;
    case kKeyDown:
        if (first < 0)
            target = 0;
        else
            target = (anchorRow == first ? last : first) + 1;
        if (target > lastRow)
            return true;
        break;
    case kKeyHome:
        if (owner->isRowSelected(0))
            return true;
        target = 0;
        break;
    case kKeyEnd:
        if (owner->isRowSelected(lastRow))
            return true;
        target = lastRow;
        break;
    case kKeyPageUp:
        target = std::max(topVisibleRow() - rowsPerPage() + 1, 0);
        break;
    case kKeyPageDown:
        target = std::min(topVisibleRow() + rowsPerPage(), lastRow);
        break;
    case kKeyLeft:
    case kKeyRight: {
        UColumnList* list = owner->getColumnList();
        const int32 count = list->countVisibleColumns();
        if (count == 0)
            return true;
        int32 position = list->getVisiblePosition(currentColumn);
        // The columns form a ring: with 4 visible, Right from position 3 leads to 0 and Left from
        // 0 to 3. A current column that is not visible starts at 0.
        if (position < 0)
            position = 0;
        else if (key.keyCode == kKeyLeft)
            position = position == 0 ? count - 1 : position - 1;
        else
            position = position == count - 1 ? 0 : position + 1;
        const int32 number = list->getVisibleColumnNumber(position);
        if (number != currentColumn) {
            currentColumn = number;
            if (UMatrixDef* def = owner->getDef())
                def->canFocusCell(currentColumn, currentRow);
            if (currentRow >= 0)
                redrawRow(currentRow);
        }
        return true;
    }
    default:
        return defaultKey(key);
    }
    UMatrixDef* def = owner->getDef();
    if (target != currentRow) {
        currentRow = target;
        if (def)
            def->currentCellChanged(target, -1, false);
    }
    // The announcement comes before any selection changes, and only for a row not yet selected.
    if (!owner->isRowSelected(target) && def)
        def->willSelectRow(target);
    const bool shift = (key.modifiers & matrix_input::kShift) != 0;
    int32 anchor = anchorRow;
    // Scrolling and selecting may move a window of rows: the target and the anchor follow.
    UMatrixView::KeptRows kept(owner, {&target, &anchor});
    currentRow = target;
    scrollCellIntoView(-1, target);
    if (target < 0)
        return true;
    if (!shift || hasStyle(UMatrixView::kSingleSelection))
        owner->deselectAll();
    // Set again after each step that can move the rows, because target may have taken a new number
    // since the last assignment.
    currentRow = target;
    // The range is built from the copy of the anchor that followed its row, and the copy is
    // written back afterwards, so the next Shift key extends from the same row.
    if (shift && anchor >= 0 && !hasStyle(UMatrixView::kSingleSelection)) {
        selectOnly(std::min(anchor, target), std::max(anchor, target), nullptr);
        anchorRow = anchor;
    } else {
        owner->selectRow(target);
    }
    currentRow = target;
    return true;
}

// Walks in the key's direction until canFocusCell accepts a cell: if column 1 refuses, Right from
// column 0 lands on column 2. Tab is left unhandled. The caller has already ruled out an empty
// table, on which the row limits rely.
bool UMatrixClient::navigateCells(UKeyCode key)
{
    const int32 rows = owner->getRowCount();
    UColumnList* list = owner->getColumnList();
    const int32 count = list->countVisibleColumns();
    if (key.keyCode == kKeyTab || count == 0)
        return false;
    UMatrixDef* def = owner->getDef();
    const int32 startPosition = std::max(list->getVisiblePosition(currentColumn), 0);
    // A current row of -1 or one past the end is brought into range, so the walk starts from an
    // existing row.
    const int32 startRow = std::max(std::min(currentRow, rows - 1), 0);
    int32 position = startPosition;
    int32 row = startRow;
    int32 previousPosition = -1;
    int32 previousRow = -1;
    for (;;) {
        int32 nextPosition = position;
        int32 nextRow = row;
        switch (key.keyCode) {
        case kKeyUp:
            nextRow = std::max(row - 1, 0);
            break;
        case kKeyDown:
            nextRow = std::min(row + 1, rows - 1);
            break;
        case kKeyHome:
            nextRow = 0;
            break;
        case kKeyEnd:
            nextRow = rows - 1;
            break;
        case kKeyPageUp:
        case kKeyPageDown:
            // The page target depends on the visible area, not on row, so after a refusal the same
            // target comes up again and the walk ends below.
            stepCell(key.keyCode, false, nextPosition, nextRow, false);
            break;
        case kKeyLeft:
            if (position > 0) {
                --nextPosition;
            } else if (row > 0) {
                --nextRow;
                nextPosition = count - 1;
            }
            break;
        case kKeyRight:
            if (position < count - 1) {
                ++nextPosition;
            } else if (row < rows - 1) {
                ++nextRow;
                nextPosition = 0;
            }
            break;
        default:
            return defaultKey(key);
        }
        // No movement, or a return to the cell before, means that no acceptable cell lies this
        // way; the starting cell becomes current again.
        if ((nextPosition == previousPosition && nextRow == previousRow) ||
            (nextPosition == position && nextRow == row)) {
            currentColumn = list->getVisibleColumnNumber(startPosition);
            currentRow = startRow;
            return true;
        }
        if (nextPosition == startPosition && nextRow == startRow)
            return true;
        previousPosition = position;
        previousRow = row;
        position = nextPosition;
        row = nextRow;
        int32 oldRow = currentRow;
        currentColumn = list->getVisibleColumnNumber(position);
        currentRow = row;
        if (!def || def->canFocusCell(currentColumn, row)) {
            // Scrolling may renumber the rows, so both rows to repaint are followed until it is
            // done.
            UMatrixView::KeptRows kept(owner, {&row, &oldRow});
            scrollCellIntoView(position, row);
            redrawRows(oldRow, row);
            return true;
        }
    }
}

// The order decides who gets a key: the definition, then type-ahead, then the dialog keys, and
// only then movement. An open editor takes precedence over row selection, and row selection over
// cell focus.
bool UMatrixClient::onKeyDown(UKeyCode key)
{
    if (!owner)
        return false;
    CmRef<UMatrixClient> self(this);
    CmRef<UMatrixView> heldOwner(owner); // as for a press
    UMatrixDef* def = owner->getDef();
    if (def && def->onKeyDown(key))
        return true;
    if (keySelector && hasStyle(UMatrixView::kTypeAhead) && keySelector->selectByKey(key))
        return true;
    const uint8 code = key.keyCode;
    if (code == kKeyReturn || code == kKeyEnter) {
        if (hasStyle(UMatrixView::kDialogList)) {
            if (getWindow())
                closeDialog();
            return true;
        }
        if (hasStyle(UMatrixView::kCellFocus) && currentRow >= 0 && currentRow < owner->getRowCount() &&
            currentColumn >= 0 && currentColumn < owner->getColumnCount()) {
            URect cell;
            getCellRect(owner->getColumnList()->getVisiblePosition(currentColumn), currentRow, cell);
            // Request 1 marks the keyboard, so Return on the focused cell asks the definition the
            // same question as a press on it.
            return def && def->onCellMouseDown(cell, currentColumn, currentRow, 1);
        }
        return false;
    }
    if (code == kKeyEsc && hasStyle(UMatrixView::kDialogList) && getWindow()) {
        cancelDialog();
        return true;
    }
    if (key.modifiers != 0 && key.modifiers != matrix_input::kShift)
        return defaultKey(key);
    // While an editor is open, Left and Right do not count as movement keys and go to the scroll
    // view's handling.
    const bool accepted = code == kKeyTab || code == kKeyUp || code == kKeyDown || code == kKeyPageUp ||
                          code == kKeyPageDown || code == kKeyHome || code == kKeyEnd ||
                          (!editControl && (code == kKeyLeft || code == kKeyRight));
    if (!accepted)
        return defaultKey(key);
    // The movement keys are used up on an empty table; further down the last row would come out as
    // -1.
    if (owner->getRowCount() == 0)
        return true;
    if (editControl)
        return moveEditor(key);
    if (hasStyle(UMatrixView::kRowSelection)) {
        if (code == kKeyTab)
            return defaultKey(key);
        return navigateRows(key);
    }
    if (hasStyle(UMatrixView::kCellFocus))
        return navigateCells(key);
    return defaultKey(key);
}
