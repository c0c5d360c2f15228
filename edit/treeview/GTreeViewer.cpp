/*
 * Shows a tree as rows of equal height with icons, dotted connecting lines and expand boxes, alone
 * or as one column of a column list. Drawing runs from draw or paintRect through drawContent to
 * drawRows, which walks the entries from the root; measuring and hit testing rest on the same row
 * geometry. Input ends in selectRow, hitExpandBox or a rename, which keep current, openFolder and
 * the selection in step. Code that changes expansion calls sizeToContent before it scrolls or
 * invalidates, because row positions have moved. Changes in the tree come back through update,
 * which drops pointers to entries that are gone.
 */
#include "edit/treeview/GTreeViewer.h"

#include "core/CmRef.h"
#include "core/FMessage.h"
#include "edit/selection/GSelection.h"
#include "edit/treeview/GTreeSelection.h"
#include "edit/trees/GTree.h"
#include "edit/trees/GTreeEntry.h"
#include "edit/trees/GTreeInformer.h"
#include "edit/trees/GTreeIterator.h"
#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UWaitCursor.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/drawing/UOffscreen.h"
#include "ui/platform/drawing/UPen.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/views/tables/UColumn.h"
#include "ui/views/tables/UColumnList.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// Gives dotted vertical lines an even start and end whatever strip is being redrawn, so the dots
// of a partial repaint join those already on screen. Example: 37 becomes 36 and 36 stays 36.
int32 evenDown(int32 v) { return (v / 2) * 2; }

} // namespace

GTreeViewer::GTreeViewer(const URect& frame, GTreeInformer* treeInformer, uint32 options)
    : GTreeViewerBase(frame, treeInformer, 0), openFolder(nullptr)
{
    // Bit 0 is stored inverted, bit 2 is dropped and so is everything above bit 16: options 0 are
    // stored as 0x1, and options 0x5 as 0. The tests further down in the constructor read the
    // caller's options, not the stored ones.
    viewerOptions = (options ^ 0x1) & 0x1FFFB;
    if ((options & 0x40) && (options & 0x80))
        leftMargin = topMargin = 0;
    if (options & kTypeAhead)
        setKeySelection(true);
    // Without full expansion the root alone is opened, so that the first level has rows from the
    // start.
    if (GTree* tree = getTree()) {
        if (options & kAllExpanded)
            tree->expandAll(true);
        else
            tree->setExpanded(tree->getRoot(), true);
    }
}

GTreeViewer::~GTreeViewer() {}

//--- Rows and geometry.

GTreeIterator* GTreeViewer::newRowIterator()
{
    // The iterator is allocated for the caller, who has to delete it; a missing tree or root gives
    // null.
    GTree* tree = getTree();
    if (!tree || !tree->getRoot())
        return nullptr;
    // computeContentSize and drawRows choose between the same two masks. The three places must
    // change together, or the rows that are counted, measured and drawn no longer agree.
    auto it = new GTreeIterator(tree, hasViewerOption(kShowLeaves) ? 0x39u : 0x3Au);
    // A hidden root has no row, so row 0 is the entry after it.
    if (hasViewerOption(kHideRoot))
        it->next();
    return it;
}

bool GTreeViewer::isExpandable(GTreeEntry* entry)
{
    // The second argument is the inverse of kShowLeaves, so the answer follows what the viewer
    // displays and not merely what the entry contains.
    GTree* tree = getTree();
    return tree && entry && tree->hasSubEntries(entry, !hasViewerOption(kShowLeaves));
}

int32 GTreeViewer::getIconWidth(GTreeEntry* entry)
{
    // This width is part of the entry's rectangle, the highlight and the measured content, so it
    // must agree with what drawIcon occupies. Zero means that the text starts directly at the
    // row's left edge.
    if (!entry || hasViewerOption(kNoIcons))
        return 0;
    const bool folder = entry->hasSubEntries() || entry->hasFlag(GTreeEntry::kFolder);
    if (CmObject* data = entry->getDataObject()) {
        UBitmap* icon = nullptr;
        // Three outcomes: kIconGiven settles the width, 0 passes the question on to getEntryIcon,
        // and any other answer skips that second question. In the last case, or when no icon is
        // found, a folder still reserves the width and a leaf does not.
        const int32 answer = informer ? informer->getIcon(data, 0, icon) : 0;
        if (answer == GTreeInformer::kIconGiven)
            return kIconWidth;
        if (answer == 0 && informer && informer->getEntryIcon(entry, 0, icon) && icon)
            return kIconWidth;
        return folder ? kIconWidth : 0;
    }
    return folder ? kIconWidth : 0;
}

int32 GTreeViewer::getTreeColumnOffset() const
{
    // Adds up the widths of the visible columns to the left of the tree column. With widths 50,
    // 120 and 80 and the tree in the second, the result is 50; if the tree column is not among the
    // visible ones, the sum of all three, 250, is returned.
    if (!columns || !informer)
        return 0;
    const int32 treeColumn = informer->getTreeColumn();
    int32 offset = 0;
    for (int32 i = 0; i < columns->countVisibleColumns(); ++i) {
        if (columns->getVisibleColumnNumber(i) == treeColumn)
            break;
        offset += columns->getVisibleColumn(i)->width;
    }
    return offset;
}

bool GTreeViewer::getEntryRect(const GTreeRow& row, URect& out)
{
    // The row must already carry its entry, depth and index, which is what locateRow is called for
    // beforehand. The rectangle covers icon and text, not the full row, and its 4 extra pixels
    // match the width that drawEntryCell computes.
    GTree* tree = getTree();
    const char* name = tree && row.entry ? tree->getDisplayName(row.entry) : nullptr;
    if (!name)
        return false;
    const int32 left = getRowLeft(row.depth) + getTreeColumnOffset();
    const int32 top = getRowTop(row.row);
    const int32 width = UDrawPort::measureStringWidth(informer->getStyle().getFont(), name);
    out.set(left, top, left + getIconWidth(row.entry) + width + 4, top + kRowHeight);
    return true;
}

