/*
 * Lists the direct sub-entries of the folder that a tree viewer has open, one row each, and
 * handles drawing, selection, cell editing and input for them. The folder itself belongs to the
 * tree viewer: opening one here means selecting it there, and the change comes back through
 * update(), which calls showOpenFolder(). Rows are not stored; a fresh iterator walks them
 * whenever they are needed. When an entry is refilled, one notice saves selection and position in
 * refillMemory and the next one restores them, since the old sub-entries are gone in between.
 */
#include "edit/treeview/GFolderViewer.h"

#include "core/CmRef.h"
#include "core/FMessage.h"
#include "core/containers/CmArray.h"
#include "app/commands/GAction.h"
#include "edit/selection/GSelection.h"
#include "edit/treeview/GTreeSelection.h"
#include "edit/treeview/GTreeViewer.h"
#include "edit/trees/GTree.h"
#include "edit/trees/GTreeEntry.h"
#include "edit/trees/GTreeInformer.h"
#include "edit/trees/GTreeIterator.h"
#include "ui/controls/handlers/UControl.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/input/UWaitCursor.h"
#include "ui/platform/drawing/UPen.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/views/tables/UColumn.h"
#include "ui/views/tables/UColumnList.h"

#include <algorithm>
#include <memory>
#include <vector>

// The tree viewer may be null; the list then has no informer and no open folder. The shown folder
// starts as null, so the first notice from the tree viewer that finds a folder open fills the
// list.
GFolderViewer::GFolderViewer(const URect& frame, GTreeViewer* viewer)
    : GTreeViewerBase(frame, viewer ? viewer->getInformer() : nullptr, 1), treeViewer(viewer), shownFolder(nullptr)
{
    if (treeViewer) {
        treeViewer->addRef();
        treeViewer->addDependent(this);
    }
    // No cell column is chosen yet; beginRename() takes the tree column in that case.
    editColumn = -1;
    viewerOptions |= kMultiSelect;
}

GFolderViewer::~GFolderViewer()
{
    // Unhooking comes before the release, which may free the tree viewer.
    if (treeViewer) {
        treeViewer->removeDependent(this);
        treeViewer->release();
    }
}

GTreeEntry* GFolderViewer::getOpenFolder() const { return treeViewer ? treeViewer->getOpenFolder() : nullptr; }

//--- Rows and geometry.

GTreeIterator* GFolderViewer::newRowIterator()
{
    // The caller owns the iterator. Without kDescend it stays on the folder's direct sub-entries,
    // and kAskInformer leaves out those the informer hides. Null is returned when there is no
    // folder or no tree, which the loops over it have to check.
    GTreeEntry* folder = getOpenFolder();
    GTree* tree = getTree();
    return folder && tree ? new GTreeIterator(tree, folder, GTreeIterator::kAskInformer) : nullptr;
}

int32 GFolderViewer::textWidth(GTreeEntry* entry)
{
    GTree* tree = getTree();
    const char* name = tree ? tree->getDisplayName(entry) : nullptr;
    return name && informer ? UDrawPort::measureStringWidth(informer->getStyle().getFont(), name) : 0;
}

// At least 1, so that the cell cursor has a column to stand in even without a column list.
int32 GFolderViewer::countColumns() const { return columns ? std::max(columns->countVisibleColumns(), 1) : 1; }

// Turns a position among the visible columns into a column number; columnIndexOf() goes the other
// way.
int32 GFolderViewer::columnAt(int32 index) const
{
    return columns && columns->countVisibleColumns() > 0 ? columns->getVisibleColumnNumber(index) : 0;
}

int32 GFolderViewer::columnIndexOf(int32 column) const
{
    const int32 index = columns ? columns->getVisiblePosition(column) : 0;
    // A column without a visible position counts as the first one, so the cursor moves on from the
    // left edge.
    return std::max(index, 0);
}

bool GFolderViewer::columnExtent(int32 column, int32& left, int32& right) const
{
    return columns && columns->getColumnExtent(column, left, right);
}

bool GFolderViewer::getEntryRect(const GTreeRow& row, URect& out)
{
    const int32 top = getRowTop(row.row);
    int32 left = 0, right = 0;
    // With a known tree column the row's rectangle spans that column's cell up to its right edge.
    // Otherwise it fits the content: an icon of 18 and a name of 60 give 18 + 60 + 4 = 82 past the
    // left margin, and a row without a name has just the icon's width.
    if (columns && informer && columnExtent(informer->getTreeColumn(), left, right)) {
        out.set(leftMargin + left, top, right, top + kRowHeight);
        return true;
    }
    const int32 width = row.entry ? textWidth(row.entry) : 0;
    out.set(leftMargin, top, leftMargin + getIconWidth(row.entry) + (width > 0 ? width + 4 : 0), top + kRowHeight);
    return true;
}

