/*
 * Passes the value's normalized position to a film strip that paints the whole knob. Each
 * constructor takes a reference on the strip, which the destructor gives back.
 */
#include "ui/controls/sliders/UAnimatedKnob.h"

#include "ui/controls/values/UValue.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/bitmaps/UFilmStrip.h"
#include "ui/platform/drawing/UPoint.h"

namespace {

// A plain copy of the frame.
enum : int32 { kCopyMode = 4 };

} // namespace

UAnimatedKnob::UAnimatedKnob(const URect& frame, int16 style, UValue* value, UFilmStrip* strip)
    : UKnob(frame, style, value), strip(strip)
{
    if (strip)
        strip->incRef();
}

UAnimatedKnob::UAnimatedKnob(const UAnimatedKnob& other) : UKnob(other), strip(other.strip)
{
    if (strip)
        strip->incRef();
}

UAnimatedKnob::~UAnimatedKnob()
{
    if (strip)
        strip->decRef();
    strip = nullptr;
}

void UAnimatedKnob::drawHandle(UDrawPort& port, const UPoint& point, bool)
{
    if (strip)
        strip->drawFrameAt(&port, UPoint(0, 0), value->getNormalized(), kCopyMode);
    // The point has no effect on the picture, and it is recorded even when there is no strip.
    lastHandlePoint = point;
}
