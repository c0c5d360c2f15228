/*
 * Draws a slider from a background bitmap and a handle bitmap, leaving value and geometry to the
 * base slider. Each constructor that is given bitmaps ends in setUpBitmaps, which takes the
 * references the destructor drops and sets the handle length. Painting has two halves: drawTrack
 * picks one look from the style bits and copies parts of the background, and drawHandle adds the
 * light strip, the handle and the value text. redrawRect decides whether a change is painted by
 * the base slider or by the window.
 */
#include "ui/controls/sliders/UBitmapSlider.h"

#include "core/CmCString.h"
#include "ui/controls/handlers/UControlLook.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/skin/schemes/UScheme.h"

namespace bitmap_slider {

enum : int32 { kCopyMode = 4 };

const int32 kHorizontalStyles = USlider::kHorizontal | USlider::kHorizontalSmall | USlider::kHorizontalSmallReversed;
const int32 kVerticalStyles = USlider::kVertical | USlider::kVerticalSmall | USlider::kVerticalSmallReversed;

// The rectangle with its edges in order along both axes.
URect ordered(int32 left, int32 top, int32 right, int32 bottom)
{
    // Needed where the split line can lie on either side of the centre: ordered(0, 70, 10, 50)
    // gives (0, 50, 10, 70).
    return URect(left < right ? left : right, top < bottom ? top : bottom, left < right ? right : left,
                 top < bottom ? bottom : top);
}

} // namespace bitmap_slider

// The initializers only store the bitmap pointers; the references are taken in setUpBitmaps, so
// each of these constructors has to call it exactly once. The cleared style bit is masked off
// before the base slider sees the style.
UBitmapSlider::UBitmapSlider(const URect& frame, int32 style, UValue* value, UBitmap* handle, UBitmap* background,
                             const UPoint& offset)
    : USlider(frame, style & ~kClearedStyle, value), background(background), offset(offset), handle(handle)
{
    setUpBitmaps();
}

UBitmapSlider::UBitmapSlider(const URect& frame, int32 style, int32 value, int32 min, int32 max, UBitmap* handle,
                             UBitmap* background, const UPoint& offset)
    : USlider(frame, style & ~kClearedStyle, value, min, max), background(background), offset(offset),
      handle(handle)
{
    setUpBitmaps();
}

UBitmapSlider::UBitmapSlider(const URect& frame, int32 style, int32 value, int32 min, int32 max,
                             int32 defaultValue, UBitmap* handle, UBitmap* background, const UPoint& offset)
    : USlider(frame, style & ~kClearedStyle, value, min, max, defaultValue), background(background),
      offset(offset), handle(handle)
{
    setUpBitmaps();
}

// Takes its own references rather than calling setUpBitmaps, because each copy's destructor drops
// one per bitmap. The strip colour is copied too, so a colour set later on the original survives
// in the copy.
UBitmapSlider::UBitmapSlider(const UBitmapSlider& other)
    : USlider(other), background(other.background), offset(other.offset), handle(other.handle),
      stripColor(other.stripColor)
{
    if (background)
        background->incRef();
    if (handle)
        handle->incRef();
}

UBitmapSlider::~UBitmapSlider()
{
    if (handle)
        handle->decRef();
    if (background)
        background->decRef();
    handle = background = nullptr;
}

// Runs once per construction, after the base slider has its style and value, since both are read
// here.
void UBitmapSlider::setUpBitmaps()
{
    if (background)
        background->incRef();
    if (handle)
        handle->incRef();
    int32 length = 1;
    if (handle)
        length = isVertical() ? handle->getHeight() : handle->getWidth();
    UScheme& scheme = UControlLook::getScheme(this);
    // Only plain kHorizontal gets a length made for the text; the small horizontal styles and the
    // vertical ones keep the bitmap's extent even with kShowValue.
    if ((style & kHorizontal) && (style & kShowValue)) {
        const UFont& font = scheme.getFont(UScheme::kFontSmallData);
        CmCString low, high;
        // The texts of the two ends of the range decide the width; values in between are not
        // measured.
        value->getStringForValue(value->getMin(), low);
        value->getStringForValue(value->getMax(), high);
        const int32 lowWidth = UDrawPort::measureStringWidth(font, low.text());
        const int32 highWidth = UDrawPort::measureStringWidth(font, high.text());
        const int32 x = (lowWidth > highWidth ? lowWidth : highWidth) + 12;
        length = x + x % 8;
    }
    setHandleLength(length);
    // The strip colour also colours the value text. It is looked up once here, so setStripColor
    // has to come after construction to replace it.
    scheme.getColorOrNamed("lightstrip", UColor::kGreen, stripColor);
}

