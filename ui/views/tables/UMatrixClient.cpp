/*
 * Paints the rows, grid and focus mark of a matrix view and passes mouse, drop, menu and
 * type-ahead events to the view's definition as column and row. Row positions and the selection
 * come from the owner view, column order and widths from its column list, and cell content from
 * the definition, so the client itself keeps just colours, the current, anchor and last tracked
 * rows, and the open editor. Painting runs either as a pass over the rows of an update rect or as
 * a direct redraw of one row; both go through drawRow(). An editor is installed by
 * setEditControl() and leaves through closeEditor(), often by way of a posted message.
 */
#include "ui/views/tables/UMatrixClient.h"

#include "core/CmRef.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "ui/controls/handlers/UControl.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UDragPack.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/drawing/UPen.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/tables/UColumn.h"
#include "ui/views/tables/UColumnList.h"
#include "ui/views/tables/UMatrixDef.h"
#include "ui/views/tables/UMatrixView.h"
#include "ui/views/tables/UScrollClient.h"

#include <algorithm>
#include <vector>

namespace matrix_client {

enum : int32 { kShift = 1, kCtrl = 4, kSecondaryButton = 4, kChangeSize = 11 };

// Entry i is the scheme colour for colour index i, so the order must match ColorIndex in the
// header. Index 4 (kSortTextColor) and index 1 (kTextColor) both take kColorListFore, so the text
// of a sorted column looks like the rest until setColor() makes them differ.
const int32 kSchemeColors[UMatrixClient::kColorCount] = {
    UScheme::kColorListBack,   UScheme::kColorListFore,    UScheme::kColorListSelect,
    UScheme::kColorListSelectText, UScheme::kColorListFore, UScheme::kColorFrameBottom,
    UScheme::kColorFrameTop,   UScheme::kColorFocus,       UScheme::kColorFrameBottom};

// Leaves the port with pen colour 0, not with the pen it had before, so a caller that draws on
// with a pen must set its own again.
void line(UDrawPort& port, const UColor& color, int32 x1, int32 y1, int32 x2, int32 y2)
{
    port.setPen(UPen(color));
    port.moveTo(UPoint(x1, y1));
    port.lineTo(UPoint(x2, y2));
    port.setPenColor(0);
}

void fill(UDrawPort& port, const UColor& color, const URect& rect)
{
    port.setBrush(UBrush(color));
    port.fillRect(rect);
    port.setFillColor(0);
}

} // namespace matrix_client


// Without a view the current scheme supplies the colours; without any scheme the colours stay as
// UColor constructs them.
UMatrixClient::UMatrixClient(const URect& frame, UMatrixView* view, bool typeAhead) : UView(frame), owner(view)
{
    setFocusable(true);
    if (typeAhead)
        keySelector = new UKeySelector(this);
    UScheme* scheme = view ? view->getScheme() : UScheme::getCurrent();
    for (int32 i = 0; i < kColorCount; ++i)
        if (scheme)
            colors[i] = scheme->getColor(matrix_client::kSchemeColors[i]);
}

// The copy shares the owner pointer but gets a key selector of its own, since a selector calls
// back the client it was made for. An open editor, the current cell and the anchor are not copied:
// those members start at their defaults, null and -1.
UMatrixClient::UMatrixClient(const UMatrixClient& other)
    : UView(other), UKeySelectorClient(other), owner(other.owner)
{
    if (other.keySelector)
        keySelector = new UKeySelector(this);
    for (int32 i = 0; i < kColorCount; ++i)
        colors[i] = other.colors[i];
}

UMatrixClient::~UMatrixClient()
{
    // Passing false keeps pending messages from being processed while the client is being
    // destroyed.
    closeEditor(false);
    if (keySelector)
        keySelector->decRef();
    // A "ResetEditControl" posted by update() may still be waiting; delivered later it would reach
    // a destroyed client.
    FMessenger::instance()->cancelPosted(this);
}

