/*
 * Arranges a container's children as a stacked row or column, as wrapped lines, in equal shares or
 * as aligned cells. URowColumnLayout computes and sets the frames, and URowColumn starts it when
 * children or sizes change. URowColumn also remembers in placed and flowed where the last pass
 * ended, so that the next can go on from there. Reports to childChanged reduce how much of that
 * memory still counts, and forgetPlacement discards it. During a pass, watch and layingOut tell
 * the frames it sets itself from changes that come from elsewhere.
 */
#include "ui/views/layout/URowColumn.h"

#include "core/containers/CmArray.h"
#include "ui/views/layout/UViewChildChanges.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

//------------------------------------------------------------------------------------------------------------
// The layout record
//------------------------------------------------------------------------------------------------------------

void URowColumnLayout::layout(UView& c)
{
    if (c.countChildren() == 0 || suspended)
        return;
    // The order of these tests is the precedence of the modes when several flags are set: flow,
    // distribute, align cells, and plain stacking when none of them is. Hiding overflow takes
    // effect only together with flow or stacking.
    if (has(kFlow)) {
        flow(c);
        if (has(kHideOverflow))
            hideOverflow(c);
        return;
    }
    if (has(kDistribute)) {
        distribute(c);
        return;
    }
    if (has(kAlignCells)) {
        alignCells(c);
        return;
    }
    stack(c);
}

void URowColumnLayout::distribute(UView& c)
{
    const bool row = has(kHorizontal);
    const int32 count = c.countChildren();
    URect inner;
    c.getLocalRect(inner).inset(marginH, marginV);
    // The step stays fractional and each edge is cut to a whole number by itself, so rounding does
    // not pile up and neighbours share an edge. An inner width of 10 with margin 0 and 4 children
    // gives a step of 2.5 and edges at 0, 2, 5, 7 and 10.
    const double step = double(row ? inner.getWidth() : inner.getHeight()) / count;
    for (int32 i = 0; i < count; ++i) {
        URect cell(inner);
        if (row) {
            cell.left = int32(marginH + i * step);
            cell.right = int32(marginH + (i + 1) * step);
        } else {
            cell.top = int32(marginV + i * step);
            cell.bottom = int32(marginV + (i + 1) * step);
        }
        c.getChild(i)->setFrame(cell, true);
    }
}

void URowColumnLayout::stack(UView& c)
{
    Stacked beforeLast;
    const Stacked end = stackFrom(c, 0, stackStart(), beforeLast);
    // The common edge is known only once the whole stacking is done, hence this second walk. In a
    // row it is the lowest bottom, in a column the rightmost right edge.
    if (has(kSameCross)) {
        const bool row = has(kHorizontal);
        for (int32 i = 0; i < c.countChildren(); ++i) {
            UView* child = c.getChild(i);
            URect r(child->getFrame());
            if (row)
                r.bottom = end.largestBottom;
            else
                r.right = end.largestRight;
            child->setFrame(r, true);
        }
    }
    if (has(kHideOverflow)) {
        hideOverflow(c);
        return;
    }
    fitStacked(c, end);
}

// Stacks the children from index `from` on, continuing at `start`, and returns the state after the
// last one. beforeLast receives the state in which the last visited child was met, so that its
// removal can be undone without a new walk. With a watch, states[i] keeps the state before child
// i, which lets a later pass resume there.
URowColumnLayout::Stacked URowColumnLayout::stackFrom(UView& c, int32 from, Stacked start, Stacked& beforeLast,
                                                      StackWatch* watch)
{
    const bool row = has(kHorizontal);
    Stacked at = start;
    beforeLast = start;
    // Entries before `from` still hold and stay; the rest is cut off and pushed anew, which keeps
    // the index in states equal to the child's index.
    if (watch && watch->states)
        watch->states->resize(size_t(std::max(from, 0)));
    for (int32 i = from; i < c.countChildren(); ++i) {
        beforeLast = at;
        if (watch && watch->states)
            watch->states->push_back(at);
        UView* child = c.getChild(i);
        URect r(child->getFrame());
        // An empty child takes neither room nor spacing. Its state was pushed above all the same,
        // otherwise the later indexes in states would slip.
        if (r.isEmpty())
            continue;
        if (row) {
            r.offset(at.position - r.left, marginV - r.top);
            // With a cell size the next child starts a fixed distance on, whatever this one
            // measures: cell size 50, spacing 5 and margin 0 put the children at 0, 55 and 110. A
            // negative cell size means that the child's own far edge counts.
            at.position = cellSize >= 0 ? r.left + cellSize + spacingH : r.right + spacingH;
        } else {
            r.offset(marginH - r.left, at.position - r.top);
            at.position = cellSize >= 0 ? r.top + cellSize + spacingV : r.bottom + spacingV;
        }
        at.largestRight = std::max(at.largestRight, r.right);
        at.largestBottom = std::max(at.largestBottom, r.bottom);
        // While the child is named here, childChanged ignores reports about it. The name is
        // cleared right after setFrame, so that later changes to the same child count again.
        if (watch)
            watch->placing = child;
        child->setFrame(r, true);
        if (watch) {
            watch->placing = nullptr;
            // A child may end up with another frame than the one asked for. The positions after it
            // then do not match what is on the view, and the caller must not resume from them.
            watch->exact = watch->exact && child->getFrame() == r;
        }
    }
    return at;
}

