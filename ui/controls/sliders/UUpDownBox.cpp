/*
 * Draws and runs arrow buttons of two sorts: a single button that pulses its value, and a pair
 * whose halves step it down and up. onMouseDown picks pressSingle or pressPair, and each holds its
 * own loop until the press ends, timing repeats by the input source's tick count. getHalves serves
 * both drawPair and pressPair, so the picture and the places that react stay the same. Arrows are
 * built as polygons from one unit, measured, centred and then moved into place.
 */
#include "ui/controls/sliders/UUpDownBox.h"

#include "core/CmRef.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UMousePress.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/input/UInputSource.h"
#include "ui/platform/drawing/UPen.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/UPolygon.h"
#include "ui/skin/schemes/UScheme.h"

namespace updown_box {

// The scheme's part numbers of arrow buttons.
enum : int32 { kRaisedPart = 9, kPressedPart = 10 };

// The LED look's arrow colour, looked up once per run.
const UColor& ledArrowColor()
{
    static const UColor color("datafieldledgadget", UColor::kWhite);
    return color;
}

// An arrow of the style's kind with the unit n, as a closed polygon in its own coordinates; empty for
// none.
void makeArrow(int32 kind, int32 n, UPolygon& out)
{
    // Clearing first makes an unknown kind come out empty, which drawSingle checks before it
    // draws.
    out.clear();
    UPoint points[3];
    switch (kind) {
    case UUpDownBox::kArrowUp:
        points[0] = UPoint(n, 0), points[1] = UPoint(2 * n, n), points[2] = UPoint(0, n);
        break;
    case UUpDownBox::kArrowDown:
        points[0] = UPoint(n, n), points[1] = UPoint(2 * n, 0), points[2] = UPoint(0, 0);
        break;
    case UUpDownBox::kArrowLeft:
        points[0] = UPoint(0, n), points[1] = UPoint(n, 0), points[2] = UPoint(n, 2 * n);
        break;
    case UUpDownBox::kArrowRight:
        points[0] = UPoint(0, 0), points[1] = UPoint(n, n), points[2] = UPoint(0, 2 * n);
        break;
    default:
        return;
    }
    for (const UPoint& p : points)
        out.addPoint(p);
    out.addPoint(points[0]);
}

URect boundsOf(const UPolygon& polygon)
{
    URect bounds;
    for (int32 i = 0; i < polygon.countPoints(); ++i) {
        const UPoint p = polygon.getPoint(i);
        // Starting from the first point keeps the initial rectangle's own coordinates out of the
        // result.
        if (i == 0)
            bounds.set(p.h, p.v, p.h, p.v);
        bounds.left = p.h < bounds.left ? p.h : bounds.left;
        bounds.top = p.v < bounds.top ? p.v : bounds.top;
        bounds.right = p.h > bounds.right ? p.h : bounds.right;
        bounds.bottom = p.v > bounds.bottom ? p.v : bounds.bottom;
    }
    return bounds;
}

// Moves the polygon by the offset, fills and frames it in the colour.
void drawArrow(UDrawPort& port, UPolygon& arrow, const UPoint& by, const UColor& color)
{
    for (int32 i = 0; i < arrow.countPoints(); ++i) {
        const UPoint p = arrow.getPoint(i);
        arrow.setPoint(i, UPoint(p.h + by.h, p.v + by.v));
    }
    port.setPen(UPen(color));
    port.setBrush(UBrush(color));
    port.fillPolygon(arrow);
    port.framePolygon(arrow);
}

// The arrow kind of a single button: the first arrow flag set.
int32 singleArrowKind(int32 style)
{
    const int32 kinds[] = {UUpDownBox::kArrowUp, UUpDownBox::kArrowDown, UUpDownBox::kArrowLeft,
                           UUpDownBox::kArrowRight};
    for (int32 kind : kinds)
        if (style & kind)
            return kind;
    return 0;
}

} // namespace updown_box

UUpDownBox::UUpDownBox() : arrowColor(UColor::kBlack), pairBrush(int32(UColor::kWhite)), style(0) {}

UUpDownBox::UUpDownBox(const URect& frame, int32 style, UValue* value, const char* title)
    : UControl(frame, title, value), arrowColor(UColor::kBlack), pairBrush(int32(UColor::kWhite)), style(style)
{
    if (style & kLed)
        arrowColor = updown_box::ledArrowColor();
    syncSize();
}