bool GFolderViewer::computeContentSize(URect& out)
{
    GTreeEntry* folder = getOpenFolder();
    if (!folder)
        return false;
    const int32 rows = getRowCount();
    // This comes to 16 for each row plus the top margin twice: 10 rows with a margin of 2 give
    // 164.
    const int32 height = 2 * (topMargin + 8 * rows);
    // Several visible columns set the width themselves; otherwise each row has to be measured to
    // find the widest.
    if (columns && columns->countVisibleColumns() > 1) {
        out.set(0, 0, columns->getVisibleWidth(), height);
        return true;
    }
    int32 width = 0;
    std::unique_ptr<GTreeIterator> it(newRowIterator());
    // The loop reads getCurrent() after next(), because next() returns the entry it has just left.
    for (GTreeEntry* e = it ? it->getCurrent() : nullptr; e; it->next(), e = it->getCurrent())
        width = std::max(width, leftMargin + getIconWidth(e) + textWidth(e) + 4);
    out.set(0, 0, width, height);
    return true;
}

bool GFolderViewer::getSelectionBounds(GSelection*, URect& out)
{
    out = getSelectedRowsBounds(true);
    return true;
}

bool GFolderViewer::sizeChanged(const URect& oldSize)
{
    // The selection band and the focus frame run across the full width, so a new width makes the
    // drawn rows outdated.
    if (oldSize.getWidth() != getWidth())
        invalidate();
    return UView::sizeChanged(oldSize);
}

//--- Drawing.

void GFolderViewer::drawRow(UDrawPort& port, GTreeEntry* entry, int32 top, int32 right, bool noHighlight)
{
    if (!entry || !informer)
        return;
    const GTreeInformerStyle& style = informer->getStyle();
    // The drop target is highlighted like a selected row, but in its own colour, even when it is
    // selected as well.
    const bool selected = !noHighlight && (isEntrySelected(entry) || entry == informer->getDropTarget());
    // This mark is set on the style class and not on one object, so it must be reset at the end of
    // the row. A return added between here and there would leave later drawing in the selected
    // state.
    GTreeInformerStyle::setDrawingSelectedRow(selected);
    if (selected) {
        port.setBrush(UBrush(style.getColor(entry == informer->getDropTarget() ? GTreeInformerStyle::kDropTargetBack
                                                                               : GTreeInformerStyle::kSelectedBack)));
        port.fillRect(URect(0, top, getWidth(), top + kRowHeight));
    }
    GTree* tree = getTree();
    const char* name = tree ? tree->getDisplayName(entry) : nullptr;
    const int32 row = getEntryRow(entry);
    const int32 treeColumn = informer->getTreeColumn();
    const int32 icon = getIconWidth(entry);
    // The icon at the cell's left, then the name after it.
    auto drawIconAt = [&](const URect& cell) {
        if (icon)
            drawIcon(port, UPoint(cell.left, cell.top), entry);
    };
    auto drawName = [&](const URect& cell) {
        port.setFont(style.getFont());
        if (name)
            port.drawStringInRect(name, URect(cell.left + icon, cell.top, cell.right, cell.bottom), 1, 3);
    };
    std::vector<UColumnList::VisibleExtent> shown;
    if (columns)
        columns->collectVisibleExtents(shown);
    // Two layouts follow: with several visible columns each cell is clipped and drawn alone;
    // otherwise icon, name and informer extras share the row.
    if (shown.size() > 1) {
        for (const UColumnList::VisibleExtent& column : shown) {
            const int32 number = column.number;
            // The loop stops at the first column past the right edge, which relies on the extents
            // coming in order from left to right.
            if (column.left > right)
                break;
            URect cell(column.left, top, column.right - 1, top + kRowHeight);
            URect previousClip;
            port.getClipRect(previousClip);
            // The cell's clip is cut with the one already set, so drawing stays inside the update
            // area: a cell from 100 to 199 under a clip from 150 to 400 gives 150 to 199. Every
            // way on to the next column has to put the previous clip back.
            port.setClipRect(URect(std::max(cell.left, previousClip.left), std::max(cell.top, previousClip.top),
                                   std::min(cell.right, previousClip.right), std::min(cell.bottom, previousClip.bottom)));
            // A cell under edit shows the control in place of its content.
            if (drawEditControlInCell(port, entry, number, cell)) {
                port.setClipRect(previousClip);
                continue;
            }
            if (number == treeColumn) {
                URect nameCell(cell.left + leftMargin, cell.top, cell.right, cell.bottom);
                URect textCell(nameCell.left + icon + 3, cell.top, cell.right, cell.bottom);
                drawIconAt(nameCell);
                // The informer is asked just for entries with a data object; when it declines, the
                // plain name is drawn instead.
                if (!entry->getDataObject() || !informer->drawCell(entry, port, textCell, number, row))
                    drawName(nameCell);
            } else {
                informer->drawCell(entry, port, cell, number, row);
            }
            // With several columns the focus frame marks the cell of the edit column, not the
            // whole row.
            if (entry == current && hasFocus() && number == editColumn) {
                port.setPen(UPen(style.getColor(GTreeInformerStyle::kFocusFrame)));
                port.frameRect(cell);
            }
            port.setClipRect(previousClip);
        }
    } else {
        URect cell(leftMargin, top, right, top + kRowHeight);
        drawIconAt(cell);
        drawName(cell);
        if (entry == current && hasFocus()) {
            port.setPen(UPen(style.getColor(GTreeInformerStyle::kFocusFrame)));
            port.frameRect(URect(0, top, getWidth(), top + kRowHeight));
        }
        // Column -1 lets the informer add something behind the name. With a margin of 4, an icon
        // of 18 and a name of 60 this begins at 4 + 18 + 60 + 11 = 93.
        const int32 after = leftMargin + icon + textWidth(entry) + 11;
        informer->drawCell(entry, port, URect(after, top, right, top + kRowHeight), -1, row);
    }
    GTreeInformerStyle::setDrawingSelectedRow(false);
}