void URowColumnLayout::fitStacked(UView& c, const Stacked& end)
{
    // The largest edges already contain the leading margin, so only the trailing one is added. In
    // a row with margin 10, spacing 5 and widths 30 and 40 the last child ends at 85, and the
    // container becomes 95 wide.
    URect next(c.getFrame());
    next.right = next.left + end.largestRight + marginH;
    next.bottom = next.top + end.largestBottom + marginV;
    resizeContainer(c, next, has(kSuspendAttach));
}

// Sets the container's frame through its parent if it has one, so that the parent can react to the
// new size. Suspending keeps the children where the layout has just put them while the size
// changes. The former flag is put back instead of being cleared, because the container may have
// been suspended before the call.
void URowColumnLayout::resizeContainer(UView& c, const URect& next, bool suspendAttach)
{
    const bool wasSuspended = c.hasFlag(UView::kLayoutSuspended);
    if (suspendAttach)
        c.setLayoutSuspended(true);
    if (UView* parent = c.getParent())
        parent->resizeChild(&c, next, true);
    else
        c.setFrame(next, true);
    if (suspendAttach)
        c.setLayoutSuspended(wasSuspended);
}

void URowColumnLayout::flow(UView& c)
{
    if (c.countChildren() == 0 || suspended)
        return;
    // In this mode kHorizontal means that a line fills downward and the next line starts to its
    // right; without the flag lines fill to the right and wrap downward.
    const bool downward = has(kHorizontal);
    const int32 availableWidth = c.getWidth() - 2 * marginH;
    const int32 availableHeight = c.getHeight() - 2 * marginV;
    const URect& first = c.getChild(0)->getFrame();
    // The distance between lines comes from the cell size or from the first child alone, and it is
    // read before any child moves. Larger children further on do not widen their line.
    const int32 lineExtent = cellSize != -1 ? cellSize : (downward ? first.getWidth() : first.getHeight());
    int32 x = marginH;
    int32 y = marginV;
    for (int32 i = 0; i < c.countChildren(); ++i) {
        UView* child = c.getChild(i);
        URect r(child->getFrame());
        flowOne(r, x, y, lineExtent, availableWidth, availableHeight);
        child->setFrame(r, true);
    }
}

// Places one frame at the running position and moves that position on. URowColumnLayout::flow and
// URowColumn::flowChildren share it, so a resumed flow gives the same places as a full one.
void URowColumnLayout::flowOne(URect& r, int32& x, int32& y, int32 lineExtent, int32 availableWidth,
                               int32 availableHeight) const
{
    if (has(kHorizontal)) {
        // A frame at the start of a line is placed even when it is too tall; wrapping it would
        // only leave an empty line behind.
        if (y == marginV || y + r.getHeight() <= availableHeight) {
            r.offset(x - r.left, y - r.top);
            y += r.getHeight() + spacingV;
        } else {
            x += spacingH + lineExtent;
            r.offset(x - r.left, marginV - r.top);
            y = marginV + r.getHeight() + spacingV;
        }
    } else {
        // With 100 available, margin 0, spacing 5 and children 40 wide, x runs 0, 45, 90. The
        // third child would reach 130, so it opens a new line at x 0 and leaves x at 45.
        if (x == marginH || x + r.getWidth() <= availableWidth) {
            r.offset(x - r.left, y - r.top);
            x += r.getWidth() + spacingH;
        } else {
            y += spacingV + lineExtent;
            r.offset(marginH - r.left, y - r.top);
            x = marginH + r.getWidth() + spacingH;
        }
    }
}

void URowColumnLayout::hideOverflow(UView& c, int32 from)
{
    if (c.countChildren() == 0 || suspended)
        return;
    const bool row = has(kHorizontal);
    const int32 limit = row ? c.getWidth() - marginH : c.getHeight() - marginV;
    const URect& first = c.getChild(0)->getFrame();
    const int32 firstNear = row ? first.left : first.top;
    // The edge compared against is still that of child 0 when `from` skips the first children, so
    // a partial walk judges the rest as a full one would.
    for (int32 i = std::max(from, 0); i < c.countChildren(); ++i) {
        UView* child = c.getChild(i);
        const URect& r = child->getFrame();
        const int32 nearEdge = row ? r.left : r.top;
        const int32 farEdge = row ? r.right : r.bottom;
        bool overflows = false;
        // Children no farther out than the first one stay shown even if they do not fit, unless
        // kHideFirst is set. This keeps a container that is too small from going blank.
        if (nearEdge > firstNear || has(kHideFirst))
            overflows = (cellSize >= 0 ? nearEdge + cellSize : farEdge) > limit;
        if (overflows)
            child->hide();
        else if (!child->hasFlag(UView::kVisible))
            child->show();
    }
}

