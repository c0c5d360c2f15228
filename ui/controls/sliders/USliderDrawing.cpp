// The slider's three looks and its incremental redraw.
#include "ui/controls/sliders/USlider.h"

#include "ui/controls/values/UValue.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UPen.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/UPolygon.h"
#include "ui/skin/schemes/UScheme.h"

namespace slider_base {

// Fills and outlines a triangle of three points moved by the offset.
void drawArrow(UDrawPort& port, const UPoint points[3], const UPoint& by, const UColor& color)
{
    UPolygon arrow;
    for (int32 i = 0; i < 3; ++i)
        arrow.addPoint(points[i].h + by.h, points[i].v + by.v);
    // The first point again closes the outline.
    arrow.addPoint(points[0].h + by.h, points[0].v + by.v);
    port.setBrush(UBrush(color));
    port.setPen(UPen(color));
    port.fillPolygon(arrow);
    port.framePolygon(arrow);
}

// The bounds of three points.
URect boundsOf(const UPoint points[3])
{
    // The right and bottom edges lie on the largest coordinates, not one past them: the points 4,
    // 0 and 8, 4 and 0, 4 give the rectangle 0, 0, 8, 4.
    URect bounds(points[0].h, points[0].v, points[0].h, points[0].v);
    for (int32 i = 1; i < 3; ++i) {
        bounds.left = points[i].h < bounds.left ? points[i].h : bounds.left;
        bounds.top = points[i].v < bounds.top ? points[i].v : bounds.top;
        bounds.right = points[i].h > bounds.right ? points[i].h : bounds.right;
        bounds.bottom = points[i].v > bounds.bottom ? points[i].v : bounds.bottom;
    }
    return bounds;
}

// The rectangle filled with the scheme's colour of that name, "Green" without one.
void fillNamed(UDrawPort& port, UScheme* scheme, const char* name, const URect& rect)
{
    UColor color;
    if (scheme)
        scheme->getColorOrNamed(name, UColor::kGreen, color);
    else
        color = UColor(UColor::kGreen);
    port.setBrush(UBrush(color));
    port.fillRect(rect);
}

} // namespace slider_base

bool USlider::drawBackground(const URect&)
{
    if (!(style & kBorder))
        return true;
    UDrawPort port(this);
    port.useParentCoordinates(); // the whole frame, border included, in the parent's coordinates
    const URect whole(getFrame());
    port.setBrush(getBackgroundBrush());
    port.fillRect(whole);
    if (UScheme* scheme = getScheme())
        scheme->drawField(port, whole, false);
    return true;
}

void USlider::draw(const URect& updateRect)
{
    UDrawPort port(this);
    drawTrack(port, updateRect, false);
    if (value->isEnabled()) {
        URect handle;
        // The handle goes where lastDrawnPosition says, not where the value stands now. redrawRect
        // later erases the old handle from that same position, so the two must agree or a stale
        // handle would stay on the screen.
        getHandleRect(handle, lastDrawnPosition, nullptr);
        drawHandle(port, handle, false);
    }
}

