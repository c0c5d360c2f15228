/*
 * Lays out, paints and runs a scroll bar from the pictures of one shared bitmap collection.
 * Drawing and mouse presses both start from measureTrack and computeThumb, which turn the bar's
 * length and the bound value into the track length, thumb rectangle, range and no-thumb flag kept
 * in members. dragTarget reads those members to turn a mouse position back into a value, so
 * computeThumb must have run first. A press is handled in one loop inside onMouseDown, which steps
 * or drags the value, measures the thumb again and redraws until the button is up. The tracking
 * state it sets is what makes drawArrow show a pressed button.
 */
#include "ui/controls/sliders/UBitmapScrollBar.h"

#include "core/CmRef.h"
#include "core/FMessage.h"
#include "ui/controls/values/UScrollValue.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/bitmaps/UBitmapCollection.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UMousePress.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/input/UInputSource.h"
#include "ui/platform/drawing/UOffscreen.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/windows/UWindow.h"

#include <cmath>

namespace bitmap_scroll_bar {

// Delays before the second step of a held arrow or track press and between later ones, in ms.
const uint32 kFirstDelay = 500;
const uint32 kRepeatDelay = 20;

// A null value and a value of any other type both give null, and the callers then keep their own
// steps or a page of 1.
UScrollValue* asScrollValue(UValue* value)
{
    return value && value->isTypeOf("UScrollValue") ? static_cast<UScrollValue*>(value) : nullptr;
}

// -1, 0 or 1: where a position lies from an edge (on the edge is a side of its own).
int32 sideOf(int32 position, int32 edge) { return position < edge ? -1 : (position > edge ? 1 : 0); }

} // namespace bitmap_scroll_bar

// Without a collection the picture lookups give null and sizes of 0, so the painting helpers find
// nothing to draw.
UBitmapScrollBar::UBitmapScrollBar()
    : tile(false), noThumb(false), halfArrows(false), vertical(false), trackLength(0), minimumThumbMiddle(0),
      bitmapMode(0), trackingState(kIdle), bitmaps(nullptr), range(0), lineStep(0), pageStep(0), thumbLength(0),
      arrowLength(0), thickness(0), style(0)
{
}

// The base initializer may bind a newly made scroll value in place of a null v, so the body must
// read the member value and not v. The temporary reference to that new value ends with the base
// initializer.
UBitmapScrollBar::UBitmapScrollBar(const URect& frame, UBitmapCollection* collection, int32 barStyle, UValue* v,
                                   bool stretch, int32 minimumMiddle, int32 mode)
    : UControl(frame, nullptr, v ? v : CmRef<UValue>::adopt(new UScrollValue()).get()), tile(!stretch),
      noThumb(false), halfArrows(false), vertical(false), trackLength(0), minimumThumbMiddle(minimumMiddle),
      bitmapMode(mode), trackingState(kIdle), bitmaps(collection), range(0), lineStep(0), pageStep(0),
      thumbLength(0), arrowLength(0), thickness(0), style(barStyle)
{
    if (bitmaps) {
        bitmaps->incRef();
        if (bitmaps->getCount() > 12)
            style |= kTrackCaps;
    }
    // The orientation is set before any measuring, because syncSize and the choice of pictures
    // below depend on it.
    vertical = (style & kVertical) != 0;
    if (vertical) {
        thickness = int16(pictureWidth(kUpArrow));
        // An arrow picture holds the normal and the pressed image one after the other along the
        // bar, so a button is half the picture long: a picture 32 high gives buttons of 16.
        // Without arrows the track takes the whole length.
        arrowLength = int16((style & kNoArrows) ? 0 : pictureHeight(kUpArrow) / 2);
        // The frame is only ever narrowed to the arrow picture's thickness, never widened.
        if (thickness < this->frame.getWidth())
            this->frame.right = this->frame.left + thickness;
    } else {
        thickness = int16(pictureHeight(kLeftArrow));
        arrowLength = int16((style & kNoArrows) ? 0 : pictureWidth(kLeftArrow) / 2);
        if (thickness < this->frame.getHeight())
            this->frame.bottom = this->frame.top + thickness;
    }
    syncSize();
    const int32 length = vertical ? this->frame.getHeight() : this->frame.getWidth();
    trackLength = length - 2 * arrowLength;
    // The next step divides by the track length, so zero is replaced by 1. A negative length
    // passes, and the line step it gives is raised to 1 afterwards.
    if (trackLength == 0)
        trackLength = 1;
    // The first line step is the share of the span that one track pixel stands for, by
    // whole-number division: a span of 1000 on a track of 200 gives 5, and a page step of 25. A
    // bound scroll value's own steps replace both at its first notice.
    lineStep = saturateToInt32(double(value->getSpan() / trackLength));
    if (lineStep < 1)
        lineStep = 1;
    pageStep = saturateToInt32(5.0 * lineStep);
}