// Treats each child that is a URowColumn as a line and gives the cells at the same index in all
// lines one common extent. The first walk collects the largest extents, the second sets them.
// Lines with extents 20, 50 and 30, 10, 40 give 30, 50 and 40. Other children are passed over, and
// each line is measured along its own direction.
void URowColumnLayout::alignCells(UView& c)
{
    if (c.countChildren() == 0 || suspended)
        return;
    std::vector<int32> largest;
    for (int32 i = 0; i < c.countChildren(); ++i) {
        UView* line = c.getChild(i);
        if (!line->isTypeOf("URowColumn"))
            continue;
        const bool row = static_cast<URowColumn*>(line)->getLayout().has(kHorizontal);
        for (int32 k = 0; k < line->countChildren(); ++k) {
            const URect& r = line->getChild(k)->getFrame();
            const int32 extent = row ? r.getWidth() : r.getHeight();
            // k starts at 0 for each line and grows by one, so an index not seen before equals the
            // vector's size and push_back puts it in the right place.
            if (k >= int32(largest.size()))
                largest.push_back(extent);
            else
                largest[k] = std::max(largest[k], extent);
        }
    }
    for (int32 i = 0; i < c.countChildren(); ++i) {
        UView* line = c.getChild(i);
        if (!line->isTypeOf("URowColumn"))
            continue;
        const bool row = static_cast<URowColumn*>(line)->getLayout().has(kHorizontal);
        for (int32 k = 0; k < line->countChildren(); ++k) {
            UView* cell = line->getChild(k);
            URect r(cell->getFrame());
            if (row)
                r.right = r.left + largest[k];
            else
                r.bottom = r.top + largest[k];
            cell->setFrame(r, true);
        }
    }
}

void URowColumnLayout::sizeToFit(UView& c, int32 dx, int32 dy)
{
    if (c.countChildren() == 0 || suspended)
        return;
    if (!has(kFlow)) {
        // The qualified call is needed: URowColumn overrides sizeToFit to come here, so a virtual
        // call would recurse without end.
        c.UView::sizeToFit(dx + marginH, dy + marginV);
        return;
    }
    int32 largestRight = 0;
    int32 largestBottom = 0;
    for (int32 i = 0; i < c.countChildren(); ++i) {
        UView* child = c.getChild(i);
        // Hidden children are shown first, because the container is about to take a size that
        // holds them all.
        if (!child->hasFlag(UView::kVisible))
            child->show();
        largestRight = std::max(largestRight, child->getFrame().right);
        largestBottom = std::max(largestBottom, child->getFrame().bottom);
    }
    URect next(c.getFrame());
    // Only the extent across the lines is fitted. The other one decides where lines wrap, and
    // changing it would make the measured edges wrong.
    if (has(kHorizontal))
        next.right = next.left + largestRight + marginH;
    else
        next.bottom = next.top + largestBottom + marginV;
    resizeContainer(c, next, true);
}

// Lays out again only where the new size matters. Shares depend on the size as a whole, wrapping
// on the extent a line fills, and hiding on the extent along the stack. Plain stacking does not
// depend on the container's size, so nothing happens for it. As sizeToFit changes only the extent
// across the lines, it does not set off a new flow.
void URowColumnLayout::sizeChanged(UView& c, const URect& oldSize)
{
    if (c.countChildren() == 0 || suspended)
        return;
    const bool row = has(kHorizontal);
    if (has(kDistribute)) {
        layout(c);
    } else if (has(kFlow)) {
        const bool wrapChanged = row ? oldSize.getHeight() != c.getHeight() : oldSize.getWidth() != c.getWidth();
        if (wrapChanged)
            layout(c);
    } else if (has(kHideOverflow)) {
        const bool mainChanged = row ? oldSize.getWidth() != c.getWidth() : oldSize.getHeight() != c.getHeight();
        if (mainChanged)
            hideOverflow(c);
    }
}

//------------------------------------------------------------------------------------------------------------
// The container
//------------------------------------------------------------------------------------------------------------

URowColumn::URowColumn() {}

URowColumn::URowColumn(const URect& frame, int32 flags) : UView(frame), rowColumnLayout(uint32(flags)) {}

URowColumn::URowColumn(const URowColumn& other) : UView(other), rowColumnLayout(other.rowColumnLayout) {}