void UMatrixClient::setColor(int32 index, const UColor& color)
{
    if (index >= 0 && index < kColorCount)
        colors[index] = color;
}

// An index out of range yields colour 0, the background, while setColor() ignores such an index.
const UColor& UMatrixClient::getColor(int32 index) const { return colors[index >= 0 && index < kColorCount ? index : 0]; }

// False without an owner, so code that has seen a style or option set may use owner without a
// further null test, as the drop methods do.
bool UMatrixClient::hasStyle(uint64 bits) const { return owner && owner->hasStyle(bits); }
bool UMatrixClient::hasOption(int32 bit) const { return owner && (owner->getOptions() & bit) != 0; }

// The window's focus view counts too, so the client is drawn as focused when the window names it
// even though hasFocus() says no.
bool UMatrixClient::hasFocusNow() const
{
    if (hasFocus())
        return true;
    UWindow* window = getWindow();
    return window && window->getFocusView() == this;
}

//------------------------------------------------------------------------------------------------------------
// Geometry
//------------------------------------------------------------------------------------------------------------

bool UMatrixClient::getCellAt(const UPoint& where, int32& column, int32& row, URect& cell)
{
    // Cleared first, so every false return leaves 0, 0 and an empty rect. Since 0 is also a real
    // column and row, callers must go by the result, not by the numbers.
    column = row = 0;
    cell.setEmpty();
    if (!owner || owner->getRowCount() == 0)
        return false;
    const int32 r = owner->getRowAt(where.v);
    if (r < 0 || r >= owner->getRowCount())
        return false;
    UColumnList* list = owner->getColumnList();
    const bool listMode = owner->isListMode();
    std::vector<UColumn*> shown;
    list->collectVisibleColumns(shown);
    const int32 visibleCount = int32(shown.size());
    int32 x = 0;
    for (int32 p = 0; p < visibleCount; ++p) {
        UColumn* c = shown[size_t(p)];
        int32 right = x + c->width;
        // In list mode the last column reaches to the client's right edge: with columns of 100 and
        // 50 in a client 300 wide, the second one takes points from 100 to 299.
        if (listMode && p == visibleCount - 1)
            right = std::max(right, getWidth());
        // The left edge belongs to the column and the right edge to the next one: with widths 100
        // and 50, h = 99 hits the first column and h = 100 the second.
        if (right > where.h && where.h >= x) {
            // The owner's right edge in client coordinates. With a client width of 200 and
            // frame.left at -50 the limit is 250, so the returned rect ends there even if the
            // column goes on.
            const int32 limit = owner->getClientWidth() - frame.left;
            column = c->number;
            row = r;
            cell.set(x, owner->getRowTop(r), std::min(right, limit), owner->getRowTop(r + 1));
            return true;
        }
        if (right > getWidth())
            break;
        x = right;
    }
    return false;
}

// Takes a position among the visible columns, whereas getCellAt() returns a column's number; the
// two differ once columns are hidden or reordered. The row is not checked, and an owner is
// required.
bool UMatrixClient::getCellRect(int32 columnPosition, int32 row, URect& out)
{
    UColumnList* list = owner->getColumnList();
    int32 left = 0;
    int32 right = 0;
    std::vector<UColumn*> shown;
    list->collectVisibleColumns(shown);
    const int32 visibleCount = int32(shown.size());
    if (columnPosition < 0 || columnPosition >= visibleCount)
        return false;
    for (int32 p = 0; p <= columnPosition; ++p) {
        UColumn* c = shown[size_t(p)];
        left = right;
        right = left + c->width;
        if (owner->isListMode() && p == visibleCount - 1)
            right = std::max(right, getWidth());
    }
    // The limit is worked out from the owner's full width, so the width of a vertical scroll bar
    // has to be taken off here.
    int32 limit = owner->getWidth() - frame.left;
    if (owner->hasStyle(UScrollView::kVerticalBar))
        limit -= UScheme::getCurrent() ? UScheme::getCurrent()->getMetric(UScheme::kMetricScrollBarWidth) : 0;
    right = std::min(right, limit);
    // Clipping has put the right edge before the left one: the column starts beyond the visible
    // area. A column starting exactly at the limit still gives true with an empty width.
    if (left > right)
        return false;
    out.set(left, owner->getRowTop(row), right, owner->getRowTop(row + 1));
    return true;
}

