/*
 * Converts between the value's normalized position and a handle's place on a track, and runs the
 * presses and keys that change it. Direct and popup presses both go through press, which either
 * answers at once or settles mode, grab point and shift and hands over to runRamp or runDrag until
 * the button is up. getHandleRect and getValueAtPoint are inverses of each other, so a change to
 * one needs the matching change in the other. Ramps and drags edit the UValue between one
 * beginEdit and one endEdit, while lastDrawnPosition holds the place the drawing code works from.
 */
#include "ui/controls/sliders/USlider.h"

#include "core/CmRef.h"
#include "core/FMessage.h"
#include "ui/controls/sliders/UPopupSlider.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UMousePress.h"
#include "ui/platform/input/UInputSource.h"
#include "ui/platform/drawing/UPoint.h"

#include <cmath>

namespace slider_base {

int16& sliderMode()
{
    static int16 mode = USlider::kModeJump;
    return mode;
}

// The ramp: delays before the second step and between later ones, in ms; the step along the track.
const uint32 kRampFirstDelay = 500;
const uint32 kRampRepeatDelay = 50;
// Without Shift runRamp takes three of these at once, 1/100 of the track; with Shift it takes one.
const float kRampStep = 1.0f / 300.0f;

} // namespace slider_base

int16 USlider::getSliderMode() { return slider_base::sliderMode(); }

void USlider::setSliderMode(int16 mode) { slider_base::sliderMode() = mode; }

USlider::USlider(const URect& frame, int32 style, UValue* value)
    : UControl(frame, nullptr, value), style(style), handleLength(0), lastDrawnPosition(0.0f)
{
    setUp();
}

USlider::USlider(const URect& frame, int32 style, int32 value, int32 min, int32 max)
    : UControl(frame, nullptr, value, min, max), style(style), handleLength(0), lastDrawnPosition(0.0f)
{
    setUp();
}

USlider::USlider(const URect& frame, int32 style, int32 value, int32 min, int32 max, int32 defaultValue)
    : UControl(frame, nullptr, value, min, max, defaultValue), style(style), handleLength(0),
      lastDrawnPosition(0.0f)
{
    setUp();
}

USlider::USlider(const USlider& other)
    : UControl(other), style(other.style), handleLength(other.handleLength),
      lastDrawnPosition(other.lastDrawnPosition)
{
}

void USlider::setUp()
{
    // A popup bar's handle is as long as the frame's shorter side: 80 by 18 gives 18. The small
    // styles are tested before the standard length, so a style with both kHorizontal and
    // kHorizontalSmall gets 10.
    if (style & kPopup)
        handleLength = frame.getWidth() < frame.getHeight() ? frame.getWidth() : frame.getHeight();
    else if (style & (kVerticalSmall | kVerticalSmallReversed | kHorizontalSmall | kHorizontalSmallReversed))
        handleLength = 10;
    else
        handleLength = 16;
    syncSize();
    lastDrawnPosition = 0.0f;
}

bool USlider::isReversed() const
{
    if (style & (kVerticalSmallReversed | kHorizontalSmallReversed))
        return true;
    return !(style & kNoReverse) && (value->getMode() & 4) != 0;
}

bool USlider::isRampSmall() const
{
    return (style & kRamp) && (style & (kVerticalSmall | kVerticalSmallReversed | kHorizontalSmall));
}

void USlider::syncSize()
{
    const int32 b = (style & kBorder) ? 2 : 0;
    size.set(b, b, frame.getWidth() - b, frame.getHeight() - b);
}

