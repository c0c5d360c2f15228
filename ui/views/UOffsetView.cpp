/*
 * Slides its children as one group inside its frame, at a position set by two optional values, one
 * for each axis. The view holds a reference to each value and is its dependent, so a change
 * arrives in update and leads to applyOffset. Attaching and removing apply the offset again.
 */
#include "ui/views/UOffsetView.h"

#include "ui/controls/UValue.h"

#include <climits>

namespace {

void watch(CmObject* owner, UValue* value)
{
    if (!value)
        return;
    value->incRef();
    value->addDependent(owner);
}

void unwatch(CmObject* owner, UValue* value)
{
    if (!value)
        return;
    value->removeDependent(owner);
    value->decRef();
}

} // namespace

UOffsetView::UOffsetView(const URect& frame, UValue* x, UValue* y, int32 newStyle)
    : UControl(frame, nullptr, nullptr), xValue(x), yValue(y), style(newStyle)
{
    watch(this, xValue);
    watch(this, yValue);
    applyOffset();
}

// The copy shares the values but takes its own references and registrations, which its destructor
// gives back.
UOffsetView::UOffsetView(const UOffsetView& other)
    : UControl(other), xValue(other.xValue), yValue(other.yValue), style(other.style)
{
    watch(this, xValue);
    watch(this, yValue);
}

UOffsetView::~UOffsetView()
{
    unwatch(this, xValue);
    unwatch(this, yValue);
}

void UOffsetView::applyOffset()
{
    const int32 count = countChildren();
    if (count == 0)
        return;
    // Starts inside out, so that the first join can set every edge.
    URect group(INT_MAX, INT_MAX, -INT_MAX, -INT_MAX);
    for (int32 i = 0; i < count; ++i)
        group.join(getChild(i)->getFrame());
    int32 dx = 0;
    int32 dy = 0;
    if (xValue) {
        float f = xValue->getNormalized();
        if (style & kInvertX)
            f = 1.0f - f;
        // The target is absolute, so repeated calls do not drift. With a frame 100 wide, a group
        // 300 wide and f = 0.5, the left edge belongs at -100; from -20 that gives dx = -80.
        dx = int32(f * float(frame.getWidth() - group.getWidth()) - float(group.left));
    }
    if (yValue) {
        float f = yValue->getNormalized();
        if (style & kInvertY)
            f = 1.0f - f;
        dy = int32(f * float(frame.getHeight() - group.getHeight()) - float(group.top));
    }
    if (dx == 0 && dy == 0)
        return;
    for (int32 i = 0; i < count; ++i) {
        UView* child = getChild(i);
        URect moved(child->getFrame());
        moved.offset(dx, dy);
        child->setFrame(moved, true);
    }
}

void UOffsetView::update(CmObject* subject, int32 changeCode)
{
    if (changeCode == 1 && subject && (subject == xValue || subject == yValue))
        applyOffset();
}

bool UOffsetView::attached(UView* parent)
{
    const bool result = UView::attached(parent);
    applyOffset();
    return result;
}

bool UOffsetView::removed(UView* parent)
{
    const bool result = UView::removed(parent);
    applyOffset();
    return result;
}
