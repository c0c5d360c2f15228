// A round control that shows and edits its value as an angle: 270 degrees clockwise from the 7:30
// position, or once around from 6 o'clock for a full-circle dial. A press turns it to the angle under the
// mouse, turns it by the mouse's turn about the centre, or follows straight movement (the process-wide
// knob mode; Shift and Alt change it for one press); Alt alone or the popup style opens the popup slider.
// The plain knob draws a circle and a pointer.
#pragma once

#include "ui/controls/handlers/UControl.h"

class UDrawPort;

class UKnob : public UControl
{
    CM_CLASS_UNREGISTERED(UKnob, UControl)
public:
    enum Style : int16 { kPopupSlider = 0x200, kAlphaDial = 0x400, kRotateHandle = 0x1000, kShowValue = 0x2000 };
    enum Mode : int16 { kModeCircular = 0, kModeRelativeCircular = 1, kModeLinear = 2 };

    UKnob(const URect& frame, int16 style, UValue* value);
    UKnob(const URect& frame, int16 style, int32 value, int32 min, int32 max);
    UKnob(const UKnob& other);
    ~UKnob() {}

    //--- Slots after those of UControl.
    // Removes the handle from where it was drawn last.
    virtual void eraseHandle(UDrawPort& port, bool force);
    // Everything but the handle.
    virtual void drawFace(UDrawPort& port, bool force);
    // The handle at the point, which becomes the last handle point.
    virtual void drawHandle(UDrawPort& port, const UPoint& point, bool force);

    // The point of the current value on the circle.
    UPoint& getHandlePoint(UPoint& out) const;
    // The point of a normalized value on the circle.
    UPoint& getHandlePointFor(float position, UPoint& out) const;
    // The normalized value a local point stands for.
    float getValueAtPoint(const UPoint& where) const;
    // Normalized change per pixel of linear dragging.
    float getDragSensitivity(bool fine) const { return fine ? 1.0f / 350.0f : 1.0f / 200.0f; }

    int32 getRadius() const { return radius; }
    int16 getStyle() const { return style; }
    const UPoint& getLastHandlePoint() const { return lastHandlePoint; }

    // The process-wide knob mode (0 circular, 1 relative circular, 2 linear), read at every press.
    static int16 getKnobMode();
    static void setKnobMode(int16 mode);

    //--- UView
    void draw(const URect& updateRect) override;
    // Invalidates and has the window repaint at once, so the parent's background comes first.
    bool redrawRect(const URect& rect) override;
    bool onMouseDown(const UPoint& where) override;
    // Inside the circle of half the width.
    bool hitTest(const UPoint& where) const override;
    // The horizontal wheel turns the knob like the vertical one.
    int32 handleMessage(FMessage& message) override;

protected:
    // The drag of one press until the button is up.
    void track(const UPoint& where, int32 modifiers);

    int32 radius;
    UPoint lastHandlePoint;
    int16 style;
};
