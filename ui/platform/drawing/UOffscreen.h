// The draw device on a memory context: over a bitmap, or for an area of a view (in its window's
// coordinates) over the process-wide screen-sized bitmap, which is copied to the screen at the end.
#pragma once

#include "ui/platform/drawing/UPhysicalDrawDevice.h"

class UBitmap;
class UView;

// The shared screen-sized bitmap of double-buffered painting: made at start-up (hook "UOffscreen") or on
// first use, made again when the display changes, deleted at exit.
void createSharedOffscreenBitmap();
void recreateSharedOffscreenBitmap();
void releaseSharedOffscreenBitmap();

class UOffscreen : public UPhysicalDrawDevice
{
    CM_CLASS_UNREGISTERED(UOffscreen, UPhysicalDrawDevice)
public:
    // Draws into the bitmap (retained); when the device ends, the bitmap is marked changed and its
    // dependants hear of it.
    explicit UOffscreen(UBitmap* bitmap);
    // An area of the view, in the view's coordinates; kept in its window's coordinates.
    UOffscreen(UView* view, const URect& area);
    ~UOffscreen();

    // Selects the shared screen-sized bitmap when this is the only area offscreen in use and the area
    // fits it; true when the context is ready.
    bool attachSharedBitmap();
    const URect& getRect() const { return area; }
    UView* getView() const { return view; }
    // Copies the area to the same place on the target, clipped to the rectangle when one is given;
    // mode 2 combines with the raster operation 0x990066, others copy. False without target.
    bool copyToDevice(UPhysicalDrawDevice* target, const URect* clip, int16 mode);

    int32 getMinCoordinate() override { return -5; }
    int32 getMaxCoordinate() override;

    // Copies the area from the view's window into this device; false without window or context.
    bool copyFromWindow();

    // The shared bitmap goes (terminator hook).
    static void releaseSharedBitmap();

private:
    UBitmap* bitmap;
    UView* view;
    URect area;
    void* oldBitmap;
    bool usesShared;
};
