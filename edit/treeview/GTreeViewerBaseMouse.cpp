// The tree viewers' selection by the mouse: click, modifier-click, drag and rubber-band selection.
#include "edit/treeview/GTreeViewerBase.h"

#include "core/CmRef.h"
#include "edit/trees/GTreeEntry.h"
#include "edit/trees/GTreeInformer.h"
#include "edit/treeview/GTreeSelection.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URubberBand.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/input/UMousePress.h"

#include <algorithm>
#include <vector>

namespace {

// Set to end a running selection press.
bool trackingEnded = false;

} // namespace

// Without a controller no modifier counts as held, and the press is treated as a plain one.
int32 GTreeViewerBase::pressModifiers()
{
    UController* controller = UController::getInstance();
    return controller ? controller->getModifiers() : 0;
}

bool GTreeViewerBase::onMouseUp(const UPoint&) { return true; }

bool GTreeViewerBase::onMouseEnter(const UPoint&) { return editControl == nullptr; }

// Brings a pressed row up to date when the tree may have changed since the press. The row number
// is what counts: the entry now at that number is taken over together with its rectangle. False
// means that no such row can be found any more.
bool GTreeViewerBase::relocatePressedRow(GTreeRow& row, URect& rect)
{
    // An entry that left its folder (a refill let go of the folder's list) names no parent any more.
    GTreeEntry* parent = row.entry->getParentEntry();
    // Such an entry is kept as it is, and rect is left unchanged.
    if (row.entry->getParent() && (!parent || !parent->isFilled()))
        return true;
    GTreeRow again(row.row, nullptr);
    if (!locateRow(again) || !getEntryRect(again, rect))
        return false;
    row = again;
    return true;
}

// A point above the first row is refused here; one below the last row depends on locateRow. The
// entry in out may be used only after true.
bool GTreeViewerBase::getRowAtPoint(const UPoint& where, GTreeRow& out)
{
    if (where.v < getRowTop(0))
        return false;
    out = GTreeRow(getRowAt(where.v), nullptr);
    return locateRow(out);
}


// The flag is shared by all viewers and reset when a press starts tracking. The loop tests it both
// before and after it processes messages, so a call made by a message handler takes effect in the
// same round.
void GTreeViewerBase::endMouseTracking() { trackingEnded = true; }