void UMatrixClient::scrollCellIntoView(int32 columnPosition, int32 row)
{
    URect cell(0, owner->getRowTop(row), 0, owner->getRowTop(row + 1));
    int32 left = 0;
    int32 right = 0;
    UColumnList* list = owner->getColumnList();
    // For a position with no visible column the rect keeps left and right at 0, so the row still
    // scrolls into view vertically, at the left edge.
    if (UColumn* c = list->getVisibleColumn(columnPosition)) {
        list->getColumnExtent(c->number, left, right);
        cell.left = left;
        cell.right = right;
    }
    URect visible;
    getVisibleRect(visible);
    // Moves the target down by a page less one row, so that a row from below ends up at the top of
    // the view and not at its bottom. With a visible height of 100, a row at 300 to 320 becomes
    // 380 to 400; once 400 is the bottom edge, 300 is the top one.
    if (cell.bottom > visible.bottom)
        cell.offset(0, visible.getHeight() - cell.getHeight());
    scrollIntoView(cell);
}

//------------------------------------------------------------------------------------------------------------
// Painting
//------------------------------------------------------------------------------------------------------------

void UMatrixClient::markFocus(UDrawPort& port, const URect& cell, bool fillIt, bool listLast, const URect& outerClip)
{
    const bool focused = hasFocusNow();
    // When the focus and selection colours are equal a fixed colour replaces the focus colour,
    // otherwise the mark would vanish on a selected row. A client without focus marks its cell in
    // another fixed colour.
    UColor mark = focused ? (colors[kFocusColor] == colors[kSelectColor] ? UColor(uint32(0xFF0000)) : colors[kFocusColor])
                          : UColor(uint32(0x00FF00));
    if (fillIt) {
        matrix_client::fill(port, mark, cell);
        return;
    }
    // The frame may reach one pixel past the cell's right edge, so the cell's own clip, set by
    // drawRow(), must be widened first. The caller sets the clip again afterwards.
    port.setClipRect(outerClip);
    URect frameRect(cell);
    if (!listLast)
        frameRect.right += 1;
    port.setPen(UPen(mark));
    port.frameRect(frameRect);
    port.setPenColor(0);
}

