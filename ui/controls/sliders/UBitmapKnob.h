// A knob drawn from a face bitmap, with a handle bitmap whose top-left corner travels on the circle (the
// plain pointer line without one; with "rotate-handle" the handle is turned to the value's angle), and
// with "showvalue" the value's text printed over it.
#pragma once

#include "ui/controls/sliders/UKnob.h"
#include "ui/platform/drawing/UPoint.h"

class UBitmap;
class UDIBitmap;

class UBitmapKnob : public UKnob
{
    CM_CLASS_UNREGISTERED(UBitmapKnob, UKnob)
public:
    // The background is held; the handle belongs to whoever supplied it and must outlive the knob. With a
    // handle the circle's radius leaves room for the handle's width; with "rotate-handle" the knob owns a
    // picture of the handle's size that the turned handle is drawn into.
    UBitmapKnob(const URect& frame, int16 style, UValue* value, UBitmap* handle, UBitmap* background,
                const UPoint& offset);
    // Holds the background again; makes a turned-handle picture of its own.
    UBitmapKnob(const UBitmapKnob& other);
    ~UBitmapKnob();

    // The background under the last handle, or the whole face.
    void eraseHandle(UDrawPort& port, bool force) override;
    // The whole background at the offset.
    void drawFace(UDrawPort& port, bool force) override;
    // The handle bitmap (turned with "rotate-handle") through its transparency mask, then the value's text
    // with "showvalue".
    void drawHandle(UDrawPort& port, const UPoint& point, bool force) override;

    UBitmap* getHandleBitmap() const { return handle; }
    UBitmap* getBackground() const { return background; }
    const UPoint& getOffset() const { return offset; }

private:
    void makeRotatedHandle();
    // The handle turned to the value's angle into the rotated picture, white (or the handle's own key
    // colour) around it as key colour.
    bool turnHandle();

    UDIBitmap* rotated;
    UBitmap* handle;
    UBitmap* background;
    UPoint offset;
};