// Runs a whole press until the button is let go. The first pass sets the anchor and the starting
// selection; later rounds extend or shrink the range between the anchor and the row under the
// mouse. At the end, true means that the last row handled is not the one pressed, but the early
// exits, such as a press beside the rows, return true too.
bool GTreeViewerBase::trackSelection(const UPoint& where)
{
    GTreeRow start;
    URect rect;
    if (!getRowAtPoint(where, start) || !getEntryRect(start, rect))
        return true;
    if (columns)
        editColumn = getColumnAt(where.h);
    const int32 modifiers = pressModifiers();
    const bool multi = hasViewerOption(kMultiSelect);
    const bool report = (getOptions() & 0x10) != 0;
    // With Ctrl or Meta the press switches one entry on or off and returns before any tracking, so
    // dragging on from there selects nothing. Only an entry that becomes selected is reported.
    if (multi && (modifiers & (UKeyCode::kCtrl | UKeyCode::kMeta))) {
        if (isEntrySelected(start.entry)) {
            deselectRow(start, rect);
        } else {
            selectRow(start, rect, false);
            if (report)
                sendEntrySelected(start.entry);
        }
        return true;
    }
    GTreeSelection* selection = getTreeSelection();
    if (!selection)
        return true;
    CmRef<GTreeViewerBase> hold(this);
    // Without this option only rows at the pressed row's depth join a range, so dragging past an
    // open folder leaves out its children.
    const bool crossLevel = informer && informer->hasOption(GTreeInformer::kCrossLevel);
    const int32 depth = start.depth;
    int32 anchorRow = -1;
    int32 previous = -1;
    int32 row = start.row;
    int32 column = editColumn;
    // Marks, by row number, the rows that were already selected when a press extended the
    // selection. leaves spares them when the range shrinks. After a plain press it stays empty,
    // hence the size test there.
    std::vector<bool> keptBefore;
    auto rowAt = [this](int32 index, GTreeRow& out, URect& r) {
        out = GTreeRow(index, nullptr);
        return index >= 0 && locateRow(out) && getEntryRect(out, r);
    };
    auto joins = [&](int32 index) {
        GTreeRow r;
        URect rr;
        if (rowAt(index, r, rr) && (crossLevel || r.depth == depth) && !isEntrySelected(r.entry))
            selectRow(r, rr, false);
    };
    auto leaves = [&](int32 index) {
        GTreeRow r;
        URect rr;
        if (rowAt(index, r, rr) && isEntrySelected(r.entry) &&
            !(index < int32(keptBefore.size()) && keptBefore[size_t(index)]))
            deselectRow(r, rr);
    };
    bool firstPass = true;
    // The band's right and bottom edges follow the mouse and may pass the press point.
    CmRef<URubberBand> band;
    if (hasViewerOption(kRubberSelect)) {
        band = CmRef<URubberBand>::adopt(new URubberBand(this, URect(where.h, where.v, where.h, where.v), where,
                                                         URubberBand::kCrossEdges | URubberBand::kRightEdge |
                                                             URubberBand::kBottomEdge));
        band->show();
    }
    UPoint mouse = where;
    UController* controller = UController::getInstance();
    UMousePress press(this);
    trackingEnded = false;
    for (;;) {
        // The band is off the screen while rows are drawn or painted, so that hiding it restores them.
        bool drawn = false;
        // Rows are handled only when the mouse has reached another one. As previous starts at -1,
        // the pressed row itself counts as new.
        if (row != previous && row >= 0) {
            if (band)
                band->hide();
            drawn = true;
            GTreeRow r;
            URect rr;
            if (rowAt(row, r, rr)) {
                // In single selection each row that the mouse enters becomes the selected one.
                if (!multi) {
                    selectRow(r, rr, true);
                } else if (firstPass) {
                    // Extends from the first selected entry to the pressed row: with row 2
                    // selected first and a press on row 6, rows 2 to 6 are selected and those
                    // outside are deselected. Rows at another depth count as outside unless
                    // kCrossLevel is set.
                    if (modifiers & 0x1) {
                        GTreeEntry* first = selection->getFirstEntry();
                        const int32 firstRow = getEntryRow(first);
                        if (firstRow >= 0)
                            anchorRow = firstRow;
                        const int32 count = getRowCount();
                        keptBefore.assign(size_t(std::max<int32>(count, 0)), false);
                        const int32 low = std::min(anchorRow, row), high = std::max(anchorRow, row);
                        for (int32 i = 0; i < count; ++i) {
                            GTreeRow each;
                            URect er;
                            if (!rowAt(i, each, er))
                                continue;
                            const bool inRange = i >= low && i <= high && (crossLevel || each.depth == depth);
                            if (inRange) {
                                if (isEntrySelected(each.entry))
                                    keptBefore[size_t(i)] = true;
                                else
                                    selectRow(each, er, false);
                            } else if (isEntrySelected(each.entry)) {
                                deselectRow(each, er);
                            }
                        }
                    } else {
                        anchorRow = row;
                        selectRow(r, rr, true);
                        if (report)
                            sendEntrySelected(r.entry);
                    }
                } else if (anchorRow >= 0) {
                    // Only rows between the previous and the present one are touched, and all of
                    // them, since a quick mouse skips rows. Going down from row 1 to 5 with the
                    // anchor at 3 deselects 1 and 2 and selects 4 and 5.
                    if (row > previous) {
                        for (int32 i = previous; i < row; ++i)
                            if (i < anchorRow)
                                leaves(i);
                        for (int32 i = previous + 1; i <= row; ++i)
                            if (i > anchorRow)
                                joins(i);
                    } else {
                        // The same in the other direction: from row 5 to 1 with the anchor at 3,
                        // rows 5 and 4 leave and 2 and 1 join. The anchor row is never touched.
                        for (int32 i = previous; i > row; --i)
                            if (i > anchorRow)
                                leaves(i);
                        for (int32 i = previous - 1; i >= row; --i)
                            if (i < anchorRow)
                                joins(i);
                    }
                }
            }
            previous = row;
            firstPass = false;
        }
        if (band && !drawn)
            band->track(mouse);
        // The next input, then the row under its place (the release's too) for the next round.
        if (!press.goesOn() || hasViewerOption(kTrackOnce) || !controller || !getWindow() || trackingEnded)
            break;
        // Handlers run here may end the tracking or take the viewer out of its window, so both are
        // tested again before the viewer is used.
        controller->processPendingMessages();
        if (trackingEnded || !getWindow())
            break;
        getMousePosition(mouse);
        GTreeRow now;
        // Beside the rows the last row is kept, and the range stays as it is.
        if (getRowAtPoint(mouse, now))
            row = now.row;
        if (columns) {
            const int32 newColumn = getColumnAt(mouse.h);
            // A sideways move within the current row only changes the edit column, so one redraw
            // is enough. If the row has changed too, it is handled first, in the next round.
            if (newColumn != column && row == previous && now.entry == current) {
                editColumn = column = newColumn;
                if (band)
                    band->hide();
                redrawRow(GTreeRow(row, nullptr), true, false);
            }
        }
        URect visible;
        // Scrolling changes which row lies under the mouse; the next round reads the position anew
        // and extends the range to that row.
        if (getVisibleRect(visible) && !visible.pointInside(mouse)) {
            if (band)
                band->hide();
            scrollPointIntoView(mouse);
        }
    }
    if (band)
        band->hide();
    return previous != start.row;
}
