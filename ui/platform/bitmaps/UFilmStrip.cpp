/*
 * Presents one frame of a strip of equal pictures as a bitmap of its own. Its bounds are those of
 * a single frame, and setFrame keeps a shift that inFrame applies to rectangles before drawing or
 * copying reaches the strip. The drawFrame, drawFrameAt and drawPart methods bypass that shift and
 * choose their part of the strip by index, position or fraction, leaving the current frame alone.
 */
#include "ui/platform/bitmaps/UFilmStrip.h"

#include "ui/platform/drawing/UDrawDevice.h"
#include "ui/platform/drawing/URect.h"

// The count is at least 1 because the frame size is divided by it. The frame is set in the body,
// as its shift needs the strip, count and direction in place.
UFilmStrip::UFilmStrip(UBitmap* picture, int32 count, int32 isHorizontal, int32 value, int32 startFrame)
    : strip(picture), frameCount(count > 0 ? count : 1), horizontal(isHorizontal), currentFrame(0),
      animationValue(value)
{
    setFrame(startFrame);
}

UFilmStrip::UFilmStrip(const UFilmStrip& other)
    : UBitmap(), strip(other.strip), frameCount(other.frameCount), horizontal(other.horizontal), currentFrame(0),
      animationValue(other.animationValue)
{
    // Works out the shift again from the shared strip instead of copying it.
    setFrame(other.currentFrame);
}

UFilmStrip::~UFilmStrip() {}

// The strip's size is asked of the strip itself, which may load its picture on the way.
int32 UFilmStrip::stripWidth() const { return strip ? strip->getWidth() : 0; }

int32 UFilmStrip::stripHeight() const { return strip ? strip->getHeight() : 0; }

// Whole-number division: a strip 203 wide with 4 frames has frames of 50, and the last 3 columns
// belong to none.
int32 UFilmStrip::getFrameWidth() const { return horizontal ? stripWidth() / frameCount : stripWidth(); }

int32 UFilmStrip::getFrameHeight() const { return horizontal ? stripHeight() : stripHeight() / frameCount; }

void UFilmStrip::setFrame(int32 index)
{
    currentFrame = index;
    // Without the reset the new shift would add to the previous frame's.
    frameOffset.reset();
    if (horizontal)
        frameOffset.translate(UPoint(getFrameWidth() * index, 0));
    else
        frameOffset.translate(UPoint(0, getFrameHeight() * index));
}

void UFilmStrip::getFrameRect(URect& out, int32 index) const
{
    if (horizontal) {
        int32 w = getFrameWidth();
        out.set(w * index, 0, w * index + w, stripHeight());
    } else {
        int32 h = getFrameHeight();
        out.set(0, h * index, stripWidth(), h * index + h);
    }
}

void UFilmStrip::getFrameRectAt(URect& out, float position) const
{
    if (position < 0.0f)
        position = 0.0f;
    if (position > 1.0f)
        position = 1.0f;
    // Rounds to the nearest frame: with 5 frames a position of 0.6 gives 2.9, so index 2. The
    // limits above keep the index between 0 and the last frame.
    getFrameRect(out, int32(float(frameCount - 1) * position + 0.5f));
}

void UFilmStrip::drawFrame(UDrawDevice* device, const UPoint& where, int32 index, int32 mode)
{
    if (!device || !strip)
        return;
    URect source;
    getFrameRect(source, index);
    device->drawBitmapRect(strip.get(), source, URect(where, source.getWidth(), source.getHeight()), mode);
}

void UFilmStrip::drawFrameAt(UDrawDevice* device, const UPoint& where, float position, int32 mode)
{
    if (!device || !strip)
        return;
    URect source;
    getFrameRectAt(source, position);
    device->drawBitmapRect(strip.get(), source, URect(where, source.getWidth(), source.getHeight()), mode);
}

void UFilmStrip::getPartRect(URect& out, float fraction) const
{
    // Rounds down, so a frame counts only once it is fully reached: 10 frames at 0.37 give the
    // first 3.
    int32 n = int32(float(frameCount) * fraction);
    if (horizontal)
        out.set(0, 0, getFrameWidth() * n, stripHeight());
    else
        out.set(0, 0, stripWidth(), getFrameHeight() * n);
}

void UFilmStrip::drawPart(UDrawDevice* device, const UPoint& where, float fraction)
{
    if (!device || !strip)
        return;
    URect source;
    getPartRect(source, fraction);
    // A fraction too small for one whole frame draws nothing.
    if (source.isEmpty())
        return;
    device->drawBitmapRect(strip.get(), source, URect(where, source.getWidth(), source.getHeight()), 4);
}

URect UFilmStrip::inFrame(const URect& rect) const
{
    // The shift is applied to a copy, so the caller's rectangle stays as it was.
    URect moved(rect);
    return frameOffset.transformRect(moved);
}

// This is the handle of the whole strip, without the current frame's shift.
HBITMAP__* UFilmStrip::getHandle() { return strip ? strip->getHandle() : nullptr; }

void UFilmStrip::getBounds(URect& out) { out.set(0, 0, getFrameWidth(), getFrameHeight()); }

int32 UFilmStrip::getDepth() { return strip ? strip->getDepth() : 0; }

// The colour belongs to the strip and so applies to every frame.
void UFilmStrip::setTransparentColor(const UColor& key)
{
    if (strip)
        strip->setTransparentColor(key);
}

void UFilmStrip::clearTransparentColor()
{
    if (strip)
        strip->clearTransparentColor();
}

bool UFilmStrip::hasTransparentColor() { return strip && strip->hasTransparentColor(); }

UColor* UFilmStrip::getTransparentColor() { return strip ? strip->getTransparentColor() : nullptr; }

bool UFilmStrip::copyFromDevice(UPhysicalDrawDevice* device, const URect& source, const URect& destination,
                                int32 mode)
{
    // Here the strip is written to, so the destination is shifted; draw reads from it and shifts
    // the source.
    return strip && strip->copyFromDevice(device, source, inFrame(destination), mode);
}

bool UFilmStrip::copyFromBitmap(UBitmap* from, const URect& source, const URect& destination, int32 mode)
{
    return strip && strip->copyFromBitmap(from, source, inFrame(destination), mode);
}

UBitmap* UFilmStrip::copyRect(const URect& rect) { return strip ? strip->copyRect(inFrame(rect)) : nullptr; }

bool UFilmStrip::draw(UPhysicalDrawDevice* device, const URect& source, const URect& destination, int32 mode)
{
    return strip && strip->draw(device, inFrame(source), destination, mode);
}
