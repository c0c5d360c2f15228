/*
 * Builds and runs three kinds of picture animation. prepare() puts the state at its start, step()
 * moves it on by one interval and asks for a redraw, and draw() paints from the state it finds. A
 * false return from step() ends the run. A stop request with kStopAtNextStep ends a strip or a
 * blend at once; without that flag they carry on to a fitting end point. The rotation ends only by
 * its angle.
 */
#include "ui/views/display/UViewAnimationBitmaps.h"

#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/bitmaps/UDIBitmap.h"
#include "ui/platform/bitmaps/UDIBitmapRotation.h"
#include "ui/platform/bitmaps/UDelegatedBitmap.h"
#include "ui/platform/drawing/UDrawDevice.h"
#include "ui/platform/bitmaps/UFilmStrip.h"
#include "ui/platform/input/UInputSource.h"
#include "ui/platform/drawing/URect.h"

#include <cstdlib>

namespace {

const int32 kAlphaMode = 6;
// Also the distance at which a stopped blend snaps to its own alpha. A fade from 255 to 0 takes 32
// steps, as 31 steps only reach 7.
const int32 kAlphaStep = 8;
const double kFullTurn = 6.283185307179586;

} // namespace

UAnimation* UAnimation::createAnimation(const char* name, CmObject* target, UBitmap* bitmap)
{
    UAnimatedBitmap* animated = cmCast<UAnimatedBitmap>(bitmap);
    // A bitmap that is not an animated one, a missing name and an unknown name all give null, so
    // callers must check the result.
    if (!animated || !name)
        return nullptr;
    if (cmNameEquals(name, "blend")) {
        UAnimation* blend = new UBlendAnimation(target, animated);
        // Only the direction bits are replaced. With back and forth, fading down to alpha 0 does
        // not end the blend; it goes on to fade in again.
        blend->setFlags(uint16((blend->getFlags() & ~kDirectionMask) | kBackAndForth));
        return blend;
    }
    if (cmNameEquals(name, "rotate"))
        return new URotateAnimation(target, animated);
    return nullptr;
}

//------------------------------------------------------------------------------------------------------------
// Film strips
//------------------------------------------------------------------------------------------------------------

UFilmStripAnimation::UFilmStripAnimation() : UAnimation(nullptr, 1000), frame(0), direction(kStepForwards) {}

UFilmStripAnimation::UFilmStripAnimation(CmObject* target, UFilmStrip* strip)
    : UAnimation(target, strip ? uint32(strip->getAnimationValue()) : 1000), strip(strip),
      frame(strip ? strip->getFrame() : 0), direction(kStepForwards)
{
}

// The copy takes over the frame and step direction as they stand, so until prepare() is called it
// goes on from the same place.
UFilmStripAnimation::UFilmStripAnimation(const UFilmStripAnimation& other)
    : UAnimation(other), strip(other.strip), frame(other.frame), direction(other.direction)
{
}

UFilmStripAnimation::~UFilmStripAnimation() {}

int32 UFilmStripAnimation::frameCount() const { return strip ? strip->getFrameCount() : 0; }

bool UFilmStripAnimation::prepare()
{
    direction = getDirection() == kBackwards ? kStepBackwards : kStepForwards;
    // Back and forth also starts forwards at 0. A backward strip of 3 frames starts at 2; without
    // frames it gets -1, which draw() refuses.
    frame = direction == kStepBackwards ? frameCount() - 1 : 0;
    return true;
}

bool UFilmStripAnimation::step()
{
    const int32 n = frameCount();
    const bool backAndForth = getDirection() == kBackAndForth;
    const bool stopRequested = isStopRequested();
    if (stopRequested && (flags & kStopAtNextStep))
        return false;
    // The end is noticed one step late, so the last frame keeps its full interval. With 3 frames,
    // the third step shows frame 2 and leaves 3, and the fourth step arrives here.
    if (direction == kStepForwards && frame >= n) {
        if (backAndForth) {
            direction = kStepBackwards;
            // Frame n - 1 has just been shown, so 3 frames go on at 1. The repeat count is not
            // looked at here, because a back and forth cycle ends at the first frame.
            frame = n - 2;
        } else {
            frame = 0;
            if (getRepeat() == 0 || stopRequested)
                return false;
        }
    } else if (direction == kStepBackwards && frame < 0) {
        if (backAndForth) {
            direction = kStepForwards;
            frame = 0;
            if (getRepeat() == 0 || stopRequested)
                return false;
        } else {
            // A backward cycle ends on the first frame and starts over at the last one.
            frame = 0;
            if (getRepeat() == 0 || stopRequested)
                return false;
            frame = n - 1;
        }
    }
    redraw(true);
    // Moving on after the redraw means that getFrame() reports the frame to show next, which may
    // lie one past either end.
    frame += direction == kStepForwards ? 1 : -1;
    return true;
}

bool UFilmStripAnimation::draw(UDrawDevice* device, const URect&, const URect& target)
{
    if (!strip || frame < 0 || frame >= frameCount())
        return false;
    // Returns true although nothing is painted; false is kept for a missing strip or a frame out
    // of range.
    if ((flags & kDrawNothing) || isStopRequested() || !device)
        return true;
    URect bounds;
    strip->getBounds(bounds);
    // A frame 10 wide in a target 30 wide starts 10 from its left; a frame larger than the target
    // overhangs on both sides.
    const UPoint where(target.left + (target.getWidth() - bounds.getWidth()) / 2,
                       target.top + (target.getHeight() - bounds.getHeight()) / 2);
    strip->drawFrame(device, where, frame, (flags & kDrawMode100) ? 0x100 : UBitmap::kPlainMode);
    return true;
}