// A box of 9 by 9 pixels left of the row's content. For x 40 and y 32 it is (21, 35, 30, 44); its
// middle column, 25, is x - 15, where the horizontal tree line starts.
URect GTreeViewer::expandBoxOf(int32 x, int32 y) { return URect(x - 19, y + 3, x - 10, y + 12); }

bool GTreeViewer::computeContentSize(URect& out)
{
    // Walks all rows once to find the widest one and their number. This has a side effect: with
    // more than one visible column, the tree column in the shared column list is resized to fit.
    GTree* tree = getTree();
    int32 width = 0;
    int32 rows = 0;
    if (tree && tree->getRoot()) {
        GTreeIterator it(tree, hasViewerOption(kShowLeaves) ? 0x39u : 0x3Au);
        for (GTreeEntry* e = it.getCurrent(); e; it.next(), e = it.getCurrent(), ++rows) {
            const char* name = tree->getDisplayName(e);
            int32 w = getRowLeft(it.getDepth()) + getIconWidth(e);
            if (name)
                w += UDrawPort::measureStringWidth(informer->getStyle().getFont(), name) + 4;
            width = std::max(width, w);
        }
    }
    // The walk starts at the root even when it is hidden, so its row is taken off the count again.
    // Its name has still taken part in the width.
    if (hasViewerOption(kHideRoot) && rows > 0)
        --rows;
    // The height is the top margin twice, above and below, plus 16 pixels a row: margin 2 and 10
    // rows give 2 * (2 + 80) = 164. The 16 is written into this formula, so a different kRowHeight
    // needs a change here too.
    out.set(0, 0, width, 2 * (topMargin + 8 * rows));
    if (columns && columns->countVisibleColumns() > 1) {
        // The tree column takes the measured width first, because getVisibleWidth then adds it up
        // with the other columns.
        columns->setWidth(informer->getTreeColumn(), leftMargin + width);
        out.right = columns->getVisibleWidth();
    }
    return true;
}

bool GTreeViewer::hitTestEntry(const UPoint& where, GTreeEntry*& entry, int32& index)
{
    // Finds the row by height, lets locateRow supply its entry, then demands that the point lies
    // on the icon or text. Empty space beside the name is a miss, and a miss leaves both out
    // arguments as they were.
    GTreeRow row(getRowAt(where.v), nullptr);
    URect rect;
    if (where.v < topMargin || !locateRow(row) || !getEntryRect(row, rect) || !rect.pointInside(where))
        return false;
    entry = row.entry;
    index = row.row;
    return true;
}

//--- Drawing.

void GTreeViewer::draw(const URect& updateRect)
{
    // The port ends with this block, before the base class draws, so the viewer's own drawing is
    // finished by the time UView::draw runs.
    if (informer) {
        UDrawPort port(this);
        drawContent(port, updateRect);
    }
    UView::draw(updateRect);
}

void GTreeViewer::drawContent(UDrawPort& port, const URect& updateRect)
{
    // The order matters: background, then grid lines, then rows, so that highlights and text end
    // up on top. With fewer than two visible columns the full width is drawn as the tree column,
    // whatever the column list says.
    const GTreeInformerStyle& style = informer->getStyle();
    if (!hasViewerOption(kTransparent)) {
        port.setBrush(style.getBackgroundBrush());
        port.fillRect(updateRect);
    }
    drawGridLines(port, updateRect);
    const int32 visibleColumns = columns ? columns->countVisibleColumns() : 0;
    if (visibleColumns < 2) {
        drawRows(port, updateRect, 0, getWidth(), informer->getTreeColumn());
        return;
    }
    int32 left = 0;
    for (int32 i = 0; i < visibleColumns; ++i) {
        const int32 width = columns->getVisibleColumn(i)->width;
        // Columns are laid out from left to right, so once one starts beyond the viewer or the
        // update area the rest do too.
        if (left > getWidth() || left > updateRect.right)
            break;
        // Leaves the column's last pixel to the line from drawGridLines. A column from 0 to 100
        // has its line at 99, and its cells end at 99.
        const int32 right = left + width - (hasViewerOption(kColumnLines) ? 1 : 0);
        if (right >= updateRect.left)
            drawRows(port, updateRect, left, right, columns->getVisibleColumnNumber(i));
        left += width;
    }
}

void GTreeViewer::drawGridLines(UDrawPort& port, const URect& update)
{
    const GTreeInformerStyle& style = informer->getStyle();
    const int32 visibleColumns = columns ? columns->countVisibleColumns() : 0;
    if (hasViewerOption(kColumnLines) && visibleColumns > 1) {
        port.setPen(UPen(style.getColor(GTreeInformerStyle::kGridLines)));
        int32 x = 0;
        // The line after the last column is drawn on request only; otherwise lines appear just
        // between columns.
        const int32 last = hasViewerOption(kLastColumnLine) ? visibleColumns : visibleColumns - 1;
        for (int32 i = 0; i < last; ++i) {
            x += columns->getVisibleColumn(i)->width;
            if (x >= update.left) {
                port.moveTo(UPoint(x - 1, update.top));
                port.lineTo(UPoint(x - 1, update.bottom));
            }
            if (x > update.right)
                break;
        }
    }
    if (hasViewerOption(kRowLines)) {
        port.setPen(UPen(style.getColor(GTreeInformerStyle::kGridLines)));
        // Starts at row 1, as there is no line above the first row, and goes on below the last row
        // to the end of the update area. The rising row top is what ends the loop.
        for (int32 i = 1;; ++i) {
            const int32 y = getRowTop(i);
            if (y > update.bottom)
                break;
            if (y >= update.top) {
                port.moveTo(UPoint(update.right, y));
                port.lineTo(UPoint(update.left, y));
            }
        }
    }
}

