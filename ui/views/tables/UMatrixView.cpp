/*
 * Keeps a scrolling table's row count, selection and layout in step with its columns, row scale
 * and definition. The content client paints and holds the current and anchor rows, while this view
 * decides which rows exist and are selected. The selection lives either in the view's own ranges
 * or, with kDefinitionSelects, in the definition, and the selecting and searching methods branch
 * on that style. Changes to columns or scale arrive through update(), which recomputes the client
 * frame and repaints. Calls into the definition may release the view, so the methods that change
 * the selection hold a reference to it until they return.
 */
#include "ui/views/tables/UMatrixView.h"

#include "core/CmRef.h"
#include "core/FMessenger.h"
#include "ui/controls/sliders/UScale.h"
#include "ui/controls/text/UTextEdit.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/bitmaps/UDIBitmap.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UOffscreen.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/tables/UColumn.h"
#include "ui/views/tables/UColumnList.h"
#include "ui/views/tables/UColumnView.h"
#include "ui/views/tables/UMatrixClient.h"
#include "ui/views/tables/UMatrixDef.h"
#include "ui/views/tables/UScrollClient.h"

#include <algorithm>

namespace matrix_view {

UScheme& schemeOf(const UView& view)
{
    if (UScheme* scheme = view.getScheme())
        return *scheme;
    // One default scheme shared by the views that have none, built at first use, so callers can
    // ask for metrics and fonts without a null test.
    static UScheme fallback;
    return fallback;
}

// Suspends the window's updates for a scope and puts the previous state back.
class UpdatesSuspended
{
public:
    explicit UpdatesSuspended(UView* view) : window(view->getWindow())
    {
        if (window) {
            wasDeferred = window->isDrawingDeferred();
            window->suspendUpdates(true);
        }
    }
    ~UpdatesSuspended()
    {
        if (window)
            window->suspendUpdates(wasDeferred);
    }
    UWindow* window;
    // Scopes nest: selectAll() with single selection reaches deselectAll(), whose inner scope
    // finds updates already suspended and leaves them so until the outer one ends.
    bool wasDeferred = true;
};

} // namespace matrix_view


UMatrixView::UMatrixView(const URect& frame, uint64 styleBits, UMatrixDef* def, UColumnList* list, int32 headerHeight,
                         int32 drawOptions)
    : UScrollView(frame, styleBits, 0, nullptr, headerHeight), options(drawOptions)
{
    columns = list;
    if (!columns) {
        columns = new UColumnList(UColumnList::kColumnsMovable | UColumnList::kColumnsInteractive);
        columns->addColumn(100, nullptr);
    }
    columns->addDependent(this);
    syncSize();
    rowScale = new UScale(1.0, 0.0, 1.0);
    rowScale->setDefaultSize(matrix_view::schemeOf(*this).getMetric(UScheme::kMetricListRowHeight));
    rowScale->addDependent(this);
    // The height of 100 is provisional; applyClientFrame() below sets the real one once the client
    // exists.
    const int32 width = std::max(getClientWidth(), columns->getVisibleWidth());
    setContentView(new UMatrixClient(URect(0, 0, width, 100), this, hasStyle(kTypeAhead)));
    if (hasStyle(kFullColumnLines))
        style |= kColumnLines;
    UMatrixClient* client = getMatrixClient();
    if (!hasStyle(kCellFocus) && !hasStyle(kRowSelection))
        client->setFocusable(false);
    // The argument is asked, because the member stays null until setDef() at the end.
    if (hasStyle(kCellFocus) && def && def->canFocusCell(0, 0)) {
        client->setCurrentColumn(0);
        client->setCurrentRow(0);
    }
    if (hasStyle(kHasHeader)) {
        style |= kHeaderScrolls; // the header moves with horizontal scrolling
        setHeaderView(new UColumnView(URect(0, 0, getWidth(), headerHeight), columns, client));
    }
    setScrollUnits(-1, getRowHeight());
    applyClientFrame(true);
    // Comes last, since it hands this view to the definition, which then finds columns, client and
    // header in place.
    setDef(def);
}

// The copy adds its own references and dependencies, but the definition goes on naming the view it
// had. A row height set through either view changes the scale both share. Rows kept by KeptRows
// and mouse tracking are not carried over.
UMatrixView::UMatrixView(const UMatrixView& other)
    : UScrollView(other), rowScale(other.rowScale), rowCount(other.rowCount), selectionColumn(other.selectionColumn),
      definition(other.definition), columns(other.columns), selection(other.selection), options(other.options)
{
    rowScale->incRef();
    rowScale->addDependent(this);
    columns->incRef();
    columns->addDependent(this);
    if (definition)
        definition->incRef();
    const int32 width = std::max(getClientWidth(), columns->getVisibleWidth());
    setContentView(new UMatrixClient(URect(0, 0, width, 100), this, hasStyle(kTypeAhead)));
    if (hasStyle(kHasHeader))
        setHeaderView(new UColumnView(URect(0, 0, getWidth(), headerHeight), columns, getMatrixClient()));
    applyClientFrame(false);
}

