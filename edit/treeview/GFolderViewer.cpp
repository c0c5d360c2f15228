#include "edit/treeview/GFolderViewer.h"

#include "core/CmRef.h"
#include "core/FMessage.h"
#include "app/commands/GAction.h"
#include "edit/selection/GSelection.h"
#include "edit/treeview/GTreeSelection.h"
#include "edit/treeview/GTreeViewer.h"
#include "edit/trees/GTree.h"
#include "edit/trees/GTreeEntry.h"
#include "edit/trees/GTreeInformer.h"
#include "edit/trees/GTreeIterator.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/drawing/UPen.h"
#include "ui/platform/drawing/URect.h"
#include "ui/views/tables/UColumnList.h"

#include <algorithm>
#include <memory>
#include <vector>

GFolderViewer::GFolderViewer(const URect& frame, GTreeViewer* viewer)
    : GTreeViewerBase(frame, viewer ? viewer->getInformer() : nullptr, 1), treeViewer(viewer), shownFolder(nullptr)
{
    if (treeViewer) {
        treeViewer->addRef();
        treeViewer->addDependent(this);
    }
    editColumn = -1;
    viewerOptions |= kMultiSelect;
}

GFolderViewer::~GFolderViewer()
{
    if (treeViewer) {
        treeViewer->removeDependent(this);
        treeViewer->release();
    }
}

GTreeEntry* GFolderViewer::getOpenFolder() const { return treeViewer ? treeViewer->getOpenFolder() : nullptr; }

//--- Rows and geometry.

GTreeIterator* GFolderViewer::newRowIterator()
{
    GTreeEntry* folder = getOpenFolder();
    GTree* tree = getTree();
    return folder && tree ? new GTreeIterator(tree, folder, GTreeIterator::kAskInformer) : nullptr;
}

int32 GFolderViewer::getRowCount()
{
    std::unique_ptr<GTreeIterator> it(newRowIterator());
    int32 count = 0;
    for (GTreeEntry* e = it ? it->getCurrent() : nullptr; e; it->next(), e = it->getCurrent())
        ++count;
    return count;
}

int32 GFolderViewer::iconWidth() const { return hasViewerOption(kNoIcons) ? 0 : kIconWidth; }

int32 GFolderViewer::textWidth(GTreeEntry* entry)
{
    GTree* tree = getTree();
    const char* name = tree ? tree->getDisplayName(entry) : nullptr;
    return name && informer ? UDrawPort::measureStringWidth(informer->getStyle().getFont(), name) : 0;
}

int32 GFolderViewer::countColumns() const { return columns ? std::max(columns->countVisibleColumns(), 1) : 1; }

int32 GFolderViewer::columnAt(int32 index) const
{
    return columns && columns->countVisibleColumns() > 0 ? columns->getVisibleColumnNumber(index) : 0;
}

int32 GFolderViewer::columnIndexOf(int32 column) const
{
    const int32 index = columns ? columns->getVisiblePosition(column) : 0;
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
    if (columns && informer && columnExtent(informer->getTreeColumn(), left, right)) {
        out.set(leftMargin + left, top, right, top + kRowHeight);
        return true;
    }
    const int32 width = row.entry ? textWidth(row.entry) : 0;
    out.set(leftMargin, top, leftMargin + iconWidth() + (width > 0 ? width + 4 : 0), top + kRowHeight);
    return true;
}

bool GFolderViewer::computeContentSize(URect& out)
{
    GTreeEntry* folder = getOpenFolder();
    if (!folder)
        return false;
    const int32 rows = getRowCount();
    const int32 height = 2 * (topMargin + 8 * rows);
    if (columns && columns->countVisibleColumns() > 1) {
        out.set(0, 0, columns->getVisibleWidth(), height);
        return true;
    }
    int32 width = 0;
    std::unique_ptr<GTreeIterator> it(newRowIterator());
    for (GTreeEntry* e = it ? it->getCurrent() : nullptr; e; it->next(), e = it->getCurrent())
        width = std::max(width, leftMargin + iconWidth() + textWidth(e) + 4);
    out.set(0, 0, width, height);
    return true;
}