// The copy takes its own reference to the collection, which its destructor gives back. Measures
// and steps are copied as they stand and not computed again.
UBitmapScrollBar::UBitmapScrollBar(const UBitmapScrollBar& other)
    : UControl(other), tile(other.tile), noThumb(other.noThumb), halfArrows(other.halfArrows),
      vertical(other.vertical), trackLength(other.trackLength), minimumThumbMiddle(other.minimumThumbMiddle),
      bitmapMode(other.bitmapMode), trackingState(other.trackingState), bitmaps(other.bitmaps), range(other.range),
      lineStep(other.lineStep), pageStep(other.pageStep), thumbLength(other.thumbLength),
      arrowLength(other.arrowLength), thickness(other.thickness), style(other.style)
{
    if (bitmaps)
        bitmaps->incRef();
}

UBitmapScrollBar::~UBitmapScrollBar()
{
    if (bitmaps)
        bitmaps->decRef();
    bitmaps = nullptr;
}

UBitmap* UBitmapScrollBar::picture(int32 index) const { return bitmaps ? bitmaps->getAt(index) : nullptr; }

// A missing picture counts as 0 wide, so callers can add up sizes without testing for null.
int32 UBitmapScrollBar::pictureWidth(int32 index) const
{
    UBitmap* bitmap = picture(index);
    return bitmap ? bitmap->getWidth() : 0;
}

int32 UBitmapScrollBar::pictureHeight(int32 index) const
{
    UBitmap* bitmap = picture(index);
    return bitmap ? bitmap->getHeight() : 0;
}

int64 UBitmapScrollBar::getRange() const { return value->getSpan(); }

// The length comes from the frame but the thickness from the track picture, while the constructor
// fits the frame to the arrow picture.
void UBitmapScrollBar::syncSize()
{
    if (vertical)
        size.set(0, 0, pictureWidth(kVerticalTrack), frame.getHeight());
    else
        size.set(0, 0, frame.getWidth(), pictureHeight(kHorizontalTrack));
}

// Thumb, track and the second arrow all depend on the length, so the whole bar is invalidated. The
// call then goes straight to UView's version.
bool UBitmapScrollBar::sizeChanged(const URect& oldSize)
{
    invalidate();
    return UView::sizeChanged(oldSize);
}

// The steps are copied before the base handles the notice. They are taken unchecked; resetTracking
// raises steps that are too small when the next press begins.
void UBitmapScrollBar::update(CmObject* subject, int32 changeCode)
{
    if (UScrollValue* scrollValue = bitmap_scroll_bar::asScrollValue(value)) {
        lineStep = scrollValue->getLineStep();
        pageStep = scrollValue->getPageStep();
    }
    UControl::update(subject, changeCode);
}