void USlider::getHandleRect(URect& out, float position, int32* travelOut) const
{
    // The travel is how far the handle's edge can move: the control's length less the handle and,
    // for a small ramp, less 12 pixels at each end. Vertical sliders have their maximum at the
    // top, so with height 116 and handle 16 the travel is 100 and position 0.25 gives top 75, or
    // 25 when reversed.
    const int32 length = getHandleLength();
    const bool rampSmall = isRampSmall();
    const bool reversed = isReversed();
    int32 travel;
    if (isVertical()) {
        travel = getHeight() - length - (rampSmall ? 2 * kRampZone : 0);
        const float t = float(travel);
        int32 top = int32(std::floor(reversed ? t * position : t - position * t));
        if (rampSmall)
            top += kRampZone;
        out.set(0, top, getWidth(), top + length);
    } else {
        travel = getWidth() - length - (rampSmall ? 2 * kRampZone : 0);
        const float t = float(travel);
        int32 left = int32(std::floor(reversed ? t - position * t : t * position));
        if (rampSmall)
            left += kRampZone;
        out.set(left, 0, left + length, getHeight());
    }
    if (travelOut)
        *travelOut = travel;
}

float USlider::getValueAtPoint(const UPoint& where, int32 travel, bool fine, float last, int32 grab) const
{
    if (travel <= 0)
        return last; // no room to move: the handle stays
    // The point less the grab is the handle's edge. With a vertical travel of 100, grab 8 and a
    // point at 83 the edge is 75, and 1 - 0.75 gives back 0.25.
    float t = isVertical() ? 1.0f - float(where.v - grab) / float(travel) : float(where.h - grab) / float(travel);
    if (isReversed())
        t = 1.0f - t;
    // The tenth is taken before the clamp, so a pointer past the end still pulls a fine drag on:
    // from 0.95 with the pointer at 1.25 it gives 0.98.
    if (fine)
        t = last + (t - last) / 10.0f;
    if (t < 0.0f)
        t = 0.0f;
    if (t > 1.0f)
        t = 1.0f;
    return t;
}

// -1 lies outside the normalized range, which lets redrawRect read it as "no handle on the
// screen".
float USlider::currentPosition() { return value->isEnabled() ? value->getNormalized() : -1.0f; }

UPoint USlider::popupAnchor() const
{
    UPoint anchor = isVertical() ? UPoint(size.right + 10, size.top + getHeight() / 2)
                                 : UPoint(size.left + getWidth() / 2, size.bottom + 5);
    return localToScreen(anchor);
}

bool USlider::onMouseDown(const UPoint& where)
{
    UPoint screen(where);
    localToScreen(screen);
    return press(where, screen, nullptr);
}

bool USlider::pressMapped(const UPoint& screen, const PointerMap& map) { return press(map(screen), screen, map); }

void USlider::getHandleRoom(int32& towardsStart, int32& towardsEnd) const
{
    URect handle;
    int32 travel = 0;
    getHandleRect(handle, value->getNormalized(), &travel);
    // Taking off the ramp zone makes the place comparable with the travel. With width 134, handle
    // 10 and travel 100, position 0.25 puts a small ramp's handle at 37, so the room is 25 and 75.
    const int32 at = (isVertical() ? handle.top : handle.left) - (isRampSmall() ? int32(kRampZone) : 0);
    towardsStart = at > 0 ? at : 0;
    towardsEnd = travel > at ? travel - at : 0;
}

UPoint USlider::pointerOnSlider(const UMousePress& press, const PointerMap& map, const UPoint& shift) const
{
    UPoint at = press.where();
    if (map)
        at = map(at);
    else
        screenToLocal(at);
    return UPoint(at.h - shift.h, at.v - shift.v);
}

