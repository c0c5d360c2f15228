// A meter made of two bitmaps of the same size: the lit bitmap shows the value's position in whole
// segments of a fixed pixel size, growing rightwards (or upwards when vertical), and the unlit
// background bitmap fills the rest; a second value, the maximum, is marked by one lit segment. With
// "manipulate" a press and drag sets the value.
#pragma once

#include "ui/controls/handlers/UControl.h"
#include "ui/platform/drawing/UPoint.h"

class UBitmap;
class UDrawPort;

class UBitmapScale : public UControl
{
    CM_CLASS_UNREGISTERED(UBitmapScale, UControl)
public:
    enum Style : int32 {
        kVertical = 0x1,  // grows upwards from the bottom; else rightwards from the left
        kManipulate = 0x2 // the mouse sets the value
    };

    UBitmapScale();
    // Segment size 1, no maximum value; each bitmap that is not null is held with a reference.
    UBitmapScale(const URect& frame, UValue* value, int32 style, UBitmap* bitmap, UBitmap* background,
                 const UPoint& offset);
    // The same, watching the maximum value (may be null) without a reference.
    UBitmapScale(const URect& frame, UValue* value, CmObject* maximumValue, int32 style, UBitmap* bitmap,
                 UBitmap* background, const UPoint& offset);
    // Holds the same bitmaps again and watches the same maximum value.
    UBitmapScale(const UBitmapScale& other);
    ~UBitmapScale();

    //--- Slots after those of UControl.
    // The bound value's normalized position; 0 without a value.
    virtual float getNormalizedValue() const;
    // The maximum value's normalized position; 0 without one.
    virtual float getNormalizedMaximum() const;

    bool offersValue() const override { return (style & kManipulate) != 0; }
    bool isVertical() const { return (style & kVertical) != 0; }
    int32 getStyle() const { return style; }
    // A size below 1 is taken as 1: every length is rounded down to whole segments.
    void setSegmentSize(int32 size) { segmentSize = size < 1 ? 1 : size; }
    int32 getSegmentSize() const { return segmentSize; }
    CmObject* getMaximumValue() const { return maximumValue; }
    UBitmap* getBitmap() const { return bitmap; }
    UBitmap* getBackground() const { return background; }
    const UPoint& getOffset() const { return offset; }

    // The lit part, the unlit part and the maximum marker, whatever the update rectangle.
    void draw(const URect& updateRect) override;
    // At once over an opaque lit bitmap with a background; else through the window.
    bool redrawRect(const URect& rect) override;
    // With "manipulate" the value follows the mouse until the button is up; Shift moves a tenth as fast.
    bool onMouseDown(const UPoint& where) override;
    // The maximum value's change redraws the scale; its destruction makes the scale forget it.
    void update(CmObject* subject, int32 changeCode) override;
    // "Wheel" is taken and changes nothing.
    int32 handleMessage(FMessage& message) override;

private:
    UBitmapScale& operator=(const UBitmapScale&) = delete;

    void watchMaximum(CmObject* maximum);
    void holdBitmaps();
    // A length rounded down to whole segments.
    int32 toSegments(int32 length) const { return length - length % segmentSize; }
    // The offset from the minimum that a local point stands for.
    int64 offsetAt(const UPoint& point, int64 range, int32 length) const;

    int32 segmentSize;
    CmObject* maximumValue;
    UBitmap* bitmap;
    UBitmap* background;
    UPoint offset;
    int32 style;
};