bool GFolderViewer::getSelectionBounds(GSelection*, URect& out)
{
    out.set(0, 0, 0, 0);
    bool any = false;
    if (GTreeSelection* selection = getTreeSelection())
        for (GTreeEntry* entry : selection->getEntries()) {
            const int32 row = getEntryRow(entry);
            if (row < 0)
                continue;
            URect r(0, getRowTop(row), getWidth(), getRowTop(row) + kRowHeight);
            if (!any)
                out = r;
            else
                out.set(std::min(out.left, r.left), std::min(out.top, r.top), std::max(out.right, r.right),
                        std::max(out.bottom, r.bottom));
            any = true;
        }
    return true;
}

bool GFolderViewer::sizeChanged(const URect& oldSize)
{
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
    const bool selected = !noHighlight && (isEntrySelected(entry) || entry == informer->getDropTarget());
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
    auto drawName = [&](const URect& cell) {
        port.setFont(style.getFont());
        if (name)
            port.drawStringInRect(name, URect(cell.left + iconWidth(), cell.top, cell.right, cell.bottom), 1, 3);
    };
    if (columns && columns->countVisibleColumns() > 1) {
        for (int32 i = 0; i < columns->countVisibleColumns(); ++i) {
            const int32 number = columns->getVisibleColumnNumber(i);
            int32 left = 0, columnRight = 0;
            if (!columns->getColumnExtent(number, left, columnRight) || left > right)
                break;
            URect cell(left, top, columnRight - 1, top + kRowHeight);
            if (number == treeColumn) {
                URect nameCell(cell.left + leftMargin, cell.top, cell.right, cell.bottom);
                URect textCell(nameCell.left + iconWidth() + 3, cell.top, cell.right, cell.bottom);
                if (!entry->getDataObject() || !informer->drawCell(entry, port, textCell, number, row))
                    drawName(nameCell);
            } else {
                informer->drawCell(entry, port, cell, number, row);
            }
            if (entry == current && hasFocus() && number == editColumn) {
                port.setPen(UPen(style.getColor(GTreeInformerStyle::kFocusFrame)));
                port.frameRect(cell);
            }
        }
    } else {
        URect cell(leftMargin, top, right, top + kRowHeight);
        drawName(cell);
        if (entry == current && hasFocus()) {
            port.setPen(UPen(style.getColor(GTreeInformerStyle::kFocusFrame)));
            port.frameRect(URect(0, top, getWidth(), top + kRowHeight));
        }
        const int32 after = leftMargin + iconWidth() + textWidth(entry) + 11;
        informer->drawCell(entry, port, URect(after, top, right, top + kRowHeight), -1, row);
    }
    GTreeInformerStyle::setDrawingSelectedRow(false);
}

