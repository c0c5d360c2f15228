// The animations of pictures: a film strip stepped through forwards, backwards or back and forth; an
// animated bitmap's picture faded out and in by its alpha, or turned once around its centre.
#pragma once

#include "core/CmRef.h"
#include "ui/views/display/UViewAnimation.h"

class UAnimatedBitmap;
class UBitmap;
class UDIBitmap;
class UFilmStrip;

class UFilmStripAnimation : public UAnimation
{
    CM_CLASS_UNREGISTERED(UFilmStripAnimation, UAnimation)
public:
    enum : uint8 { kStepForwards = 16, kStepBackwards = 32 };

    // No target or strip; one frame a second.
    UFilmStripAnimation();
    // The strip's animation value is the interval; starts at the strip's current frame.
    UFilmStripAnimation(CmObject* target, UFilmStrip* strip);
    // Shares the strip.
    UFilmStripAnimation(const UFilmStripAnimation& other);
    ~UFilmStripAnimation();

    // Backwards strips start at their last frame, others at the first.
    bool prepare() override;
    // Shows the current frame, then moves on; turns round or starts over at the ends as the flags say.
    bool step() override;
    // The frame centred in the target rectangle (mode 0x100 with that flag, else 4); false for a frame
    // outside the strip.
    bool draw(UDrawDevice* device, const URect& source, const URect& target) override;

    UFilmStrip* getStrip() const { return strip.get(); }
    int32 getFrame() const { return frame; }
    uint8 getStepDirection() const { return direction; }

private:
    int32 frameCount() const;

    CmRef<UFilmStrip> strip;
    int32 frame;
    uint8 direction;
};

class UBlendAnimation : public UAnimation
{
    CM_CLASS_UNREGISTERED(UBlendAnimation, UAnimation)
public:
    enum : int32 { kFadingOut = 0, kHoldingOut = 1, kFadingIn = 2, kHoldingIn = 3 };

    // The bitmap is not owned; 20 ms a step.
    UBlendAnimation(CmObject* target, UAnimatedBitmap* bitmap);

    // The target alpha is the picture's own (a DIB's constant alpha, else 255); below 255 it fades in
    // first.
    bool prepare() override;
    // Alpha 8 down or up a step; at 0 and 255 it holds (with a hold time) and turns.
    bool step() override;
    // The animated bitmap's picture at the current alpha.
    bool draw(UDrawDevice* device, const URect& source, const URect& target) override;

    void setHoldTime(uint32 milliseconds) { holdTime = milliseconds; }
    int32 getAlpha() const { return alpha; }
    int32 getTargetAlpha() const { return targetAlpha; }
    int32 getState() const { return state; }

private:
    UAnimatedBitmap* bitmap;
    int32 alpha;
    int32 targetAlpha;
    uint32 holdTime;
    uint32 holdUntil;
    int32 state;
};

class URotateAnimation : public UAnimation
{
    CM_CLASS_UNREGISTERED(URotateAnimation, UAnimation)
public:
    // The bitmap is not owned; 10 ms a step.
    URotateAnimation(CmObject* target, UAnimatedBitmap* bitmap);
    // Makes its own pictures on its first drawing.
    URotateAnimation(const URotateAnimation& other);
    ~URotateAnimation();

    bool prepare() override;
    // A tenth of a radian a step until one whole turn.
    bool step() override;
    // The picture turned by the angle around its centre.
    bool draw(UDrawDevice* device, const URect& source, const URect& target) override;

    float getAngle() const { return angle; }

private:
    UAnimatedBitmap* bitmap;
    UDIBitmap* source;
    UDIBitmap* rotated;
    float angle;
    bool sourceReady;
};