// In a pass (single false) the ground is already there and draw() adds the column lines at the
// end. A single-row redraw has old content under it, so it erases the row first and draws its own
// stretch of the column lines.
void UMatrixClient::drawRow(UDrawPort& port, int32 row, const URect& update, UFont& font, bool single)
{
    UMatrixDef* def = owner->getDef();
    const int32 width = getWidth();
    URect rowRect(0, owner->getRowTop(row), width, owner->getRowTop(row + 1));
    const bool twoColor = hasStyle(UMatrixView::kTwoColorGrid);
    if (hasStyle(UMatrixView::kRowLines)) {
        if (!single) {
            matrix_client::line(port, colors[twoColor ? kGridLightColor : kGridColor], 0, rowRect.bottom - 1, width, rowRect.bottom - 1);
            if (twoColor)
                matrix_client::line(port, colors[kGridColor], 0, rowRect.top, width, rowRect.top);
        }
        // Done in both modes: the last pixel line of the row belongs to the grid. A single-row
        // redraw draws no row line, so its fills must stay off the one already on screen.
        rowRect.bottom -= 1;
    }
    const bool selected = owner->isRowSelected(row);
    const bool odd = hasOption(UMatrixView::kAlternateRows) && (row & 1);
    if (single) {
        if (!selected) {
            port.setBrush(getBackgroundBrush());
            port.fillRect(rowRect);
            // drawRowBackground() returning true means the definition has painted the selected row
            // itself; then neither the erase nor the selection colour follows, and the definition
            // must cover the whole rect.
            if (odd)
                matrix_client::fill(port, colors[kAlternateColor], rowRect);
        } else if (!(def && def->drawRowBackground(port, rowRect, row))) {
            port.setBrush(getBackgroundBrush());
            port.fillRect(rowRect);
            matrix_client::fill(port, colors[kSelectColor], rowRect);
        }
    } else {
        if (odd)
            matrix_client::fill(port, colors[kAlternateColor], rowRect);
        if (selected && !(def && def->drawRowBackground(port, rowRect, row)))
            matrix_client::fill(port, colors[kSelectColor], rowRect);
    }

    URect outerClip;
    port.getClipRect(outerClip);
    UColumnList* list = owner->getColumnList();
    const bool listMode = owner->isListMode();
    std::vector<UColumn*> shown;
    list->collectVisibleColumns(shown);
    const int32 visibleCount = int32(shown.size());
    const bool sorting = hasOption(UMatrixView::kSortColumnColor) && list->hasFlag(UColumnList::kColumnsSortable);
    // With no sorting column set, column 0 counts as the sorted one for the text colour.
    const int32 sortColumn = list->getSortingColumn() < 0 ? 0 : list->getSortingColumn();
    // An open editor hides the focus mark, except while drawFocus() has set hideEditorForFocus.
    // Without focus the mark shows only under kAlwaysMarkFocus.
    const bool focusShown = !(editing && !hideEditorForFocus) && hasStyle(UMatrixView::kCellFocus) &&
                            row == currentRow && (hasFocusNow() || hasStyle(UMatrixView::kAlwaysMarkFocus));
    URect visible;
    getVisibleRect(visible);
    int32 x = 0;
    for (int32 p = 0; p < visibleCount; ++p) {
        UColumn* c = shown[size_t(p)];
        const bool last = listMode && p == visibleCount - 1;
        URect cell(x, rowRect.top, last ? std::max(width, x + c->width) : x + c->width, rowRect.bottom);
        if (hasStyle(UMatrixView::kRowLines) && !last)
            cell.right -= 1;
        const int32 next = x + c->width;
        // Columns left of the area are skipped, but x must still advance past them. A single-row
        // redraw gets the whole row as its update rect, so it tests against the visible part
        // instead.
        if (cell.right < (single ? visible.left : update.left)) {
            x = next;
            continue;
        }
        if (x > update.right)
            break;
        // One font object serves all cells of the pass, so style and colour are set anew for each
        // cell. Bold goes by the column's number, not its position, and so stays with column 0
        // wherever it is shown.
        font.setStyle(hasOption(UMatrixView::kBoldFirstColumn) && c->number == 0 ? UFont::kBold : 0);
        if (selected)
            font.setColor(colors[kSelectTextColor]);
        else if (sorting)
            font.setColor(colors[c->number == sortColumn ? kSortTextColor : kTextColor]);
        else
            font.setColor(colors[kTextColor]);
        port.setFont(font);
        URect clip(cell);
        clip.bound(outerClip);
        port.setClipRect(clip);
        const bool focusHere = focusShown && c->number == currentColumn;
        // A filled mark has to come before drawCell(), or it would cover the content; a frame
        // comes after it, so that the content does not cover the frame.
        if (focusHere && hasOption(UMatrixView::kFillFocusCell))
            markFocus(port, cell, true, last, outerClip);
        if (def)
            def->drawCell(port, cell, c->number, row);
        if (focusHere && !hasOption(UMatrixView::kFillFocusCell))
            markFocus(port, cell, false, last, outerClip);
        if (single && hasStyle(UMatrixView::kColumnLines) && !last) {
            // The lines lie at the column's edge, next - 1 and next, partly outside the cell's
            // clip, so the clip is widened to the visible part of the row.
            URect lines(outerClip);
            lines.bound(visible);
            port.setClipRect(lines);
            matrix_client::line(port, colors[kGridColor], next - 1, rowRect.top, next - 1, rowRect.bottom);
            if (twoColor)
                matrix_client::line(port, colors[kGridLightColor], next, rowRect.top, next, rowRect.bottom);
        }
        port.setClipRect(outerClip);
        x = next;
    }
    port.setClipRect(outerClip);
}