// The line step is corrected first because the page step is derived from it: steps of 0 and 0
// become 1 and 5, and a line step of 10 with a page step of 3 becomes 10 and 50.
void UBitmapScrollBar::resetTracking()
{
    trackingState = kIdle;
    noThumb = false;
    if (lineStep < 1)
        lineStep = 1;
    if (pageStep < 5)
        pageStep = saturateToInt32(5.0 * lineStep);
}

// The result can be zero or negative: with arrows of 16, a bar of 40 leaves 8 and a bar of 30
// leaves -2. Callers take that as the sign that the two arrows share the bar.
void UBitmapScrollBar::measureTrack() { trackLength = barLength() - 2 * arrowLength; }

// The thumb takes the page's share of range plus page, and its start is the value's share of the
// free track. With a track of 200, arrows of 16, a range of 90 and a page of 10, the thumb is 10 *
// 200 / 100 = 20 long, and a value 45 above the minimum starts it at 45 * 180 / 90 + 16 = 106.
URect UBitmapScrollBar::computeThumb()
{
    range = getRange();
    int32 page = 1;
    if (UScrollValue* scrollValue = bitmap_scroll_bar::asScrollValue(value))
        page = scrollValue->getPageSize();
    // A scroll value without a page size (-1) counts as a page of 1: the thumb formula divides by
    // range + page.
    if (page < 1)
        page = 1;
    const int32 w = getWidth(), h = getHeight();
    URect thumb(0, 0, w, h);
    if (range <= 0)
        thumbLength = trackLength;
    else
        thumbLength = int32(double(page) * trackLength / (double(range) + page));
    const int32 minimum =
        pictureHeight(kVerticalThumbTop) + minimumThumbMiddle + pictureHeight(kVerticalThumbBottom);
    // A long range would shrink the thumb to almost nothing, so it keeps room for its end pictures
    // and the minimum middle. This can use up the free track, which the next test catches.
    if (thumbLength < minimum)
        thumbLength = minimum;
    if (trackLength - thumbLength > 0 && range > 0) {
        noThumb = false;
        const int32 pos = int32((double(value->getValue()) - value->getMin()) * (trackLength - thumbLength) /
                                    double(range) + arrowLength + 0.5);
        if (vertical) {
            thumb.top = pos;
            thumb.bottom = pos + thumbLength;
        } else {
            thumb.left = pos;
            thumb.right = pos + thumbLength;
        }
    } else {
        // With no range or no room to move, the returned rectangle stays the whole bar. The length
        // is rounded up to an even number, so it is never below the track length and dragTarget
        // takes its branch for a thumb that cannot move.
        thumbLength = trackLength + trackLength % 2;
        noThumb = true;
    }
    return thumb;
}

// Paints whichever picture was last selected in the collection, so callers must call select first.
void UBitmapScrollBar::fillWithCurrent(UDrawPort& port, const URect& part)
{
    UBitmap* bitmap = bitmaps ? bitmaps->getCurrent() : nullptr;
    if (!bitmap || part.isEmpty())
        return;
    const int32 bw = bitmap->getWidth(), bh = bitmap->getHeight();
    if (bw <= 0 || bh <= 0)
        return; // nothing to stretch or repeat
    if (!tile) {
        port.drawBitmapRect(bitmap, URect(0, 0, bw, bh), part, bitmapMode);
        return;
    }
    if (vertical) {
        // Whole copies are laid while they fit, then the remainder is cut from the start of the
        // picture: a picture 20 high over a part 50 high is drawn at 0 and 20, and its top 10 rows
        // fill the rest.
        int32 y = part.top;
        for (; y + bh <= part.bottom; y += bh)
            port.drawBitmap(bitmap, UPoint(part.left, y), bitmapMode);
        if (y < part.bottom)
            port.drawBitmapRect(bitmap, URect(0, 0, bw, part.bottom - y), URect(part.left, y, part.right, part.bottom),
                                bitmapMode);
    } else {
        int32 x = part.left;
        for (; x + bw <= part.right; x += bw)
            port.drawBitmap(bitmap, UPoint(x, part.top), bitmapMode);
        if (x < part.right)
            port.drawBitmapRect(bitmap, URect(0, 0, part.right - x, bh), URect(x, part.top, part.right, part.bottom),
                                bitmapMode);
    }
}

