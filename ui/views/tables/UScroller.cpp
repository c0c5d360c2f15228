/*
 * Works out and applies the scrolling needed while the pointer is dragged near the edge of a
 * scroll view. The check step climbs to the enclosing scroll view and turns the pointer, widened
 * by a margin on each side, into one step per axis; the scroll step adds these to the scroll
 * values. The steps stay in members between the two calls and scrolling does not clear them, so a
 * new check belongs before each scroll.
 */
#include "ui/views/tables/UScroller.h"

#include "core/FDependencies.h"
#include "ui/controls/values/UScrollValue.h"
#include "ui/views/tables/UScrollView.h"

#include <cstdlib>

namespace scroller {

// The step that brings the band [low, high] (the pointer and its margin) inside [visibleLow, visibleHigh];
// 0 when it is inside or the pace of a snapping value says wait. False when that pace refuses.
bool stepFor(UScrollValue* value, int32 unit, int32 low, int32 high, int32 visibleLow, int32 visibleHigh,
             int32 margin, int32& step)
{
    step = 0;
    if (!value)
        return true;
    // Pixels from here on. With unit 20, value 5 and a band starting 16 pixels above the visible
    // top, wanted is 100 - 16 = 84, then (84 + 10) / 20 = 4, a step of -1. At 10 pixels it is (90
    // + 10) / 20 = 5 and nothing moves.
    const int32 p = unit > 0 ? value->getValue() * unit : value->getValue();
    int32 wanted;
    if (visibleLow > low)
        wanted = p - (visibleLow - low);
    else if (visibleHigh < high)
        wanted = p + (high - visibleHigh);
    else
        return true;
    if (unit > 0)
        wanted = (wanted + unit / 2) / unit;
    if (UScrollSnapper* snapper = value->getSnapper()) {
        const int32 distance = std::abs(wanted - value->getValue());
        // The pace depends on the distance relative to the margin; a margin of 0 counts as 1.0 so
        // that nothing is divided by zero.
        if (!value->isRepeatDue(margin > 0 ? float(double(distance) / margin) : 1.0f))
            return false;
        wanted = snapper->snap(wanted, wanted > value->getValue() ? UScrollSnapper::kLineAbove
                                                                   : UScrollSnapper::kLineBelow);
    }
    // Clamped so that a value already at the end of its range gives step 0.
    step = value->clamp(wanted) - value->getValue();
    return true;
}

} // namespace scroller

UScroller::UScroller(int32 edgeMargin) : margin(edgeMargin) {}

bool UScroller::check(UView* view)
{
    stepH = stepV = 0;
    UScrollView* found = nullptr;
    // Climbs two levels per round, testing parent and grandparent, so view ends as a child or
    // grandchild of the scroll view.
    while (view && !found) {
        UView* parent = view->getParent();
        if (!parent)
            return false;
        if (parent->isTypeOf("UScrollView")) {
            found = static_cast<UScrollView*>(parent);
            break;
        }
        UView* grandparent = parent->getParent();
        if (!grandparent)
            return false;
        if (grandparent->isTypeOf("UScrollView"))
            found = static_cast<UScrollView*>(grandparent);
        else
            view = grandparent;
    }
    if (!found)
        return false;
    scrollView = found;
    URect visible;
    // The visible rectangle and the mouse must both come from this same, possibly climbed, view,
    // as they are compared with each other.
    view->getVisibleRect(visible);
    UPoint mouse;
    view->getMousePosition(mouse);
    const URect band(mouse.h - margin, mouse.v - margin, mouse.h + margin, mouse.v + margin);
    if (!scroller::stepFor(found->getVerticalValue(), found->getVerticalUnit(), band.top, band.bottom, visible.top,
                           visible.bottom, margin, stepV))
        return false;
    if (!scroller::stepFor(found->getHorizontalValue(), found->getHorizontalUnit(), band.left, band.right,
                           visible.left, visible.right, margin, stepH))
        return false;
    return stepH != 0 || stepV != 0;
}

void UScroller::scroll()
{
    if (!scrollView)
        return;
    if (UScrollValue* value = scrollView->getHorizontalValue()) {
        if (startH < 0)
            startH = value->getValue();
        if (stepH)
            value->setIntValue(value->getValue() + stepH);
    }
    if (UScrollValue* value = scrollView->getVerticalValue()) {
        if (startV < 0)
            startV = value->getValue();
        if (stepV)
            value->setIntValue(value->getValue() + stepV);
    }
    if (FDependencies* dependencies = FDependencies::instance())
        dependencies->deliverDeferred();
}

void UScroller::reset()
{
    // The pointer is not retained, so it has to be dropped before the scroll view goes away;
    // scroll then does nothing.
    scrollView = nullptr;
    stepH = stepV = 0;
    startH = startV = -1;
}