void UMatrixClient::draw(const URect& updateRect)
{
    if (!owner)
        return;
    UMatrixDef* def = owner->getDef();
    const int32 rows = owner->getRowCount();
    {
        UDrawPort port(this);
        // Rows may have gone since the last drawing; with no rows left the current row becomes -1,
        // meaning none.
        if (currentRow >= rows)
            currentRow = rows - 1;
        UScheme* scheme = getScheme();
        UFont font(scheme ? scheme->getFont(UScheme::kFontList) : UFont());
        // The definition sees beginRows(), then one nextRow() for each row passed, drawn or
        // skipped, then endRows(). One that keeps its place by counting relies on nextRow() coming
        // after the row's drawing and on no row being left out.
        if (def)
            def->beginRows();
        // A definition that follows the pass row by row hears of every row from the first; for the others
        // the pass starts at the first row the update touches, so it costs the rows drawn, not those above.
        const int32 firstRow = def && def->followsRows() ? 0 : std::max(0, std::min(owner->getRowAt(updateRect.top), rows));
        // The start row is clamped to 0 up to the row count, so an update rect below the last row
        // runs the loop not at all, and a negative answer from getRowAt() starts at row 0.
        for (int32 row = firstRow; row < rows; ++row) {
            const int32 top = owner->getRowTop(row);
            const int32 bottom = owner->getRowTop(row + 1);
            // A row ending exactly at the top of the update rect is outside it: row 40 to 60 is
            // skipped for an update starting at 60.
            if (bottom <= updateRect.top) {
                if (def)
                    def->nextRow();
                continue;
            }
            if (top >= updateRect.bottom)
                break;
            drawRow(port, row, updateRect, font, false);
            if (def)
                def->nextRow();
        }
        if (def)
            def->endRows();
        // Drawn after the rows, whose fills would otherwise cover them, and in one stroke per
        // column over the height of the update rect. With kFullColumnLines they run on below the
        // last row.
        if (hasStyle(UMatrixView::kColumnLines)) {
            int32 bottom = hasStyle(UMatrixView::kFullColumnLines) ? getHeight() : owner->getRowTop(rows);
            bottom = std::min(bottom, updateRect.bottom);
            if (updateRect.top < bottom) {
                const bool twoColor = hasStyle(UMatrixView::kTwoColorGrid);
                if (twoColor && updateRect.left <= 0)
                    matrix_client::line(port, colors[kGridLightColor], 0, updateRect.top, 0, bottom);
                UColumnList* list = owner->getColumnList();
                std::vector<UColumn*> shown;
                list->collectVisibleColumns(shown);
                const int32 visibleCount = int32(shown.size());
                // In list mode the last column fills up to the edge, so no line closes it.
                const int32 stop = owner->isListMode() ? visibleCount - 1 : visibleCount;
                int32 x = 0;
                for (int32 p = 0; p < stop; ++p) {
                    x += shown[size_t(p)]->width;
                    if (x >= updateRect.left) {
                        matrix_client::line(port, colors[kGridColor], x - 1, updateRect.top, x - 1, bottom);
                        if (twoColor)
                            matrix_client::line(port, colors[kGridLightColor], x, updateRect.top, x, bottom);
                    }
                    if (x > updateRect.right)
                        break;
                }
            }
        }
    }
    // Runs after the block above has ended, so the port used for the rows is already gone when the
    // base class draws.
    UView::draw(updateRect);
}