// Chooses between three ways: a flow that can resume, the record's full layout for the other
// modes, and a stacking in line that resumes at the first child no longer in place. Afterwards it
// stores the new placement if nothing interfered, and then fits the container or hides what
// overflows.
void URowColumn::layout()
{
    URowColumnLayout& record = rowColumnLayout;
    const int32 count = countChildren();
    if (count == 0 || record.suspended)
        return;
    if (record.has(URowColumnLayout::kFlow) && !record.has(URowColumnLayout::kHideOverflow) && !layingOut) {
        flowChildren();
        return;
    }
    if (!record.stacksInLine() || layingOut) {
        // A layout asked for while another is setting frames also comes this way. Forgetting
        // raises placed.changes, by which the outer pass notices the interference and does not
        // keep its own result.
        forgetPlacement();
        record.layout(*this);
        return;
    }
    // With a shared cross extent the children in place all reach the edge the last layout gave them.
    const bool sameCross = record.has(URowColumnLayout::kSameCross);
    // The children still where the last stacking put them stay: a layout sets their frames to what they
    // are. Stacking goes on after them, from where it stood.
    int32 from = 0;
    URowColumnLayout::Stacked start = record.stackStart();
    // The memory counts only if the last placed child still stands at its old index and the record
    // stacks as it did then. Children appended after it do no harm.
    const bool known = placed.count > 0 && placed.count <= count && getChild(placed.count - 1) == placed.last &&
                       placed.by.stacksAs(record);
    // Three starting points, otherwise all is stacked from child 0. With 10 children placed,
    // inPlace 10 goes on after them from placed.after, inPlace 9 redoes the last one from
    // placed.before, and inPlace 6 resumes at child 6 from states[6].
    if (known && placed.inPlace == placed.count) {
        from = placed.count;
        start = placed.after;
    } else if (known && placed.inPlace == placed.count - 1 && placed.knowsBefore && !sameCross) {
        from = placed.inPlace;
        start = placed.before;
    } else if (known && placed.inPlace > 0 && placed.inPlace < placed.count - 1 && !sameCross &&
               size_t(placed.inPlace) < placed.states.size()) {
        from = placed.inPlace;
        start = placed.states[size_t(from)];
    }
    // Taken before any frame is set: a change reported during the pass for another child than the
    // one being placed raises the counter, and the comparison below sees it.
    const uint32 changes = placed.changes;
    URowColumnLayout::Stacked before;
    watch = URowColumnLayout::StackWatch();
    watch.states = &placed.states;
    layingOut = true;
    std::vector<std::pair<UView*, URect>> moved;
    // The list is swapped out before it is walked, since a setFrame below may lead to
    // forgetPlacement, which clears placed.moved. movedAt holds indexes into that list and has to
    // be emptied with it.
    moved.swap(placed.moved);
    placed.movedAt.clear();
    if (from > 0) {
        // Each child only moved goes back to the frame the stacking gave it; the one stacked again below
        // takes its place from its frame as it is.
        const UView* restacked = getChild(from);
        for (const auto& child : moved) {
            if (child.first == restacked)
                continue;
            watch.placing = child.first;
            child.first->setFrame(child.second, true);
            watch.exact = watch.exact && child.first->getFrame() == child.second;
        }
        watch.placing = nullptr;
    }
    const URowColumnLayout::Stacked end = record.stackFrom(*this, from, start, before, &watch);
    // Every child takes the largest cross extent: while it stays what the children in place have, only
    // those stacked now are stretched. A child that refuses, or that stretching turns from empty into one
    // the stacking places, has everything placed anew next time.
    bool stretched = true;
    const bool row = record.has(URowColumnLayout::kHorizontal);
    const int32 largest = row ? end.largestBottom : end.largestRight;
    if (sameCross) {
        const int32 first = from > 0 && largest == placed.crossLargest ? from : 0;
        for (int32 i = first; i < countChildren(); ++i) {
            UView* child = getChild(i);
            URect r(child->getFrame());
            const bool wasEmpty = r.isEmpty();
            (row ? r.bottom : r.right) = largest;
            watch.placing = child;
            child->setFrame(r, true);
            watch.placing = nullptr;
            stretched = stretched && child->getFrame() == r && wasEmpty == r.isEmpty();
        }
    }
    layingOut = false;
    const bool stacked = from < countChildren();
    const bool knowsBefore = stacked || (from == placed.count && placed.knowsBefore);
    // With nothing stacked, stackFrom hands back its start as `before`, which is the state after
    // the last child. The remembered state from before that child is the one to keep.
    if (!stacked)
        before = placed.before;
    if (placed.changes != changes || !watch.exact || !stretched || countChildren() == 0) {
        forgetPlacement(); // a child's placing changed its siblings, or a child chose a frame of its own
    } else {
        // Stored before the container is fitted below: children that follow the new size report to
        // childChanged, and those reports must act on the new placement, not be overwritten by it.
        placed.count = countChildren();
        placed.inPlace = placed.count;
        placed.knowsBefore = knowsBefore;
        placed.before = before;
        placed.after = end;
        placed.by = record;
        placed.last = getLastChild();
        placed.crossLargest = largest;
    }
    if (!record.has(URowColumnLayout::kHideOverflow)) {
        record.fitStacked(*this, end);
        return;
    }
    // The container keeps its size. With the same end and the first child in place, the children in place
    // stay shown or hidden as they are.
    const int32 limit = row ? getWidth() - record.marginH : getHeight() - record.marginV;
    // A placement forgotten just above has count 0, so all children are checked then.
    const int32 hideFrom = from > 0 && placed.count > 0 && placed.hideLimit == limit ? from : 0;
    placed.hideLimit = limit;
    record.hideOverflow(*this, hideFrom);
}