bool GTreeViewer::hasShownSibling(GTreeEntry* entry)
{
    // Looks at later siblings alone and applies the same two filters as countBranchRows, so that
    // both agree on which child is the last with a row.
    for (GTreeEntry* s = entry->nextSibling(); s; s = s->nextSibling()) {
        if (informer && !informer->isEntryShown(s))
            continue;
        if (!hasViewerOption(kShowLeaves) && !s->hasFlag(GTreeEntry::kFolder))
            continue;
        return true;
    }
    return false;
}

int32 GTreeViewer::countBranchRows(GTreeEntry* entry, bool lastChildRule)
{
    // Counts the rows below an expanded entry. With lastChildRule the last shown child counts as
    // one row and its own branch is left out, which gives the distance to that child's row, where
    // the vertical line has to end. Example: child A with two rows below it, then child B with
    // three, gives (1 + 2) + 1 = 4. Deeper levels are counted in full, hence false in the
    // recursion.
    if (!entry->isExpanded())
        return 0;
    int32 count = 0;
    for (GTreeEntry* child = entry->getFirstSubEntry(); child; child = child->nextSibling()) {
        if (informer && !informer->isEntryShown(child))
            continue;
        if (!hasViewerOption(kShowLeaves) && !child->hasFlag(GTreeEntry::kFolder))
            continue;
        ++count;
        if (child->hasSubEntries() && !(lastChildRule && !hasShownSibling(child)))
            count += countBranchRows(child, false);
    }
    return count;
}

void GTreeViewer::drawRows(UDrawPort& port, const URect& update, int32 areaLeft, int32 areaRight, int32 column)
{
    // Each call walks from the root, even for a small update area, because an entry above the area
    // can have a vertical line that reaches down into it. Lines are therefore considered for rows
    // whose cells are not drawn.
    std::unique_ptr<GTreeIterator> it(getTree() && getTree()->getRoot()
                                          ? new GTreeIterator(getTree(), hasViewerOption(kShowLeaves) ? 0x39u : 0x3Au)
                                          : nullptr);
    if (!it)
        return;
    const GTreeInformerStyle& style = informer->getStyle();
    UPen linePen(style.getColor(GTreeInformerStyle::kTreeLines));
    linePen.setStyle(UPen::kDotted);
    const bool treeColumn = column == informer->getTreeColumn();
    const bool hiddenRoot = hasViewerOption(kHideRoot);
    // A hidden root is placed one row above the margin with index -1. It still supplies the line
    // joining its children, and the first visible row lands at topMargin with index 0.
    int32 y = topMargin - (hiddenRoot ? kRowHeight : 0);
    int32 index = hiddenRoot ? -1 : 0;
    for (GTreeEntry* entry = it->getCurrent(); entry; it->next(), entry = it->getCurrent()) {
        const int32 depth = it->getDepth();
        const bool isHiddenRoot = hiddenRoot && entry == getTree()->getRoot();
        const int32 bottom = y + kRowHeight;
        int32 x = areaLeft;
        if (treeColumn) {
            x = getRowLeft(depth) + areaLeft;
            if (bottom > update.top && depth > 0) {
                const int32 mid = bottom - 8;
                port.setPen(linePen);
                // The start moves by one pixel with the parity of the height, so that the
                // horizontal dots fit the pattern of the vertical ones: a mid of 40 starts at x -
                // 15, a mid of 41 at x - 14.
                port.moveTo(UPoint((mid & 1) ? x - 14 : x - 15, mid));
                port.lineTo(UPoint(x - 1, mid));
            }
            if (isExpandable(entry)) {
                int32 n = entry->getRowCount();
                // A negative count means not yet computed. The result is stored on the entry, so
                // repainting does not walk the branch again; whatever changes the rows of the
                // branch must make the stored count negative.
                if (n < 0) {
                    n = countBranchRows(entry, true);
                    entry->setRowCount(int16(n));
                }
                if (n > 0) {
                    // The line runs from below the entry's own row, or from the top of the hidden
                    // root's place, to 8 pixels into the row of the last child. Clamping the start
                    // to the update area can leave nothing to draw.
                    const int32 from = evenDown(std::max(isHiddenRoot ? y : bottom, update.top));
                    const int32 to = evenDown(y + kRowHeight * n + 8);
                    if (to > from) {
                        port.setPen(linePen);
                        port.moveTo(UPoint(x + 10, from));
                        port.lineTo(UPoint(x + 10, to));
                    }
                }
                if (bottom > update.top && depth > 0 && !hasViewerOption(kAllExpanded)) {
                    // The box comes after the lines, and its fill covers the stretch of line that
                    // crosses it. The horizontal stroke is drawn for both states; a collapsed
                    // entry gets the vertical one as well and shows a plus.
                    const URect box = expandBoxOf(x, y);
                    port.setBrush(UBrush(style.getColor(GTreeInformerStyle::kExpandBoxFill)));
                    port.fillRect(box);
                    port.setPen(UPen(style.getColor(GTreeInformerStyle::kTreeLines)));
                    port.frameRect(box);
                    port.moveTo(UPoint(box.left + 2, box.top + 4));
                    port.lineTo(UPoint(box.right - 3, box.top + 4));
                    if (!entry->isExpanded()) {
                        port.moveTo(UPoint(box.left + 4, box.top + 2));
                        port.lineTo(UPoint(box.left + 4, box.bottom - 3));
                    }
                }
            }
        }
        if (bottom > update.top && !isHiddenRoot) {
            URect cell(x, y, areaRight, y + kRowHeight);
            // The row's first pixel belongs to the grid line that drawGridLines has already put
            // there.
            if (hasViewerOption(kRowLines))
                cell.top += 1;
            URect previousClip;
            port.getClipRect(previousClip);
            // The cell's clip is narrowed to the clip already set, so a cell cannot paint outside
            // the area being updated. The previous clip is put back after each cell, or the next
            // one would be cut to this one's bounds.
            URect clip(std::max(cell.left, previousClip.left), std::max(cell.top, previousClip.top),
                       std::min(cell.right, previousClip.right), std::min(cell.bottom, previousClip.bottom));
            if (clip.right > clip.left && clip.bottom > clip.top) {
                port.setClipRect(clip);
                if (!treeColumn)
                    informer->drawCell(entry, port, cell, column, index);
                else
                    drawEntryCell(port, cell, entry, false, true);
                port.setClipRect(previousClip);
            }
            // The flag is static and drawEntryCell raises it for a selected row; cleared here, it
            // does not carry over to the next row or to another viewer.
            GTreeInformerStyle::setDrawingSelectedRow(false);
        }
        // Stops a little below the update area. Entries further down cannot reach into it, since
        // their lines run downwards.
        if (bottom - 32 > update.bottom)
            break;
        y += kRowHeight;
        ++index;
    }
}