// Current, anchor and last tracked row are renumbered together by the same delta; moving only some
// of them would make a later Shift selection span the wrong rows.
void UMatrixClient::followRows(int32 delta)
{
    const int32 rows = owner ? owner->getRowCount() : 0;
    currentRow = UMatrixView::followRow(currentRow, delta, rows);
    anchorRow = UMatrixView::followRow(anchorRow, delta, rows);
    lastTrackedRow = UMatrixView::followRow(lastTrackedRow, delta, rows);
}

void UMatrixClient::redrawRow(int32 row)
{
    if (!isVisible() || !owner)
        return;
    if (currentRow >= owner->getRowCount())
        currentRow = owner->getRowCount() - 1;
    URect rowRect(0, owner->getRowTop(row), getWidth(), owner->getRowTop(row + 1));
    // Painting directly would draw over an editor that lies in the row, so the row is invalidated
    // and comes back through a normal pass, as it does while drawing is deferred.
    if (isDrawingDeferred() || (editing && editControl && editControl->getFrame().intersects(rowRect))) {
        invalidateRect(rowRect);
        return;
    }
    // Without a background of its own the client cannot erase the row's old content, so the window
    // is asked to redraw the area.
    if (hasStyle(UScrollView::kNoBackground)) {
        invalidateRect(rowRect);
        if (UWindow* window = getWindow())
            window->redraw(true);
        return;
    }
    UDrawPort port(this);
    UScheme* scheme = getScheme();
    UFont font(scheme ? scheme->getFont(UScheme::kFontList) : UFont());
    drawRow(port, row, rowRect, font, true);
}

bool UMatrixClient::redrawRect(const URect& rect)
{
    if (!isVisible())
        return true;
    if (isDrawingDeferred()) {
        invalidateRect(rect);
        return true;
    }
    // A pass does not erase under plain rows, so the background is filled here before draw(). The
    // port is confined to this block and is gone when draw() opens its own.
    if (owner && !owner->hasStyle(UScrollView::kHorizontalBar | UScrollView::kVerticalBar)) {
        UDrawPort port(this);
        port.setBrush(owner->getClientBackground());
        port.fillRect(rect);
    }
    draw(rect);
    return true;
}

// The argument is ignored, since drawRow() asks hasFocusNow() itself. The flag is set only around
// this redraw; left on, it would show the focus mark beside an open editor in every later drawing.
void UMatrixClient::drawFocus(bool)
{
    if (!hasStyle(UMatrixView::kCellFocus) || currentRow < 0)
        return;
    hideEditorForFocus = true;
    redrawRow(currentRow);
    hideEditorForFocus = false;
}

//------------------------------------------------------------------------------------------------------------
// Notices, editor and messages
//------------------------------------------------------------------------------------------------------------

void UMatrixClient::closeEditor(bool process)
{
    if (!editControl)
        return;
    // The members are cleared before anything is called, so a nested call, from removeView() or
    // from the messages processed at the end, finds no editor and returns. The local pointer keeps
    // the editor reachable until its reference is released, after it has left the view tree.
    UView* editor = editControl;
    editControl = nullptr;
    editing = false;
    editor->removeDependent(this);
    if (editValue) {
        editValue->removeDependent(this);
        editValue = nullptr;
    }
    removeView(editor);
    editor->decRef();
    if (process)
        if (UController* controller = UController::getInstance())
            controller->processPendingMessages();
}

// The client calls decRef() on the editor when it closes but takes no reference here, so the
// caller hands one over. A null editor just closes the open one.
void UMatrixClient::setEditControl(UView* editor, bool focus, bool process)
{
    closeEditor(process);
    if (!editor)
        return;
    editing = true;
    editControl = editor;
    editor->addDependent(this);
    // An editor reports its change through its value.
    if (editor->isTypeOf("UControl")) {
        // The value is remembered as well as watched, so closeEditor() can unsubscribe from the
        // same object later without asking the control again.
        editValue = static_cast<UControl*>(editor)->getValueObject();
        if (editValue)
            editValue->addDependent(this);
    }
    addView(editor);
    if (focus)
        if (UController* controller = UController::getInstance())
            controller->setFocusView(editor);
}

