/*
 * Converts between a normalized value, an angle and a point on the circle, and runs the mouse drag
 * that edits the value. getHandlePointFor turns a value into a point and getValueAtPoint goes the
 * other way; both measure from the centre (radius, radius) and must change together. onMouseDown
 * either opens the popup slider or runs track between beginEdit and endEdit, and track reads the
 * process-wide mode once at its start. Drawing asks for the handle point and passes it to the
 * virtual drawing methods, which other knobs can replace.
 */
#include "ui/controls/sliders/UKnob.h"

#include "core/CmRef.h"
#include "core/FMessage.h"
#include "ui/controls/sliders/UPopupSlider.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UMousePress.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UPen.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/windows/UWindow.h"

#include <cmath>

namespace knob_base {

// Returns a reference to the one variable, so the getter and the setter share it across all knobs.
int16& knobMode()
{
    static int16 mode = UKnob::kModeCircular;
    return mode;
}

const double kPi = 3.14159265358979323846;

// The pen of the plain knob: "Gray 70", 3 pixels, antialiased.
UPen knobPen()
{
    UPen pen(int32(UColor::kGray70));
    pen.setWidth(3);
    pen.setAntialias(true);
    return pen;
}

} // namespace knob_base

int16 UKnob::getKnobMode() { return knob_base::knobMode(); }

void UKnob::setKnobMode(int16 mode) { knob_base::knobMode() = mode; }

// The radius comes from the width alone, so the angle code expects a square frame.
UKnob::UKnob(const URect& frame, int16 style, UValue* value)
    : UControl(frame, nullptr, value), radius(frame.getWidth() / 2), lastHandlePoint(-1, -1), style(style)
{
}

UKnob::UKnob(const URect& frame, int16 style, int32 value, int32 min, int32 max)
    : UControl(frame, nullptr, value, min, max), radius(frame.getWidth() / 2), lastHandlePoint(-1, -1),
      style(style)
{
}

UKnob::UKnob(const UKnob& other)
    : UControl(other), radius(other.radius), lastHandlePoint(other.lastHandlePoint), style(other.style)
{
}

// The angle runs clockwise from 12 o'clock, hence sine for h and minus cosine for v. With radius
// 50, position 0 is 225 degrees and gives (15, 85), and position 0.5 is the top, (50, 0). Adding
// 0.5 before the cast rounds to the nearest pixel.
UPoint& UKnob::getHandlePointFor(float position, UPoint& out) const
{
    const float angle = (style & kAlphaDial) ? float(position * 2.0 * knob_base::kPi + knob_base::kPi)
                                             : float(position * 1.5 * knob_base::kPi + 1.25 * knob_base::kPi);
    const float sine = std::sin(angle);
    const float cosine = std::cos(angle);
    out.h = int32(float(radius) * sine + float(radius) + 0.5f);
    out.v = int32(float(radius) - float(radius) * cosine + 0.5f);
    return out;
}

UPoint& UKnob::getHandlePoint(UPoint& out) const { return getHandlePointFor(value->getNormalized(), out); }

// Measures the angle counterclockwise from 3 o'clock as a fraction t of a full turn, then reverses
// it, because values grow clockwise. The top has t = 0.25 and gives 0.5 in both styles.
float UKnob::getValueAtPoint(const UPoint& where) const
{
    const double dx = double(where.h - radius);
    const double dy = double(radius - where.v);
    double angle;
    // Handled apart to avoid dividing by zero; the centre itself counts as 9 o'clock.
    if (dy == 0.0)
        angle = dx > 0.0 ? 0.0 : knob_base::kPi;
    else {
        angle = knob_base::kPi / 2.0 - std::atan(dx / dy);
        if (dy < 0.0)
            angle += knob_base::kPi;
    }
    const double t = angle / (2.0 * knob_base::kPi);
    if (style & kAlphaDial)
        return float(t >= 0.75 ? 1.0 - (t - 0.75) : 1.0 - (t + 0.25));
    // The gap between 7:30 and 4:30 belongs to the nearer end: left of 6 o'clock is 0, the rest is
    // 1.
    if (t > 0.625 && t < 0.875)
        return t < 0.75 ? 0.0f : 1.0f;
    // u is the distance back from 4:30, from 0 to 0.75 of a turn, and 4/3 stretches it to the full
    // range. At 9 o'clock t is 0.5, u is 0.625 and the value is about 0.167.
    const double u = t >= 0.875 ? t - 0.875 : t + 0.125;
    return float(1.0 - u * 4.0 / 3.0);
}

bool UKnob::hitTest(const UPoint& where) const
{
    const int32 cx = getWidth() / 2;
    const int32 cy = getHeight() / 2;
    const double dx = double(where.h - cx);
    const double dy = double(where.v - cy);
    // The corners of the frame miss: in a knob 100 wide, (5, 5) is about 64 pixels from the
    // centre, beyond the 50 allowed.
    return std::sqrt(dx * dx + dy * dy) <= double(getWidth() / 2);
}