void UBitmapSlider::copy(UDrawPort& port, const URect& source, const URect& destination)
{
    // The looks compute their parts without checking for empty ones and rely on this test, for
    // example when the split line is 0 and the part before it has no pixels.
    if (source.isEmpty() || destination.isEmpty())
        return;
    port.drawBitmapRect(background, source, destination, bitmap_slider::kCopyMode);
}

// The first matching style bit wins, in the order scale, tiled, split, segments, so kSplitCentered
// and kSplitReversed count only together with kSplit. The null test here also covers the private
// drawing methods, which use the background without testing it. Only the last branch limits itself
// to the given area.
void UBitmapSlider::drawTrack(UDrawPort& port, const URect& area, bool)
{
    if (!background)
        return;
    const float position = value->getNormalized();
    if (style & kScale) {
        URect local;
        copy(port, URect(0, 0, background->getWidth(), background->getHeight()), getLocalRect(local));
    } else if (style & kTiled) {
        drawTiled(port);
    } else if (style & kSplit) {
        drawSplit(port, position);
    } else if (style & kSegments) {
        drawSegments(port, position);
    } else {
        // The background is read at the area moved by the offset: with offset (5, 0), area (10, 0,
        // 30, 20) shows the pixels of (15, 0, 35, 20).
        URect source(area);
        source.offset(offset.h, offset.v);
        copy(port, source, area);
    }
}

// Keeps both ends of the background, each half a handle long, and repeats the part between them.
// With a background 100 wide, a handle 20 wide and a slider 250 wide, the caps are 10, the step is
// 80, and the tiles cover 10 to 90, 90 to 170 and 170 to 240, the last one cut to 70.
void UBitmapSlider::drawTiled(UDrawPort& port)
{
    const int32 bw = background->getWidth();
    const int32 bh = background->getHeight();
    const bool vertical = isVertical();
    // Without a handle the caps are empty and the middle is the whole background.
    const int32 cap = handle ? (vertical ? handle->getHeight() : handle->getWidth()) / 2 : 0;
    if (vertical) {
        const int32 limit = getHeight() - cap;
        copy(port, URect(0, 0, bw, cap), URect(0, 0, bw, cap));
        const int32 step = bh - 2 * cap;
        for (int32 y = cap; y < limit; y += step) {
            const int32 bottom = y + step < limit ? y + step : limit;
            copy(port, URect(0, cap, bw, cap + bottom - y), URect(0, y, bw, bottom));
            // A background no longer than its two caps has no middle to repeat; without this exit
            // the position would not advance and the loop would not end.
            if (step <= 0)
                break;
        }
        copy(port, URect(0, bh - cap, bw, bh), URect(0, getHeight() - cap, bw, getHeight()));
    } else {
        const int32 limit = getWidth() - cap;
        copy(port, URect(0, 0, cap, bh), URect(0, 0, cap, bh));
        const int32 step = bw - 2 * cap;
        for (int32 x = cap; x < limit; x += step) {
            const int32 right = x + step < limit ? x + step : limit;
            copy(port, URect(cap, 0, cap + right - x, bh), URect(x, 0, right, bh));
            if (step <= 0)
                break;
        }
        copy(port, URect(bw - cap, 0, bw, bh), URect(getWidth() - cap, 0, getWidth(), bh));
    }
}

// The line is the middle of the handle as it travels over the background, so it stays half a
// handle away from both ends. With 100 pixels of background, a 20 pixel handle and p = 0.25, the
// horizontal line is 80 * 0.25 + 10 = 30, or 70 when reversed; the vertical one is 80 - 20 + 10 =
// 70, as values rise upwards.
int32 UBitmapSlider::getSplitLine(float p) const
{
    if (!background)
        return 0;
    if (isVertical()) {
        const int32 hh = handle ? handle->getHeight() : 0;
        const double travel = background->getHeight() - hh;
        return int32(travel - p * travel + hh / 2.0);
    }
    const int32 bw = background->getWidth();
    const int32 hw = handle ? handle->getWidth() : 0;
    const int32 x = int32(p * double(bw - hw) + hw / 2.0);
    return (style & kHorizontalSmallReversed) ? bw - x : x;
}