void UMatrixClient::update(CmObject* subject, int32 changeCode)
{

    // A change to the columns can move or resize the cell under the editor, so the editor closes
    // and the whole parent is redrawn, not just this client.
    if (subject && subject->isClass("UColumnList")) {
        if (isAttached()) {
            closeEditor(true);
            if (parent)
                parent->redrawRect(URect(0, 0, parent->getWidth(), parent->getHeight()));
        }
        return;
    }
    // The close is posted and not done here, because the editor or its value is still in the
    // middle of telling its dependants and closing would release the editor under it. Size changes
    // and destruction do not count as the end of an edit.
    if (editControl && (subject == editControl || (editValue && subject == editValue)) && changeCode != matrix_client::kChangeSize &&
        changeCode != kChangeDestroyed)
        FMessenger::instance()->post(this, new FMessage("ResetEditControl"), true);
}

// Returns 1 for messages the client deals with itself, 0 when nothing took the message, and
// otherwise the definition's answer.
int32 UMatrixClient::handleMessage(FMessage& message)
{
    if (message.isNamed("ResetEditControl")) {
        closeEditor(true);
        return 1;
    }
    if (message.isNamed("RequestFocus")) {
        if (UController* controller = UController::getInstance())
            controller->setFocusView(this);
        return 1;
    }
    UMatrixDef* def = owner ? owner->getDef() : nullptr;
    if (message.isNamed("ContextMenu")) {
        UPoint* where = cmCast<UPoint>(message.getObject("Where"));
        if (!where || !def)
            return 0;
        int32 column = 0;
        int32 row = 0;
        URect cell;
        if (!getCellAt(*where, column, row, cell))
            return 0;
        // The point relative to the cell: a click at (130, 45) in a cell whose corner is (100, 40)
        // becomes (30, 5).
        UPoint cellPoint(where->h - cell.left, where->v - cell.top);
        message.setInt("Column", column);
        message.setInt("Row", row);
        message.setObject("CellPoint", &cellPoint, false);
        message.setObject("CellRect", &cell, false);
        // The handler may give the view another definition; this reference keeps the present one
        // alive until its call has returned.
        CmRef<UMatrixDef> held(def);
        const int32 answer = def->handleMessage(message);
        // The two objects live on this stack: nobody may read them after the handler.
        message.removeAttribute("CellPoint");
        message.removeAttribute("CellRect");
        return answer;
    }
    if (message.isNamed("MenuSelect"))
        return def ? def->handleMessage(message) : 0;
    return 0;
}

// The definition is refreshed before it hears that the view is attached. The client then takes the
// focus only if the window has no focus view yet, so it does not pull it from another control.
bool UMatrixClient::attached(UView*)
{
    if (UMatrixDef* def = owner ? owner->getDef() : nullptr) {
        def->refresh();
        def->viewAttached();
    }
    if (owner)
        owner->setClientBackground(UBrush(colors[kBackColor]));
    UWindow* window = getWindow();
    if (window && !window->getFocusView())
        if (UController* controller = UController::getInstance())
            controller->setFocusView(this);
    return true;
}

// Focus coming back to the client, for instance from the editor, ends the edit.
void UMatrixClient::onFocusGained() { closeEditor(true); }

bool UMatrixClient::positionChanged()
{
    // The editor was placed for the cell's old position, so a move of the client closes it unless
    // the style asks to keep it.
    if (!hasStyle(UMatrixView::kKeepEditor))
        closeEditor(true);
    return UView::positionChanged();
}

bool UMatrixClient::onMouseMove(const UPoint& where)
{
    if (UView::onMouseMove(where))
        return true;
    // A disabled view swallows the move, so the definition hears nothing of it.
    if (!owner || !owner->isEnabled())
        return true;
    int32 column = 0;
    int32 row = 0;
    URect cell;
    if (!getCellAt(where, column, row, cell))
        return false;
    UMatrixDef* def = owner->getDef();
    return def && def->onMouseOverCell(column, row);
}