UUpDownBox::UUpDownBox(const UUpDownBox& other)
    : UControl(other), arrowColor(other.arrowColor), pairBrush(other.pairBrush), style(other.style)
{
}

void UUpDownBox::stepDown() { value->decrement(); }

void UUpDownBox::stepUp() { value->increment(); }

void UUpDownBox::getHalves(URect& first, URect& second) const
{
    // Integer halving gives an odd pixel to the second half: a stacked height of 21 splits into
    // 0-10 and 10-21, with no gap between them.
    const int32 width = getWidth();
    const int32 height = getHeight();
    if (style & kStacked) {
        first.set(0, 0, width, height / 2);
        second.set(0, height / 2, width, height);
    } else {
        first.set(0, 0, width / 2, height);
        second.set(width / 2, 0, width, height);
    }
}

void UUpDownBox::draw(const URect&)
{
    // An invisible box draws nothing but still takes presses, because onMouseDown does not look at
    // this flag.
    if (style & kInvisible)
        return;
    UDrawPort port(this);
    if (isPair())
        drawPair(port);
    else
        drawSingle(port);
}

void UUpDownBox::drawSingle(UDrawPort& port)
{
    UScheme* scheme = getScheme();
    const bool led = (style & kLed) != 0;
    // The look follows the value and not the mouse: anything but zero draws the button as pressed.
    // pressSingle relies on this when it sets the maximum and later the minimum.
    const bool pressed = value->getValue() != 0;
    URect local;
    getLocalRect(local);
    if (scheme)
        port.setBrush(scheme->getBrush(led ? UScheme::kColorDataFieldLedBack : UScheme::kColorButtonFace));
    port.fillRect(local);
    if (!led && scheme)
        scheme->drawPart(port, local, pressed ? updown_box::kPressedPart : updown_box::kRaisedPart);

    const int32 byWidth = local.getWidth() / 5;
    const int32 byHeight = local.getHeight() / 5;
    // The tighter direction sets the unit: 25 by 20 gives 5 and 4, so n is 4 and an up arrow is 8
    // wide and 4 high.
    const int32 n = byWidth <= byHeight ? byWidth : byHeight;
    UPolygon arrow;
    updown_box::makeArrow(updown_box::singleArrowKind(style), n, arrow);
    if (arrow.countPoints() == 0)
        return;
    URect place = updown_box::boundsOf(arrow);
    place.center(local);
    // The arrow sits one pixel above the centre when raised and one pixel right of it when
    // pressed, so it visibly moves with the button.
    if (pressed)
        place.left += 1;
    else
        place.top -= 1;
    updown_box::drawArrow(port, arrow, UPoint(place.left, place.top), arrowColor);
}

void UUpDownBox::drawPair(UDrawPort& port)
{
    UScheme* scheme = getScheme();
    const bool led = (style & kLed) != 0;
    URect first, second;
    getHalves(first, second);
    // The LED pair is flat: it uses its own brush, gets no raised parts and keeps its arrows
    // exactly centred.
    if (led)
        port.setBrush(pairBrush);
    else if (scheme)
        port.setBrush(scheme->getBrush(UScheme::kColorButtonFace));
    port.fillRect(first);
    port.fillRect(second);
    if (!led && scheme) {
        scheme->drawPart(port, first, updown_box::kRaisedPart);
        scheme->drawPart(port, second, updown_box::kRaisedPart);
    }
    const int32 byWidth = first.getWidth() / 3;
    const int32 byHeight = first.getHeight() / 3;
    // A half of 12 by 24 gives 4 and 8, so n is 4 and a left arrow is 4 wide and 8 high.
    const int32 n = byWidth <= byHeight ? byWidth : byHeight;
    const bool stacked = (style & kStacked) != 0;
    const int32 kinds[2] = {stacked ? int32(kArrowUp) : int32(kArrowLeft),
                            stacked ? int32(kArrowDown) : int32(kArrowRight)};
    const URect halves[2] = {first, second};
    for (int32 i = 0; i < 2; ++i) {
        UPolygon arrow;
        updown_box::makeArrow(kinds[i], n, arrow);
        URect place = updown_box::boundsOf(arrow);
        place.center(halves[i]);
        if (!led)
            place.offset(-1, -1);
        updown_box::drawArrow(port, arrow, UPoint(place.left, place.top), arrowColor);
    }
}