int32 GTreeViewer::drawEntryCell(UDrawPort& port, const URect& rect, GTreeEntry* entry, bool noHighlight,
                                 bool drawFocus)
{
    // Draws highlight, icon, text and focus frame in that order, and returns the width of icon and
    // text together. An entry without a name still gets its icon.
    GTree* tree = getTree();
    const char* name = tree ? tree->getDisplayName(entry) : nullptr;
    const int32 icon = getIconWidth(entry);
    const GTreeInformerStyle& style = informer->getStyle();
    int32 width = 0;
    if (name) {
        port.setFont(style.getFont());
        width = port.getStringWidth(name) + 4;
        if (!noHighlight) {
            // The drop target's colour wins over the selection's when an entry is both. The fill
            // starts after the icon, so the icon keeps its normal background.
            const bool isDropTarget = entry == informer->getDropTarget();
            if (isEntrySelected(entry) || isDropTarget) {
                GTreeInformerStyle::setDrawingSelectedRow(true);
                port.setBrush(UBrush(style.getColor(isDropTarget ? GTreeInformerStyle::kDropTargetBack
                                                                 : GTreeInformerStyle::kSelectedBack)));
                port.fillRect(URect(rect.left + icon, rect.top, rect.left + icon + width + 1, rect.top + kRowHeight));
            } else {
                GTreeInformerStyle::setDrawingSelectedRow(false);
            }
        }
        port.setFont(style.getFont());
    }
    if (icon)
        drawIcon(port, UPoint(rect.left, rect.top), entry);
    if (name)
        port.drawStringInRect(name, URect(rect.left + icon, rect.top, rect.right, rect.top + kRowHeight), 1, 3);
    if (drawFocus && entry == current && icon + width > 0 && hasFocus()) {
        port.setPen(UPen(style.getColor(GTreeInformerStyle::kFocusFrame)));
        port.frameRect(URect(rect.left + icon, rect.top, rect.left + icon + width + 1, rect.top + kRowHeight));
    }
    return icon + width;
}

void GTreeViewer::paintRect(const URect& rect, bool defer)
{
    // Two ways to paint: a transparent or deferred viewer invalidates and leaves the drawing to
    // the window, as drawContent lays no background of its own when transparent; otherwise the
    // area is drawn at once through an offscreen. The defer argument has an effect in the first
    // way only.
    if (isDrawingDeferred() || hasViewerOption(kTransparent)) {
        invalidateRect(rect);
        if (!isDrawingDeferred() && !defer)
            if (UWindow* window = getWindow())
                window->redraw(true);
        return;
    }
    if (!getWindow())
        return;
    if (!informer)
        return;
    // The offscreen copies to the screen when its port closes; children (an edit control) draw over it.
    {
        UDrawPort port(this, new UOffscreen(this, rect), nullptr, 0);
        drawContent(port, rect);
    }
    UView::draw(rect);
}

bool GTreeViewer::redrawRect(const URect& rect)
{
    if (!isVisible())
        return true;
    paintRect(rect, false);
    return true;
}

void GTreeViewer::redrawRow(GTreeRow row, bool, bool defer)
{
    if (!locateRow(row))
        return;
    URect visible;
    if (!getVisibleRect(visible))
        return;
    const int32 top = getRowTop(row.row);
    // The strip spans the visible width, so all columns of the row are repainted, and it is cut to
    // the visible height. A row scrolled out of view gives an empty strip and no painting.
    URect rect(visible.left, std::max(visible.top, top), visible.right, std::min(visible.bottom, top + kRowHeight));
    if (rect.bottom > rect.top)
        paintRect(rect, defer);
}

void GTreeViewer::drawEntry(UDrawPort&, GTreeEntry* entry, bool, bool)
{
    GTreeRow row(-1, entry);
    URect rect;
    if (!entry || !locateRow(row) || !getEntryRect(row, rect))
        return;
    // One pixel is added on either side because the highlight and the focus frame reach one pixel
    // past the entry's rectangle on the right.
    paintRect(URect(rect.left - 1, rect.top, rect.right + 1, rect.bottom), false);
}

