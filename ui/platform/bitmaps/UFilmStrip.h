// A bitmap that holds a row (horizontal) or a column of equal frames, one of which is current: sizes,
// copies and drawing are those of the current frame, while the picture and the transparency are the
// whole strip's. Frames are also drawn by index, by a position from 0 (first) to 1 (last), or as a bar
// of the first frames that grows with a fraction.
#pragma once

#include "core/CmRef.h"
#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/drawing/UTransform2D.h"

class UDrawDevice;

class UFilmStrip : public UBitmap
{
    CM_CLASS_UNREGISTERED(UFilmStrip, UBitmap)
public:
    // A frame count of 0 or less is taken as 1. The animation value is handed to the animation that
    // plays the strip.
    UFilmStrip(UBitmap* strip, int32 frameCount, int32 horizontal, int32 animationValue, int32 startFrame);
    // The same strip, frames and current frame.
    UFilmStrip(const UFilmStrip& other);
    ~UFilmStrip();

    UBitmap* getStrip() const { return strip.get(); }
    int32 getFrameCount() const { return frameCount; }
    bool isHorizontal() const { return horizontal != 0; }
    int32 getFrame() const { return currentFrame; }
    int32 getAnimationValue() const { return animationValue; }
    // Strip width / count when horizontal, else the strip's width; likewise the height.
    int32 getFrameWidth() const;
    int32 getFrameHeight() const;

    void setFrame(int32 index);
    // The frame's rectangle in the strip.
    void getFrameRect(URect& out, int32 index) const;
    // The frame nearest to (count - 1) x position, the position held to 0..1.
    void getFrameRectAt(URect& out, float position) const;
    // Draws the frame at its own size with its top-left at the point.
    void drawFrame(UDrawDevice* device, const UPoint& where, int32 index, int32 mode);
    void drawFrameAt(UDrawDevice* device, const UPoint& where, float position, int32 mode);
    // The first trunc(count x fraction) frames as one rectangle from the strip's top-left.
    void getPartRect(URect& out, float fraction) const;
    // That part unscaled at the point (mode 4).
    void drawPart(UDrawDevice* device, const UPoint& where, float fraction);

    bool isValid() override { return true; }
    HBITMAP__* getHandle() override;
    // (0, 0, frame width, frame height).
    void getBounds(URect& out) override;
    int32 getWidth() override { return getFrameWidth(); }
    int32 getHeight() override { return getFrameHeight(); }
    int32 getDepth() override;
    void setTransparentColor(const UColor& key) override;
    void clearTransparentColor() override;
    bool hasTransparentColor() override;
    UColor* getTransparentColor() override;
    // Makes nothing.
    bool createHandle() override { return true; }
    // The destination, rectangle or source moved to the current frame, then the strip's operation.
    bool copyFromDevice(UPhysicalDrawDevice* device, const URect& source, const URect& destination,
                        int32 mode) override;
    bool copyFromBitmap(UBitmap* from, const URect& source, const URect& destination, int32 mode) override;
    UBitmap* copyRect(const URect& rect) override;
    // False without strip.
    bool draw(UPhysicalDrawDevice* device, const URect& source, const URect& destination, int32 mode) override;
    // Refused.
    bool setSize(const UPoint&) override { return false; }

private:
    UFilmStrip& operator=(const UFilmStrip&) = delete;
    URect inFrame(const URect& rect) const;
    int32 stripWidth() const;
    int32 stripHeight() const;

    CmRef<UBitmap> strip;
    int32 frameCount;
    int32 horizontal;
    int32 currentFrame;
    int32 animationValue;
    UTransform2D frameOffset;
};
