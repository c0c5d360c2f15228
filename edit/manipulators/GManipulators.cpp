/*
 * Runs three gestures of one shape: announce the begin, loop while the press lasts, scroll when
 * the mouse leaves the visible rectangle, report the moves, announce the end. The direct gesture
 * hands its points to the viewer while it runs and leaves apply to the base class. The selection
 * and line gestures only gather a rectangle or an end point in track, so their apply has to come
 * after it; it lets a finisher answer first and otherwise changes the selection or sends an action
 * to the viewer.
 */
#include "edit/manipulators/GManipulators.h"

#include "app/commands/GAction.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "core/containers/CmLinkedList.h"
#include "edit/selection/GSelection.h"
#include "edit/viewer/GViewer.h"
#include "ui/platform/drawing/URubberBand.h"
#include "ui/platform/windows/UWindow.h"

#include <cstdlib>

namespace manipulators {

enum Direction : int32 { kFree = 0, kHorizontal = 1, kVertical = 2 };

UPoint plus(const UPoint& a, const UPoint& b) { return UPoint(a.h + b.h, a.v + b.v); }

// Both bounds are allowed values: with 0 and 100, 120 becomes 100, -5 becomes 0 and 100 stays.
int32 clampTo(int32 v, int32 low, int32 high) { return v < low ? low : (v > high ? high : v); }

URect visibleOf(GViewer* viewer)
{
    URect visible;
    viewer->getVisibleRect(visible);
    return visible;
}

} // namespace manipulators

//------------------------------------------------------------------------------------------------------------
// GDirectManipulator
//------------------------------------------------------------------------------------------------------------

GDirectManipulator::GDirectManipulator(GViewer* viewer, const UPoint& start, int32 manipulatorOptions, int32 extraWord)
    : GManipulator(viewer, start, 0), extra(extraWord), options(manipulatorOptions)
{
}

GDirectManipulator::GDirectManipulator(const GDirectManipulator& other)
    : GManipulator(other), extra(other.extra), options(other.options), pointOffset(other.pointOffset)
{
}

// A tie counts as vertical. From a press at (100, 100), the point (130, 110) gives distances 30
// and 10, so horizontal; (120, 120) gives vertical.
int32 GDirectManipulator::chooseDirection(const UPoint& p) const
{
    return std::abs(startPoint.h - p.h) > std::abs(startPoint.v - p.v) ? manipulators::kHorizontal : manipulators::kVertical;
}

bool GDirectManipulator::track()
{
    if (!target)
        return false;
    // A second hold on the viewer, so that it outlasts the loop even if a callback gives the
    // manipulator another target.
    CmRef<GViewer> held(target);
    // Read once: when Ctrl is down at the press, the whole gesture stays constrained, even after
    // the key is let go.
    const bool constrainedFromStart = (options & kCtrlConstrains) && (currentModifiers() & kCtrl);
    int32 direction = manipulators::kFree;
    URect visible = manipulators::visibleOf(target);
    UPoint last = manipulators::plus(startPoint, pointOffset);
    if (options & kSnap)
        target->snapPoint(last, this);
    // The viewer is not told through manipulationStep here, since it gets the same point from
    // directManipulation on the next line.
    notifyHooks(last, kBegin, false);
    target->directManipulation(this, last);
    bool canScroll = true;
    while (trackingGoesOn()) {
        UPoint p = manipulators::plus(mouseInTarget(), pointOffset);
        if (options & kSnap)
            target->snapPoint(p, this);
        if (options & kCtrlConstrains) {
            // With Ctrl held from the start the direction is chosen anew at each turn and can flip
            // as the mouse moves. With Ctrl pressed later, the first choice stays until the key is
            // released.
            if (constrainedFromStart)
                direction = chooseDirection(p);
            else if (currentModifiers() & kCtrl) {
                if (direction == manipulators::kFree)
                    direction = chooseDirection(p);
            } else {
                direction = manipulators::kFree;
            }
            // Done after snapping, so the fixed coordinate is exactly the press point's: from
            // (100, 100), a horizontal move to (130, 110) becomes (130, 100).
            if (direction == manipulators::kHorizontal)
                p.v = startPoint.v;
            else if (direction == manipulators::kVertical)
                p.h = startPoint.h;
        }
        // Must come before the clamping below, which would pull the point back inside and leave
        // nothing to scroll to. After a scroll the visible rectangle is read again, because the
        // clamping depends on it. A failed scroll is not tried again until the reported point
        // changes, which spares the text box from being erased and redrawn at each turn.
        if ((options & kScroll) && canScroll && !visible.pointInside(p)) {
            updateTextFeedback(false, p);
            if (target->scrollPointIntoView(p))
                visible = manipulators::visibleOf(target);
            else
                canScroll = false;
            updateTextFeedback(true, p);
        }
        if (!(options & kFreeX))
            p.h = manipulators::clampTo(p.h, visible.left, visible.right);
        if (!(options & kFreeY))
            p.v = manipulators::clampTo(p.v, visible.top, visible.bottom);
        // Compared after snapping and clamping, so mouse movement that ends on the same point is
        // not reported again.
        if (!(p == last)) {
            notifyHooks(p, kMove, false);
            target->directManipulation(this, p);
            last = p;
            canScroll = true;
        }
    }
    // The last point is sent once more with phase 3, which lets the viewer tell the end of the
    // gesture from a further move.
    notifyHooks(last, kEnd, false);
    target->directManipulation(this, last);
    return !targetGone();
}