UMatrixView::~UMatrixView()
{
    if (definition) {
        // A definition shared with a copy may name another view, whose link must survive this
        // one's end.
        if (definition->getView() == this)
            definition->setView(nullptr);
        definition->decRef();
        definition = nullptr;
    }
    rowScale->removeDependent(this);
    rowScale->decRef();
    columns->removeDependent(this);
    columns->decRef();
    FMessenger::instance()->cancelPosted(this);
}

UMatrixClient* UMatrixView::getMatrixClient() const { return static_cast<UMatrixClient*>(content); }

int32 UMatrixView::getColumnCount() const { return columns->getColumnCount(); }

int32 UMatrixView::getRowHeight() const { return rowScale->toScaled(rowScale->getDefaultSize()); }

int32 UMatrixView::getRowTop(int32 row) const
{
    int32 top = 0;
    rowScale->getItemOffset(row, &top);
    return top;
}

// Gives -1 above the first row. The row is not compared with rowCount here, so a caller that needs
// an existing row has to check it.
int32 UMatrixView::getRowAt(int32 y) const
{
    if (y < 0)
        return -1;
    int32 row = 0;
    rowScale->findItem(y, &row);
    return row;
}

int32 UMatrixView::getClientWidth() const
{
    return getWidth() - (hasStyle(kVerticalBar) ? matrix_view::schemeOf(*this).getMetric(UScheme::kMetricScrollBarWidth) : 0);
}

bool UMatrixView::isListMode() const { return hasStyle(kListLook) || columns->countVisibleColumns() == 1; }

// Keeps the client's present left and top, so that a relayout does not move it, and computes only
// its extent. The height covers the rows, but at least the view less one row, the bar and the
// header: a view 200 high with rows of 20, a bar of 16 and a header of 18 gives a minimum of 146,
// so 5 rows yield 146 and 30 rows yield 600.
URect& UMatrixView::calcClientFrame(URect& out)
{
    const int32 width = std::max(getClientWidth(), columns->getVisibleWidth());
    UView* client = getMatrixClient();
    const int32 left = client ? client->getFrame().left : 0;
    const int32 top = client ? client->getFrame().top : 0;
    int32 height = getRowTop(rowCount);
    int32 least = getHeight() - getRowHeight();
    if (hasStyle(kHorizontalBar))
        least -= matrix_view::schemeOf(*this).getMetric(UScheme::kMetricScrollBarWidth);
    if (hasStyle(kHasHeader))
        least -= headerHeight;
    height = std::max(height, least);
    // Rows beyond what 32-bit coordinates reach make the client as tall as they allow, never wrap it.
    const int32 bottom = saturateToInt32(double(top) + height);
    return out.set(left, top, left + width, bottom);
}

void UMatrixView::applyClientFrame(bool redraw)
{
    UView* client = getMatrixClient();
    if (!client)
        return;
    URect wanted;
    calcClientFrame(wanted);
    if (wanted != client->getFrame())
        client->setFrame(wanted, redraw);
    updateScrollBars();
}

void UMatrixView::relayout() { applyClientFrame(true); }

void UMatrixView::setDef(UMatrixDef* def)
{
    if (!def || def == definition)
        return;
    if (definition) {
        definition->setView(nullptr);
        definition->decRef();
    }
    definition = def;
    definition->setView(this);
}

void UMatrixView::setColumnList(UColumnList* list)
{
    if (!list)
        return;
    if (columns) {
        columns->removeDependent(this);
        columns->decRef();
    }
    columns = list;
    columns->addDependent(this);
    // Called directly, as if the new list had reported a change, to lay the client out for its
    // columns.
    update(columns, 1);
    if (header && header->isTypeOf("UColumnView"))
        static_cast<UColumnView*>(header)->setColumnList(columns);
}

void UMatrixView::setRowScale(UScale* scale)
{
    if (!scale || scale == rowScale)
        return;
    // Unlike setDef() and setColumnList(), this takes a reference of its own, and takes it before
    // the old scale is released.
    scale->incRef();
    scale->addDependent(this);
    rowScale->removeDependent(this);
    rowScale->decRef();
    rowScale = scale;
}

