/*
 * Shifts a control's children as one block so that their common bounding box sits where two values
 * place it. The box is measured first, one shift per axis is worked out from it, and each child
 * then gets that same shift. This runs at construction and again from arrange. A startup hook
 * registers the class name through which a skin element creates the view.
 */
#include "ui/views/layout/UOffsetView.h"

#include "platform/startup/FInitializer.h"
#include "ui/controls/handlers/UHandler.h"
#include "ui/controls/values/UValue.h"
#include "ui/skin/model/UIAttributeValues.h"
#include "ui/skin/model/UIViewElements.h"
#include "ui/skin/model/USkinClasses.h"

#include <climits>

namespace {

const UIWordRow kOffsetStyleWords[] = {{"invert-xvalue", UOffsetView::kInvertX},
                                       {"invert-yvalue", UOffsetView::kInvertY},
                                       {nullptr, 0}};

// Skins make offset views from control elements of the class "uoffsetview".
bool registerOffsetViewClass()
{
    UControlClass::registerClass("uoffsetview", &UOffsetView::createFromElement);
    return true;
}

FInitializer offsetViewHook(&registerOffsetViewClass, "UOffsetView");

} // namespace

UOffsetView::UOffsetView(const URect& frame, UValue* x, UValue* y, int32 newStyle)
    : UAxisValueView(frame, x, y, newStyle)
{
    applyOffset();
}

UOffsetView::UOffsetView(const UOffsetView& other) : UAxisValueView(other) {}

void UOffsetView::applyOffset()
{
    const int32 count = countChildren();
    // Without children the inside-out start rectangle below would remain, and its extents would
    // overflow int32.
    if (count == 0)
        return;
    URect group(INT_MAX, INT_MAX, -INT_MAX, -INT_MAX);
    for (int32 i = 0; i < count; ++i)
        group.join(getChild(i)->getFrame());
    int32 dx = 0;
    int32 dy = 0;
    // Position times free room gives the wanted edge; taking off the group's present edge makes it
    // a shift, so repeated calls do not add up. For a frame 100 wide, a group 40 wide at left 10
    // and position 0.5, dx is 0.5 * 60 - 10 = 20.
    if (xValue)
        dx = int32(positionOf(*xValue, kInvertX) * float(frame.getWidth() - group.getWidth()) - float(group.left));
    if (yValue)
        dy = int32(positionOf(*yValue, kInvertY) * float(frame.getHeight() - group.getHeight()) - float(group.top));
    if (dx == 0 && dy == 0)
        return;
    for (int32 i = 0; i < count; ++i) {
        UView* child = getChild(i);
        URect moved(child->getFrame());
        moved.offset(dx, dy);
        child->setFrame(moved, true);
    }
}

UView* UOffsetView::createFromElement(UIElement* element, UHandler* controller)
{
    URect frame;
    UIControlElement* control = nullptr;
    UValue* x = nullptr;
    UValue* y = nullptr;
    if (!readElement(element, controller, frame, control, x, y))
        return nullptr;
    const int32 style = control ? uivalues::parseStyleFlags(control->getAttribute("style"), kOffsetStyleWords) : 0;
    return new UOffsetView(frame, x, y, style);
}