//------------------------------------------------------------------------------------------------------------
// GSelectManipulator
//------------------------------------------------------------------------------------------------------------

GSelectManipulator::GSelectManipulator(GViewer* viewer, const UPoint& start, int32 manipulationContext)
    : GManipulator(viewer, start, manipulationContext), rubberBand(nullptr)
{
    // Starts as a rectangle without size at the press point; the right and bottom edges are the
    // ones flagged to move.
    rubberBand = new URubberBand(viewer, URect(start.h, start.v, start.h, start.v), start,
                                 URubberBand::kCrossEdges | URubberBand::kBottomEdge | URubberBand::kRightEdge);
}

// The destructor releases the band, so a copy needs its own; a source without a band gives a copy
// without one, whose track then answers false.
GSelectManipulator::GSelectManipulator(const GSelectManipulator& other) : GManipulator(other), rubberBand(nullptr)
{
    if (other.rubberBand) {
        const URect& rect = other.rubberBand->getRect();
        rubberBand = new URubberBand(target, rect, startPoint, other.rubberBand->getFlags());
    }
}

GSelectManipulator::~GSelectManipulator()
{
    if (rubberBand)
        rubberBand->release();
}

// Without a band the caller's rectangle is left as it was.
void GSelectManipulator::getRubberBandRect(URect& out) const
{
    if (rubberBand)
        rubberBand->getRect(out);
}

bool GSelectManipulator::track()
{
    if (!rubberBand || !target)
        return false;
    CmRef<GViewer> held(target);
    UPoint p = startPoint;
    URect visible = manipulators::visibleOf(target);
    rubberBand->show();
    notifyHooks(startPoint, kBegin, true);
    bool cancelled = false;
    while (trackingGoesOn()) {
        // Leaving the loop here rather than returning lets the code below hide the band and send
        // the end phase, so the hooks can take their feedback away.
        if (isEscapeDown()) {
            cancelled = true;
            break;
        }
        p = mouseInTarget();
        // Unlike the direct gesture, this tries to scroll at each turn spent outside, so holding
        // the mouse still beyond the edge goes on scrolling. The band is hidden meanwhile, since
        // the scroll moves what lies under it.
        if (!visible.pointInside(p)) {
            rubberBand->hide();
            if (target->scrollPointIntoView(p))
                visible = manipulators::visibleOf(target);
            rubberBand->show();
        }
        rubberBand->track(p);
        notifyHooks(p, kMove, true);
    }
    rubberBand->hide();
    notifyHooks(p, kEnd, true);
    return !cancelled && !targetGone();
}