void UMatrixView::setRowCount(int32 count)
{
    if (count < 0 || count == rowCount)
        return;
    CmRef<UMatrixView> keep(this); // the selection below may reach a definition that releases the view
    UMatrixClient* client = getMatrixClient();
    int32 toSelect = -1;
    if (count > 0 && hasStyle(kDefinitionSelects)) {
        if (client->getCurrentRow() < 0 && definition) {
            // The definition is asked directly, because getFirstSelectedRow() stops at the old
            // rowCount.
            for (int32 row = 0; row < count; ++row)
                if (definition->isRowSelected(row)) {
                    client->setCurrentRow(row);
                    break;
                }
            if (client->getCurrentRow() < 0 && hasStyle(kKeepSelection) && rowCount == 0)
                toSelect = 0;
        }
    } else if (count > 0 && hasStyle(kKeepSelection)) {
        // A table filled from empty gets row 0. One that shrinks past its whole selection gets its
        // new last row: with row 8 of 10 selected, a count of 5 selects row 4, while rows 2 and 8
        // selected leave row 2 alone.
        if (rowCount == 0)
            toSelect = 0;
        else if (count < rowCount && getFirstSelectedRow() >= count)
            toSelect = count - 1;
    }
    // The count has to be stored first, since selectRow() turns away rows at or beyond it.
    rowCount = count;
    selection.removeFrom(count);
    if (client->getCurrentRow() >= count)
        client->setCurrentRow(-1);
    if (toSelect >= 0) {
        // Cleared because selectRow(), working on the view's own selection, only fills an empty
        // current row.
        client->setCurrentRow(-1);
        selectRow(toSelect);
    }
    applyClientFrame(true);
    if (getClient())
        getClient()->invalidate();
    deferSignal(1);
}

void UMatrixView::setRowHeight(int32 pixels)
{
    rowScale->setDefaultSize(pixels);
    setScrollUnits(-1, getRowHeight());
    applyClientFrame(true);
    if (getClient())
        getClient()->invalidate();
}

bool UMatrixView::isRowSelected(int32 row) const
{
    if (row < 0)
        return false;
    if (hasStyle(kDefinitionSelects))
        return definition && definition->isRowSelected(row);
    return selection.contains(row);
}

// Out-of-range rows are ignored. When the definition selects, it is handed the row and the view's
// own ranges, anchor and signal are left out; otherwise the ranges are changed first and the
// definition is told afterwards.
void UMatrixView::selectRow(int32 row)
{
    if (row < 0 || row >= rowCount)
        return;
    CmRef<UMatrixView> keep(this); // the definition may release the view
    if (hasStyle(kSingleSelection))
        deselectAll();
    if (hasStyle(kDefinitionSelects)) {
        if (definition)
            definition->selectRow(row);
        return;
    }
    UMatrixClient* client = getMatrixClient();
    // Tested before the row is added: the first selected row becomes the anchor.
    if (selection.isEmpty())
        client->setAnchorRow(row);
    selection.add(row);
    if (definition)
        definition->selectRow(row);
    if (client->getCurrentRow() < 0)
        client->setCurrentRow(row);
    client->redrawRow(row);
    deferSignal(1);
}

void UMatrixView::deselectRow(int32 row)
{
    if (row < 0)
        return;
    CmRef<UMatrixView> keep(this); // the definition may release the view
    if (hasStyle(kDefinitionSelects)) {
        if (definition)
            definition->deselectRow(row);
        return;
    }
    UMatrixClient* client = getMatrixClient();
    selection.remove(row);
    if (client->getCurrentRow() == row)
        client->setCurrentRow(-1);
    if (definition)
        definition->deselectRow(row);
    client->redrawRow(row);
    deferSignal(1);
}

void UMatrixView::selectAll()
{
    CmRef<UMatrixView> keep(this);
    matrix_view::UpdatesSuspended suspended(this);
    if (hasStyle(kSingleSelection)) {
        // Each selection would deselect the others first: the last row alone is what stays.
        if (rowCount > 0 && !(isRowSelected(rowCount - 1) && getFirstSelectedRow() == rowCount - 1))
            selectRow(rowCount - 1);
        return;
    }
    // An own range is skipped whole: with rows 3 to 7 selected, row 3 jumps to 7 and the loop goes
    // on at 8. Rows the definition keeps are tested singly.
    for (int64 row = 0; row < rowCount; ++row) {
        // A range of the own selection is passed at once.
        const int32 selectedUpTo = hasStyle(kDefinitionSelects) ? -1 : selection.endOfRangeAt(int32(row));
        if (selectedUpTo >= 0)
            row = selectedUpTo;
        else if (!isRowSelected(int32(row)))
            selectRow(int32(row));
    }
}

