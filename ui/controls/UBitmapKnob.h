// A knob drawn from a face bitmap, with a handle bitmap whose top-left corner travels on the circle (the
// plain pointer line without one), and with "showvalue" the value's text printed over it.
#pragma once

#include "ui/controls/UKnob.h"
#include "ui/platform/UPoint.h"

class UBitmap;

class UBitmapKnob : public UKnob
{
    CM_CLASS_UNREGISTERED(UBitmapKnob, UKnob)
public:
    // The background is held; the handle belongs to whoever supplied it and must outlive the knob. With a
    // handle the circle's radius leaves room for the handle's width.
    UBitmapKnob(const URect& frame, int16 style, UValue* value, UBitmap* handle, UBitmap* background,
                const UPoint& offset);
    // Holds the background again.
    UBitmapKnob(const UBitmapKnob& other);
    ~UBitmapKnob();

    // The background under the last handle, or the whole face.
    void eraseHandle(UDrawPort& port, bool force) override;
    // The whole background at the offset.
    void drawFace(UDrawPort& port, bool force) override;
    // The handle bitmap through its transparency mask, then the value's text with "showvalue".
    void drawHandle(UDrawPort& port, const UPoint& point, bool force) override;

    UBitmap* getHandleBitmap() const { return handle; }
    UBitmap* getBackground() const { return background; }
    const UPoint& getOffset() const { return offset; }

private:
    UBitmap* handle;
    UBitmap* background;
    UPoint offset;
};