// Draws one side of the track for each call, so a track split by the thumb takes two calls. When
// the track is whole, beforeThumb has no effect.
void UBitmapScrollBar::drawTrackPart(UDrawPort& port, const URect& thumb, bool beforeThumb)
{
    // The all-zero rectangle is what draw passes for a disabled value, which has no thumb to split
    // the track.
    const bool whole = noThumb || (style & kTrackOnePiece) || thumb == URect(0, 0, 0, 0);
    const int32 w = getWidth(), h = getHeight(), a = arrowLength;
    URect track = vertical ? URect(0, a, w, h - a + 1) : URect(a, 0, w - a + 1, h);
    if (style & kTrackCaps) {
        if (vertical) {
            const int32 cap = pictureHeight(kVerticalTrackTop);
            if (UBitmap* top = picture(kVerticalTrackTop))
                port.drawBitmap(top, UPoint(0, track.top), bitmapMode);
            track.inset(0, cap);
            // The track rectangle reaches one pixel past the second arrow's edge, hence the -1.
            // With a bar of 200, arrows of 16 and caps of 10, the track runs 16 to 185, the inset
            // makes it 26 to 175, and this cap covers 174 to 184, where the arrow begins.
            if (UBitmap* bottom = picture(kVerticalTrackBottom))
                port.drawBitmap(bottom, UPoint(0, track.bottom - 1), bitmapMode);
        } else {
            const int32 cap = pictureWidth(kHorizontalTrackLeft);
            if (UBitmap* left = picture(kHorizontalTrackLeft))
                port.drawBitmap(left, UPoint(track.left, 0), bitmapMode);
            track.inset(cap, 0);
            if (UBitmap* right = picture(kHorizontalTrackRight))
                port.drawBitmap(right, UPoint(track.right - 1, 0), bitmapMode);
        }
    }
    if (!whole) {
        if (vertical) {
            if (beforeThumb)
                track.bottom = thumb.top;
            else
                track.top = thumb.bottom;
        } else {
            if (beforeThumb)
                track.right = thumb.left;
            else
                track.left = thumb.right;
        }
    }
    // The selection is shared state of the collection, so it is made right before the fill that
    // reads it.
    if (bitmaps)
        bitmaps->select(vertical ? kVerticalTrack : kHorizontalTrack);
    fillWithCurrent(port, track);
}

// The end pictures are drawn first and cut from the middle, which then fills what is left: a thumb
// from 106 to 126 with ends of 4 has a middle from 110 to 122. A missing end leaves its space to
// the middle.
void UBitmapScrollBar::drawThumb(UDrawPort& port, const URect& thumb)
{
    URect middle(thumb);
    if (vertical) {
        if (UBitmap* top = picture(kVerticalThumbTop)) {
            port.drawBitmap(top, UPoint(middle.left, middle.top), bitmapMode);
            middle.top += top->getHeight();
        }
        if (UBitmap* bottom = picture(kVerticalThumbBottom)) {
            port.drawBitmap(bottom, UPoint(middle.left, middle.bottom - bottom->getHeight()), bitmapMode);
            middle.bottom -= bottom->getHeight();
        }
    } else {
        if (UBitmap* left = picture(kHorizontalThumbLeft)) {
            port.drawBitmap(left, UPoint(middle.left, middle.top), bitmapMode);
            middle.left += left->getWidth();
        }
        if (UBitmap* right = picture(kHorizontalThumbRight)) {
            port.drawBitmap(right, UPoint(middle.right - right->getWidth(), middle.top), bitmapMode);
            middle.right -= right->getWidth();
        }
    }
    if (bitmaps && bitmaps->select(vertical ? kVerticalThumb : kHorizontalThumb))
        fillWithCurrent(port, middle);
}