void UMatrixView::deselectAll()
{
    CmRef<UMatrixView> keep(this);
    UMatrixClient* client = getMatrixClient();
    {
        // The walk below goes on from the row after the one just handled, so a definition that
        // keeps a row selected cannot hold it in place; the INT32_MAX test avoids overflow in that
        // step.
        matrix_view::UpdatesSuspended suspended(this);
        // Only the selected rows are visited.
        for (int32 row = getFirstSelectedRow(); row >= 0; row = row < INT32_MAX ? getNextSelectedRow(row + 1) : -1)
            deselectRow(row);
        const int32 current = client->getCurrentRow();
        client->setCurrentRow(-1);
        if (current >= 0)
            client->redrawRow(current);
    }
}

int32 UMatrixView::getFirstSelectedRow() const { return getNextSelectedRow(0); }

// The definition is asked row by row up to rowCount, which can take long on a big table; the own
// ranges answer with one search.
int32 UMatrixView::getNextSelectedRow(int32 from) const
{
    if (hasStyle(kDefinitionSelects)) {
        for (int32 row = std::max(from, 0); row < rowCount; ++row)
            if (isRowSelected(row))
                return row;
        return -1;
    }
    return selection.next(from);
}

int32 UMatrixView::getLastSelectedRow() const
{
    if (hasStyle(kDefinitionSelects)) {
        for (int32 row = rowCount - 1; row >= 0; --row)
            if (isRowSelected(row))
                return row;
        return -1;
    }
    return selection.last();
}

void UMatrixView::moveRows(int32 delta)
{
    if (delta == 0)
        return;
    if (UMatrixClient* client = getMatrixClient())
        client->followRows(delta);
    for (int32* row : keptRows)
        *row = followRow(*row, delta, rowCount);
}

// Content that was `delta` rows further on now stands here, so a row number drops by delta: of 10
// rows moved by 3, row 5 becomes 2 and row 1 becomes -1. A negative row stays as it is, and 64
// bits keep the subtraction from wrapping.
int32 UMatrixView::followRow(int32 row, int32 delta, int32 rows)
{
    if (row < 0)
        return row;
    const int64 moved = int64(row) - delta;
    return moved >= 0 && moved < rows ? int32(moved) : -1;
}

// Stores addresses, not values, so the listed variables must outlive this object. A null view
// makes it do nothing.
UMatrixView::KeptRows::KeptRows(UMatrixView* matrix, std::initializer_list<int32*> rows)
    : view(matrix), count(rows.size())
{
    if (view)
        view->keptRows.insert(view->keptRows.end(), rows.begin(), rows.end());
}

UMatrixView::KeptRows::~KeptRows()
{
    // Takes off the last entries, so standing objects have to end in reverse order of their
    // making, as nested scopes do.
    if (view)
        view->keptRows.resize(view->keptRows.size() - count);
}

int32 UMatrixView::getCurrentRow() const { return getMatrixClient()->getCurrentRow(); }
int32 UMatrixView::getCurrentColumn() const { return getMatrixClient()->getCurrentColumn(); }

void UMatrixView::setCurrentRow(int32 row)
{
    getMatrixClient()->setCurrentRow(row);
    getMatrixClient()->setAnchorRow(row);
}

void UMatrixView::setCurrentColumn(int32 column) { getMatrixClient()->setCurrentColumn(column); }

void UMatrixView::showCurrentRow(int32 columnPosition, int32 row)
{
    getMatrixClient()->scrollCellIntoView(columnPosition, row);
}

void UMatrixView::invalidateRow(int32 row)
{
    if (row == -1) {
        if (getClient())
            getClient()->redrawRect(URect(0, 0, getClient()->getWidth(), getClient()->getHeight()));
    } else if (row >= 0 && row < rowCount) {
        getMatrixClient()->redrawRow(row);
    }
}

bool UMatrixView::getCellAt(const UPoint& where, int32& column, int32& row)
{
    if (!hitTestContent(where))
        return false;
    UPoint p(where);
    getClient()->parentToLocal(p);
    getMatrixClient()->parentToLocal(p);
    URect cell;
    return getMatrixClient()->getCellAt(p, column, row, cell);
}

bool UMatrixView::getCellRect(int32 columnPosition, int32 row, URect& out)
{
    return getMatrixClient()->getCellRect(columnPosition, row, out);
}

void UMatrixView::setEditControl(UView* editor, bool focus) { getMatrixClient()->setEditControl(editor, focus, true); }