void USlider::drawTrack(UDrawPort& port, const URect& area, bool)
{
    UScheme* scheme = getScheme();
    URect local;
    getLocalRect(local);
    // The value bar ignores the area and paints over the whole control, so the handle has to be
    // drawn again after each call. A second port takes the switch to the parent's coordinates and
    // leaves the caller's port as it was.
    if (style & kPopup) {
        UDrawPort framePort(this);
        framePort.useParentCoordinates(); // the whole frame in the parent's coordinates
        const URect whole(getFrame());
        if (scheme)
            framePort.setPen(UPen(scheme->getColor(UScheme::kColorDataFieldBack)));
        framePort.frameRect(whole);
        framePort.useLocalCoordinates();
        slider_base::fillNamed(framePort, scheme, "valuebarback", local);
        return;
    }
    port.setBrush(getBackgroundBrush());
    port.fillRect(area);
    if (style & kVolume) {
        // The wedge is a triangle, flat at the left and full height at the right. A local area of
        // 100 by 20 gives 3, 1 to 97, 17: the bottom and right sides are white, and the grey slope
        // then runs from the top right back to the start.
        URect wedge(local);
        wedge.inset(3, 2);
        wedge.offset(0, -1);
        port.setPen(UPen(int32(UColor::kWhite)));
        port.moveTo(UPoint(wedge.left, wedge.bottom));
        port.lineTo(UPoint(wedge.right, wedge.bottom));
        port.lineTo(UPoint(wedge.right, wedge.top));
        port.setPen(UPen(int32(UColor::kGray80)));
        port.lineTo(UPoint(wedge.left, wedge.bottom));
        return;
    }
    const bool vertical = isVertical();
    const bool rampSmall = isRampSmall();
    const int32 length = getHandleLength();
    // Clipping to the area confines the groove to the strip under repair when redrawRect passes
    // just what the handle left.
    port.setClipRect(area);
    URect groove(local);
    // The groove stops half a handle short of each end, where the handle's middle comes to rest.
    // For an even width it is two pixels across: 20 gives 9 to 11.
    if (vertical) {
        groove.inset(getWidth() / 2 - 1, length / 2);
        if (rampSmall) {
            groove.inset(0, 6);
            groove.bottom -= 1;
        }
    } else {
        groove.inset(length / 2, getHeight() / 2 - 1);
        if (rampSmall) {
            groove.inset(6, 0);
            groove.right -= 1;
        }
    }
    if (scheme)
        scheme->drawFrame(port, groove, false);
    // The arrows are drawn whole whatever the area was, so the clip goes back to the full local
    // rectangle.
    port.setClipRect(local);
    if (!rampSmall)
        return;

    int32 hue = 0, lightness = 0, saturation = 0;
    getBackgroundBrush().getColor().getHLS(hue, lightness, saturation);
    const UColor arrowColor(lightness <= 127 ? UColor::kWhite : UColor::kBlack);
    // The arrows' unit is a fifth of the size across the track: 20 gives q 4, so the upper arrow
    // is 8 wide and 4 high. Centring supplies the place across the track, while the distances from
    // the two ends are fixed numbers.
    const int32 q = (vertical ? getWidth() : getHeight()) / 5;
    if (vertical) {
        const UPoint up[3] = {UPoint(q, 0), UPoint(2 * q, q), UPoint(0, q)};
        URect upBounds = slider_base::boundsOf(up);
        upBounds.center(URect(0, 0, getWidth(), getWidth()));
        slider_base::drawArrow(port, up, UPoint(upBounds.left - 1, 2), arrowColor);
        const UPoint down[3] = {UPoint(q, q), UPoint(2 * q, 0), UPoint(0, 0)};
        URect downBounds = slider_base::boundsOf(down);
        const int32 downHeight = downBounds.getHeight();
        downBounds.center(local);
        slider_base::drawArrow(port, down, UPoint(downBounds.left - 1, getHeight() - downHeight - 4), arrowColor);
    } else {
        const UPoint left[3] = {UPoint(0, q), UPoint(q, 0), UPoint(q, 2 * q)};
        URect leftBounds = slider_base::boundsOf(left);
        leftBounds.center(URect(0, 0, getHeight(), getHeight()));
        slider_base::drawArrow(port, left, UPoint(3, leftBounds.top - 1), arrowColor);
        const UPoint right[3] = {UPoint(0, 0), UPoint(q, q), UPoint(0, 2 * q)};
        URect rightBounds = slider_base::boundsOf(right);
        const int32 rightWidth = rightBounds.getWidth();
        rightBounds.center(local);
        slider_base::drawArrow(port, right, UPoint(getWidth() - rightWidth - 4, rightBounds.top - 1), arrowColor);
    }
}