// Leaves the port clipped to this button, so anything drawn afterwards through the same port is
// cut to it.
void UBitmapScrollBar::drawArrow(UDrawPort& port, const URect& button, bool first)
{
    port.setClipRect(button);
    const bool pressed = trackingState == (first ? kFirstArrow : kSecondArrow);
    const int32 a = arrowLength, t = thickness;
    UBitmap* bitmap;
    URect source;
    if (vertical) {
        bitmap = picture(first ? kUpArrow : kDownArrow);
        // The pressed image is the second half of the picture: with arrows of 16, rows 16 to 32
        // instead of 0 to 16. It is scaled to the button, which differs in size when the two
        // arrows share the bar.
        source = pressed ? URect(0, a, t, 2 * a) : URect(0, 0, t, a);
    } else {
        bitmap = picture(first ? kLeftArrow : kRightArrow);
        source = pressed ? URect(a, 0, 2 * a, t) : URect(0, 0, a, t);
    }
    if (bitmap)
        port.drawBitmapRect(bitmap, source, button, bitmapMode);
}

// Paints from back to front: track, thumb, then the arrows, which come last because each one
// replaces the clip rectangle. The track is measured again here, so a changed length needs no
// other preparation.
void UBitmapScrollBar::draw(const URect& updateRect)
{
    measureTrack();
    UDrawPort port(this);
    port.setClipRect(updateRect);
    const int32 w = getWidth(), h = getHeight(), a = arrowLength;
    if (trackLength > 0) {
        halfArrows = false;
        if (value->isEnabled()) {
            const URect thumb = computeThumb();
            if (!noThumb) {
                drawTrackPart(port, thumb, true);
                // A track in one piece was already drawn whole by the first call.
                if (!(style & kTrackOnePiece))
                    drawTrackPart(port, thumb, false);
                drawThumb(port, thumb);
            } else {
                drawTrackPart(port, thumb, true);
            }
        } else {
            noThumb = true; // the whole track, no thumb
            drawTrackPart(port, URect(0, 0, 0, 0), true);
        }
        if (vertical) {
            drawArrow(port, URect(0, 0, w, a), true);
            drawArrow(port, URect(0, h - a, w, h), false);
        } else {
            drawArrow(port, URect(0, 0, a, h), true);
            drawArrow(port, URect(w - a, 0, w, h), false);
        }
        return;
    }
    // There is no room for a track, so the arrows split the bar between them and neither track nor
    // thumb is drawn.
    halfArrows = true;
    if (vertical) {
        drawArrow(port, URect(0, 0, w, h / 2), true);
        drawArrow(port, URect(0, h / 2, w, h), false);
    } else {
        drawArrow(port, URect(0, 0, w / 2, h), true);
        drawArrow(port, URect(w / 2, 0, w, h), false);
    }
}

// Paints into an offscreen bitmap and copies the result to the screen in one go, so the separate
// layers do not flicker. If there is no window or no shared bitmap, it draws directly.
bool UBitmapScrollBar::redrawRect(const URect& rect)
{
    if (!isVisible())
        return false;
    if (isDrawingDeferred()) {
        invalidateRect(rect);
        return true;
    }
    UBitmap* track = picture(vertical ? kVerticalTrack : kHorizontalTrack);
    // A track with a transparent colour lets what lies behind the bar show through, so the window
    // has to take part in the redraw.
    if (track && track->hasTransparentColor())
        return redrawThroughWindow(rect, true);
    UWindow* window = getWindow();
    auto offscreen = CmRef<UOffscreen>::adopt(new UOffscreen(this, rect));
    if (!window || !offscreen->attachSharedBitmap()) {
        draw(rect);
        return true;
    }
    setDrawDevice(offscreen);
    draw(rect);
    // The device is reset before the copy; otherwise later drawing would still go to the
    // offscreen, which is released when this method returns.
    setDrawDevice(nullptr);
    UPoint ignored(0, 0);
    if (UPhysicalDrawDevice* screen = window->getDrawDevice(ignored)) {
        offscreen->copyToDevice(screen, nullptr, 0);
        // The window hands out the device with a reference, which is given back here.
        screen->decRef();
    }
    return true;
}

