// A small arrow control. As a pair of arrows (stacked or side by side) it steps its value while the
// mouse button is held: at once, again after 200 ms, then every 50 ms, and the other half reverses the
// direction without a new press. As a single arrow button it reports its pressed state through its
// value (the maximum while held, the minimum after release), with repeated pulses when asked.
#pragma once

#include "ui/controls/handlers/UControl.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/drawing/UColor.h"

class UDrawPort;

class UUpDownBox : public UControl
{
    CM_CLASS_UNREGISTERED(UUpDownBox, UControl)
public:
    enum Style : int32 {
        kStacked = 0x001,
        kSideBySide = 0x002,
        kArrowUp = 0x004,
        kArrowDown = 0x008,
        kArrowLeft = 0x010,
        kArrowRight = 0x020,
        kInvisible = 0x040,
        kRepeat = 0x080,
        kLed = 0x100
    };
    // The pair's first step delay and the repeat after it, the single button's first pulse and its
    // repeat, in ms.
    enum : uint32 { kPairDelay = 200, kPairRepeat = 50, kPulseDelay = 300, kPulseRepeat = 50 };

    UUpDownBox();
    // A fresh value 0..100 for null.
    UUpDownBox(const URect& frame, int32 style, UValue* value, const char* title);
    UUpDownBox(const UUpDownBox& other);
    ~UUpDownBox() {}

    //--- Slots after those of UControl.
    // One step down or up through the value (the target is told).
    virtual void stepDown();
    virtual void stepUp();

    bool isPair() const { return (style & (kStacked | kSideBySide)) != 0; }
    int32 getStyle() const { return style; }
    const UColor& getArrowColor() const { return arrowColor; }
    void setArrowColor(const UColor& color) { arrowColor = color; }
    const UBrush& getPairBrush() const { return pairBrush; }
    void setPairBrush(const UBrush& brush) { pairBrush = brush; }
    // The two halves of a pair: the first steps up when stacked and down when side by side.
    void getHalves(URect& first, URect& second) const;

    //--- UView
    void draw(const URect& updateRect) override;
    bool onMouseDown(const UPoint& where) override;
    // Nothing for an invisible box.
    bool redrawRect(const URect& rect) override;

protected:
    void drawSingle(UDrawPort& port);
    void drawPair(UDrawPort& port);
    void pressSingle();
    void pressPair(const UPoint& where);

    UColor arrowColor;
    UBrush pairBrush;
    int32 style;
};
