/*
 * Shows a value by drawing part of one bitmap and filling the rest from a background bitmap, with
 * an optional marker one segment long for a second value. Both bitmaps are referenced from
 * construction to destruction, while the second value is only watched and is dropped when it
 * reports its end. With the manipulate style a press also edits the value: each mouse position
 * goes through offsetAt, the fine adjustment and the clamp before it is set.
 */
#include "ui/controls/sliders/UBitmapScale.h"

#include "core/CmRef.h"
#include "core/FMessage.h"
#include "ui/controls/sliders/UBarScale.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UMousePress.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/URect.h"

namespace bitmap_scale {

enum : int32 { kCopyMode = 4, kChanged = 1, kDestroyed = 2 };

int32 smaller(int32 a, int32 b) { return a < b ? a : b; }

} // namespace bitmap_scale

UBitmapScale::UBitmapScale()
    : segmentSize(1), maximumValue(nullptr), bitmap(nullptr), background(nullptr), offset(0, 0), style(0)
{
}

UBitmapScale::UBitmapScale(const URect& frame, UValue* value, int32 style, UBitmap* bitmap, UBitmap* background,
                           const UPoint& offset)
    : UControl(frame, nullptr, value), segmentSize(1), maximumValue(nullptr), bitmap(bitmap),
      background(background), offset(offset), style(style)
{
    holdBitmaps();
}

UBitmapScale::UBitmapScale(const URect& frame, UValue* value, CmObject* maximum, int32 style, UBitmap* bitmap,
                           UBitmap* background, const UPoint& offset)
    : UControl(frame, nullptr, value), segmentSize(1), maximumValue(nullptr), bitmap(bitmap),
      background(background), offset(offset), style(style)
{
    holdBitmaps();
    watchMaximum(maximum);
}

UBitmapScale::UBitmapScale(const UBitmapScale& other)
    : UControl(other), segmentSize(other.segmentSize), maximumValue(nullptr), bitmap(other.bitmap),
      background(other.background), offset(other.offset), style(other.style)
{
    holdBitmaps();
    // The field was set to null above, so this only adds the copy as a dependent and does not try
    // to remove a registration it never had.
    watchMaximum(other.maximumValue);
}

UBitmapScale::~UBitmapScale()
{
    watchMaximum(nullptr);
    if (background)
        background->decRef();
    if (bitmap)
        bitmap->decRef();
    background = bitmap = nullptr;
}

void UBitmapScale::holdBitmaps()
{
    if (bitmap)
        bitmap->incRef();
    if (background)
        background->incRef();
}

// Given the object already watched, this removes and adds the dependency again, so the scale stays
// registered once.
void UBitmapScale::watchMaximum(CmObject* maximum)
{
    if (maximumValue)
        maximumValue->removeDependent(this);
    maximumValue = maximum;
    if (maximumValue)
        maximumValue->addDependent(this);
}

float UBitmapScale::getNormalizedValue() const { return value ? value->getNormalized() : 0.0f; }

float UBitmapScale::getNormalizedMaximum() const { return UBarScale::normalizedOf(maximumValue); }

void UBitmapScale::update(CmObject* subject, int32 changeCode)
{
    UControl::update(subject, changeCode);
    if (!subject || subject != maximumValue)
        return;
    if (changeCode == bitmap_scale::kChanged) {
        URect local;
        redrawRect(getLocalRect(local));
    } else if (changeCode == bitmap_scale::kDestroyed) {
        watchMaximum(nullptr);
    }
}

int32 UBitmapScale::handleMessage(FMessage& message)
{
    if (message.isNamed("Wheel"))
        return 1;
    return UControl::handleMessage(message);
}