void GTreeViewer::onFocusGained()
{
    if (current && !hasViewerOption(kEditSwitch) && !isDrawingDeferred()) {
        UDrawPort port(this);
        drawEntry(port, current, true, false);
    }
    GTreeViewerBase::onFocusGained();
}

void GTreeViewer::onFocusLost()
{
    if (current && !hasViewerOption(kEditSwitch) && isVisible()) {
        // drawEntryCell frames the entry that equals current, so current is cleared while the
        // entry is painted again and its frame disappears. It must be restored before the base
        // class is called.
        GTreeEntry* keep = current;
        current = nullptr;
        UDrawPort port(this);
        drawEntry(port, keep, true, false);
        current = keep;
    }
    GTreeViewerBase::onFocusLost();
}

//--- Expansion and the open folder.

void GTreeViewer::setOpenFolder(GTreeEntry* entry)
{
    GTree* tree = getTree();
    // The kOpen flag follows openFolder: the former folder loses it before the new one gets it.
    // Sub-entries are filled before the flag is set, and calling this with the folder already open
    // fills them again.
    if (openFolder && openFolder != entry)
        openFolder->setFlag(GTreeEntry::kOpen, false);
    openFolder = entry;
    if (openFolder && tree) {
        tree->fillSubEntries(openFolder);
        openFolder->setFlag(GTreeEntry::kOpen, true);
    }
}

void GTreeViewer::expandAncestors(GTreeEntry* entry)
{
    GTree* tree = getTree();
    // The path is collected from the parent upwards and then walked backwards, so expansion starts
    // at the root and each entry's parent is already open. For root, A, B and the entry itself,
    // the order is root, A, B; the entry is not expanded.
    std::vector<GTreeEntry*> path;
    for (GTreeEntry* e = entry ? entry->getParentEntry() : nullptr; e; e = e->getParentEntry())
        path.push_back(e);
    for (auto it = path.rbegin(); it != path.rend(); ++it)
        if (!(*it)->isExpanded())
            tree->setExpanded(*it, true);
}

void GTreeViewer::toggleExpanded()
{
    GTree* tree = getTree();
    // The root stays as it is here, and so does everything in a viewer that keeps all entries
    // expanded. Size and picture are renewed only if the tree reports a change.
    if (!tree || hasViewerOption(kAllExpanded) || !current || current == tree->getRoot())
        return;
    if (tree->setExpanded(current, !current->isExpanded())) {
        sizeToContent(true, true);
        invalidate();
    }
}

void GTreeViewer::expandAll(bool expand)
{
    if (GTree* tree = getTree()) {
        // There is no resizing here: the signal goes out from the tree, and update does that work
        // when it is told of the tree.
        tree->expandAll(expand);
        tree->signal(1);
    }
}

void GTreeViewer::showEntryRow(GTreeEntry* entry, bool collapseOldPath, bool scroll)
{
    GTree* tree = getTree();
    if (!tree || entry == current)
        return;
    if (!entry) {
        if (openFolder == current)
            setOpenFolder(nullptr);
        current = nullptr;
        return;
    }
    // The old path is closed before expandAncestors opens the new one, so ancestors shared by both
    // end up open. The loop condition stops short of the root, which is not collapsed.
    if (collapseOldPath && !hasViewerOption(kAllExpanded) && current)
        for (GTreeEntry* e = current->getParentEntry(); e && e->getParentEntry(); e = e->getParentEntry())
            tree->setExpanded(e, false);
    current = entry;
    setOpenFolder(entry->hasFlag(GTreeEntry::kFolder) ? entry : entry->getParentEntry());
    expandAncestors(entry);
    replaceSelectionQuietly(entry);
    deferSignal(1);
    if (isAttached() && scroll) {
        // The content must have its new size before the row is scrolled to, since expanding may
        // have added rows above or below it.
        sizeToContent(true, true);
        scrollRowIntoView(getEntryRow(entry));
        invalidate();
    }
}

void GTreeViewer::showEntry(GTreeEntry* entry, bool keepOldPath)
{
    GTree* tree = getTree();
    if (!tree || !entry || (entry == openFolder && !keepOldPath))
        return;
    // Closes the path above the former open folder, where showEntryRow goes by current instead.
    // The folder is released first, so that its kOpen flag is cleared before its ancestors
    // collapse.
    if (!keepOldPath && openFolder) {
        GTreeEntry* old = openFolder;
        setOpenFolder(nullptr);
        for (GTreeEntry* e = old->getParentEntry(); e && e->getParentEntry(); e = e->getParentEntry())
            tree->setExpanded(e, false);
    }
    // The entry becomes the open folder itself, whether or not it carries the folder flag;
    // showEntryRow would take the parent of a leaf.
    setOpenFolder(entry);
    expandAncestors(entry);
    current = entry;
    replaceSelectionQuietly(entry);
    deferSignal(1);
    if (isAttached()) {
        sizeToContent(true, true);
        scrollRowIntoView(getEntryRow(entry));
        invalidate();
    }
}

//--- Selection.

