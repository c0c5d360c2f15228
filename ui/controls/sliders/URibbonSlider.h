// A slider whose track is a film strip running through its frames several times over the value's range,
// as a moving ribbon, with an optional handle bitmap on top.
#pragma once

#include "ui/controls/sliders/USlider.h"

class UBitmap;
class UFilmStrip;

class URibbonSlider : public USlider
{
    CM_CLASS_UNREGISTERED(URibbonSlider, USlider)
public:
    // The strip and the handle, when given, are held with a reference. Loops of 0 or less run the strip
    // once over the range.
    URibbonSlider(const URect& frame, int16 style, UValue* value, UFilmStrip* strip, int32 loops, UBitmap* handle);
    // Holds the same strip and handle again.
    URibbonSlider(const URibbonSlider& other);
    ~URibbonSlider();

    UFilmStrip* getFilmStrip() const { return strip; }
    UBitmap* getHandleBitmap() const { return handle; }
    int32 getLoops() const { return loops; }
    // The strip's position (0 first frame, 1 last) for a normalized value.
    float getStripPosition(float position) const;

    // The strip's frame for the value's position at the top-left.
    void drawTrack(UDrawPort& port, const URect& area, bool force) override;
    void drawHandle(UDrawPort& port, const URect& handleRect, bool force) override;

private:
    URibbonSlider& operator=(const URibbonSlider&) = delete;

    UFilmStrip* strip;
    UBitmap* handle;
    int32 loops;
};