bool USlider::press(const UPoint& where, const UPoint& screen, const PointerMap& map)
{
    // The value's target may release this control during the press.
    CmRef<USlider> keep(this);
    if (!value->isEnabled())
        return true;
    if (resetToDefaultOnClick())
        return true;
    const int32 modifiers = currentModifiers();

    if (style & kPopup) {
        UPopupSlider::showPopupSlider(this, popupAnchor(), value,
                                      isVertical() ? UPopupSlider::kVertical : UPopupSlider::kHorizontal);
        return true;
    }

    const bool vertical = isVertical();
    const int32 length = getHandleLength();
    URect handle;
    int32 travel = 0;
    getHandleRect(handle, value->getNormalized(), &travel);
    bool inHandle = handle.pointInside(where);
    // This return has to stay ahead of beginEdit, or the edit would be left open.
    if ((style & kMouseTransparent) && !inHandle)
        return false;

    int32 mode;
    // Style bits outrank the process-wide mode, in the order jump, touch, ramp. A small ramp
    // slider ramps from its end zones; between them a press jumps.
    if (style & kJump)
        mode = kModeJump;
    else if (style & kTouch)
        mode = kModeTouch;
    else if (style & kRamp) {
        mode = kModeRamp;
        if (isRampSmall()) {
            URect middle;
            getLocalRect(middle);
            if (vertical)
                middle.inset(0, kRampZone);
            else
                middle.inset(kRampZone, 0);
            if (middle.pointInside(where))
                mode = kModeJump;
        }
    } else
        mode = getSliderMode();
    const bool alt = (modifiers & UController::kAlt) != 0;

    if (mode == kModeTouch && !alt && !inHandle)
        return true;

    const int32 offset = vertical ? where.v - handle.top : where.h - handle.left;
    // The grab stays fixed for the whole drag, so a handle taken off centre does not jump under
    // the pointer. Beside the handle its middle is used: for length 16 that is 8 vertically and 7
    // horizontally.
    int32 grab = inHandle ? offset : (vertical ? length / 2 : length / 2 - 1);
    UPoint reference = where;
    UPoint shift(0, 0);
    if (mode == kModeRelative) {
        if (inHandle)
            mode = kModeTouch;
        else {
            // Relative mode treats the press as if it hit the handle's middle. With the handle at
            // 40, length 16 and a press at 100, the offset is 60 and the shift 52, so the drag
            // starts from 48. Setting inHandle then keeps the value unchanged until the pointer
            // moves.
            const int32 by = offset - length / 2;
            shift = UPoint(by, by);
            reference.h -= by;
            reference.v -= by;
            inHandle = true;
        }
    }
    // getValueAtPoint measures from the control's edge but the track begins 12 pixels in, so the
    // grab carries the zone.
    if (isRampSmall())
        grab += kRampZone;

    float defaultPosition = 0.0f;
    const bool hasDefault = value->getSpan() > 0 && value->getDefaultNormalized(defaultPosition);

    value->beginEdit();
    const float start = value->getNormalized();
    if (mode == kModeRamp && !alt && !inHandle)
        runRamp(where, screen, map, grab, start, isReversed());
    else
        runDrag(reference, screen, map, shift, inHandle, travel, grab, start, hasDefault, defaultPosition);
    value->endEdit();
    return true;
}

void USlider::runRamp(const UPoint& where, const UPoint& screen, const PointerMap& map, int32 grab, float start,
                      bool reversed)
{
    UInputSource& input = UInputSource::get();
    const bool vertical = isVertical();
    URect handle;
    getHandleRect(handle, value->getNormalized(), nullptr);
    // Along the track: up for a vertical slider, right for a horizontal one.
    const bool falling = vertical ? where.v >= handle.bottom : where.h < handle.left;
    const float step = falling ? -slider_base::kRampStep : slider_base::kRampStep;
    // The ramp counts in track positions, where rising means up or right: a reversed value of 0.2
    // is position 0.8 and is mirrored back when set. The sum is kept here and not read back, so a
    // value that rounds cannot swallow small steps.
    float position = reversed ? 1.0f - start : start;
    UPoint mouse = where;
    UMousePress press(this, screen);
    int32 steps = 0;
    uint32 lastStep = 0;
    for (;;) {
        const uint32 now = input.getTickCount();
        // The first step comes at once, so even a short click moves the handle. The unsigned tick
        // difference stays right when the counter wraps.
        const bool due = steps == 0 || (steps == 1 && now - lastStep > slider_base::kRampFirstDelay) ||
                         (steps > 1 && now - lastStep > slider_base::kRampRepeatDelay);
        if (due) {
            // The direction was fixed at the start, so a pointer that crosses to the other side
            // ends the ramp and does not turn it round. With the handle at left 40 and grab 7, a
            // ramp to the right stops once the pointer is below 47.
            bool reached;
            if (vertical)
                reached = falling ? mouse.v <= handle.bottom - grab : mouse.v > handle.bottom - grab;
            else
                reached = falling ? mouse.h >= handle.left + grab : mouse.h < handle.left + grab;
            if (reached)
                break;
            const bool fine = (currentModifiers() & UController::kShift) != 0;
            position += fine ? step : 3.0f * step;
            value->setNormalizedEx(reversed ? 1.0f - position : position, true);
            ++steps;
            lastStep = now;
            mouse = pointerOnSlider(press, map, UPoint(0, 0));
            getHandleRect(handle, value->getNormalized(), nullptr);
        }
        // The ramp's steps are the time the button was held: none after the release.
        if (!press.stepOn() || press.wasReleased())
            break;
    }
}