void GTreeViewer::selectRow(const GTreeRow& row, const URect& rect, bool exclusive)
{
    GTreeEntry* entry = row.entry;
    GTreeSelection* selection = getTreeSelection();
    if (!entry || !selection)
        return;
    // Adding needs a current entry and, unless the informer allows selections across levels, the
    // same parent as that entry. If this fails, the click replaces the selection instead. Adding
    // leaves current where it is.
    bool adding = current && !exclusive;
    if (adding && !(informer && informer->hasOption(GTreeInformer::kCrossLevel)))
        adding = entry->getParentEntry() == current->getParentEntry();
    if (adding) {
        selection->add(entry);
        if (!rect.isEmpty() && isAttached())
            paintRect(URect(rect.left, rect.top, rect.right + 1, rect.bottom), false);
        return;
    }
    // A click on the entry that is already current and selected only reduces a larger selection to
    // that entry; with a single one there is nothing to do.
    if (entry == current && selection->containsEntry(entry)) {
        if (selection->getCount() > 1) {
            replaceSelectionQuietly(entry);
            invalidate();
        }
        return;
    }
    UWindow* window = getWindow();
    // The earlier state is remembered and put back at the end, so a caller who had already
    // suspended updates keeps them suspended and no redraw is forced on it.
    const bool wasDeferred = window && window->isDrawingDeferred();
    if (window)
        window->suspendUpdates(true);
    GSelectionQuiet quiet(selection);
    selection->removeAll();
    current = nullptr;
    // Selecting a folder also opens it, which may have to fill its sub-entries, hence the wait
    // cursor. Selecting a leaf leaves the open folder alone.
    if (entry->hasFlag(GTreeEntry::kFolder)) {
        UWaitCursor busy;
        setOpenFolder(entry);
        current = openFolder;
    } else {
        current = entry;
    }
    selection->add(entry);
    invalidate();
    quiet.end();
    if (window) {
        window->suspendUpdates(wasDeferred);
        if (!wasDeferred)
            window->redraw(true);
    }
}

void GTreeViewer::deselectRow(const GTreeRow& row, const URect& rect)
{
    GTreeSelection* selection = getTreeSelection();
    // Repaints only when the entry was really removed; an empty rectangle means that the caller
    // wants no painting.
    if (!selection || !selection->remove(row.entry) || rect.isEmpty())
        return;
    paintRect(URect(rect.left, rect.top, rect.right + 1, rect.bottom), false);
}

void GTreeViewer::syncSelection(bool all)
{
    GTree* tree = getTree();
    GTreeSelection* selection = getTreeSelection();
    // The base class handles everything except selecting all within one level, which the rest of
    // this method does.
    if (!all || !tree || !selection || (informer && informer->hasOption(GTreeInformer::kCrossLevel))) {
        GTreeViewerBase::syncSelection(all);
        return;
    }
    GTreeEntry* first = selection->getFirstEntry();
    if (!first)
        return;
    GTreeEntry* folder = nullptr;
    // The first selected entry decides the level. If it has a data object, its siblings are added
    // and the selection stays. If not, it gives way to its own children, being expanded first when
    // necessary, and the first child shown becomes current. With neither parent nor sub-entries
    // nothing changes.
    if (first->getDataObject()) {
        folder = first->getParentEntry();
        if (!folder)
            return;
    } else {
        if (!first->hasSubEntries())
            return;
        current = nullptr;
        selection->removeAll();
        if (!first->isExpanded()) {
            tree->setExpanded(first, true);
            sizeToContent(true, true);
        }
        folder = first;
    }
    for (GTreeEntry* child = folder->getFirstSubEntry(); child; child = child->nextSibling()) {
        if (informer && !informer->isEntryShown(child))
            continue;
        if (!hasViewerOption(kShowLeaves) && !child->hasFlag(GTreeEntry::kFolder))
            continue;
        selection->add(child);
        if (!current)
            current = child;
    }
    invalidate();
}

//--- Input.

void GTreeViewer::moveHorizontally(bool left)
{
    GTree* tree = getTree();
    if (!tree || !current)
        return;
    // Left closes an open entry and otherwise goes to its parent; right opens a closed one and
    // otherwise acts as the down key. Repeated presses thus walk out of or into a branch.
    if (left) {
        if (current->isExpanded() && !hasViewerOption(kAllExpanded))
            toggleExpanded();
        else
            selectParentEntry();
        return;
    }
    if (!current->isExpanded() && isExpandable(current))
        toggleExpanded();
    else
        onKeyDown(UKeyCode(0, UKeyCode::kKeyDown, 0));
}

void GTreeViewer::selectParentEntry()
{
    GTreeEntry* parent = current ? current->getParentEntry() : nullptr;
    if (!parent)
        return;
    GTreeRow row(-1, parent);
    URect rect;
    if (!locateRow(row) || !getEntryRect(row, rect))
        return;
    scrollRowIntoView(row.row);
    selectRow(row, rect, true);
}

void GTreeViewer::beginRename()
{
    // Tries the informer's click first, then a rename, and toggles the expansion if neither takes
    // it. With kNoClicks the informer is not asked and the entry is toggled at once.
    if (!informer || !current)
        return;
    if (informer->hasOption(GTreeInformer::kNoClicks)) {
        toggleExpanded();
        return;
    }
    URect rect;
    getCellRect(current, 0, rect);
    if (clickEntry(current, rect, 0, GTreeInformer::kClick))
        return;
    if (!informer->hasOption(GTreeInformer::kNoRename) && startRename(current, rect))
        return;
    toggleExpanded();
}