void URowColumn::flowChildren()
{
    const URowColumnLayout& record = rowColumnLayout;
    const int32 count = countChildren();
    const bool downward = record.has(URowColumnLayout::kHorizontal);
    const int32 availableWidth = getWidth() - 2 * record.marginH;
    const int32 availableHeight = getHeight() - 2 * record.marginV;
    Flowed at;
    at.first = getChild(0);
    at.x = record.marginH;
    at.y = record.marginV;
    const URect& firstFrame = at.first->getFrame();
    at.lineExtent = record.cellSize != -1 ? record.cellSize : (downward ? firstFrame.getWidth() : firstFrame.getHeight());
    int32 from = 0;
    // A flow resumes only when children were appended and nothing else happened. The first child
    // matters because the line extent may come from it, the container's size because it decides
    // the wrapping, and the change counter because it covers the frames in between. With an equal
    // count the flow starts from child 0.
    if (flowed.count > 0 && flowed.count < count && getChild(flowed.count - 1) == flowed.last &&
        flowed.first == at.first && flowed.changes == placed.changes && flowed.by.stacksAs(record) &&
        flowed.width == getWidth() && flowed.height == getHeight()) {
        from = flowed.count;
        at = flowed;
    }
    // As URowColumnLayout::flow, from the child after those still where it put them.
    const uint32 changes = placed.changes;
    bool exact = true;
    layingOut = true;
    // The count is asked again on each turn, because a child's reaction to its new frame may take
    // children out of the container.
    for (int32 i = from; i < count && i < countChildren(); ++i) {
        UView* child = getChild(i);
        URect r(child->getFrame());
        record.flowOne(r, at.x, at.y, at.lineExtent, availableWidth, availableHeight);
        watch.placing = child;
        child->setFrame(r, true);
        watch.placing = nullptr;
        exact = exact && child->getFrame() == r;
    }
    layingOut = false;
    at.count = countChildren();
    at.last = getLastChild();
    at.width = getWidth();
    at.height = getHeight();
    at.by = record;
    at.changes = changes;
    // A child that chose a frame of its own, or one whose placing moved its siblings or changed their
    // count, has everything placed anew next time.
    flowed = exact && at.count == count && placed.changes == changes ? at : Flowed();
}

// Drops the memory of the last stacking. Raising the counter also ends the use of a remembered
// flow and of a pass still running, as both compare it with the value they noted.
void URowColumn::forgetPlacement()
{
    placed.moved.clear();
    placed.movedAt.clear();
    placed.states.clear();
    placed.count = 0;
    placed.inPlace = 0;
    placed.knowsBefore = false;
    placed.last = nullptr;
    ++placed.changes;
}

void URowColumn::childrenReordered()
{
    forgetPlacement();
    followersStale = true;
}

// Keeps the part of the placement before a child put in between placed ones. If 10 were placed and
// one comes in at index 4, count becomes 11 and inPlace 4, so the next layout resumes from
// states[4]. An insertion at either end, a shared cross extent or a placement that does not match
// the list leads to a fresh start.
void URowColumn::childInserted(int32 index)
{
    followersStale = true;
    const int32 count = countChildren();
    if (!rowColumnLayout.stacksInLine() || rowColumnLayout.has(URowColumnLayout::kSameCross) || index <= 0 ||
        index >= count - 1 || placed.count != count - 1 || getChild(count - 1) != placed.last ||
        size_t(index) >= placed.states.size()) {
        childrenReordered();
        return;
    }
    placed.count = count;
    placed.inPlace = std::min(placed.inPlace, index);
    // The remembered state before the last child lacks the room the new child will take.
    placed.knowsBefore = false;
    ++placed.changes;
}

// Takes reports about a child and lowers placed.inPlace to the number of children whose places
// still hold. It sets no frames itself; the next layout acts on what is noted here.
void URowColumn::childChanged(UView* child, ChildChange change, const URect& oldFrame)
{
    if (change == kChildFollowing) {
        followersStale = true;
        return;
    }
    // The running pass is setting this very frame. Counting it as a change would make each pass
    // discard its own result.
    if (child == watch.placing)
        return;
    ++placed.changes;
    // A placed child that keeps its size goes back where it was and moves nothing else; an empty one the
    // stacking passes over.
    if (placed.count > 0 && placed.count == countChildren() && placed.inPlace == placed.count) {
        const auto at = placed.movedAt.find(child);
        // For a child moved more than once the frame from the stacking is the one to compare with
        // and to return to, not the frame before the latest move. That is why it is entered in
        // placed.moved only the first time.
        const URect& given = at != placed.movedAt.end() ? placed.moved[at->second].second : oldFrame;
        const URect& now = child->getFrame();
        if (given.isEmpty() && now.isEmpty())
            return;
        if (!given.isEmpty() && !now.isEmpty() && given.getWidth() == now.getWidth() &&
            given.getHeight() == now.getHeight()) {
            if (at == placed.movedAt.end()) {
                placed.movedAt.emplace(child, placed.moved.size());
                placed.moved.emplace_back(child, given);
            }
            return;
        }
    }
    // The stacking of the children before it stands.
    const int32 kept = child == getLastChild() ? countChildren() - 1 : 0;
    // If the last of 5 placed children changes size, kept is 4 and only that child is stacked
    // again. For any other child kept is 0 and the next layout starts over.
    placed.inPlace = std::min(placed.inPlace, kept);
}

// Rebuilds the list only after it was marked stale; appending and removing a child update it
// directly. The caller gets a pointer to the member itself, so its contents change with later
// calls.
const CmArray* URowColumn::viewsFollowingSize() const
{
    if (followersStale) {
        followers.removeAll();
        for (int32 i = 0; i < countChildren(); ++i)
            if (getChild(i)->hasFlag(kAttachAll | kResizeNotification))
                followers.add(getChild(i));
        followersStale = false;
    }
    return &followers;
}

