// The small square switch with a plus or minus sign that opens and closes expandable views: framed in
// its own colours or bevelled, with a sign that follows its value or stays fixed.
#pragma once

#include "ui/controls/buttons/USwitchBase.h"
#include "ui/platform/drawing/UColor.h"

class UHandler;
class UIElement;

class UExpansionBox : public USwitchBase
{
    CM_CLASS_UNREGISTERED(UExpansionBox, USwitchBase)
public:
    enum BoxStyle : int32 { kFramed = 1, kTransparent = 4, kAlwaysMinus = 8, kAlwaysPlus = 16 };
    enum : int32 { kBoxSize = 9 };

    UExpansionBox();
    // A new on/off value for null. Unless the sign is fixed, each click toggles the value.
    UExpansionBox(const URect& frame, UValue* value, int32 boxStyle, int32 switchStyle);
    UExpansionBox(const UExpansionBox& other);

    // The box style of a skin's "boxStyle" text: "transparent" (else framed), then "plus", else "minus".
    static int32 parseBoxStyle(const char* text);
    // The box (kBoxSize square, centred, one pixel less on an even side) in local coordinates.
    URect& getBoxRect(URect& out) const;
    // The box of a skin's control element of the class "ExpansionBox": the controller's value of the
    // element's name, the box style of "boxStyle", an immediate switch; unless transparent, the colours
    // "backCol" and "penCol".
    static UView* createFromElement(UIElement* element, UHandler* controller);
    // True while the sign shows plus.
    bool showsPlus() const;

    void setBackColor(const UColor& color) { backColor = color; }
    void setPenColor(const UColor& color) { penColor = color; }
    int32 getBoxStyle() const { return boxStyle; }
    const UColor& getBackColor() const { return backColor; }
    const UColor& getPenColor() const { return penColor; }

    void draw(const URect& updateRect) override;
    // A transparent or wide box repaints through its window so that what lies behind comes first.
    bool redrawRect(const URect& rect) override;

private:
    int32 boxStyle;
    UColor backColor;
    UColor penColor;
};