bool GFolderViewer::drawEditControlInCell(UDrawPort&, GTreeEntry* entry, int32 column, const URect& cell)
{
    // True means that the cell belongs to the edit control, even if no part of it is visible
    // there, so drawRow() leaves out the normal content. The control belongs to one cell, given by
    // clickRow and editColumn.
    if (!editControl || clickRow < 0 || column != editColumn || getEntryRow(entry) != clickRow)
        return false;
    // As the view draws a child, limited to the cell.
    const URect& frame = editControl->getFrame();
    URect area(frame);
    if (!area.bound(cell))
        return true;
    // The visible part is moved into the control's own coordinates, then into those of its inner
    // area. With a frame starting at 100, a cell at 110 and an inner area at 2, the left edge goes
    // from 110 to 10 and then to 8.
    area.offset(-frame.left, -frame.top);
    editControl->drawBackground(area);
    URect inner(area);
    if (!inner.bound(editControl->getSize()))
        return true;
    inner.offset(-editControl->getSize().left, -editControl->getSize().top);
    editControl->draw(inner);
    return true;
}

void GFolderViewer::draw(const URect& updateRect)
{
    UDrawPort port(this);
    if (informer && !hasViewerOption(kTransparent)) {
        port.setBrush(informer->getStyle().getBackgroundBrush());
        port.fillRect(updateRect);
    }
    if (getOpenFolder()) {
        // Nothing right of the update area needs drawing; drawRow() also uses this edge to stop
        // its column loop.
        const int32 right = std::min(getWidth(), updateRect.right);
        std::unique_ptr<GTreeIterator> it(newRowIterator());
        int32 top = 0;
        for (GTreeEntry* e = it ? it->getCurrent() : nullptr; e; it->next(), e = it->getCurrent(), top += kRowHeight) {
            // Rows follow each other downwards, so the first one below the update area ends the
            // walk, while rows above it are merely counted past.
            if (top > updateRect.bottom)
                break;
            if (top + kRowHeight > updateRect.top)
                drawRow(port, e, top, right, false);
        }
    }
    UView::draw(updateRect);
}

void GFolderViewer::redrawRow(GTreeRow row, bool, bool)
{
    // Callers may know just half of a row and pass -1 or a null entry for the other half;
    // locateRow() completes it. The row is not drawn here, its band is marked for redraw and
    // draw() does the rest.
    if (!locateRow(row))
        return;
    const int32 top = getRowTop(row.row);
    redrawRect(URect(0, top, getWidth(), top + kRowHeight));
}

void GFolderViewer::drawEntry(UDrawPort&, GTreeEntry* entry, bool erase, bool noHighlight)
{
    // The port is not used: the entry's row is redrawn through the view, and an entry without a
    // row is ignored.
    const int32 row = getEntryRow(entry);
    if (row >= 0)
        redrawRow(GTreeRow(row, entry), erase, noHighlight);
}

//--- Selection.