void USlider::drawHandle(UDrawPort& port, const URect& handle, bool)
{
    UScheme* scheme = getScheme();
    if (style & kPopup) {
        // The filled part runs from the left, or from the bottom when vertical, up to the handle.
        // With the handle at that end it is empty and skipped.
        URect bar(0, 0, handle.left, getHeight());
        if (isVertical())
            bar.set(0, handle.bottom, getWidth(), getHeight());
        if (!bar.isEmpty())
            slider_base::fillNamed(port, scheme, "valuebar", bar);
        slider_base::fillNamed(port, scheme, "valuebarhandle", handle);
        return;
    }
    // The standard handle needs a scheme to appear, unlike the value bar above, where fillNamed
    // falls back to green.
    if (!scheme)
        return;
    port.setBrush(scheme->getBrush(UScheme::kColorButtonFace));
    port.fillRect(handle);
    scheme->drawPart(port, handle, 4);
    if (style & kVolume)
        return;
    URect grip(handle);
    grip.inset(2);
    grip.right -= 1;
    grip.bottom -= 1;
    // Each pair is a dark line with a light one beside it, three pixels from the next. A handle of
    // 16 gets (16 - 2) / 3 = 4 pairs, with dark lines at 0, 3, 6 and 9 from the grip's edge; a
    // handle of 10 gets 2.
    const int32 pairs = (getHandleLength() - 2) / 3;
    const UPen& dark = scheme->getPen(UScheme::kColorButtonBottom);
    const UPen& light = scheme->getPen(UScheme::kColorButtonTop2);
    for (int32 i = 0; i < pairs; ++i) {
        if (isVertical()) {
            const int32 y = grip.top + 3 * i;
            port.setPen(dark);
            port.moveTo(UPoint(grip.left, y));
            port.lineTo(UPoint(grip.right, y));
            port.setPen(light);
            port.moveTo(UPoint(grip.left, y + 1));
            port.lineTo(UPoint(grip.right, y + 1));
        } else {
            const int32 x = grip.left + 3 * i;
            port.setPen(dark);
            port.moveTo(UPoint(x, grip.top));
            port.lineTo(UPoint(x, grip.bottom));
            port.setPen(light);
            port.moveTo(UPoint(x + 1, grip.top));
            port.lineTo(UPoint(x + 1, grip.bottom));
        }
    }
}

bool USlider::redrawRect(const URect& rect)
{
    if (!isVisible())
        return true;
    if (isDrawingDeferred()) {
        // The new position is stored before the invalidation because the later draw takes the
        // handle's place from it.
        if (value->isEnabled())
            lastDrawnPosition = value->getNormalized();
        invalidateRect(rect);
        return true;
    }
    if (style & kPopup) {
        lastDrawnPosition = value->getNormalized();
        draw(rect);
        return true;
    }
    UDrawPort port(this);
    if (!value->isEnabled()) {
        // The track alone is painted, and -1 records that no handle is left on it.
        lastDrawnPosition = -1.0f;
        drawTrack(port, rect, true);
        return true;
    }
    const float position = value->getNormalized();
    URect now;
    getHandleRect(now, position, nullptr);
    // No old handle has to be erased after a disabled spell, so the new one is simply drawn.
    if (lastDrawnPosition == -1.0f) {
        drawHandle(port, now, true);
        lastDrawnPosition = position;
        return true;
    }
    URect old;
    getHandleRect(old, lastDrawnPosition, nullptr);
    // A change too small to move the handle by a pixel ends here. lastDrawnPosition may keep the
    // older number, since it still gives the same rectangle.
    if (old == now)
        return true;
    // Where the two rectangles overlap, the old one is cut down to the part the new one will not
    // cover. Moving down from 40-56 to 46-62 leaves 40-46, and moving up to 34-50 leaves 50-56.
    // Without an overlap the whole old handle is repaired.
    if (isVertical()) {
        if (old.top < now.top && old.bottom > now.top)
            old.bottom = now.top;
        else if (old.bottom > now.bottom && old.top < now.bottom)
            old.top = now.bottom;
    } else {
        if (old.left < now.left && old.right > now.left)
            old.right = now.left;
        else if (old.right > now.right && old.left < now.right)
            old.left = now.right;
    }
    if (!old.isEmpty()) {
        drawTrack(port, old, true);
        drawHandle(port, now, true);
    }
    lastDrawnPosition = position;
    return true;
}