bool GTreeViewer::hitExpandBox(const UPoint* where, const GTreeRow& row)
{
    GTree* tree = getTree();
    // Entries at depth 0 have no box, just as drawRows draws none for them. The conditions here
    // must match the drawing, or a click would work where nothing is visible.
    if (!tree || !row.entry || row.depth == 0 || hasViewerOption(kAllExpanded) || !isExpandable(row.entry))
        return false;
    URect box = expandBoxOf(getRowLeft(row.depth), getRowTop(row.row));
    const int32 offset = getTreeColumnOffset();
    // The target is 2 pixels larger on each side than the drawn box and shifted to the tree
    // column: the box (21, 35, 30, 44) with offset 50 becomes (69, 33, 82, 46). A null point skips
    // the position test.
    box.set(box.left - 2 + offset, box.top - 2, box.right + 2 + offset, box.bottom + 2);
    if (where && !box.pointInside(*where))
        return false;
    if (informer && informer->expandClicked(row.entry))
        return true;
    GTreeEntry* entry = row.entry;
    // Collapsing would hide the current entry, so the collapsing entry takes over as current, open
    // folder and selection before its branch closes.
    if (entry->isExpanded() && current && entry->containsEntry(current, true)) {
        GSelection* selection = getSelection();
        selection->removeAll();
        current = entry;
        setOpenFolder(entry);
        selection->add(entry);
        signal(1);
    }
    std::optional<UWaitCursor> busy;
    // An entry to be opened without sub-entries may still have to fetch them, so the wait cursor
    // is shown; it lasts until the method returns.
    if (!entry->isExpanded() && !entry->hasSubEntries())
        busy.emplace();
    tree->setExpanded(entry, !entry->isExpanded());
    sizeToContent(true, true);
    invalidate();
    return true;
}

bool GTreeViewer::hitTestExpandBox(const UPoint& where)
{
    GTreeRow row;
    return getRowAtPoint(where, row) && hitExpandBox(&where, row);
}

bool GTreeViewer::onMouseDown(const UPoint& where)
{
    if (UView::onMouseDown(where))
        return true;
    // The reference keeps the viewer alive to the end of the method, as clicks, drags and
    // notifications run other code that may release it.
    CmRef<GTreeViewer> hold(this);
    GTree* tree = getTree();
    if (!tree || !informer)
        return false;
    setEditControl(nullptr);
    const int32 modifiers = pressModifiers();
    if (hasViewerOption(kMultiSelect) && (modifiers & 0x5)) {
        trackSelection(where);
        return true;
    }
    GTreeRow row;
    URect rect;
    if (!getRowAtPoint(where, row) || !getEntryRect(row, rect)) {
        current = nullptr;
        syncSelection(false);
        return false;
    }
    // The expand box is tested before any selecting, so opening or closing a branch does not
    // select the pressed row.
    if (hitExpandBox(&where, row))
        return true;
    int32 column = columns ? getColumnAt(where.h) : 0;
    const int32 treeColumn = informer->getTreeColumn();
    URect textRect(rect.left + getIconWidth(row.entry), rect.top, rect.right, rect.bottom);
    UController* controller = UController::getInstance();
    if (informer->isSelectable(column)) {
        // Taken before the press changes anything. A rename needs a row that was selected
        // beforehand, so the first click selects and a later one edits.
        const bool wasSelected = isEntrySelected(row.entry);
        if (row.entry->hasFlag(GTreeEntry::kMovable) && !informer->hasOption(GTreeInformer::kNoDrag) &&
            (rect.pointInside(where) || hasViewerOption(kRowClicks))) {
            // An unselected entry is selected before the drag test, so that the drag starts with
            // the pressed entry in the selection.
            if (!wasSelected)
                selectRow(row, rect, true);
            if (controller && controller->isDragStart()) {
                startDrag();
                return true;
            }
        }
        if (!isEntrySelected(row.entry) && trackSelection(where))
            return true;
        // Selecting may have moved or removed rows, so row and rectangle are determined again, and
        // the text rectangle is rebuilt from them. The press ends here when the row can no longer
        // be found.
        if (!relocatePressedRow(row, rect))
            return true;
        textRect.set(rect.left + getIconWidth(row.entry), rect.top, rect.right, rect.bottom);
        const bool doubleClick = controller && controller->isDoubleClick();
        if (hasViewerOption(kNotifyWindow) && doubleClick) {
            notifyWindow(1);
            return true;
        }
        if (!informer->hasOption(GTreeInformer::kNoClicks) &&
            (column != treeColumn || doubleClick)) {
            // The informer receives the extent of the whole pressed column; without a column list
            // it is the entry's own rectangle.
            int32 left = rect.left, right = rect.right;
            if (columns)
                columns->getColumnExtent(column, left, right);
            // A double click in the tree column toggles the entry only if the informer did not
            // take it and the entry is still current.
            if (!clickEntry(row.entry, URect(left, rect.top, right, rect.bottom), column,
                            doubleClick ? GTreeInformer::kDoubleClick : GTreeInformer::kClick) &&
                doubleClick && row.entry == current && column == treeColumn)
                toggleExpanded();
            return true;
        }
        if (informer->hasOption(GTreeInformer::kNoClicks) && doubleClick && row.entry == current &&
            column == treeColumn) {
            toggleExpanded();
            return true;
        }
        if (wasSelected && !informer->hasOption(GTreeInformer::kNoRename) && textRect.pointInside(where) &&
            !doubleClick)
            return startRename(row.entry, rect);
        // Reducing a multiple selection to the pressed row waits until this point, because the
        // press could have begun a drag of all selected rows.
        if (wasSelected && hasViewerOption(kMultiSelect))
            selectRow(row, rect, true);
    }
    return true;
}

bool GTreeViewer::onMouseMove(const UPoint& where)
{
    if (hasViewerOption(kMouseOver) && informer) {
        GTreeRow row;
        if (getRowAtPoint(where, row))
            informer->mouseOverEntry(row.entry, row.row, columns ? getColumnAt(where.h) : -1);
        else
            informer->mouseOverEntry(nullptr, -1, -1);
    }
    // The move is reported as not handled while an edit control is open.
    return editControl == nullptr;
}

bool GTreeViewer::onMouseLeave(const UPoint&)
{
    if (hasViewerOption(kMouseOver) && informer)
        informer->mouseOverEntry(nullptr, -1, -1);
    return true;
}