void GFolderViewer::selectRow(const GTreeRow& row, const URect&, bool exclusive)
{
    GTreeSelection* selection = getTreeSelection();
    if (!row.entry || !selection)
        return;
    if (exclusive) {
        // A cursor entry outside the selection still has its focus frame on screen. The cursor is
        // cleared before the redraw, so the row is drawn without the frame.
        if (current && !selection->containsEntry(current)) {
            GTreeEntry* old = current;
            current = nullptr;
            redrawRow(GTreeRow(-1, old), true, false);
        }
        // The row is already the whole selection, so it is left as it is instead of being emptied
        // and filled again.
        if (selection->containsEntry(row.entry) && selection->getCount() == 1) {
            if (isAttached())
                redrawRow(row, true, false);
            return;
        }
        selection->removeAll();
        current = row.entry;
        // Any number of rows may just have lost their highlight, so the whole view is redrawn.
        invalidate();
    }
    if (selection->add(row.entry) && isAttached())
        redrawRow(row, true, false);
}

void GFolderViewer::deselectRow(const GTreeRow& row, const URect&)
{
    GTreeSelection* selection = getTreeSelection();
    // A row that is not selected needs neither a change nor a redraw.
    if (!row.entry || !selection || !selection->containsEntry(row.entry))
        return;
    selection->remove(row.entry);
    if (isAttached())
        redrawRow(row, true, true);
}

void GFolderViewer::selectParentEntry()
{
    if (treeViewer)
        treeViewer->selectParentEntry();
}

GTreeEntry* GFolderViewer::getDropTarget()
{
    GTreeEntry* target = informer ? informer->getDropTarget() : nullptr;
    GTree* tree = getTree();
    // The tree's root is not taken as a target of its own; the drop then goes to the open folder,
    // as it does with no target at all.
    if (target && (!tree || target != tree->getRoot()))
        return target;
    return getOpenFolder();
}

//--- Cell cursor, editing and opening folders.

bool GFolderViewer::editCell(GTreeEntry* entry, int32 column, int32 clickFlags)
{
    // Returns whether the cell took the edit, which moveEditCell() uses to decide if it must go on
    // searching. The informer is asked first; renaming is the fallback and exists in the tree
    // column alone.
    URect rect;
    if (!entry || !informer || !getCellRect(entry, column, rect))
        return false;
    // The target is set before the informer is called, so it is in place if the informer opens an
    // edit during the call.
    setEditTarget(entry, column);
    if (!informer->hasOption(GTreeInformer::kNoClicks) &&
        informer->entryClicked(entry, rect, column, this, clickFlags)) {
        // The row is kept because drawEditControlInCell() needs it to find the cell, and the next
        // mouse press checks it too.
        clickRow = getEntryRow(entry);
        return true;
    }
    if (column != informer->getTreeColumn() || informer->hasOption(GTreeInformer::kNoRename))
        return false;
    // The name starts at the left margin of its cell.
    rect.left += leftMargin;
    return startRename(entry, rect);
}

void GFolderViewer::moveEditCell(int32 direction)
{
    // The range test relies on kLeft being the lowest and kDown the highest direction.
    if (!current || direction < kLeft || direction > kDown)
        return;
    const int32 rows = getRowCount();
    int32 row = getEntryRow(current);
    if (row < 0 || rows <= 0)
        return;
    const int32 count = countColumns();
    const int32 startRow = row, startColumn = columnIndexOf(editColumn);
    int32 column = startColumn;
    // At most one pass over every cell; the cursor stays where it was when none takes the edit.
    for (int32 steps = 0; steps < rows * count; ++steps) {
        // Sideways moves wrap into the neighbouring row: in 5 rows and 3 columns, kRight from row
        // 4, column 2 goes to row 0, column 0.
        switch (direction) {
        case kLeft:
            if (--column < 0) {
                column = count - 1;
                row = row > 0 ? row - 1 : rows - 1;
            }
            break;
        case kRight:
            if (++column >= count) {
                column = 0;
                row = row < rows - 1 ? row + 1 : 0;
            }
            break;
        case kUp:
            row = row > 0 ? row - 1 : rows - 1;
            break;
        case kDown:
            row = row < rows - 1 ? row + 1 : 0;
            break;
        }
        // The search has come round: row and column are set back to where it began, and no edit is
        // opened.
        if (row == startRow && column == startColumn) {
            if (getEntryRow(current) != startRow)
                showRow(GTreeRow(startRow, nullptr), true);
            editColumn = columnAt(startColumn);
            return;
        }
        // The row is shown first because it becomes the current entry, which the edit below works
        // on.
        if (row != getEntryRow(current))
            showRow(GTreeRow(row, nullptr), true);
        editColumn = columnAt(column);
        scrollColumnIntoView(editColumn);
        if (current && editCell(current, editColumn, GTreeInformer::kCellMove))
            return;
    }
}