void UBitmapScale::draw(const URect&)
{
    if (!bitmap)
        return;
    UDrawPort port(this);
    const int32 bw = bitmap->getWidth();
    const int32 bh = bitmap->getHeight();
    const bool vertical = isVertical();
    const double f = getNormalizedValue();
    int32 n;
    URect lit, unlit;
    if (vertical) {
        n = toSegments(int32(bh * f));
        lit.set(0, bh - n, bw, bh);
        unlit.set(0, 0, bw, bh - n);
    } else {
        n = toSegments(int32(bw * f));
        // The same rectangle serves as source and destination, so the bitmap stays in place and is
        // uncovered, not stretched. With bw = 100 and n = 25, columns 0 to 25 come from the bitmap
        // and the background starts at 25.
        lit.set(0, 0, n, bh);
        unlit.set(n, 0, getWidth(), bh);
    }
    if (!lit.isEmpty())
        port.drawBitmapRect(bitmap, lit, lit, bitmap_scale::kCopyMode);
    if (!unlit.isEmpty() && background) {
        URect source(unlit);
        source.offset(offset.h, offset.v);
        port.drawBitmapRect(background, source, unlit, bitmap_scale::kCopyMode);
    }
    if (!maximumValue)
        return;
    const double g = getNormalizedMaximum();
    if (!(g > 0.0))
        return;
    URect marker;
    if (vertical) {
        const int32 m = toSegments(int32(bh * g));
        // One segment of the lit bitmap, cut at its edge: across, with m = 98, a segment of 5 and
        // bw = 100, it covers 98 to 100.
        marker.set(0, bh - m, bw, bitmap_scale::smaller(bh - m + segmentSize, bh));
    } else {
        const int32 m = toSegments(int32(bw * g));
        marker.set(m, 0, bitmap_scale::smaller(m + segmentSize, bw), bh);
    }
    if (!marker.isEmpty())
        port.drawBitmapRect(bitmap, marker, marker, bitmap_scale::kCopyMode);
}

bool UBitmapScale::redrawRect(const URect& rect)
{
    if (!isVisible())
        return false;
    if (isDrawingDeferred()) {
        invalidateRect(rect);
        return true;
    }
    // Drawing directly does not clear what was there before. Without a background, or with
    // transparent pixels in the bitmap, the old picture would remain visible, so those cases go
    // through the window.
    if (background && (!bitmap || !bitmap->hasTransparentColor())) {
        draw(rect);
        return true;
    }
    return redrawThroughWindow(rect, true);
}

// Needs a bound value and a length above zero. The result may lie outside 0 to range when the
// mouse leaves the control; the caller clamps it.
int64 UBitmapScale::offsetAt(const UPoint& point, int64 range, int32 length) const
{
    const bool reversedMode = value->getMode() == UValue::kModeReversedRange;
    if (isVertical()) {
        if (reversedMode)
            return (int64(point.v) + 1) * range / length;
        // The top row gives the full range: with length 200 and range 10, v = 0 gives 10 and v =
        // 199 gives 10 / 200, which is 0.
        return (int64(length) - point.v) * range / length;
    }
    // Doubling, adding one and halving rounds to the nearest step: h = 57 of 200 with range 10
    // gives 6.7, cut to 6, so 3; reversed, 7.
    const int64 k = int64(double(point.h) / length * 2.0 * double(range) + 1.0);
    const int64 o = k / 2;
    return reversedMode ? range - o : o;
}

bool UBitmapScale::onMouseDown(const UPoint& where)
{
    // The value's target may release this control during the press.
    CmRef<UBitmapScale> keep(this);
    if (!value->isEnabled() || !(style & kManipulate))
        return true;
    // Offsets from the minimum in 64 bits: a range above about a billion overflows 32.
    const int64 min = value->getMin();
    const int64 range = value->getSpan();
    const int32 length = isVertical() ? getHeight() : getWidth();
    if (length <= 0)
        return true; // no room to point at a value
    int64 base = value->getValue() - min;
    int64 last = base;
    // The early returns all come before this line and the loop is left only by break, so each
    // beginEdit meets its endEdit.
    value->beginEdit();
    UPoint point(where);
    UMousePress press(this);
    for (;;) {
        int64 o = offsetAt(point, range, length);
        const bool fine = (currentModifiers() & UController::kShift) != 0;
        // With Shift a tenth of the distance from the last position taken without Shift counts:
        // from base 20, a mouse offset of 50 gives 23.
        if (fine)
            o = base + (o - base) / 10;
        // The sum is brought into 32 bits before the value's own clamp; a plain cast could wrap a
        // far drag round to the wrong end.
        o = value->clamp(saturateToInt32(min + o)) - min;
        if (!fine)
            base = o;
        // Only a changed offset is sent, so holding the mouse still does not set the value again.
        if (o != last) {
            value->setIntValue(int32(min + o));
            last = o;
        }
        // Each place is taken as the step after the last one left it, up to the release's own.
        if (!press.stepOn())
            break;
        getMousePosition(point);
    }
    value->endEdit();
    return true;
}
