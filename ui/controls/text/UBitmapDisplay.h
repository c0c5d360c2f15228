// A display that shows one picture of a film strip per step of its value: the bitmap holds the pictures
// stacked from top to bottom, one for each step from the value's minimum to its maximum. It takes no
// press; the wheel moves the value as over any control.
#pragma once

#include "ui/controls/handlers/UControl.h"

class UBitmap;

class UBitmapDisplay : public UControl
{
    CM_CLASS_UNREGISTERED(UBitmapDisplay, UControl)
public:
    enum Style : int32 {
        kInactiveDimmed = 0x1, // a disabled value shows its picture greyed
        kInactiveNoDraw = 0x2  // a disabled value shows nothing
    };

    UBitmapDisplay();
    // The bitmap (may be null) is held with a reference of its own.
    UBitmapDisplay(const URect& frame, UValue* value, UBitmap* bitmap, int32 style);
    // Holds the same bitmap again.
    UBitmapDisplay(const UBitmapDisplay& other);
    ~UBitmapDisplay();

    bool offersValue() const override { return false; }

    UBitmap* getBitmap() const { return bitmap; }
    int32 getStyle() const { return style; }
    // The picture's source rectangle for the current value; false when there is none to show (no
    // bitmap, or a value whose maximum lies below its minimum).
    bool getPictureRect(URect& out) const;

    // The picture of the current step over the whole control.
    void draw(const URect& updateRect) override;
    // Through the window when the bitmap has a key colour, so that the background shows under it.
    bool redrawRect(const URect& rect) override;

private:
    UBitmapDisplay& operator=(const UBitmapDisplay&) = delete;

    UBitmap* bitmap;
    int32 style;
};
