// A control that stretches its first child between a minimum and the full size of the view by an x and a
// y value, from the edges its style names: left, right or both (symmetric about the centre), top, bottom
// or both. The minimum is a fraction of the room; 0 takes the value's own minimum over its maximum.
#pragma once

#include "ui/views/layout/UAxisValueView.h"

class UStretchView : public UAxisValueView
{
    CM_CLASS_UNREGISTERED(UStretchView, UAxisValueView)
public:
    enum Style : int32 {
        kStretchLeft = 0x10,
        kStretchTop = 0x20,
        kStretchRight = 0x40,
        kStretchBottom = 0x80,
        kStretchAll = 0xF0
    };

    // Retains and watches both values (either may be null) and asks each for a deferred change signal,
    // so that the stretch runs again once the tree is complete; then applies the stretch.
    UStretchView(const URect& frame, UValue* xValue, UValue* yValue, int32 style, float minX, float minY);
    UStretchView(const UStretchView& other);

    void applyStretch();

    // The view of a skin's control element of the class "ustretchview": the values "xvalue" and "yvalue"
    // as for the offset view, the "style" words (inversions and "stretch-left", "-top", "-right",
    // "-bottom", "-all") and the minimum fractions "xminpercent" and "yminpercent" in percent.
    static UView* createFromElement(UIElement* element, UHandler* controller);

protected:
    void arrange() override { applyStretch(); }

private:
    // The smallest fraction of an axis: the given one, else the value's minimum over its maximum; false
    // for a maximum of 0, whose axis stays unstretched.
    static bool minimumOf(float given, UValue* value, float& out);

    float minX;
    float minY;
};