bool GSelectManipulator::apply()
{
    if (finisher && finisher->finish(this))
        return true;
    if (!target)
        return false;
    GSelection* selection = target->getSelection();
    URect rect;
    getRubberBandRect(rect);
    CmLinkedList collected;
    if (!selection || !target->collectObjectsInRect(rect, collected))
        return false;
    // The mask dates from the last tracking step, so what counts is Ctrl at the end of the drag,
    // not at the press.
    if (currentModifiers() & kCtrl) {
        UWindow* window = target->getWindow();
        // Remembered so that an outer deferral stays in force afterwards; only when there was none
        // does this code redraw the window itself.
        const bool wasSuspended = window && window->isDrawingDeferred();
        if (window)
            window->suspendUpdates(true);
        target->selectionWillChange(selection);
        CmIterator* it = collected.newIterator();
        while (CmObject* object = it->next()) {
            // Toggles one by one: with A and B selected and B and C in the band, A and C remain.
            if (selection->contains(object))
                selection->remove(object);
            else
                selection->add(object);
        }
        delete it;
        target->selectionChanged(selection);
        if (window) {
            window->suspendUpdates(wasSuspended);
            if (!wasSuspended)
                window->redraw(false);
        }
    } else {
        selection->addAll(collected);
        target->selectionChanged(selection);
    }
    if (collected.getCount() == 1)
        target->setFocusObject(collected.at(0), false);
    return true;
}

//------------------------------------------------------------------------------------------------------------
// GLineManipulator
//------------------------------------------------------------------------------------------------------------

GLineManipulator::GLineManipulator(GViewer* viewer, const UPoint& start)
    : GManipulator(viewer, start, 0), endPoint(start), limitRect(0, 0, 0, 0)
{
}

GLineManipulator::GLineManipulator(const GLineManipulator& other)
    : GManipulator(other), endPoint(other.endPoint), pointOffset(other.pointOffset), limitRect(other.limitRect)
{
}

// Makes the same comparison as getRightPoint, so the two return different ends even when both have
// the same x.
const UPoint& GLineManipulator::getLeftPoint() const { return endPoint.h < startPoint.h ? endPoint : startPoint; }

const UPoint& GLineManipulator::getRightPoint() const { return endPoint.h < startPoint.h ? startPoint : endPoint; }

bool GLineManipulator::track()
{
    if (!target)
        return false;
    CmRef<GViewer> held(target);
    URect visible = manipulators::visibleOf(target);
    notifyHooks(startPoint, kBegin, true);
    URubberBand* band = new URubberBand(target, URect(endPoint.h, endPoint.v, endPoint.h + 2, endPoint.v + 2),
                                        UPoint(0, 0), URubberBand::kLineMode);
    band->show();
    // The body runs before the first tracking turn, so the end point is taken from the mouse at
    // least once, even when the press is already over.
    do {
        endPoint = manipulators::plus(mouseInTarget(), pointOffset);
        if (isVerticalOnly())
            endPoint.h = startPoint.h;
        if (!visible.pointInside(endPoint)) {
            band->hide();
            if (target->scrollPointIntoView(endPoint))
                visible = manipulators::visibleOf(target);
            band->track(endPoint);
        }
        endPoint.h = manipulators::clampTo(endPoint.h, visible.left, visible.right);
        endPoint.v = manipulators::clampTo(endPoint.v, visible.top, visible.bottom);
        // Applied last, so it wins over the visible area. One positive dimension is enough to
        // switch it on, and the other axis is then held too: a limit of (50, 20, 200, 20) keeps y
        // at 20.
        if (limitRect.getWidth() > 0 || limitRect.getHeight() > 0) {
            endPoint.h = manipulators::clampTo(endPoint.h, limitRect.left, limitRect.right);
            endPoint.v = manipulators::clampTo(endPoint.v, limitRect.top, limitRect.bottom);
        }
        band->track(endPoint);
        notifyHooks(endPoint, kMove, true);
    } while (trackingGoesOn());
    band->hide();
    band->release();
    notifyHooks(endPoint, kEnd, true);
    return !targetGone();
}

bool GLineManipulator::apply()
{
    if (finisher && finisher->finish(this))
        return true;
    UPoint a(getLeftPoint());
    UPoint b(getRightPoint());
    // A line without length sends nothing, yet counts as handled.
    if (a == b || !target)
        return true;
    GAction* action = new GAction("Edit", "LineManipulation");
    // Both points are locals, lent to the action without ownership. They are removed again before
    // the release, so an action kept alive by someone else holds no pointers into this stack
    // frame. For a press at (80, 10) and an end at (30, 40), "Start" is (30, 40).
    action->setObject("Start", &a, false);
    action->setObject("End", &b, false);
    FMessage interpret("Interpret");
    interpret.setObject("Action", action, false);
    target->handleMessage(interpret);
    action->removeAttribute("End");
    action->removeAttribute("Start");
    action->release();
    return true;
}
