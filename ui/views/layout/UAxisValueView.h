// The base of controls that arrange their children by an x value and a y value (either may be null): it
// retains and watches both and arranges again when either signals a change (code 1), when the view is
// attached and when it is removed. Style 0x1 inverts the x value, 0x2 the y value.
#pragma once

#include "ui/controls/handlers/UControl.h"

class UHandler;
class UIControlElement;
class UIElement;

class UAxisValueView : public UControl
{
    CM_CLASS_UNREGISTERED(UAxisValueView, UControl)
public:
    enum AxisStyle : int32 { kInvertX = 0x1, kInvertY = 0x2 };

    // Retains and watches both values.
    UAxisValueView(const URect& frame, UValue* xValue, UValue* yValue, int32 style);
    // Watches the same values.
    UAxisValueView(const UAxisValueView& other);
    ~UAxisValueView();

    // Change code 1 of either value arranges again; anything else is ignored.
    void update(CmObject* subject, int32 changeCode) override;
    bool attached(UView* parent = nullptr) override;
    bool removed(UView* parent = nullptr) override;

    UValue* getXValue() const { return xValue; }
    UValue* getYValue() const { return yValue; }
    int32 getStyle() const { return style; }

protected:
    virtual void arrange() = 0;

    // The value's normalised position, inverted when the style has the flag.
    float positionOf(UValue& value, int32 invertFlag) const;

    // What a skin's control element gives such a view: its frame, the element as a control element (null
    // when it is a plain view element) and the controller's values named by "xvalue" and "yvalue" (anything
    // but a value counts as none). False for an element that is no view element.
    static bool readElement(UIElement* element, UHandler* controller, URect& frame, UIControlElement*& control,
                            UValue*& x, UValue*& y);

    UValue* xValue;
    UValue* yValue;
    int32 style;
};