void UBitmapScrollBar::redrawWhole()
{
    URect local;
    redrawRect(getLocalRect(local));
}

// The wheel message returns 1 even when a disabled or on/off value leaves it without effect, and
// the base does not see it.
int32 UBitmapScrollBar::handleMessage(FMessage& message)
{
    if (!message.isNamed("Wheel"))
        return UControl::handleMessage(message);
    if (!value->isEnabled() || value->getMode() == UValue::kModeOnOff)
        return 1;
    turnWheelHeld(message.getInt("Distance"), vertical, false);
    return 1;
}

// The normalized position may fall between two integers, so the value is read back as an integer
// and set again.
void UBitmapScrollBar::wheelMove(int64 distance)
{
    value->setNormalized(wheelPosition(distance));
    value->setIntValue(value->getValue());
}

// The message lives on the stack and is gone after the call. Without a window nothing is sent.
void UBitmapScrollBar::tellWindow(const char* name)
{
    if (UWindow* window = getWindow()) {
        FMessage message(name);
        window->handleMessage(message);
    }
}

// Reverses the position formula of computeThumb. With a track of 200, a thumb of 20, a range of
// 90, arrows of 16 and a minimum of 0, a mouse at 111 that grabbed the thumb 5 from its start
// gives (111 - 5 - 16) * 90 / 180 = 45. A thumb that cannot move gives the middle of the range.
int32 UBitmapScrollBar::dragTarget(int32 mouse, int32 grab, int32 arrow) const
{
    const double min = value->getMin();
    if (trackLength > thumbLength)
        return value->clamp(saturateToInt32(
            std::trunc(min + double(mouse - grab - arrow) * double(range) / (trackLength - thumbLength) + 0.5)));
    return value->clamp(saturateToInt32(std::trunc(min + double(range / 2) + 0.5)));
}