void URowColumn::setMargins(int32 marginH, int32 marginV, int32 spacingH, int32 spacingV)
{
    rowColumnLayout.marginH = marginH;
    rowColumnLayout.marginV = marginV;
    rowColumnLayout.spacingH = spacingH;
    rowColumnLayout.spacingV = spacingV;
    layout();
}

// Both numbers serve twice: setSpacing(4, 2) also sets the outer margins to 4 and 2.
void URowColumn::setSpacing(int32 h, int32 v) { setMargins(h, v, h, v); }

bool URowColumn::insertViewBefore(UView* view, UView* position)
{
    if (!UView::addView(view))
        return false;
    // The view has already been appended here. A null position, one that is no child, or the view
    // itself therefore leaves it at the end.
    const int32 index = position && position != view ? indexOfChild(position) : -1;
    if (index >= 0) {
        // The entry is moved within the list instead of removing and adding the view again. As the
        // view was last, taking it off does not shift the index found for position.
        children->removeAt(children->getCount() - 1);
        children->insertAt(index, view);
        uviewChildListChanged();
        childInserted(index);
    }
    layout();
    return true;
}

bool URowColumn::insertViewAt(UView* view, int32 index)
{
    if (!UView::addView(view))
        return false;
    // The count already includes the new view: with 3 children before and 4 now, indexes 0 to 2
    // move it and larger ones leave it at the end. The index must not be negative.
    if (index + 1 < countChildren()) {
        children->removeAt(children->getCount() - 1);
        children->insertAt(index, view);
        uviewChildListChanged();
        childInserted(index);
    }
    layout();
    return true;
}

void URowColumn::addEach(const std::vector<Addition>& additions)
{
    // addAtOnce returns false only before it has changed anything, so the additions can still be
    // made one by one.
    if (addAtOnce(additions))
        return;
    for (const Addition& addition : additions) {
        if (!addition.view)
            continue;
        // The reference to a view that is not taken in is given up here, so the caller must not
        // release it again.
        if (!(addition.inFront ? insertViewAt(addition.view, 0) : addView(addition.view)))
            addition.view->release();
    }
}

namespace {

// A child of a stacking filled at once: its frame when it joined and the container's size then. A child that
// stretches along an axis (attached to both sides) grows there by every fitting after it joined; one empty
// along an axis it does not stretch on is never stacked.
struct Joined
{
    UView* view;
    URect frame;
    int64_t widthAt;
    int64_t heightAt;
    bool stretchesWidth;
    bool stretchesHeight;
    bool alwaysEmpty;
};

// The stacked children's extents along one axis, those of the stretching ones with the container's extent
// taken out: a stretching child measures its own part plus the container's extent at the layout.
struct Extents
{
    int64_t fixedSum = 0;
    int64_t fixedLargest = INT64_MIN;
    int64_t ownSum = 0;
    int64_t ownLargest = INT64_MIN;
    int64_t ownSmallest = INT64_MAX;
    int64_t stretching = 0;

    void add(int64_t extent, bool stretches, int64_t containerExtent)
    {
        if (!stretches) {
            fixedSum += extent;
            fixedLargest = std::max(fixedLargest, extent);
            return;
        }
        // A stretching child 80 wide that joins at container width 100 has an own part of -20, and
        // in a container 150 wide it measures 130. Together with a fixed child of 30, sum(150) is
        // 30 - 20 + 150 = 160.
        const int64_t own = extent - containerExtent;
        ownSum += own;
        ownLargest = std::max(ownLargest, own);
        ownSmallest = std::min(ownSmallest, own);
        ++stretching;
    }
    // Every stretching child keeps a positive extent in a container of that extent.
    bool allPositive(int64_t containerExtent) const { return stretching == 0 || ownSmallest + containerExtent > 0; }
    int64_t sum(int64_t containerExtent) const { return fixedSum + ownSum + stretching * containerExtent; }
    int64_t largest(int64_t containerExtent) const
    {
        return std::max(fixedLargest, stretching > 0 ? ownLargest + containerExtent : INT64_MIN);
    }
};

// The bound is 2^30, not 2^31, so that the difference of two accepted edges, a width or height,
// still fits int32.
bool fitsInt32(int64_t value) { return value > -(int64_t(1) << 30) && value < (int64_t(1) << 30); }

// A frame moved and stretched by the attach rules for a change of the container's size.
URect followed(const UView& view, URect r, int64_t dx, int64_t dy)
{
    // With dx 20, a frame from 10 to 50 attached only to the right goes to 30 to 70, and one
    // attached to both sides goes to 10 to 70.
    if (view.hasFlag(UView::kAttachRight)) {
        r.right += int32(dx);
        if (!view.hasFlag(UView::kAttachLeft))
            r.left += int32(dx);
    }
    if (view.hasFlag(UView::kAttachBottom)) {
        r.bottom += int32(dy);
        if (!view.hasFlag(UView::kAttachTop))
            r.top += int32(dy);
    }
    return r;
}

} // namespace

