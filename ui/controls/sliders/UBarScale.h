// A display control that shows its value's position as a bar, as a level meter does, and optionally
// marks a second value's position with a thin line. The scale paints nothing itself: it hands each
// rectangle with a part code to its creator's drawing callback, which decides the look.
#pragma once

#include "ui/controls/handlers/UControl.h"

class UBarScale;
class UDrawPort;

// Part codes: 2 the background (frame coordinates), 1 the bar and the maximum marker, 0 the empty
// track (local coordinates). The answer is not used.
typedef int32 (*UBarScaleDrawProc)(int32 part, UBarScale* control, UDrawPort* port, const URect& rect);

class UBarScale : public UControl
{
    CM_CLASS_UNREGISTERED (UBarScale, UControl)
public:
    enum Style : int32 { kVertical = 0x2, kCentred = 0x4 };
    enum Part : int32 { kEmptyPart = 0, kBarPart = 1, kBackgroundPart = 2 };

    // No maximum value, style 0, no callback: draws nothing.
    UBarScale() : maximumValue(nullptr), style(0), drawProc(nullptr) {}
    // A null value binds a new integer value 0..100. Watches the maximum value without a reference.
    UBarScale(const URect& frame, int32 style, UBarScaleDrawProc drawProc, UValue* value,
              CmObject* maximumValue);
    // The control part and the three fields; the copy watches the same maximum value.
    UBarScale(const UBarScale& other);
    ~UBarScale();

    //--- Slots after those of UControl.
    // The bound value's normalized position; 0 without a value.
    virtual float getNormalizedValue() const;
    // The maximum value's normalized position; 0 without one.
    virtual float getNormalizedMaximum() const;

    // The normalized position of any object that offers the value interface; 0 for null or another object.
    static float normalizedOf(CmObject* object);

    bool offersValue() const override { return false; }
    // Stops watching the old maximum value and watches the new one (null: none).
    void setMaximumValue(CmObject* maximum);
    CmObject* getMaximumValue() const { return maximumValue; }
    int32 getStyle() const { return style; }
    UBarScaleDrawProc getDrawProc() const { return drawProc; }

    // The maximum value's change redraws the scale; its destruction makes the scale forget it.
    void update(CmObject* subject, int32 changeCode) override;
    // "Wheel" is taken and changes nothing.
    int32 handleMessage(FMessage& message) override;
    bool redrawRect(const URect& rect) override;
    // Part 2 over the whole frame, in frame coordinates.
    bool drawBackground(const URect& updateRect) override;
    // The bar, the empty track and the marker over the whole scale, whatever the update rectangle.
    void draw(const URect& updateRect) override;

private:
    void drawCentred(UDrawPort& port, int32 w, int32 h);
    void drawPlain(UDrawPort& port, int32 w, int32 h);
    // Calls the callback for a rectangle that is not empty.
    void drawPart(UDrawPort& port, int32 part, const URect& rect);

    CmObject* maximumValue;
    int32 style;
    UBarScaleDrawProc drawProc;
};