bool UBitmapScrollBar::onMouseDown(const UPoint& where)
{
    // The value's target may release this control during the press.
    CmRef<UBitmapScrollBar> keep(this);
    resetTracking();
    measureTrack();
    halfArrows = trackLength <= 0;
    const int32 w = getWidth(), h = getHeight();
    // Half the bar is rounded up for an odd length: 25 gives buttons of 13.
    const int32 b = halfArrows ? int32(std::floor(barLength() * 0.5 + 0.5)) : arrowLength;
    const URect first = vertical ? URect(0, 0, w, b) : URect(0, 0, b, h);
    const URect second = vertical ? URect(0, h - b, w, h) : URect(w - b, 0, w, h);
    URect thumb = computeThumb();
    // A disabled value still takes the press, but no message is sent and nothing moves.
    if (!value->isEnabled())
        return true;

    const int32 pressAt = vertical ? where.v : where.h;
    int32 thumbStart = vertical ? thumb.top : thumb.left;
    bool dragging = false;
    int32 grab = 0;
    if (thumb.pointInside(where)) {
        dragging = true;
        // The distance from the thumb's start to the mouse is kept, so the thumb does not jump to
        // the pointer when the drag begins.
        grab = pressAt - thumbStart;
    } else if (first.pointInside(where)) {
        trackingState = kFirstArrow;
    } else if (second.pointInside(where)) {
        trackingState = kSecondArrow;
    } else {
        trackingState = pressAt < thumbStart ? kPagingBack : kPagingForward;
    }

    tellWindow(vertical ? "VerticalScroll" : "HorizontalScroll");
    int32 cur = value->getValue();
    int32 last = cur;
    UController* controller = UController::getInstance();
    // Pairs with the call after the loop. The loop is left by break only; a return in between
    // would leave tracking suspended.
    if (controller)
        controller->setMouseTrackingSuspended(true);
    UInputSource& input = UInputSource::get();
    uint32 delay = bitmap_scroll_bar::kFirstDelay;
    int32 mouse = pressAt;
    UMousePress press(this);
    for (bool firstTurn = true;; firstTurn = false) {
        // The pointer at the input the press took last: a move's place, or the release's.
        const int32 previous = mouse;
        if (!firstTurn) {
            UPoint now;
            getMousePosition(now);
            mouse = vertical ? now.v : now.h;
        }
        // Taken before the step, so time spent in the value's targets counts towards the delay.
        // The unsigned difference stays right when the tick counter wraps.
        const uint32 t0 = input.getTickCount();
        const bool passDragging = dragging;
        const URect thumbBefore = thumb;
        // Paging and the arrows step while the button is held: none at the release.
        const bool held = !press.wasReleased();
        // Steps saturate at the ends of the int32 range instead of wrapping.
        switch (held ? trackingState : kIdle) {
        case kPagingBack:
            cur = saturateToInt32(double(cur) - pageStep);
            break;
        case kPagingForward:
            cur = saturateToInt32(double(cur) + pageStep);
            break;
        case kSecondArrow:
            cur = saturateToInt32(double(cur) + lineStep);
            break;
        case kFirstArrow:
            cur = saturateToInt32(double(cur) - lineStep);
            break;
        default:
            break;
        }
        // This also runs on the pass after the release, so a drag ends at the place where the
        // button came up.
        if (dragging) {
            trackingState = kDragging;
            cur = dragTarget(mouse, grab, b);
        }
        if (cur != last) {
            value->setIntValue(cur);
            // The value has moved, so the thumb is measured again before its edges are compared
            // with the mouse.
            thumb = computeThumb();
            last = cur;
        }
        if (!held)
            break;
        if (!passDragging) {
            // The thumb's edge that faces the mouse, now and at the start of the pass.
            const bool back = trackingState == kPagingBack;
            const int32 edgeNow = vertical ? (back ? thumb.top : thumb.bottom) : (back ? thumb.left : thumb.right);
            const int32 edgeBefore = vertical ? (back ? thumbBefore.top : thumbBefore.bottom)
                                              : (back ? thumbBefore.left : thumbBefore.right);
            const int32 side = bitmap_scroll_bar::sideOf(mouse, edgeNow);
            // The press becomes a drag once the thumb's edge and the mouse pass each other,
            // whichever of them moved. Paging forward with the mouse at 100, a step that takes the
            // thumb from 60-80 to 90-110 moves the edge from 80 to 110, so the thumb is caught
            // with a grab of 10. Without this, paging would carry on past the pointer.
            if (bitmap_scroll_bar::sideOf(previous, edgeNow) != side ||
                side != bitmap_scroll_bar::sideOf(mouse, edgeBefore)) {
                dragging = true;
                trackingState = kDragging;
                thumbStart = vertical ? thumb.top : thumb.left;
                grab = mouse - thumbStart;
            }
            redrawWhole();
            // The empty body is intended: stepOn does the waiting, and the loop ends on the delay,
            // the release or the end of the press.
            while (input.getTickCount() - t0 < delay && press.stepOn() && !press.wasReleased()) {
            }
            delay = bitmap_scroll_bar::kRepeatDelay;
        }
        // A release seen during the wait ends the loop here. One that arrives with this stepOn
        // gets a last pass, which can still move a drag but takes no further step.
        if (press.wasReleased() || !press.stepOn())
            break;
    }

    if (controller)
        controller->setMouseTrackingSuspended(false);
    // The state goes idle before the redraw so that a held arrow is painted unpressed, and the
    // window hears of the end only after that.
    trackingState = kIdle;
    redrawWhole();
    tellWindow("ScrollDone");
    return true;
}