bool UUpDownBox::redrawRect(const URect& rect)
{
    if (style & kInvisible)
        return true;
    return UControl::redrawRect(rect);
}

bool UUpDownBox::onMouseDown(const UPoint& where)
{
    // The value's target may release this control during the press.
    CmRef<UUpDownBox> keep(this);
    if (isPair())
        pressPair(where);
    else
        pressSingle();
    return true;
}

void UUpDownBox::pressSingle()
{
    UController* controller = UController::getInstance();
    UInputSource& input = UInputSource::get();
    if (!(style & kInvisible)) {
        // The port lives in this inner block, so it is gone before the value changes below and can
        // set off drawing of its own.
        UDrawPort port(this);
        URect local;
        if (UScheme* scheme = getScheme())
            scheme->drawPart(port, getLocalRect(local), updown_box::kPressedPart);
    }
    UMousePress press(this);
    // The press is a pulse: the value goes to its maximum now and back to its minimum after the
    // loop. Without a controller the loop is skipped and both happen one after the other.
    value->setIntValue(value->getMax());
    uint32 deadline = input.getTickCount() + kPulseDelay;
    while (controller && press.stepOn()) {
        // The repeats are the time the button was held: none after the release.
        if (!(style & kRepeat) || press.wasReleased())
            continue;
        const uint32 now = input.getTickCount();
        // The signed difference keeps the test right when the tick counter wraps: a deadline 5
        // ticks before the wrap and a time 5 ticks after it give 10, which is due.
        if (int32(now - deadline) >= 0) {
            // Dropping to the minimum first makes each repeat a new rise to the maximum; setting
            // the maximum twice in a row would be no change.
            value->setIntValue(value->getMin());
            value->setIntValue(value->getMax());
            // Counting from now and not from the old deadline means a late pass gives one repeat,
            // not a burst to catch up.
            deadline = now + kPulseRepeat;
        }
    }
    // This also runs when the button never repeated, so the value does not stay at its maximum
    // after the press.
    value->setIntValue(value->getMin());
}

void UUpDownBox::pressPair(const UPoint& where)
{
    UController* controller = UController::getInstance();
    UInputSource& input = UInputSource::get();
    const bool stacked = (style & kStacked) != 0;
    URect first, second;
    getHalves(first, second);
    uint32 delay = kPairDelay;
    // The first step is due at once. The one after it waits kPairDelay, and those after that wait
    // kPairRepeat.
    uint32 next = input.getTickCount();
    UPoint point = where;
    UMousePress press(this);
    for (;;) {
        // Stacked: the upper half steps up; side by side: the left half steps down.
        int32 direction = 0;
        const URect* half = nullptr;
        // The half is looked up again on each pass, so sliding to the other half during the press
        // turns the direction round without restarting the delay. Outside both halves the
        // direction stays 0 and no step is made.
        if (first.pointInside(point)) {
            direction = stacked ? 1 : -1;
            half = &first;
        } else if (second.pointInside(point)) {
            direction = stacked ? -1 : 1;
            half = &second;
        }
        // The stacked LED pair gets no pressed look; the other visible pairs show it on the half
        // under the pointer.
        if (half && !(style & kInvisible) && !(stacked && (style & kLed))) {
            UDrawPort port(this);
            if (UScheme* scheme = getScheme())
                scheme->drawPart(port, *half, updown_box::kPressedPart);
        }
        const uint32 now = input.getTickCount();
        if (direction != 0 && int32(now - next) >= 0) {
            if (direction > 0)
                stepUp();
            else
                stepDown();
            // The next time moves on just when a step was made, so a pointer that comes back after
            // a long while outside steps immediately.
            next = now + delay;
            delay = kPairRepeat;
        }
        // The steps are the time the button was held: none after the release.
        if (!controller || !press.stepOn() || press.wasReleased())
            break;
        getMousePosition(point);
    }
    // drawPair knows no pressed state, so a repaint brings back the raised look that was painted
    // over during the press.
    if (!(style & kInvisible))
        invalidate();
}
