#include "edit/crosshair/UCrossHairCursor.h"

#include "ui/platform/drawing/UColor.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/windows/UWindow.h"

namespace crosshair_cursor {

struct CrossHairSettings
{
    bool enabled = false;
    int32 maskWidth = 2;
    uint32 maskColor = 0xFFFFFF;
    uint32 lineColor = 0x000000;
    int32 lineStyle = 2;
};

CrossHairSettings& settings()
{
    static CrossHairSettings values;
    return values;
}

// Moves a coordinate to an even one away from the band: down by its remainder, or up by it.
int32 evenDown(int32 v) { return v - v % 2; }
int32 evenUp(int32 v) { return v + v % 2; }

} // namespace crosshair_cursor

bool UCrossHairCursor::isEnabled() { return crosshair_cursor::settings().enabled; }
void UCrossHairCursor::setEnabled(bool enabled) { crosshair_cursor::settings().enabled = enabled; }
int32 UCrossHairCursor::getMaskWidthSetting() { return crosshair_cursor::settings().maskWidth; }
void UCrossHairCursor::setMaskWidthSetting(int32 width) { crosshair_cursor::settings().maskWidth = width; }
uint32 UCrossHairCursor::getMaskColor() { return crosshair_cursor::settings().maskColor; }
void UCrossHairCursor::setMaskColor(uint32 rgb) { crosshair_cursor::settings().maskColor = rgb & 0xFFFFFF; }
uint32 UCrossHairCursor::getLineColor() { return crosshair_cursor::settings().lineColor; }
void UCrossHairCursor::setLineColor(uint32 rgb) { crosshair_cursor::settings().lineColor = rgb & 0xFFFFFF; }
int32 UCrossHairCursor::getLineStyle() { return crosshair_cursor::settings().lineStyle; }
void UCrossHairCursor::setLineStyle(int32 lineStyle) { crosshair_cursor::settings().lineStyle = lineStyle; }
void UCrossHairCursor::resetSettings() { crosshair_cursor::settings() = crosshair_cursor::CrossHairSettings(); }

UCrossHairCursor::UCrossHairCursor(UView* view, int32 style)
    : position(0, 0), view(view), state(0), keepLines(0), style(style), maskWidth(0)
{
}

UCrossHairCursor::UCrossHairCursor(const UCrossHairCursor& other)
    : CmObject(other), position(other.position), view(other.view), state(other.state), keepLines(0),
      style(other.style), pen(other.pen), brush(other.brush), maskWidth(other.maskWidth)
{
}

void UCrossHairCursor::applyPreferences()
{
    pen.setColor(UColor(getLineColor()));
    pen.setStyle(uint16(getLineStyle()));
    brush.setColor(UColor(getMaskColor()));
    maskWidth = getMaskWidthSetting();
}

void UCrossHairCursor::show()
{
    if (isShown())
        return;
    state |= 1;
    refresh(0);
}

void UCrossHairCursor::hide()
{
    if (!isShown())
        return;
    state &= ~1;
    refresh(kNoRedraw);
}

void UCrossHairCursor::moveTo(const UPoint& where)
{
    if (where == position)
        return;
    const int32 keep = (where.v == position.v ? kKeepHorizontal : 0) | (where.h == position.h ? kKeepVertical : 0);
    const bool wasShown = isShown();
    if (wasShown) {
        state &= ~1;
        keepLines = keep;
        refresh(keep);
        keepLines = 0;
    }
    position = where;
    if (wasShown) {
        state |= 1;
        refresh(keep);
    }
}

void UCrossHairCursor::getAreas(URect areas[2]) const
{
    URect visible;
    if (view)
        view->getVisibleRect(visible);
    const int32 x = position.h, y = position.v, w = maskWidth;
    areas[0].set(x - w, visible.top, x + 2 * w, visible.bottom);
    if (isVerticalOnly())
        areas[1].set(0, 0, 0, 0);
    else
        areas[1].set(visible.left, y - w, visible.right, y + 2 * w);
}

bool UCrossHairCursor::areasIntersect(const URect& rect) const
{
    URect areas[2];
    getAreas(areas);
    return (!areas[0].isEmpty() && areas[0].intersects(rect)) || (!areas[1].isEmpty() && areas[1].intersects(rect));
}