// The bitmap holds both pictures side by side across the track, so a part of the on picture is
// read half a bitmap further over and painted where the off picture would be. Each branch paints
// the off parts itself and leaves the range of the on part for the shared copy at the end.
void UBitmapSlider::drawSplit(UDrawPort& port, float position)
{
    const int32 bw = background->getWidth();
    const int32 bh = background->getHeight();
    const int32 line = getSplitLine(position);
    if (isVertical()) {
        // Off picture in the left half, on picture in the right half.
        const int32 half = bw / 2;
        int32 onTop = line, onBottom = bh;
        if (style & kSplitCentered) {
            // The on part reaches from the centre to the line, with 2 rows added at both ends. A
            // line of 70 in a height of 100 gives 48 to 72, and a line right at the centre still
            // shows the band 48 to 52.
            URect r = bitmap_slider::ordered(0, line, half, bh / 2);
            onTop = r.top - 2;
            onBottom = r.bottom + 2;
            copy(port, URect(0, 0, half, onTop), URect(0, 0, half, onTop));
            copy(port, URect(0, onBottom, half, bh), URect(0, onBottom, half, bh));
        } else if (style & kSplitReversed) {
            // The mirror of the plain look: on above the line, off below it.
            onTop = 0;
            onBottom = line;
            copy(port, URect(0, line, half, bh), URect(0, line, half, bh));
        } else {
            copy(port, URect(0, 0, half, line), URect(0, 0, half, line));
        }
        // The source ends at 2 * half rather than bw, so that it is as wide as the destination
        // when bw is odd: 41 columns give 20 to 40.
        copy(port, URect(half, onTop, 2 * half, onBottom), URect(0, onTop, half, onBottom));
        return;
    }
    // Off picture in the top half, on picture in the bottom half.
    const int32 half = bh / 2;
    int32 onLeft = 0, onRight = line;
    if (style & kSplitCentered) {
        // As in the vertical case, but with 3 columns added at each end: a width of 200 and a line
        // of 40 give 37 to 103.
        URect r = bitmap_slider::ordered(line, 0, bw / 2, half);
        onLeft = r.left - 3;
        onRight = r.right + 3;
        copy(port, URect(0, 0, onLeft, half), URect(0, 0, onLeft, half));
        copy(port, URect(onRight, 0, bw, half), URect(onRight, 0, bw, half));
    } else if (style & kSplitReversed) {
        onLeft = line;
        onRight = bw;
        copy(port, URect(0, 0, line, half), URect(0, 0, line, half));
    } else {
        copy(port, URect(line, 0, bw, half), URect(line, 0, bw, half));
    }
    copy(port, URect(onLeft, half, onRight, 2 * half), URect(onLeft, 0, onRight, half));
}

// Unlike the split look, the cut ignores the handle and uses the full background length: 0.25 of
// 200 columns puts it at 50. It is not rounded to the edge of a segment, so a segment can be
// partly lit.
void UBitmapSlider::drawSegments(UDrawPort& port, float position)
{
    const int32 bw = background->getWidth();
    const int32 bh = background->getHeight();
    if (isVertical()) {
        // The vertical counterpart of the horizontal look: off in the left half, on in the right half,
        // the on rows rising from the bottom.
        const int32 half = bw / 2;
        const int32 y = bh - int32(bh * double(position));
        copy(port, URect(0, 0, half, y), URect(0, 0, half, y));
        copy(port, URect(half, y, 2 * half, getHeight()), URect(0, y, half, getHeight()));
        return;
    }
    const int32 half = bh / 2;
    const int32 x = int32(bw * double(position));
    copy(port, URect(0, half, x, 2 * half), URect(0, 0, x, half));
    copy(port, URect(x, 0, getWidth(), half), URect(x, 0, getWidth(), half));
}