bool GFolderViewer::onKeyDown(UKeyCode key)
{
    // Without an open edit the base class handles the keys. With one, the keys not used below are
    // refused with false, among them those with a modifier other than Shift.
    if (!editControl)
        return GTreeViewerBase::onKeyDown(key);
    const bool shift = (key.modifiers & UKeyCode::kShift) != 0;
    if (key.modifiers & ~UKeyCode::kShift)
        return false;
    int32 direction = -1;
    switch (key.keyCode) {
    case UKeyCode::kKeyTab: direction = shift ? kLeft : kRight; break;
    case UKeyCode::kKeyLeft: direction = shift ? -1 : kLeft; break;
    case UKeyCode::kKeyRight: direction = shift ? -1 : kRight; break;
    case UKeyCode::kKeyUp: direction = shift ? -1 : kUp; break;
    case UKeyCode::kKeyDown: direction = shift ? -1 : kDown; break;
    case UKeyCode::kKeyReturn:
    case UKeyCode::kKeyEnter:
    case UKeyCode::kKeyEsc: {
        if (shift)
            return false;
        // Closing the edit can set off notices that drop references to this viewer; the hold keeps
        // it alive until the method returns.
        CmRef<GFolderViewer> hold(this);
        // Escape differs from Return in disabling the value first. This has to happen while the
        // control still exists, as the next step gives it up.
        if (key.keyCode == UKeyCode::kKeyEsc)
            if (UValue* value = editControl->getValueObject())
                value->setEnabled(false);
        setEditControl(nullptr);
        return true;
    }
    default: break;
    }
    if (direction < 0)
        return false;
    CmRef<GFolderViewer> hold(this);
    // The edit ends here, not through its posted notice; the cell reached opens the next one.
    const bool switching = hasViewerOption(kEditSwitch);
    setViewerOptions(getViewerOptions() | kEditSwitch);
    setEditControl(nullptr);
    // Ending the edit may have changed the list, so the current entry is checked again.
    if (current) {
        moveEditCell(direction);
        // No other cell takes an edit: it opens again where it was.
        if (!editControl)
            editCell(current, editColumn, GTreeInformer::kCellMove);
    }
    if (!switching)
        setViewerOptions(getViewerOptions() & ~uint32(kEditSwitch));
    return true;
}

void GFolderViewer::moveHorizontally(bool left)
{
    if (editControl || !columns || !current)
        return;
    const int32 count = countColumns();
    int32 index = columnIndexOf(editColumn);
    uint8 synthesised = 0;
    if (left) {
        if (--index < 0) {
            // Moving past the edge wraps to the far column and changes the row too: with 3
            // columns, left from the first goes to the last one in the row above.
            index = count - 1;
            synthesised = UKeyCode::kKeyUp;
        }
    } else if (++index >= count) {
        index = 0;
        synthesised = UKeyCode::kKeyDown;
    }
    const int32 column = columnAt(index);
    // With a single column the position does not change, and just the row move below is left.
    if (column != editColumn) {
        editColumn = column;
        redrawRow(GTreeRow(-1, current), true, false);
        scrollColumnIntoView(editColumn);
    }
    // The row move reuses the base class's handling of the arrow keys, called directly so that it
    // does not pass through this class's onKeyDown().
    if (synthesised)
        GTreeViewerBase::onKeyDown(UKeyCode(0, synthesised, 0));
}

void GFolderViewer::beginRename()
{
    if (!current || editControl || !informer)
        return;
    CmRef<GFolderViewer> hold(this);
    const int32 column = editColumn < 0 ? informer->getTreeColumn() : editColumn;
    // The same path as a click on the cell. When the informer takes no clicks, no edit is tried
    // and a folder is opened instead.
    if (!informer->hasOption(GTreeInformer::kNoClicks) && editCell(current, column, GTreeInformer::kClick))
        return;
    // The attempt to edit can have changed the current entry, hence the new check.
    if (current && current->hasFlag(GTreeEntry::kFolder))
        openFolderEntry(current);
}

void GFolderViewer::openFolderEntry(GTreeEntry* entry)
{
    GTree* tree = getTree();
    if (!entry || !treeViewer || !tree)
        return;
    CmRef<GFolderViewer> hold(this);
    // Expanding and selecting send notices that may drop the entry; the reference keeps it valid
    // to the end.
    CmRef<GTreeEntry> held(entry);
    GTreeEntry* parent = entry->getParentEntry();
    // The parent is expanded only if it has a row in the tree viewer. The new layout must be done
    // before the entry is looked up, as it may have had no row until now.
    if (parent && treeViewer->getEntryRow(parent) >= 0) {
        tree->setExpanded(parent, true);
        treeViewer->sizeToContent(true, true);
        treeViewer->invalidate();
    }
    GTreeRow row(-1, entry);
    URect rect;
    // Selecting the row over there is what opens the folder. An entry the tree viewer has no row
    // for leaves everything as it is.
    if (treeViewer->locateRow(row) && treeViewer->getEntryRect(row, rect)) {
        treeViewer->scrollRowIntoView(row.row);
        treeViewer->selectRow(row, rect, true);
    }
}