void UCrossHairCursor::refresh(int32 flags)
{
    if (!view)
        return;
    URect areas[2];
    getAreas(areas);
    UWindow* window = view->getWindow();
    const URect& vertical = areas[0];
    const URect& horizontal = areas[1];
    if (!(flags & kKeepHorizontal) && !horizontal.isEmpty()) {
        view->invalidateRect(horizontal);
        if (!(flags & kNoRedraw) && window)
            window->redraw(false);
    }
    if (!(flags & kKeepVertical) && !vertical.isEmpty()) {
        view->invalidateRect(vertical);
        if (!(flags & kNoRedraw) && window)
            window->redraw(false);
    }
}

void UCrossHairCursor::draw(const URect* updateRect)
{
    if (!view || (!isShown() && keepLines == 0))
        return;
    URect areas[2];
    getAreas(areas);
    const URect& vertical = areas[0];
    const URect& horizontal = areas[1];
    if (updateRect && !areasIntersect(*updateRect))
        return;
    UDrawPort port(view);
    port.setPen(pen);
    port.setBrush(brush);
    const int32 x = position.h, y = position.v, w = maskWidth;
    if (isShown()) {
        port.fillRect(URect(x - w + 1, vertical.top, x + w, vertical.bottom));
        if (!isVerticalOnly())
            port.fillRect(URect(horizontal.left + 1, y - w + 1, horizontal.right, y + w));
        port.moveTo(UPoint(x, vertical.top));
        port.lineTo(UPoint(x, vertical.bottom));
        if (!isVerticalOnly()) {
            port.moveTo(UPoint(horizontal.left, y));
            port.lineTo(UPoint(horizontal.right, y));
        }
        return;
    }
    if ((keepLines & kKeepHorizontal) && !isVerticalOnly()) {
        const int32 a = crosshair_cursor::evenDown(vertical.left - 1), b = crosshair_cursor::evenUp(vertical.right + 1);
        port.fillRect(URect(a, y - w + 1, b, y + w));
        port.moveTo(UPoint(a, y));
        port.lineTo(UPoint(b, y));
    }
    if ((keepLines & kKeepVertical) && !horizontal.isEmpty()) {
        const int32 a = crosshair_cursor::evenDown(horizontal.top - 1), b = crosshair_cursor::evenUp(horizontal.bottom + 1);
        port.fillRect(URect(x - w + 1, a, x + w, b));
        port.moveTo(UPoint(x, a));
        port.lineTo(UPoint(x, b));
    }
}

//------------------------------------------------------------------------------------------------------------
// UCrossHairCursorHost, UCrossHairView
//------------------------------------------------------------------------------------------------------------

UCrossHairCursorHost::~UCrossHairCursorHost() { setCursor(nullptr); }

void UCrossHairCursorHost::setCursor(UCrossHairCursor* newCursor)
{
    if (cursor)
        cursor->release();
    cursor = newCursor;
}

void UCrossHairCursorHost::draw(const URect* updateRect)
{
    if (cursor)
        cursor->draw(updateRect);
}

void UCrossHairCursorHost::moveTo(const UPoint& where)
{
    if (cursor)
        cursor->moveTo(convertPoint(where));
}

void UCrossHairCursorHost::show(const UPoint& where)
{
    if (!cursor)
        return;
    cursor->moveTo(convertPoint(where));
    cursor->show();
}

void UCrossHairCursorHost::hide()
{
    if (cursor)
        cursor->hide();
}

UCrossHairView::UCrossHairView(const URect& frame) : UView(frame) { host.setCursor(new UCrossHairCursor(this, 0)); }

void UCrossHairView::draw(const URect& updateRect)
{
    UView::draw(updateRect);
    host.draw(&updateRect);
}

bool UCrossHairView::onMouseMove(const UPoint& where)
{
    host.moveTo(where);
    return UView::onMouseMove(where);
}

bool UCrossHairView::onMouseEnter(const UPoint& where)
{
    host.show(where);
    return UView::onMouseEnter(where);
}

bool UCrossHairView::onMouseLeave(const UPoint& where)
{
    host.hide();
    return UView::onMouseLeave(where);
}
