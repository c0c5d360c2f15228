/*
 * Paints a slider's track as one frame of a film strip, chosen from the value's normalized
 * position, and its handle as a bitmap at the corner of the handle's rectangle. Either picture may
 * be null, and then its part of the drawing is skipped.
 */
#include "ui/controls/sliders/URibbonSlider.h"

#include "ui/controls/values/UValue.h"
#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/bitmaps/UFilmStrip.h"

#include <cmath>

namespace ribbon_slider {

enum : int32 { kCopyMode = 4 };

} // namespace ribbon_slider

URibbonSlider::URibbonSlider(const URect& frame, int16 style, UValue* value, UFilmStrip* strip, int32 loops,
                             UBitmap* handle)
    : USlider(frame, style, value), strip(strip), handle(handle), loops(loops)
{
    if (strip)
        strip->incRef();
    if (handle)
        handle->incRef();
}

URibbonSlider::URibbonSlider(const URibbonSlider& other)
    : USlider(other), strip(other.strip), handle(other.handle), loops(other.loops)
{
    if (strip)
        strip->incRef();
    if (handle)
        handle->incRef();
}

URibbonSlider::~URibbonSlider()
{
    if (handle)
        handle->decRef();
    if (strip)
        strip->decRef();
    handle = nullptr;
    strip = nullptr;
}

float URibbonSlider::getStripPosition(float position) const
{
    if (loops <= 0)
        return position;
    // The fraction is the place within the current run: with 4 loops, position 0.375 gives 1.5 and
    // so 0.5, while position 1 gives 4 and wraps to 0, the first frame.
    return float(std::fmod(double(position) * loops, 1.0));
}

void URibbonSlider::drawTrack(UDrawPort& port, const URect&, bool)
{
    if (strip)
        strip->drawFrameAt(&port, UPoint(0, 0), getStripPosition(value->getNormalized()), ribbon_slider::kCopyMode);
}

void URibbonSlider::drawHandle(UDrawPort& port, const URect& handleRect, bool)
{
    if (handle)
        port.drawBitmap(handle, UPoint(handleRect.left, handleRect.top), ribbon_slider::kCopyMode);
}