//--- Input.

bool GFolderViewer::onMouseDown(const UPoint& where)
{
    // Child views get the press first, among them an open edit control.
    if (UView::onMouseDown(where))
        return true;
    CmRef<GFolderViewer> hold(this);
    // An open edit ends before the press is judged, because ending it can change the rows under
    // the mouse.
    closeEditControl();
    UController* controller = UController::getInstance();
    const int32 modifiers = pressModifiers();
    // With Shift or Ctrl the press changes the selection and does nothing else: no drag, edit or
    // opening.
    if (modifiers & (UKeyCode::kShift | UKeyCode::kCtrl)) {
        trackSelection(where);
        return true;
    }
    GTreeSelection* selection = getTreeSelection();
    if (selection && selection->getCount() == 1 && clickRow >= 0) {
        // The press after a click that the informer took on another row is swallowed.
        const int32 taken = clickRow;
        // Reset before the test, so that at most one press is swallowed for each click taken.
        clickRow = -1;
        if (getEntryRow(selection->getEntries().front()) != taken)
            return true;
    }
    GTreeRow row;
    URect rect;
    if (!getRowAtPoint(where, row) || !getEntryRect(row, rect))
        return true;
    const bool noRename = informer && informer->hasOption(GTreeInformer::kNoRename);
    // Where renaming is off, the name needs no clicks of its own, so the whole rectangle acts like
    // the icon.
    const URect icon = noRename ? rect : URect(rect.left, rect.top, rect.left + getIconWidth(row.entry), rect.bottom);
    const bool onIcon = icon.pointInside(where) || hasViewerOption(kRowClicks);
    const bool wasSelected = isEntrySelected(row.entry);
    if (row.entry->hasFlag(GTreeEntry::kMovable) && informer && !informer->hasOption(GTreeInformer::kNoDrag) && onIcon) {
        // The drag carries the selection, so an unselected row is selected first. A row already
        // selected keeps the others with it, and all of them are dragged.
        if (!wasSelected)
            selectRow(row, rect, true);
        if (controller && controller->isDragStart()) {
            startDrag();
            return true;
        }
    }
    if (trackSelection(where))
        return true;
    const bool doubleClick = controller && controller->isDoubleClick();
    if (hasViewerOption(kNotifyWindow) && doubleClick) {
        notifyWindow(1);
        return true;
    }
    // With no informer to take clicks, just the double click on a folder has a meaning.
    if (!informer || informer->hasOption(GTreeInformer::kNoClicks)) {
        if (doubleClick && row.entry->hasFlag(GTreeEntry::kFolder))
            openFolderEntry(row.entry);
        return true;
    }
    const int32 treeColumn = informer->getTreeColumn();
    int32 column = columns && columns->countVisibleColumns() > 0 ? columns->getColumnNumberAt(where.h) : treeColumn;
    // A press beyond the columns counts as one on the tree column.
    if (column < 0)
        column = treeColumn;
    // With kRowClicks the first press on a row merely selects it; a press on a row already
    // selected may go on to edit.
    const bool renamable = !(hasViewerOption(kRowClicks) && !wasSelected);
    const bool counted = doubleClick && ((column == treeColumn && onIcon) || hasViewerOption(kRowClicks));
    // Tracking the selection may have moved the rows, so row and rectangle are found again before
    // they are used.
    if (!relocatePressedRow(row, rect))
        return true;
    if (row.entry->getDataObject() && (renamable || counted)) {
        URect cell = rect;
        int32 left = 0, right = 0;
        if (columnExtent(column, left, right)) {
            // The same start as the text cell in drawRow(): a column at 0, a margin of 4 and an
            // icon of 18 give 0 + 4 + 18 + 3 = 25.
            cell.left = column == treeColumn ? left + leftMargin + getIconWidth(row.entry) + 3 : left;
            cell.right = right;
        }
        if (clickEntry(row.entry, cell, column, counted ? GTreeInformer::kDoubleClick : GTreeInformer::kClick)) {
            clickRow = row.row;
            return true;
        }
    }
    // A rename needs a single press on the name. Since kRowClicks makes every press count as one
    // on the icon, no rename starts here with that option.
    if (!noRename && !onIcon && renamable && !doubleClick && rect.pointInside(where) && startRename(row.entry, rect))
        return true;
    if (doubleClick && row.entry->hasFlag(GTreeEntry::kFolder))
        openFolderEntry(row.entry);
    return true;
}