UView* UMatrixView::getEditControl() const { return getMatrixClient()->getEditControl(); }

void UMatrixView::editCellText(const URect& cell, const char* text, CmObject* target, int32 tag, uint8 mode)
{
    auto edit = new UTextEdit(cell, 1, text, nullptr, 0);
    UScheme& scheme = matrix_view::schemeOf(*this);
    edit->setFont(scheme.getFont(UScheme::kFontList));
    edit->setBackgroundBrush(UBrush(getMatrixClient()->getColor(UMatrixClient::kBackColor)));
    edit->setAlignment(int8(mode));
    edit->setTarget(target, tag);
    getMatrixClient()->setEditControl(edit, true, true);
}

UBitmap* UMatrixView::makeDragImage()
{
    const int32 first = getFirstSelectedRow();
    if (first < 0)
        return nullptr;
    // The image holds at most kDragImageRows rows: the selected rows are counted only so far.
    int32 selected = 0;
    for (int32 row = first; row >= 0 && selected < kDragImageRows;
         row = row < INT32_MAX ? getNextSelectedRow(row + 1) : -1)
        ++selected;
    const int32 rowHeight = getRowHeight();
    // With rows 18 high, 3 selected rows make an image 54 high and 50 make one of 360.
    const int32 height = rowHeight * std::min<int32>(selected, kDragImageRows);
    auto bitmap = new UDIBitmap(UPoint(getWidth(), height), 32);
    {
        auto offscreen = CmRef<UOffscreen>::adopt(new UOffscreen(bitmap));
        // The port below is closed by its scope before the device is taken away again, and the
        // offscreen lasts until after that.
        setDrawDevice(offscreen);
        {
            UDrawPort port(this);
            port.getTransform() = UTransform2D(UPoint(0, 0));
            port.setClipRect(URect(0, 0, getWidth(), height));
            int32 y = 0;
            for (int32 row = first; row >= 0 && y < height; row = row < INT32_MAX ? getNextSelectedRow(row + 1) : -1) {
                // Only column 0 is requested, with the full width as its cell; without a
                // definition the rows stay undrawn.
                if (definition)
                    definition->drawCell(port, URect(0, y, getWidth(), y + rowHeight), 0, row);
                y += rowHeight;
            }
        }
        setDrawDevice(nullptr);
    }
    return bitmap;
}

void UMatrixView::update(CmObject* subject, int32 changeCode)
{
    if (subject != columns && subject != rowScale) {
        UScrollView::update(subject, changeCode);
        if (definition && changeCode != kChangeDestroyed)
            definition->update(subject, changeCode);
        return;
    }
    UMatrixClient* client = getMatrixClient();
    if (!client)
        return;
    // The definition learns of a changed sort before the client is laid out and repainted, so it
    // can reorder its rows first.
    if (subject == columns && columns->hasFlag(UColumnList::kColumnsSortChanged) && definition)
        definition->update(subject, changeCode);
    UWindow* window = isVisible() ? getWindow() : nullptr;
    bool wasDeferred = true;
    if (window) {
        wasDeferred = window->isDrawingDeferred();
        window->suspendUpdates(true);
    }
    applyClientFrame(true);
    if (hasStyle(kNoBackground)) {
        URect visible;
        if (getVisibleRect(visible))
            invalidateRect(visible);
    } else {
        client->update(subject, changeCode);
    }
    if (window) {
        window->suspendUpdates(wasDeferred);
        // Redrawn at once only if updates were not already suspended before this call; an outer
        // suspension stays in force.
        if (!wasDeferred)
            window->redraw(true);
    }
}

void UMatrixView::setTitle(const char* text)
{
    if (header && columns->getColumnCount() == 1) {
        if (UColumn* column = columns->getVisibleColumn(0))
            column->setTitle(text);
        header->invalidate();
    }
    UScrollView::setTitle(text);
}

bool UMatrixView::sizeChanged(const URect& oldSize)
{
    UScrollView::sizeChanged(oldSize);
    UView* client = getMatrixClient();
    if (!client)
        return true;
    URect wanted;
    calcClientFrame(wanted);
    // Only the extent matters, as calcClientFrame() keeps the present left and top.
    if (wanted.getWidth() != client->getFrame().getWidth() || wanted.getHeight() != client->getFrame().getHeight()) {
        client->setFrame(wanted, true);
        updateScrollBars();
        if (isAttached() && getClient())
            getClient()->redrawRect(URect(0, 0, getClient()->getWidth(), getClient()->getHeight()));
    }
    return true;
}