// Starts with the whole slider and narrows it along the track to the part beside the handle, then
// insets it across the track. The result may be empty or have its edges crossed, so callers test
// it before filling.
URect UBitmapSlider::getLightStripRect(const URect& h) const
{
    URect z;
    getLocalRect(z);
    const bool horizontal = (style & bitmap_slider::kHorizontalStyles) != 0;
    const bool vertical = (style & bitmap_slider::kVerticalStyles) != 0;
    if (!horizontal && !vertical)
        return z;
    int32 hl = 10;
    if (handle)
        hl = horizontal ? handle->getWidth() : handle->getHeight();
    URect s(z);
    if (horizontal) {
        const int32 c = (z.left + z.right) / 2;
        if (style & kLightStripLinear) {
            s.left = z.left;
            s.right = h.left;
        } else if (style & kLightStripLinearMax) {
            s.left = h.right;
            s.right = z.right;
        } else if (h.left < c) {
            // Without either linear bit the strip joins the handle to the centre. In a width of
            // 100 with a 10 pixel handle, a handle at 20 gives 30 to 50 and one at 70 gives 50 to
            // 70; one at 45 covers the centre, and 55 to 50 leaves nothing to fill.
            s.left = h.left + hl;
            s.right = c;
        } else {
            s.left = c;
            s.right = h.left;
        }
        s.inset(0, 2);
        // Keeps the strip visible on a thin slider: a height of 5 leaves 1 row after the inset,
        // which is raised to 2.
        if (s.bottom - s.top < 2)
            s.bottom = s.top + 2;
    } else {
        const int32 c = (z.top + z.bottom) / 2;
        if (style & kLightStripLinear) {
            s.top = h.top + hl;
            s.bottom = z.bottom;
        } else if (style & kLightStripLinearMax) {
            s.top = z.top;
            s.bottom = h.top;
        } else if (h.top < c) {
            s.top = h.top + hl;
            s.bottom = c;
        } else {
            s.top = c;
            s.bottom = h.top;
        }
        s.inset(2, 0);
    }
    return s;
}

void UBitmapSlider::drawValueText(UDrawPort& port, const URect& box)
{
    CmCString text;
    value->toString(text);
    // A local copy of the font, so that setting the colour does not change the scheme's font.
    UFont font(UControlLook::getScheme(this).getFont(UScheme::kFontSmallData));
    font.setColor(stripColor);
    port.setFont(font);
    port.drawStringInRect(text.text(), box, 0, 0);
}

void UBitmapSlider::drawHandle(UDrawPort& port, const URect& h, bool)
{
    if (style & kAnyLightStrip) {
        const URect strip = getLightStripRect(h);
        if (!strip.isEmpty()) {
            port.setBrush(UBrush(stripColor));
            port.fillRect(strip);
        }
    }
    // Without a handle bitmap the value text is left out as well; the light strip above is painted
    // either way.
    if (!handle)
        return;
    const int32 hw = handle->getWidth();
    const int32 hh = handle->getHeight();
    if ((style & kShowValue) && (style & kHorizontal)) {
        // The handle's two ends around the text, each half the handle rectangle wide.
        const int32 half = h.getWidth() / 2;
        port.drawBitmapRect(handle, URect(0, 0, half, hh), URect(h.left, h.top, h.left + half, h.top + hh),
                            bitmap_slider::kCopyMode);
        port.drawBitmapRect(handle, URect(hw - half, 0, hw, hh),
                            URect(h.left + half, h.top, h.left + 2 * half, h.top + hh), bitmap_slider::kCopyMode);
        drawValueText(port, URect(h.left, h.top, h.right, h.top + hh));
    } else if (style & kShowValue) {
        port.drawBitmap(handle, UPoint(h.left, h.top), bitmap_slider::kCopyMode);
        // Here the text gets the full width of the background, because the handle rectangle may be
        // narrower than the track.
        const int32 right = background ? h.left + background->getWidth() : h.right;
        drawValueText(port, URect(h.left, h.top, right, h.bottom));
    } else {
        port.drawBitmap(handle, UPoint(h.left, h.top), bitmap_slider::kCopyMode);
    }
}

bool UBitmapSlider::redrawRect(const URect& rect)
{
    const bool throughWindow = (!background || background->hasTransparentColor()) ||
                               (handle && handle->hasTransparentColor());
    UWindow* window = getWindow();
    if (!isAttached() || !throughWindow || !window)
        return USlider::redrawRect(rect);
    // The slider only records the new position; the window paints the parent's background under it.
    const bool wasDeferred = window->isDrawingDeferred();
    window->suspendUpdates(true);
    USlider::redrawRect(rect);
    // Put back before the repaint is requested, so that this method's own suspension does not hold
    // that repaint up.
    window->suspendUpdates(wasDeferred);
    return redrawThroughWindow(rect, true);
}

bool UBitmapSlider::sizeChanged(const URect&)
{
    // The tiles, caps and strip are placed from the current size, so a resize makes the whole
    // slider stale, not just the added area.
    invalidate();
    return true;
}