int32 GFolderViewer::handleMessage(FMessage& message)
{
    // The message is consumed, with 1 as the answer, just when name, action type, category and
    // action name all match; the rest goes to the base class.
    if (message.isNamed("Interpret"))
        if (GAction* action = cmCast<GAction>(message.getObject("Action")))
            if (action->getCategory() == "Edit" && action->getName() == "Select All") {
                syncSelection(true);
                return 1;
            }
    return GTreeViewerBase::handleMessage(message);
}

//--- Notifications.

GFolderViewer::RefillMemory::~RefillMemory()
{
    // clear() still empties the saved list, so the list is released after it.
    clear();
    if (saved)
        saved->release();
}

CmArray& GFolderViewer::RefillMemory::savedList()
{
    // Made on first use and kept from one refill to the next, as clear() empties it but does not
    // free it.
    if (!saved) {
        saved = new CmArray(0, 10);
        saved->setOwnership(2);
    }
    return *saved;
}

void GFolderViewer::RefillMemory::clear()
{
    // Gives back the reference that rememberBeforeRefill() took on the folder.
    if (folder)
        folder->release();
    folder = nullptr;
    key = 0;
    // Row 0 is a real row, so -1 stands for none, while a key of 0 means that there is no key.
    row = -1;
    pending = false;
    if (saved)
        saved->removeAll();
}

void GFolderViewer::showOpenFolder()
{
    // The selected entries belong to the folder being left, so they go first, without a notice.
    replaceSelectionQuietly();
    current = nullptr;
    editColumn = 0;
    // Set before any signal goes out: update() compares it with the open folder and would
    // otherwise start this method again.
    shownFolder = getOpenFolder();
    bool columnsSet = false;
    if (shownFolder) {
        current = shownFolder->getFirstSubEntry();
        if (columns && informer) {
            // A folder without a data object speaks for itself, so the informer gets an object
            // either way.
            CmObject* object = shownFolder->getDataObject() ? shownFolder->getDataObject() : shownFolder;
            columnsSet = informer->setupColumns(object, columns, 1);
            if (columns->hasFlag(UColumnList::kColumnsSortChanged)) {
                const int16 key = getColumnSortKey();
                // Sorting is skipped when the folder already has this key. After a sort the first
                // sub-entry may be another one, so the cursor is fetched again.
                if (shownFolder->getSortKey() != key) {
                    UWaitCursor busy;
                    shownFolder->setSortKey(key);
                    shownFolder->sortSubEntries();
                    current = shownFolder->getFirstSubEntry();
                }
            }
            // The viewer hears the change at once and redraws from it.
            if (columnsSet)
                columns->signal(1);
        }
    }
    if (isAttached()) {
        sizeToContent(true, true);
        if (!columnsSet)
            invalidate();
    }
    // Tells the viewer's own dependents, such as the title line, that another folder is listed.
    signal(1);
}

void GFolderViewer::sortOpenFolder()
{
    GTreeEntry* folder = getOpenFolder();
    if (!folder || !columns)
        return;
    {
        UWaitCursor busy;
        // A second click on the same column turns the order round, which needs no new sort. A
        // folder with key 0 has no order to turn, so it is sorted.
        if (columns->hasFlag(UColumnList::kColumnsSortToggled) && folder->getSortKey() != 0) {
            folder->reverseSortOrder();
        } else {
            folder->setSortKey(getColumnSortKey());
            folder->sortSubEntries();
        }
    }
    invalidate();
    // The tree viewer shows entries of the same tree and has to follow the new order.
    if (treeViewer)
        treeViewer->invalidate();
}

void GFolderViewer::rememberBeforeRefill(GTreeEntry* entry)
{
    refillMemory.clear();
    // Marks the refill as under way, so that update() sends the next entry notice to
    // restoreAfterRefill().
    refillMemory.pending = true;
    GTreeSelection* selection = getTreeSelection();
    if (selection && selection->getCount() > 0) {
        // The selection is written down while its entries still exist, then emptied.
        if (informer)
            informer->rememberSelection(selection, refillMemory.savedList());
        replaceSelectionQuietly();
    }
    closeEditControl();
    GTreeEntry* folder = getOpenFolder();
    // A folder inside the refilled branch goes with it: the tree viewer then opens another.
    if (folder && (folder == entry || !entry->containsEntry(folder, true))) {
        folder->addRef();
        refillMemory.folder = folder;
    }
    if (current) {
        // Key and row are both taken before the cursor is dropped below, because they are read
        // from the current entry.
        refillMemory.key = informer ? informer->getRefillKey(current) : 0;
        refillMemory.row = getEntryRow(current);
        if (current == entry || entry->containsEntry(current, true))
            current = nullptr;
    }
    // The entry's sub-entries are freed next: the viewer lets go of every one it names.
    if (shownFolder && entry->containsEntry(shownFolder, true))
        shownFolder = nullptr;
    if (editEntry && entry->containsEntry(editEntry, true))
        editEntry = nullptr;
}