//------------------------------------------------------------------------------------------------------------
// Blending
//------------------------------------------------------------------------------------------------------------

UBlendAnimation::UBlendAnimation(CmObject* target, UAnimatedBitmap* bitmap)
    : UAnimation(target, 20), bitmap(bitmap), alpha(255), targetAlpha(255), holdTime(0), holdUntil(0),
      state(kFadingOut)
{
}

bool UBlendAnimation::prepare()
{
    targetAlpha = 255;
    if (UDIBitmap* picture = cmCast<UDIBitmap>(bitmap ? bitmap->getTarget() : nullptr))
        targetAlpha = picture->getAlpha() == -1 ? 255 : picture->getAlpha();
    alpha = targetAlpha;
    // A picture with alpha 128 starts at 128 and fades in; an opaque one can only fade out.
    state = targetAlpha < 255 ? kFadingIn : kFadingOut;
    return true;
}

bool UBlendAnimation::step()
{
    const bool stopRequested = isStopRequested();
    if (stopRequested && (flags & kStopAtNextStep))
        return false;
    const bool ending = getRepeat() == 0 || stopRequested;
    const uint32 now = UInputSource::get().getTickCount();
    bool last = false;
    switch (state) {
    case kFadingOut:
        alpha -= kAlphaStep;
        if (alpha <= 0) {
            alpha = 0;
            if (holdTime) {
                state = kHoldingOut;
                holdUntil = now + holdTime;
            } else {
                state = kFadingIn;
            }
            // Without back and forth, a blend that is not to repeat ends here, fully transparent,
            // before any hold is waited out.
            last = getDirection() != kBackAndForth && ending;
        }
        break;
    case kHoldingOut:
    case kHoldingIn:
        // Wrap-safe: the hold ends once the tick count has reached its end.
        if (int32(now - holdUntil) >= 0) {
            state = state == kHoldingOut ? kFadingIn : kFadingOut;
            last = ending;
        }
        break;
    default:
        alpha += kAlphaStep;
        if (alpha >= 255) {
            alpha = 255;
            if (holdTime) {
                state = kHoldingIn;
                holdUntil = now + holdTime;
            } else {
                state = kFadingOut;
            }
        }
        // A stopped blend ends on the picture's own alpha instead of near it: with 128 as the
        // target, rising to 120 is close enough and is set to 128.
        if (stopRequested && std::abs(alpha - targetAlpha) <= kAlphaStep) {
            alpha = targetAlpha;
            last = true;
        }
        break;
    }
    redraw(false);
    return !last;
}

bool UBlendAnimation::draw(UDrawDevice* device, const URect& source, const URect& target)
{
    UBitmap* picture = bitmap ? bitmap->getTarget() : nullptr;
    if (!device || !picture)
        return false;
    device->drawBitmapAlpha(picture, source, target, alpha, kAlphaMode);
    return true;
}

//------------------------------------------------------------------------------------------------------------
// Rotation
//------------------------------------------------------------------------------------------------------------

URotateAnimation::URotateAnimation(CmObject* target, UAnimatedBitmap* bitmap)
    : UAnimation(target, 10), bitmap(bitmap), source(nullptr), rotated(nullptr), angle(0.0f), sourceReady(false)
{
}

// The two working pictures are not shared, since each object's destructor releases its own.
URotateAnimation::URotateAnimation(const URotateAnimation& other)
    : UAnimation(other), bitmap(other.bitmap), source(nullptr), rotated(nullptr), angle(0.0f), sourceReady(false)
{
}

URotateAnimation::~URotateAnimation()
{
    if (source)
        source->release();
    if (rotated)
        rotated->release();
}

bool URotateAnimation::prepare()
{
    sourceReady = false;
    angle = 0.0f;
    return true;
}

bool URotateAnimation::step()
{
    // Tested before the angle grows, so about 63 steps of 0.1 run, the last one to 6.3, and the
    // next call ends the animation.
    if (double(angle) >= kFullTurn)
        return false;
    angle += 0.1f;
    redraw(true);
    return true;
}

bool URotateAnimation::draw(UDrawDevice* device, const URect& sourceRect, const URect& target)
{
    UBitmap* picture = bitmap ? bitmap->getTarget() : nullptr;
    if (!device || !picture)
        return false;
    const UPoint size(sourceRect.getWidth(), sourceRect.getHeight());
    if (!source) {
        source = new UDIBitmap(size, 32);
        rotated = new UDIBitmap(size, 32);
    }
    const URect whole(0, 0, size.h, size.v);
    if (!sourceReady) {
        // Copied once a run, so each angle is turned from the untouched picture and rounding does
        // not build up.
        source->copyFromBitmap(picture, sourceRect, whole, UBitmap::kPlainMode);
        sourceReady = true;
    }
    // The same bitmap serves each angle, so the previous one's alpha is cleared first.
    rotated->setAlphaChannel(0);
    rotateDIBitmap(*rotated, *source, angle);
    device->drawBitmapRect(rotated, whole, target, UBitmap::kPlainMode);
    return true;
}