bool URowColumn::addAtOnce(const std::vector<Addition>& additions)
{
    // Between two layouts the fitting changes the container's size by (dx, dy) and the children follow:
    // those attached to both sides of an axis stretch, those attached to the far side only move. Stacking
    // sets each non-empty child's place anew and keeps its size, so a layout depends only on the children's
    // sizes, and a stretching child's size is its size when it joined plus the container's growth since.
    // Each layout is then worked out from sums and largest extents, and only the last one placed.
    URowColumnLayout& record = rowColumnLayout;
    const bool row = record.has(URowColumnLayout::kHorizontal);
    // The sums hold only without a cell size, which makes places independent of the children's
    // sizes, and without negative spacing, where the last child need not reach farthest. With a
    // parent, each fitting would go through the parent's resizeChild.
    if (getParent() || record.suspended || !record.stacksOnly() || record.cellSize >= 0 ||
        (row ? record.spacingH : record.spacingV) < 0)
        return false;
    // Null entries, repeated views, the container itself and views that already have a parent are
    // left to the one-by-one way, which decides about each separately.
    std::unordered_set<const UView*> seen;
    for (const Addition& addition : additions)
        if (!addition.view || addition.view == this || addition.view->getParent() || !seen.insert(addition.view).second)
            return false;
    if (additions.empty())
        return true;
    const bool follows = !record.has(URowColumnLayout::kSuspendAttach) && !hasFlag(kLayoutSuspended);

    std::vector<Joined> front; // in the order they joined: the last one stands first
    std::vector<Joined> rest;  // the children there before, then those added after them
    Extents widths;
    Extents heights;
    int64_t stacked = 0;
    int64_t width = getWidth();
    int64_t height = getHeight();
    // Notes a child's frame and the container's size at the moment of joining. Both are needed
    // later, because a stretching child grows only by what the container gains after that moment.
    const auto join = [&](UView* view, std::vector<Joined>& into) {
        const URect& r = view->getFrame();
        Joined joined{view, r, width, height, follows && view->hasFlag(kAttachLeft) && view->hasFlag(kAttachRight),
                      follows && view->hasFlag(kAttachTop) && view->hasFlag(kAttachBottom), false};
        joined.alwaysEmpty = (!joined.stretchesWidth && r.getWidth() <= 0) || (!joined.stretchesHeight && r.getHeight() <= 0);
        if (!joined.alwaysEmpty) {
            widths.add(r.getWidth(), joined.stretchesWidth, width);
            heights.add(r.getHeight(), joined.stretchesHeight, height);
            ++stacked;
        }
        into.push_back(joined);
    };
    for (int32 i = 0; i < countChildren(); ++i)
        join(getChild(i), rest);

    int64_t widthBefore = width;
    int64_t heightBefore = height;
    // Each turn stands for one addition with its layout and fitting, worked out in numbers only.
    // The size it yields is the one the next view joins at, so the order of the additions matters.
    for (const Addition& addition : additions) {
        join(addition.view, addition.inFront ? front : rest);
        // A stretching child that the fittings made empty is passed over by the stacking: one by one.
        if (!widths.allPositive(width) || !heights.allPositive(height))
            return false;
        int64_t largestRight = 0;
        int64_t largestBottom = 0;
        if (stacked > 0) {
            largestRight = row ? record.marginH + widths.sum(width) + record.spacingH * (stacked - 1)
                               : std::max<int64_t>(0, record.marginH + widths.largest(width));
            largestBottom = row ? std::max<int64_t>(0, record.marginV + heights.largest(height))
                                : record.marginV + heights.sum(height) + record.spacingV * (stacked - 1);
        }
        // The last layout measures its children at this size, and its fitting then leads to the
        // new one. Both are kept because the final frames need the two steps apart.
        widthBefore = width;
        heightBefore = height;
        width = largestRight + record.marginH;
        height = largestBottom + record.marginV;
        if (!fitsInt32(width) || !fitsInt32(height))
            return false;
        if (!follows) { // nothing follows the fitting: the sizes stay as they came
            widthBefore = width;
            heightBefore = height;
        }
    }

    // The frames after the last layout and its fitting.
    std::vector<std::pair<UView*, URect>> frames;
    frames.reserve(front.size() + rest.size());
    int64_t position = row ? record.marginH : record.marginV;
    const auto place = [&](const Joined& joined) {
        URect r(joined.frame);
        if (joined.alwaysEmpty) {
            // The stacking never places such a child, so it just follows the whole change of size
            // since it joined.
            if (follows)
                r = followed(*joined.view, r, width - joined.widthAt, height - joined.heightAt);
        } else {
            // A child 80 wide that joined at width 100 is 130 wide in a last layout at 150. If the
            // fitting then brings the container to 160, followed() stretches it to 140.
            const int64_t w = r.getWidth() + (joined.stretchesWidth ? widthBefore - joined.widthAt : 0);
            const int64_t h = r.getHeight() + (joined.stretchesHeight ? heightBefore - joined.heightAt : 0);
            const int64_t left = row ? position : record.marginH;
            const int64_t top = row ? record.marginV : position;
            position += row ? w + record.spacingH : h + record.spacingV;
            r.set(int32(left), int32(top), int32(left + w), int32(top + h));
            if (follows)
                r = followed(*joined.view, r, width - widthBefore, height - heightBefore);
        }
        frames.emplace_back(joined.view, r);
    };
    // Each view added in front goes before the earlier ones, so A, B, C end up as C, B, A and the
    // list is walked backward.
    for (size_t k = front.size(); k-- > 0;)
        place(front[k]);
    for (const Joined& joined : rest)
        place(joined);
    // The last check comes before the first change; from here on there is no return to the
    // one-by-one way.
    for (const auto& placedFrame : frames)
        if (!fitsInt32(placedFrame.second.left) || !fitsInt32(placedFrame.second.right) ||
            !fitsInt32(placedFrame.second.top) || !fitsInt32(placedFrame.second.bottom))
            return false;

    // The children in their final order, the container's size without moving them, then their frames.
    record.suspended = true;
    // While the record is suspended, a layout set off by the calls below returns without placing
    // anything. The suspension ends after the last frame is set.
    const int32 before = countChildren();
    std::vector<UView*> there;
    there.reserve(size_t(before));
    for (int32 i = 0; i < before; ++i)
        there.push_back(getChild(i));
    if (children)
        children->removeAll();
    for (size_t k = front.size(); k-- > 0;)
        UView::insertView(front[k].view, countChildren());
    // The former children go straight back into the list, as they already belong to this view;
    // only the new ones pass through insertView.
    for (UView* child : there)
        children->add(child);
    uviewChildListChanged();
    // rest begins with the former children, so the new ones start at index `before`.
    for (size_t k = size_t(before); k < rest.size(); ++k)
        UView::insertView(rest[k].view, countChildren());
    followersStale = true;
    const bool wasSuspended = hasFlag(kLayoutSuspended);
    setLayoutSuspended(true);
    URect next(frame);
    next.right = next.left + int32(width);
    next.bottom = next.top + int32(height);
    setFrame(next, true);
    setLayoutSuspended(wasSuspended);
    for (const auto& placedFrame : frames)
        placedFrame.first->setFrame(placedFrame.second, true);
    record.suspended = false;
    // These frames were set without stackFrom or flowChildren, so nothing remembered describes
    // them and the next layout starts at child 0.
    forgetPlacement();
    flowed = Flowed();
    return true;
}

