// A slider drawn from skin bitmaps: a background for the track (stretched, tiled, split into an off and
// an on picture, segments, or copied in place at an offset) and a handle bitmap, with an optional light
// strip of one colour between an end of the track and the handle and an optional value text on the
// handle. Geometry, mouse modes, keys and the wheel are the slider's.
#pragma once

#include "ui/controls/sliders/USlider.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/drawing/UPoint.h"

class UBitmap;

class UBitmapSlider : public USlider
{
    CM_CLASS_UNREGISTERED(UBitmapSlider, USlider)
public:
    // The style bits that only the bitmap looks read.
    enum BitmapStyle : int32 {
        kLightStripLinear = 0x8000,
        kLightStripLinearMax = 0x10000,
        kLightStripBilinear = 0x20000,
        kScale = 0x40000,
        kTiled = 0x80000,
        kSegments = 0x100000,
        kShowValue = 0x200000,
        kSplit = 0x400000,
        kSplitCentered = 0x800000,
        kSplitReversed = 0x1000000,
        kAnyLightStrip = kLightStripLinear | kLightStripLinearMax | kLightStripBilinear
    };
    // The style bit that the bitmap slider clears.
    enum : int32 { kClearedStyle = 0x4000 };

    // Each bitmap that is not null is held with a reference. The handle length is the handle's extent
    // along the track (1 without a handle), or room for the value's widest text with "showvalue".
    UBitmapSlider(const URect& frame, int32 style, UValue* value, UBitmap* handle, UBitmap* background,
                  const UPoint& offset);
    UBitmapSlider(const URect& frame, int32 style, int32 value, int32 min, int32 max, UBitmap* handle,
                  UBitmap* background, const UPoint& offset);
    UBitmapSlider(const URect& frame, int32 style, int32 value, int32 min, int32 max, int32 defaultValue,
                  UBitmap* handle, UBitmap* background, const UPoint& offset);
    // Holds the same bitmaps again.
    UBitmapSlider(const UBitmapSlider& other);
    ~UBitmapSlider();

    void setStripColor(const UColor& color) { stripColor = color; }
    const UColor& getStripColor() const { return stripColor; }
    UBitmap* getHandleBitmap() const { return handle; }
    UBitmap* getBackground() const { return background; }
    const UPoint& getOffset() const { return offset; }
    // The light strip's rectangle for a handle rectangle.
    URect getLightStripRect(const URect& handleRect) const;
    // Where the off picture gives way to the on picture of the "split" look at the value's position.
    int32 getSplitLine(float position) const;

    void drawTrack(UDrawPort& port, const URect& area, bool force) override;
    void drawHandle(UDrawPort& port, const URect& handleRect, bool force) override;
    // Through the window while a bitmap has a key colour (or there is no background), else incremental.
    bool redrawRect(const URect& rect) override;
    bool sizeChanged(const URect& oldSize) override;

private:
    UBitmapSlider& operator=(const UBitmapSlider&) = delete;

    void setUpBitmaps();
    void drawTiled(UDrawPort& port);
    void drawSplit(UDrawPort& port, float position);
    void drawSegments(UDrawPort& port, float position);
    // Copies a source rectangle of the background to a destination of the same size, skipping empty ones.
    void copy(UDrawPort& port, const URect& source, const URect& destination);
    void drawValueText(UDrawPort& port, const URect& box);

    UBitmap* background;
    UPoint offset;
    UBitmap* handle;
    UColor stripColor;
};
