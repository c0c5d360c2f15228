/*
 * Resizes an object, or the whole selection, by dragging an edge or a corner. track draws one
 * rubber band per object and passes the mouse point through axis locking, scrolling, snapping and
 * limiting, while newRect collects the moved edges of the first band's rectangle. apply then
 * compares newRect with oldRect and, if they differ, sends an "Edit"/"Size" action to the viewer,
 * so it relies on track having run. The snapping and common-position modifiers are read live in
 * both, and can change during the drag.
 */
#include "edit/manipulators/GSizeManipulator.h"

#include "app/commands/GAction.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "edit/manipulators/GManipulationHooks.h"
#include "edit/modifiers/GEditModifiers.h"
#include "edit/selection/GSelection.h"
#include "edit/viewer/GViewer.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/URubberBand.h"

const char* const GSizeManipulator::kSetName = "Size Objects";
const char* const GSizeManipulator::kDisableSnapping = "Disable Snapping";
const char* const GSizeManipulator::kCommonPosition = "Common Position";

namespace size_manipulator {

URect visibleOf(GViewer* viewer)
{
    URect visible;
    viewer->getVisibleRect(visible);
    return visible;
}

// Touching edges still count as inside.
bool within(const URect& inner, const URect& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

} // namespace size_manipulator

GSizeManipulator::GSizeManipulator() : edges(0), object(nullptr), additionalObjects(0, 10) {}

// One limit serves both the normal and the common-position case at first. The new rectangle stays
// zero until track fills it from the first band.
GSizeManipulator::GSizeManipulator(GViewer* viewer, const UPoint& start, int32 edgeFlags, const URect& objectRect,
                                   const URect& limit, CmObject* grabbed)
    : GManipulator(viewer, start, 0), edges(edgeFlags), grabPoint(start), oldRect(objectRect), newRect(0, 0, 0, 0),
      limitRect(limit), commonLimitRect(limit), object(grabbed), additionalObjects(0, 10)
{
    if (viewer && viewer->isCrossHairEnabled())
        addHook(new GCrossHairCursorManipHook());
}

// The base class does not copy hooks, so a copy has no cross-hair hook even if the source got one
// at construction.
GSizeManipulator::GSizeManipulator(const GSizeManipulator& other)
    : GManipulator(other), edges(other.edges), pointOffset(other.pointOffset), grabPoint(other.grabPoint),
      oldRect(other.oldRect), newRect(other.newRect), limitRect(other.limitRect),
      commonLimitRect(other.commonLimitRect), object(other.object), additionalObjects(other.additionalObjects)
{
}

bool GSizeManipulator::isSnapping()
{
    if (edges & kNoSnapping)
        return false;
    return !GEditModifierPool::isGlobalModifierHeld(kSetName, kDisableSnapping);
}

bool GSizeManipulator::isCommonPosition() { return GEditModifierPool::isGlobalModifierHeld(kSetName, kCommonPosition); }

// Signed movement of the dragged edge: a left edge going from 100 to 85 gives -15. Left is asked
// before right, in the same order as in takePoint, so the edge measured is the edge that was
// moved.
int32 GSizeManipulator::getDeltaX() const
{
    if (movesLeft())
        return newRect.left - oldRect.left;
    if (movesRight())
        return newRect.right - oldRect.right;
    return 0;
}

int32 GSizeManipulator::getDeltaY() const
{
    if (movesTop())
        return newRect.top - oldRect.top;
    if (movesBottom())
        return newRect.bottom - oldRect.bottom;
    return 0;
}

// Moves at most one edge per axis; the others keep the values that track put in before its loop.
void GSizeManipulator::takePoint(const UPoint& p)
{
    if (movesLeft())
        newRect.left = p.h;
    else if (movesRight())
        newRect.right = p.h;
    if (movesTop())
        newRect.top = p.v;
    else if (movesBottom())
        newRect.bottom = p.v;
}

bool GSizeManipulator::track()
{
    if (!target)
        return false;
    CmRef<GViewer> held(target);
    uint16 bandFlags = 0;
    if (movesLeft())
        bandFlags |= URubberBand::kLeftEdge;
    else if (movesRight())
        bandFlags |= URubberBand::kRightEdge;
    if (movesTop())
        bandFlags |= URubberBand::kTopEdge;
    else if (movesBottom())
        bandFlags |= URubberBand::kBottomEdge;
    const bool horizontalEdge = (bandFlags & (URubberBand::kLeftEdge | URubberBand::kRightEdge)) != 0;
    const bool verticalEdge = (bandFlags & (URubberBand::kTopEdge | URubberBand::kBottomEdge)) != 0;
    const bool corner = horizontalEdge && verticalEdge;
    grabPoint = UPoint(grabPoint.h + pointOffset.h, grabPoint.v + pointOffset.v);

    CmArray bands(5, 5);
    bands.setOwnership(CmContainer::kOwnsElements);
    // The grabbed object's band goes in first because index 0 is the reference: it gives newRect
    // its start and follows the point without an offset. The loop below skips that object, which
    // would otherwise get two bands, and any object without bounds.
    if (edges & kSizeSelection) {
        if (GSelection* selection = target->getSelection()) {
            if (object)
                bands.add(new URubberBand(target, oldRect, grabPoint, bandFlags));
            CmIterator* it = selection->getIterator();
            while (CmObject* other = it->next()) {
                URect r;
                if (other == object || !target->getObjectBounds(other, r))
                    continue;
                URubberBand* band = new URubberBand(target, r, grabPoint, bandFlags);
                // The distance between this object's edge and the reference edge: with right edges
                // at 260 and 200 it is 60, so a drag to 210 puts this band's edge at 270.
                if (movesLeft())
                    band->setGrabOffset(UPoint(r.left - oldRect.left, band->getGrabOffset().v));
                else if (movesRight())
                    band->setGrabOffset(UPoint(r.right - oldRect.right, band->getGrabOffset().v));
                bands.add(band);
            }
            delete it;
        }
    } else {
        bands.add(new URubberBand(target, oldRect, grabPoint, bandFlags));
    }
    auto bandAt = [&bands](int32 i) { return static_cast<URubberBand*>(bands.at(i)); };
    // The edges that are not dragged are set only here, since takePoint writes just the moving
    // ones.
    if (bands.getCount() > 0)
        bandAt(0)->getRect(newRect);

    URect visible = size_manipulator::visibleOf(target);
    for (int32 i = 0; i < bands.getCount(); ++i)
        bandAt(i)->show();
    UPoint p(startPoint.h + pointOffset.h, startPoint.v + pointOffset.v);
    UPoint last = p;
    notifyHooks(p, kBegin, true);

    bool cancelled = false, canScroll = true, common = false;
    UPoint s(0, 0);
    while (trackingGoesOn()) {
        p = mouseInTarget();
        p.h += pointOffset.h;
        p.v += pointOffset.v;
        const bool heldCommon = isCommonPosition();
        // Pressing or releasing the modifier has to redraw the bands even when the mouse stands
        // still, so the change is remembered for the test further down.
        const bool changed = heldCommon != common;
        common = heldCommon;
        if ((edges & kEscapeCancels) && isEscapeDown()) {
            cancelled = true;
            break;
        }
        // A single edge moves along one axis only, so the other coordinate is pinned to the press
        // point; a corner keeps both.
        if (!corner) {
            if (horizontalEdge)
                p.v = startPoint.v;
            else if (verticalEdge)
                p.h = startPoint.h;
        }
        // A margin of 10 around the point starts the scroll before the mouse reaches the border:
        // with a visible right edge at 400, 390 does not scroll but 395 does, as its square ends
        // at 405.
        const URect square(p.h - 10, p.v - 10, p.h + 10, p.v + 10);
        if (canScroll && !size_manipulator::within(square, visible)) {
            updateTextFeedback(false, p);
            for (int32 i = 0; i < bands.getCount(); ++i)
                bandAt(i)->hide();
            if (target->scrollIntoView(square))
                visible = size_manipulator::visibleOf(target);
            else
                canScroll = false;
            for (int32 i = 0; i < bands.getCount(); ++i)
                bandAt(i)->show();
            updateTextFeedback(true, p);
        }
        // Decides which point the result gets. Without the flag newRect takes the mouse point
        // before snapping and limiting, with it the point after both: a mouse at 103 that snaps to
        // 100 gives 103 or 100. The bands follow the later point in either case.
        if (!(edges & kSnappedRect))
            takePoint(p);
        // The y coordinate goes through the snap only when a top or bottom edge moves; for a side
        // edge p.v keeps its pinned value.
        s.h = p.h;
        if (verticalEdge)
            s.v = p.v;
        if (isSnapping())
            target->snapPoint(s, this);
        p.h = s.h;
        if (verticalEdge)
            p.v = s.v;
        // Only x is limited. Holding the common-position modifier also switches to the limit meant
        // for that case.
        const URect& limit = common ? commonLimitRect : limitRect;
        if (p.h > limit.right)
            p.h = limit.right;
        if (p.h < limit.left)
            p.h = limit.left;
        if (edges & kSnappedRect)
            takePoint(p);
        if (p == last && !changed)
            continue;
        // The point has changed, so a scroll that failed before may be tried again.
        canScroll = true;
        {
            // The braces close this port before the hooks run. The bands are erased first and
            // drawn again after the hooks, through a second port.
            UDrawPort port(target);
            for (int32 i = 0; i < bands.getCount(); ++i)
                bandAt(i)->hide();
        }
        notifyHooks(p, kMove, true);
        {
            UDrawPort port(target);
            for (int32 i = 0; i < bands.getCount(); ++i) {
                UPoint b(p);
                // In the common position the offsets are dropped, so the dragged edges of all
                // bands meet at one x instead of keeping their distances.
                if (i > 0 && !common)
                    b.h += bandAt(i)->getGrabOffset().h;
                bandAt(i)->track(b);
            }
        }
        last = p;
    }
    for (int32 i = 0; i < bands.getCount(); ++i)
        bandAt(i)->hide();
    // Sent after a cancel as well, so that hooks can remove their feedback.
    notifyHooks(p, kEnd, true);
    return !cancelled && !targetGone();
}

bool GSizeManipulator::apply()
{
    if (finisher && finisher->finish(this))
        return true;
    if (!target)
        return false;
    URect* n = new URect();
    URect* o = new URect();
    getNewRect(*n);
    getOldRect(*o);
    // Nothing was resized, so no action is sent. The rectangles have not been handed to an action
    // yet and must be released here.
    if (*n == *o) {
        n->release();
        o->release();
        return true;
    }
    // Read again now, after the drag, so the action reflects the key as it is when the result is
    // applied.
    const bool common = isCommonPosition();
    GAction* action = new GAction("Edit", "Size");
    // The action takes over both rectangles, which is why they are not released below.
    action->setObject("NewSize", n, true);
    action->setObject("OldSize", o, true);
    if (edges & kAlternative)
        action->setInt("Alternative", 1);
    if (!isSnapping())
        action->setInt("No Snapping", 1);
    if (common)
        action->setInt("Common Position", 1);
    if (object)
        action->setObject("Object", object, false);
    if (!additionalObjects.isEmpty())
        action->setObject("Additional Objects", &additionalObjects, false);
    if (edges & kSizeSelection)
        action->setInt("SizeSelection", 1);
    const URect& maxSize = common ? commonLimitRect : limitRect;
    // An empty limit is left out of the action; otherwise the action gets its own copy,
    // independent of this manipulator.
    if (!maxSize.isEmpty())
        action->setObject("MaxSize", new URect(maxSize), true);
    FMessage interpret("Interpret");
    interpret.setObject("Action", action, false);
    target->handleMessage(interpret);
    // The list is a member lent without ownership, so it is taken out before the release, in case
    // someone still holds the action after this manipulator is gone.
    action->removeAttribute("Additional Objects");
    action->release();
    return true;
}
