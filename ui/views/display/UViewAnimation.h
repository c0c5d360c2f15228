// Timer-driven animations of a view: an animation changes something on its target at a fixed rate, one
// step per tick of a UI controller timer, until a step answers false or it is stopped. At its natural end
// it tells the target "AnimationDone" (object "Animation": the animation) and signals change 1. The target
// draws the animation's current state through draw. An animation can also be the drawing object of an
// animated bitmap, which then lets it draw first.
#pragma once

#include "ui/platform/bitmaps/UDelegatedBitmap.h"

class FMessage;
class UDrawDevice;
class URect;
class UTimer;

class UAnimation : public UAnimatedBitmap::Drawer
{
    CM_CLASS_UNREGISTERED(UAnimation, CmObject)
public:
    // Flag word: repeat bits, direction bits (forwards, backwards, back and forth), a stop request that
    // ends at the next step instead of the end of the cycle, film-strip drawing modes, and the stop request
    // itself (set by requestStop and stop, cleared by start).
    enum : uint16 {
        kRepeatMask = 0x000F,
        kDirectionMask = 0x00F0,
        kForwards = 0x0010,
        kBackwards = 0x0020,
        kBackAndForth = 0x0030,
        kStopAtNextStep = 0x0040,
        kDrawMode100 = 0x0100,
        kDrawNothing = 0x0200,
        kStopRequested = 0x1000
    };

    // The target (a view in every use) is not owned.
    UAnimation(CmObject* target, uint32 interval);
    // Interval, target and flags; stopped.
    UAnimation(const UAnimation& other);
    // Stops the timer first.
    ~UAnimation();

    // Draws the current state from the source rectangle into the target rectangle; false when it did not.
    virtual bool draw(UDrawDevice* device, const URect& source, const URect& target);
    // As the drawing object of an animated bitmap: draw.
    bool drawBitmap(UPhysicalDrawDevice* device, const URect& source, const URect& destination) override;
    // Readies the first step; false keeps the animation from starting.
    virtual bool prepare();
    // One step; false ends the animation.
    virtual bool step();

    // Takes the "Timer" messages of its own timer (1); all others answer 0.
    int32 handleMessage(FMessage& message) override;

    // Clears the stop request; unless running, starts a timer when prepare agrees.
    void start();
    // Ends at once, without "AnimationDone".
    void stop();
    // Ends at the next stopping point (the end of the cycle, or the next step with kStopAtNextStep).
    void requestStop();
    // Invalidates a view target; with now its window paints at once, buffered.
    void redraw(bool now);

    // The named animations of an animated bitmap: "blend" fades back and forth, "rotate" turns once; null
    // for any other name or a bitmap that is not animated.
    static UAnimation* createAnimation(const char* name, CmObject* target, UBitmap* bitmap);

    bool isRunning() const { return timer != nullptr; }
    UTimer* getTimer() const { return timer; }
    CmObject* getTarget() const { return target; }
    uint32 getInterval() const { return interval; }
    uint16 getFlags() const { return flags; }
    void setFlags(uint16 value) { flags = value; }
    bool isStopRequested() const { return (flags & kStopRequested) != 0; }
    int32 getRepeat() const { return flags & kRepeatMask; }
    int32 getDirection() const { return flags & kDirectionMask; }

protected:
    uint32 interval;
    CmObject* target;
    UTimer* timer;
    uint16 flags;

private:
    UAnimation& operator=(const UAnimation&) = delete;
};

// The moving block of a busy progress bar: 100 pixels wide, it runs across the bar and turns round 100
// pixels beyond either end. Runs until stopped.
class UProgressBarAnimation : public UAnimation
{
    CM_CLASS_AS_BASE(UProgressBarAnimation, UAnimation)
public:
    enum : int32 { kBlockWidth = 100, kInterval = 40 };

    explicit UProgressBarAnimation(CmObject* target, uint32 interval = kInterval);

    // Only on a draw port: the whole rectangle as an empty bar, then the block as a full one, in the
    // dialog scheme's progress bar drawing.
    bool draw(UDrawDevice* device, const URect& source, const URect& target) override;
    // Moves the block by the step size and repaints the target at once.
    bool step() override;

    int32 getPosition() const { return position; }
    bool isForwards() const { return forwards; }

private:
    int32 position;
    int32 stepSize;
    bool forwards;
};
