// A control that pans its children as one group inside its frame by an x value and a y value: at 0 the
// group touches the left (top) edge, at 1 its right (bottom) edge touches the view's. The children keep
// their arrangement. Style 0x1 inverts the x value, 0x2 the y value.
#pragma once

#include "ui/controls/handlers/UControl.h"

class UHandler;
class UIElement;

class UOffsetView : public UControl
{
    CM_CLASS_UNREGISTERED(UOffsetView, UControl)
public:
    enum Style : int32 { kInvertX = 0x1, kInvertY = 0x2 };

    // Retains and watches both values (either may be null), then applies the offset.
    UOffsetView(const URect& frame, UValue* xValue, UValue* yValue, int32 style);
    // Watches the same values.
    UOffsetView(const UOffsetView& other);
    ~UOffsetView();

    void applyOffset();

    // The view of a skin's control element of the class "uoffsetview": the controller's values named by
    // "xvalue" and "yvalue" (anything but a value counts as none), the "style" words "invert-xvalue" and
    // "invert-yvalue", the element's frame; null for an element that is no view element.
    static UView* createFromElement(UIElement* element, UHandler* controller);

    // Change code 1 of either value applies the offset again; anything else is ignored.
    void update(CmObject* subject, int32 changeCode) override;
    bool attached(UView* parent = nullptr) override;
    bool removed(UView* parent = nullptr) override;

    UValue* getXValue() const { return xValue; }
    UValue* getYValue() const { return yValue; }
    int32 getStyle() const { return style; }

private:
    UValue* xValue;
    UValue* yValue;
    int32 style;
};