bool UMatrixClient::onKeyUp(UKeyCode key) { return owner && owner->onKeyUp(key); }

//------------------------------------------------------------------------------------------------------------
// Drag and drop
//------------------------------------------------------------------------------------------------------------

bool UMatrixClient::acceptsDrag(const UPoint& where, UDragPack* pack)
{
    if (!hasStyle(UMatrixView::kDropTarget))
        return false;
    int32 column = -1;
    int32 row = -1;
    URect cell;
    if (!getCellAt(where, column, row, cell))
        column = row = -1;
    UMatrixDef* def = owner->getDef();
    // The answer is kept, and onDragOver() and onDragLeave() repeat it without asking the
    // definition again.
    dropAccepted = def && def->acceptsDrop(pack, column, row);
    return dropAccepted;
}

bool UMatrixClient::onDragOver(const UPoint&, UDragPack*) { return hasStyle(UMatrixView::kDropTarget) && dropAccepted; }

bool UMatrixClient::onDragLeave(const UPoint&, UDragPack*)
{
    return hasStyle(UMatrixView::kDropTarget) && dropAccepted;
}

int32 UMatrixClient::onDrop(const UPoint& where, UDragPack* pack)
{
    if (!hasStyle(UMatrixView::kDropTarget))
        return 0;
    int32 column = -1;
    int32 row = -1;
    URect cell;
    if (!getCellAt(where, column, row, cell))
        column = row = -1;
    UMatrixDef* def = owner->getDef();
    // A refused drop is no copy: the source must not think the data arrived.
    return def && def->dropOnCell(pack, column, row) ? UDragPack::kCopied : UDragPack::kNothing;
}

//------------------------------------------------------------------------------------------------------------
// Type-ahead
//------------------------------------------------------------------------------------------------------------

const char* UMatrixClient::getFirstEntry(int32* index, void**)
{
    // Null is returned only when there are no rows. A row without text gives an empty string
    // instead, so it does not look like the end of the entries.
    if (!owner || owner->getRowCount() == 0)
        return nullptr;
    const int32 first = owner->getFirstSelectedRow();
    *index = first >= 0 ? first : 0;
    UMatrixDef* def = owner->getDef();
    const char* text = def ? def->getRowText(*index) : nullptr;
    return text ? text : "";
}

// Wraps round: with 5 rows, index 4 is followed by 0. It never reports an end, so the caller must
// stop when it is back at its starting index.
const char* UMatrixClient::getNextEntry(int32* index, void*)
{
    *index = *index + 1 >= owner->getRowCount() ? 0 : *index + 1;
    UMatrixDef* def = owner->getDef();
    const char* text = def ? def->getRowText(*index) : nullptr;
    return text ? text : "";
}

bool UMatrixClient::findEntry(const char* prefix, int32* start, bool fromStart, int32* index)
{
    UMatrixDef* def = owner ? owner->getDef() : nullptr;
    int32 row = -1;
    const int32 from = *start;
    // A search that moves a window of rows renumbers the start row too.
    UMatrixView::KeptRows kept(owner, {start});
    // False means the definition has no search of its own for this prefix. True means it has
    // answered, with *index at -1 when no row matches or the row found is out of range.
    if (!def || !def->findRowStartingWith(prefix, from, fromStart, row))
        return false;
    *index = row >= 0 && row < owner->getRowCount() ? row : -1;
    return true;
}

void UMatrixClient::selectEntry(int32 index, void*)
{
    if (index < 0 || index >= owner->getRowCount())
        return;
    // Deselecting and scrolling can call other code, so the view is held until the end. Declared
    // before kept, this reference is released after it.
    CmRef<UMatrixView> heldOwner(owner);
    UMatrixView::KeptRows kept(owner, {&index});
    owner->deselectAll();
    scrollCellIntoView(0, index);
    // Tested again because scrolling can move a window of rows and so renumber index, which is
    // handed to kept for that reason.
    if (index >= 0)
        owner->selectRow(index);
}