int32 GTreeViewer::handleMessage(FMessage& message) { return GTreeViewerBase::handleMessage(message); }

//--- Notifications.

void GTreeViewer::update(CmObject* subject, int32 code)
{
    GTree* tree = getTree();
    // A change of the whole tree: the entries the viewer still names are looked up by address in
    // one walk, without touching those that may be gone.
    if (tree && subject == tree) {
        CmRef<GTreeViewer> hold(this);
        bool openFound = false, currentFound = false;
        GTreeSelection* selection = getTreeSelection();
        // The selected entries that the tree no longer holds: each found entry leaves the set at once.
        std::unordered_set<GTreeEntry*> remaining;
        if (selection)
            remaining.insert(selection->getEntries().begin(), selection->getEntries().end());
        GTreeIterator it(tree, GTreeIterator::kAll);
        for (GTreeEntry* e = it.getCurrent(); e; it.next(), e = it.getCurrent()) {
            openFound = openFound || e == openFolder;
            currentFound = currentFound || e == current;
            if (!remaining.empty())
                remaining.erase(e);
        }
        // Assigned directly, not through setOpenFolder, which would write the kOpen flag into an
        // entry the tree no longer holds.
        if (!openFound)
            openFolder = nullptr;
        if (!currentFound)
            current = nullptr;
        if (!remaining.empty())
            replaceSelectionQuietly();
        if (isAttached()) {
            sizeToContent(true, true);
            invalidate();
        }
        // Finds the highest collapsed ancestor, the nearest entry above current that still has a
        // row. With A and B both collapsed in the path root, A, B, C and C current, shown becomes
        // B, then A, and A is selected.
        if (current) {
            GTreeEntry* shown = current;
            for (GTreeEntry* e = current; e && e->getParentEntry(); e = e->getParentEntry())
                if (!e->getParentEntry()->isExpanded())
                    shown = e->getParentEntry();
            if (shown != current)
                showEntryRow(shown, false, true);
        }
        return;
    }
    if (subject && subject->isTypeOf("GTreeEntry")) {
        GTreeEntry* entry = static_cast<GTreeEntry*>(subject);
        if (entry->hasFlag(GTreeEntry::kRefreshing)) {
            // The entry's sub-entries are freed next: the viewer lets go of every one it names.
            setEditControl(nullptr);
            if (openFolder && (openFolder == entry || entry->containsEntry(openFolder, true))) {
                if (openFolder != entry)
                    setOpenFolder(nullptr);
                // Remembers the entry until a later notification arrives without kRefreshing; it
                // then becomes current and open folder again. An open folder that is the entry
                // itself stays open, one below it is released.
                nextCurrent = entry;
            }
            if (nextCurrent && entry->containsEntry(nextCurrent, true))
                nextCurrent = entry;
            if (current && (current == entry || entry->containsEntry(current, true)))
                current = nullptr;
            if (editEntry && entry->containsEntry(editEntry, true))
                editEntry = nullptr;
            GTreeSelection* selection = getTreeSelection();
            // Collecting the branch first allows one hash lookup for each selected entry, instead
            // of a climb through its parents.
            if (selection && selection->getCount() > 0 && entry->hasSubEntries()) {
                // The entries below it, gathered in one walk, leave the selection in one pass.
                std::unordered_set<const GTreeEntry*> below;
                GTreeIterator walk(tree, entry, GTreeIterator::kAll);
                for (GTreeEntry* e = walk.getCurrent(); e; walk.next(), e = walk.getCurrent())
                    below.insert(e);
                selection->removeEntriesWhere([&](GTreeEntry* e) { return below.count(e) != 0; });
            }
            return;
        }
        if (nextCurrent) {
            // The local reference holds the entry while the folder is opened and the selection
            // replaced.
            CmRef<GTreeEntry> next(std::move(nextCurrent));
            current = next;
            setOpenFolder(next);
            replaceSelectionQuietly(next);
        }
        // The hidden root has no row to locate, so it is dealt with before locateRow, by size and
        // a full repaint.
        if (hasViewerOption(kHideRoot) && entry == tree->getRoot()) {
            sizeToContent(true, true);
            if (code & 0x100)
                invalidate();
            return;
        }
        GTreeRow row(-1, entry);
        if (!locateRow(row))
            return;
        const bool refilled = entry->hasFlag(GTreeEntry::kFolder) && (code & 0x200);
        if (refilled)
            sizeToContent(true, true);
        if (code & 0x100) {
            // A refilled or moved entry shifts the rows below it, so everything is repainted; any
            // other change stays within its own row.
            if (refilled || entry->hasFlag(GTreeEntry::kMoved))
                invalidate();
            else
                redrawRow(row, true, false);
        }
        return;
    }
    GTreeViewerBase::update(subject, code);
}

//--- Drag and drop and renaming.

GTreeEntry* GTreeViewer::getDropTarget() { return informer ? informer->getDropTarget() : nullptr; }

int32 GTreeViewer::getNameEditRight(const URect& frame)
{
    // The edit field reaches at least 5 pixels past the name and further if there is room: to the
    // end of column 0, or to the visible edge without several columns. A frame ending at 120 gives
    // 125; a column ending at 200 gives 200, one ending at 110 leaves 125.
    int32 right = frame.right + 5;
    if (columns && columns->countVisibleColumns() > 1) {
        int32 left = 0, columnRight = 0;
        if (columns->getColumnExtent(0, left, columnRight))
            right = std::max(right, columnRight);
    } else {
        URect visible;
        if (getVisibleRect(visible))
            right = std::max(right, visible.right);
    }
    return right;
}