void USlider::runDrag(const UPoint& reference, const UPoint& screen, const PointerMap& map, const UPoint& shift,
                      bool inHandle, int32 travel, int32 grab, float start, bool hasDefault,
                      float defaultPosition)
{
    UController* controller = UController::getInstance();
    const bool vertical = isVertical();
    UPoint last = reference;
    float lastValue = start;
    float lastSet = start;
    bool first = true;
    // The drag starts where the press was made; every move after it and the release then carry their
    // own places, however late this loop takes them.
    UMousePress press(this, screen);
    for (;;) {
        if (!first) {
            if (controller)
                controller->processPendingMessages();
            if (!press.goesOn())
                break;
        }
        first = false;
        const UPoint mouse = pointerOnSlider(press, map, shift);
        const bool moved = vertical ? mouse.v != last.v : mouse.h != last.h;
        last = mouse;
        // A press that holds the handle still must not set the value, since converting through
        // whole pixels could change it slightly.
        if (inHandle && !moved)
            continue;
        const bool fine = (currentModifiers() & UController::kShift) != 0;
        float candidate = getValueAtPoint(mouse, travel, fine, lastValue, grab);
        // Whole pixels can step over the default, so the next pixel's value is worked out too.
        // With a travel of 100, 0.50 and 0.51 enclose a default of 0.503, which is then taken.
        // Either value may be the smaller one, depending on orientation and reversal.
        if (hasDefault) {
            const float beside = getValueAtPoint(UPoint(mouse.h + 1, mouse.v + 1), travel, fine, lastValue, grab);
            const float low = candidate < beside ? candidate : beside;
            const float high = candidate < beside ? beside : candidate;
            if (low < defaultPosition && defaultPosition < high)
                candidate = defaultPosition;
        }
        // With Shift down lastValue stays at the last coarse value: from 0.5 with the pointer at
        // 0.8 the result is 0.53. Updating it during a fine drag would make the handle creep
        // further towards the pointer on later passes.
        if (!fine)
            lastValue = candidate;
        if (candidate != lastSet) {
            value->setNormalizedEx(candidate, true);
            lastSet = candidate;
        }
    }
}

bool USlider::onKeyDown(UKeyCode key)
{
    if (!value->isEnabled())
        return true;
    if (!hasFlag(kFocusable) || key.modifiers != 0)
        return false;
    switch (key.keyCode) {
    case UKeyCode::kKeySpace:
        value->resetToDefault();
        return true;
    // Keys follow the value and not the track: End sets the minimum and Home the maximum, on a
    // reversed slider too.
    case UKeyCode::kKeyEnd:
        value->setIntValue(value->getMin());
        return true;
    case UKeyCode::kKeyHome:
        value->setIntValue(value->getMax());
        return true;
    case UKeyCode::kKeyLeft:
    case UKeyCode::kKeyDown:
        stepHeld(-1, false);
        return true;
    case UKeyCode::kKeyUp:
    case UKeyCode::kKeyRight:
        stepHeld(1, false);
        return true;
    case UKeyCode::kKeyPageUp:
        stepHeld(10, false);
        return true;
    case UKeyCode::kKeyPageDown:
        stepHeld(-10, false);
        return true;
    default:
        return false;
    }
}

int32 USlider::handleMessage(FMessage& message) { return handleWheel(message, !isVertical()); }

bool USlider::attached(UView* parentView)
{
    // draw places the handle by this field, so it must hold the value's position before the view
    // joins its parent.
    lastDrawnPosition = currentPosition();
    return UView::attached(parentView);
}