void GFolderViewer::draw(const URect& updateRect)
{
    UDrawPort port(this);
    if (informer && !hasViewerOption(kTransparent)) {
        port.setBrush(informer->getStyle().getBackgroundBrush());
        port.fillRect(updateRect);
    }
    if (getOpenFolder()) {
        const int32 right = std::min(getWidth(), updateRect.right);
        std::unique_ptr<GTreeIterator> it(newRowIterator());
        int32 top = 0;
        for (GTreeEntry* e = it ? it->getCurrent() : nullptr; e; it->next(), e = it->getCurrent(), top += kRowHeight) {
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
    if (!locateRow(row))
        return;
    const int32 top = getRowTop(row.row);
    redrawRect(URect(0, top, getWidth(), top + kRowHeight));
}

void GFolderViewer::drawEntry(UDrawPort&, GTreeEntry* entry, bool erase, bool noHighlight)
{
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
        if (current && !selection->containsEntry(current)) {
            GTreeEntry* old = current;
            current = nullptr;
            redrawRow(GTreeRow(-1, old), true, false);
        }
        if (selection->containsEntry(row.entry) && selection->getCount() == 1) {
            if (isAttached())
                redrawRow(row, true, false);
            return;
        }
        selection->removeAll();
        current = row.entry;
        invalidate();
    }
    if (selection->add(row.entry) && isAttached())
        redrawRow(row, true, false);
}

void GFolderViewer::deselectRow(const GTreeRow& row, const URect&)
{
    GTreeSelection* selection = getTreeSelection();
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
    if (target && (!tree || target != tree->getRoot()))
        return target;
    return getOpenFolder();
}

//--- Cell cursor, editing and opening folders.

bool GFolderViewer::editCell(GTreeEntry* entry, int32 column, int32 clickFlags)
{
    if (!entry || !informer || informer->hasOption(GTreeInformer::kNoClicks))
        return false;
    const int32 row = getEntryRow(entry);
    URect rect;
    if (row < 0 || !getEntryRectOfRow(row, rect))
        return false;
    int32 left = 0, right = 0;
    if (columnExtent(column, left, right)) {
        rect.left = left;
        rect.right = right;
    }
    editEntry = entry;
    editColumn = column;
    editState = -1;
    if (informer->entryClicked(entry, rect, column, this, clickFlags)) {
        clickRow = row;
        return true;
    }
    return false;
}

void GFolderViewer::moveEditCell(int32 direction)
{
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
        if (row == startRow && column == startColumn) {
            if (getEntryRow(current) != startRow)
                showRow(GTreeRow(startRow, nullptr), true);
            editColumn = columnAt(startColumn);
            return;
        }
        if (row != getEntryRow(current))
            showRow(GTreeRow(row, nullptr), true);
        editColumn = columnAt(column);
        scrollColumnIntoView(editColumn);
        if (current && editCell(current, editColumn, GTreeInformer::kCellMove))
            return;
    }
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
            index = count - 1;
            synthesised = UKeyCode::kKeyUp;
        }
    } else if (++index >= count) {
        index = 0;
        synthesised = UKeyCode::kKeyDown;
    }
    const int32 column = columnAt(index);
    if (column != editColumn) {
        editColumn = column;
        redrawRow(GTreeRow(-1, current), true, false);
        scrollColumnIntoView(editColumn);
    }
    if (synthesised)
        GTreeViewerBase::onKeyDown(UKeyCode(0, synthesised, 0));
}

void GFolderViewer::beginRename()
{
    if (!current || editControl)
        return;
    CmRef<GFolderViewer> hold(this);
    if (informer && !informer->hasOption(GTreeInformer::kNoClicks) && editCell(current, editColumn, 0))
        return;
    if (current->hasFlag(GTreeEntry::kFolder))
        openFolderEntry(current);
}

void GFolderViewer::openFolderEntry(GTreeEntry* entry)
{
    GTree* tree = getTree();
    if (!entry || !treeViewer || !tree)
        return;
    CmRef<GFolderViewer> hold(this);
    CmRef<GTreeEntry> held(entry);
    GTreeEntry* parent = entry->getParentEntry();
    if (parent && treeViewer->getEntryRow(parent) >= 0) {
        tree->setExpanded(parent, true);
        treeViewer->sizeToContent(true, true);
        treeViewer->invalidate();
    }
    GTreeRow row(-1, entry);
    URect rect;
    if (treeViewer->locateRow(row) && treeViewer->getEntryRect(row, rect)) {
        treeViewer->scrollRowIntoView(row.row);
        treeViewer->selectRow(row, rect, true);
    }
}

//--- Input.

