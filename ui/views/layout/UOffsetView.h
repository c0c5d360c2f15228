// A control that pans its children as one group inside its frame by an x value and a y value: at 0 the
// group touches the left (top) edge, at 1 its right (bottom) edge touches the view's. The children keep
// their arrangement. Style 0x1 inverts the x value, 0x2 the y value.
#pragma once

#include "ui/views/layout/UAxisValueView.h"

class UOffsetView : public UAxisValueView
{
    CM_CLASS_UNREGISTERED(UOffsetView, UAxisValueView)
public:

    // Retains and watches both values (either may be null), then applies the offset.
    UOffsetView(const URect& frame, UValue* xValue, UValue* yValue, int32 style);
    // Watches the same values.
    UOffsetView(const UOffsetView& other);

    void applyOffset();

    // The view of a skin's control element of the class "uoffsetview": the controller's values named by
    // "xvalue" and "yvalue" (anything but a value counts as none), the "style" words "invert-xvalue" and
    // "invert-yvalue", the element's frame; null for an element that is no view element.
    static UView* createFromElement(UIElement* element, UHandler* controller);

protected:
    void arrange() override { applyOffset(); }
};