bool URowColumn::addView(UView* child)
{
    if (!UView::addView(child))
        return false;
    layout();
    return true;
}

// Does not lay out, unlike addView, so the caller has to. An index from 0 to count - 1 puts the
// child between others and may keep part of the placement. Otherwise the child is last, and a
// follower can simply be added to a list that is up to date.
bool URowColumn::insertView(UView* child, int32 index)
{
    const int32 count = countChildren();
    if (!UView::insertView(child, index))
        return false;
    if (index >= 0 && index < count)
        childInserted(index);
    else if (!followersStale && child->hasFlag(kAttachAll | kResizeNotification))
        followers.add(child);
    return true;
}

bool URowColumn::removeView(UView* child)
{
    // Has to be asked before the removal, when the child is still in the list.
    const bool wasLast = child && child == getLastChild();
    if (!UView::removeView(child))
        return false;
    const int32 following = followers.findIdentical(child);
    if (following >= 0)
        followers.removeAt(following);
    // Without its last child the stacking stands where it stood before that child.
    if (wasLast && child == placed.last && !rowColumnLayout.has(URowColumnLayout::kSameCross) &&
        placed.count == countChildren() + 1 && placed.inPlace >= placed.count - 1 &&
        placed.knowsBefore && placed.movedAt.find(child) == placed.movedAt.end()) {
        placed.count = countChildren();
        placed.inPlace = placed.count;
        placed.after = placed.before;
        placed.states.resize(size_t(std::min<int32>(placed.count, int32(placed.states.size()))));
        // The state before the new last child is not in placed.before, so removing two last
        // children in a row stacks everything anew the second time.
        placed.knowsBefore = false;
        placed.last = getLastChild();
        ++placed.changes;
    } else {
        forgetPlacement();
    }
    layout();
    return true;
}

void URowColumn::removeAllViews()
{
    UView::removeAllViews();
    followers.removeAll();
    childrenReordered();
}

bool URowColumn::bringToFront(UView* child)
{
    // Forgotten before the base moves the child, so that a layout set off by the move cannot
    // resume from the old order.
    childrenReordered();
    return UView::bringToFront(child);
}

bool URowColumn::sendToBack(UView* child)
{
    childrenReordered();
    return UView::sendToBack(child);
}

bool URowColumn::sizeChanged(const URect& oldSize)
{
    // The base comes first, so that frames set by the layout have the last word.
    const bool result = UView::sizeChanged(oldSize);
    rowColumnLayout.sizeChanged(*this, oldSize);
    return result;
}

// A nested container that fits itself arrives here through resizeContainer. The layout then places
// its siblings again and may fit this view, which asks its own parent in turn, so a change of size
// climbs the tree.
bool URowColumn::resizeChild(UView* child, const URect& frame, bool redraw)
{
    UView::resizeChild(child, frame, redraw);
    layout();
    return true;
}

void URowColumn::sizeToFit(int32 dx, int32 dy) { rowColumnLayout.sizeToFit(*this, dx, dy); }

bool URowColumn::attached(UView* parentView)
{
    // Laid out before the base attaches the view, so the children have their places by then.
    layout();
    return UView::attached(parentView);
}