bool GFolderViewer::onMouseDown(const UPoint& where)
{
    if (UView::onMouseDown(where))
        return true;
    CmRef<GFolderViewer> hold(this);
    closeEditControl();
    UController* controller = UController::getInstance();
    const int32 modifiers = controller ? controller->getModifiers() : 0;
    if (modifiers & (UKeyCode::kShift | UKeyCode::kCtrl)) {
        GTreeRow row(getRowAt(where.v), nullptr);
        URect rect;
        if (locateRow(row) && getEntryRect(row, rect)) {
            if (isEntrySelected(row.entry))
                deselectRow(row, rect);
            else
                selectRow(row, rect, false);
        }
        return true;
    }
    GTreeSelection* selection = getTreeSelection();
    if (selection && selection->getCount() == 1 && clickRow >= 0) {
        const int32 taken = clickRow;
        clickRow = -1;
        if (getEntryRow(selection->getEntries().front()) != taken)
            return true;
    }
    GTreeRow row(getRowAt(where.v), nullptr);
    URect rect;
    if (where.v < 0 || !locateRow(row) || !getEntryRect(row, rect))
        return true;
    URect icon(rect.left, rect.top, rect.left + iconWidth(), rect.bottom);
    const bool onIcon = icon.pointInside(where) || hasViewerOption(kRowClicks);
    const bool wasSelected = isEntrySelected(row.entry);
    if (!wasSelected)
        selectRow(row, rect, true);
    const bool doubleClick = controller && controller->isDoubleClick();
    if (hasViewerOption(kNotifyWindow) && doubleClick) {
        notifyWindow(1);
        return true;
    }
    if (informer && !informer->hasOption(GTreeInformer::kNoClicks) && row.entry->getDataObject()) {
        const int32 column = columns && columns->countVisibleColumns() > 0 ? columns->getColumnNumberAt(where.h) : informer->getTreeColumn();
        const bool renamable = !(hasViewerOption(kRowClicks) && !wasSelected);
        const bool counted = doubleClick && ((column == informer->getTreeColumn() && onIcon) || hasViewerOption(kRowClicks));
        if ((renamable && wasSelected) || counted)
            if (editCell(row.entry, column < 0 ? informer->getTreeColumn() : column, counted ? 1 : 0))
                return true;
    }
    if (doubleClick && row.entry->hasFlag(GTreeEntry::kFolder))
        openFolderEntry(row.entry);
    return true;
}

int32 GFolderViewer::handleMessage(FMessage& message)
{
    if (message.isNamed("Interpret"))
        if (GAction* action = cmCast<GAction>(message.getObject("Action")))
            if (action->getCategory() == "Edit" && action->getName() == "Select All") {
                syncSelection(true);
                return 1;
            }
    return GTreeViewerBase::handleMessage(message);
}

//--- Notifications.

void GFolderViewer::showOpenFolder()
{
    GTreeSelection* selection = getTreeSelection();
    if (selection) {
        selection->setSignalling(false);
        selection->removeAll();
        selection->setSignalling(true);
    }
    current = nullptr;
    editColumn = 0;
    shownFolder = getOpenFolder();
    bool columnsSet = false;
    if (shownFolder) {
        current = shownFolder->getFirstSubEntry();
        if (columns && informer) {
            CmObject* object = shownFolder->getDataObject() ? shownFolder->getDataObject() : shownFolder;
            columnsSet = informer->setupColumns(object, columns, 1);
            if (columnsSet)
                columns->signal(1);
        }
    }
    if (isAttached()) {
        sizeToContent(true, true);
        if (!columnsSet)
            invalidate();
    }
    signal(1);
}

void GFolderViewer::update(CmObject* subject, int32 code)
{
    if (subject && subject == treeViewer) {
        if (getOpenFolder() != shownFolder)
            showOpenFolder();
        return;
    }
    // The entry's sub-entries are freed next: the viewer lets go of every one it names.
    auto changing = subject && subject->isTypeOf("GTreeEntry") ? static_cast<GTreeEntry*>(subject) : nullptr;
    if (changing && changing->hasFlag(GTreeEntry::kChangePending)) {
        if (shownFolder && changing->containsEntry(shownFolder, true))
            shownFolder = nullptr;
        if (current && changing->containsEntry(current, true))
            current = nullptr;
        if (editEntry && changing->containsEntry(editEntry, true))
            editEntry = nullptr;
        if (GTreeSelection* selection = getTreeSelection()) {
            const std::vector<GTreeEntry*> entries = selection->getEntries();
            for (GTreeEntry* e : entries)
                if (changing->containsEntry(e, true))
                    selection->remove(e);
        }
    }
    GTree* tree = getTree();
    if (subject && tree && subject == tree && shownFolder && !getOpenFolder()) {
        shownFolder = nullptr;
        current = nullptr;
    }
    GTreeViewerBase::update(subject, code);
}