bool UKnob::onMouseDown(const UPoint& where)
{
    // The value's target may release this control during the press.
    CmRef<UKnob> keep(this);
    if (resetToDefaultOnClick())
        return true;
    const int32 modifiers = currentModifiers();
    // The comparison asks for Alt alone; Alt with another modifier goes on to track, where it
    // changes the drag mode.
    if (((style & kPopupSlider) && UController::getMouseDownButtons() == UController::kPrimaryButton) ||
        modifiers == UController::kAlt) {
        UPoint anchor(getWidth() + 1, size.top + getHeight() / 2);
        localToScreen(anchor);
        UPopupSlider::showPopupSlider(this, anchor, value, UPopupSlider::kVertical);
        return true;
    }
    value->beginEdit();
    track(where, modifiers);
    value->endEdit();
    return true;
}

void UKnob::track(const UPoint& where, int32 modifiers)
{
    UController* controller = UController::getInstance();
    const int16 mode = getKnobMode();
    bool linear = mode == kModeLinear;
    bool relative = mode == kModeRelativeCircular;
    // Alt switches between linear and circular dragging. Without Alt, Shift swaps the two circular
    // modes; a linear drag stays linear and gets the fine sensitivity.
    bool fine = (modifiers & UController::kShift) != 0;
    if (modifiers & UController::kAlt)
        linear = !linear;
    else if (fine)
        relative = mode == kModeCircular;
    const bool alphaDial = (style & kAlphaDial) != 0;
    if (alphaDial)
        linear = false;

    UPoint last(-1, -1);
    const float startValue = value->getNormalized();
    float start = startValue;
    float lastValue = startValue;
    UPoint anchor = where;
    float sensitivity = getDragSensitivity(fine);
    // The last position accepted outside the dead zone. An absolute drag starts it at the pressed
    // point, not at the old value, so that a press far from the handle is not taken for a
    // crossing.
    float reference = relative ? startValue : getValueAtPoint(where);
    bool firstMove = true;
    double cosDelta = 1.0, sinDelta = 0.0;
    UMousePress press(this);

    for (;;) {
        if (controller)
            controller->processPendingMessages();
        if (!press.goesOn())
            break;
        UPoint mouse;
        getMousePosition(mouse);
        if (mouse == last)
            continue;
        last = mouse;
        float candidate;
        if (linear) {
            const bool shift = (currentModifiers() & UController::kShift) != 0;
            // Pressing or releasing Shift restarts the drag from here, so the value does not jump.
            // After 40 pixels from 0.2 the value is 0.4; with Shift, 35 more pixels add only 0.1.
            if (shift != fine) {
                fine = shift;
                sensitivity = getDragSensitivity(fine);
                start = lastValue;
                anchor = mouse;
            }
            // Right and up both raise the value: 10 pixels each way make 20, or 0.1 at the normal
            // sensitivity.
            candidate = start + float((mouse.h - anchor.h) + (anchor.v - mouse.v)) * sensitivity;
        } else {
            if (!relative)
                candidate = getValueAtPoint(mouse);
            else if (firstMove) {
                // The first pass only records the angle from the mouse to the handle and keeps the
                // value, so a press alone changes nothing.
                const double mouseAngle = std::atan2(double(radius - mouse.v), double(mouse.h - radius));
                UPoint handle;
                getHandlePoint(handle);
                const double handleAngle = std::atan2(double(radius - handle.v), double(handle.h - radius));
                const double delta = handleAngle - mouseAngle;
                cosDelta = std::cos(delta);
                sinDelta = std::sin(delta);
                candidate = lastValue;
            } else {
                const double x = double(mouse.h - radius);
                const double y = double(radius - mouse.v);
                // Turns the mouse position by the recorded angle. If the press was at 3 o'clock
                // with the handle at 12, moving the mouse to 12 takes the handle to 9.
                const UPoint turned(int32(x * cosDelta - y * sinDelta + radius),
                                    int32(radius - (x * sinDelta + y * cosDelta)));
                candidate = getValueAtPoint(turned);
            }
            // From a reference of 0.95, a candidate of 0.1 is held at 1. The full-circle dial
            // skips this and can wrap between its ends.
            if (!alphaDial) {
                // A drag across the dead zone holds the end it left until the mouse comes back.
                if (reference - candidate > 0.5f)
                    candidate = 1.0f;
                else if (candidate - reference > 0.5f)
                    candidate = 0.0f;
                else
                    reference = candidate;
            }
        }
        // Compares with the last value sent, so movement that gives the same result sends no
        // further change.
        if (candidate != lastValue) {
            value->setNormalizedEx(candidate, true);
            lastValue = candidate;
        }
        firstMove = false;
    }
}

int32 UKnob::handleMessage(FMessage& message) { return handleWheel(message, true); }

void UKnob::draw(const URect&)
{
    UDrawPort port(this);
    UPoint point;
    getHandlePoint(point);
    drawFace(port, false);
    drawHandle(port, point, false);
}

bool UKnob::redrawRect(const URect& rect) { return redrawThroughWindow(rect, true); }

void UKnob::eraseHandle(UDrawPort& port, bool) { drawFace(port, true); }

void UKnob::drawFace(UDrawPort& port, bool)
{
    port.setPen(knob_base::knobPen());
    URect circle;
    getLocalRect(circle);
    // Drawn in by a pixel because the thick pen spreads to both sides of the outline.
    circle.inset(1);
    port.frameEllipse(circle);
}

void UKnob::drawHandle(UDrawPort& port, const UPoint& point, bool)
{
    port.setPen(knob_base::knobPen());
    port.moveTo(UPoint(getWidth() / 2, getHeight() / 2));
    port.lineTo(point);
    lastHandlePoint = point;
}