void GFolderViewer::restoreAfterRefill(GTreeEntry*, int32 code)
{
    GTreeEntry* folder = refillMemory.folder;
    if (!folder || folder != getOpenFolder()) {
        // The tree viewer opened another folder; this viewer follows once it hears of it.
        refillMemory.clear();
        // With no shown folder, the tree viewer's deferred notice finds a difference in update()
        // and leads to showOpenFolder().
        shownFolder = nullptr;
        current = nullptr;
        replaceSelectionQuietly();
        if (treeViewer)
            treeViewer->deferSignal(1);
        return;
    }
    GTreeSelection* selection = getTreeSelection();
    // Emptying and refilling the selection are bracketed by this object, which is ended by hand
    // once the selection is complete.
    GSelectionQuiet quiet(selection);
    if (selection)
        selection->removeAll();
    // The new rows are laid out before any of them is looked up or scrolled to.
    sizeToContent(true, true);
    current = nullptr;
    if (refillMemory.key && informer)
        current = informer->findRefillEntry(folder, refillMemory.key);
    // The row number serves only when no key was known. If a key was known but its entry is gone,
    // the cursor stays empty instead of landing on whatever now has that row.
    if (!current && !refillMemory.key && refillMemory.row >= 0) {
        GTreeRow row(refillMemory.row, nullptr);
        if (locateRow(row))
            current = row.entry;
    }
    if (selection && informer && refillMemory.saved && refillMemory.saved->getCount() > 0)
        informer->restoreSelection(folder, selection, *refillMemory.saved);
    // If nothing could be selected again, the cursor entry becomes the selection.
    if (selection && current && selection->getCount() == 0)
        selection->add(current);
    // This ends the pending state and releases the folder, so it has to come after the last use of
    // either.
    refillMemory.clear();
    quiet.end();
    if (current)
        scrollRowIntoView(getEntryRow(current));
    if (code & 0x100)
        invalidate();
}

// Sorts notices by their sender, and the order of the tests matters: tree viewer, selection,
// columns, tree, then entries. The base class gets what is left.
void GFolderViewer::update(CmObject* subject, int32 code)
{
    if (!subject) {
        GTreeViewerBase::update(subject, code);
        return;
    }
    if (subject == treeViewer) {
        // The tree viewer also reports changes that leave the open folder as it was; the list is
        // rebuilt only for another folder.
        if (getOpenFolder() != shownFolder)
            showOpenFolder();
        return;
    }
    if (subject == peekSelection()) {
        if (informer)
            informer->selectionChanged(this);
        return;
    }
    if (columns && subject == columns && columns->hasFlag(UColumnList::kColumnsSortChanged)) {
        sortOpenFolder();
        return;
    }
    GTree* tree = getTree();
    // The folder is gone from the tree viewer, so the pointers to it and its entry are dropped.
    // The notice still goes on to the tests below.
    if (tree && subject == tree && shownFolder && !getOpenFolder()) {
        shownFolder = nullptr;
        current = nullptr;
    }
    if (subject->isTypeOf("GTreeEntry")) {
        CmRef<GFolderViewer> hold(this);
        GTreeEntry* entry = static_cast<GTreeEntry*>(subject);
        // A refill gives two notices: the first carries kRefreshing and comes before the
        // sub-entries go, the second finds the pending mark. While it is pending, the notice of
        // any entry counts as that second one.
        if (entry->hasFlag(GTreeEntry::kRefreshing)) {
            rememberBeforeRefill(entry);
            return;
        }
        if (refillMemory.pending) {
            restoreAfterRefill(entry, code);
            return;
        }
        if (entry == shownFolder) {
            // Bit 0x200 drops the selection and the cursor before the layout, bit 0x100 asks for a
            // redraw after it.
            if (code & 0x200) {
                replaceSelectionQuietly();
                current = nullptr;
            }
            sizeToContent(true, true);
            if (code & 0x100)
                invalidate();
            return;
        }
        const int32 row = getEntryRow(entry);
        // Entries without a row here are ignored. One that has moved shifts other rows as well, so
        // the whole view is redrawn; otherwise its own row is enough.
        if (row >= 0 && (code & 0x100)) {
            if (entry->hasFlag(GTreeEntry::kMoved))
                invalidate();
            else
                redrawRow(GTreeRow(row, entry), true, false);
        }
        return;
    }
    GTreeViewerBase::update(subject, code);
}
