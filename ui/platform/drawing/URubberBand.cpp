/*
 * Keeps a rectangle that follows the mouse and draws it by inverting pixels. The same drawing code
 * both shows and erases the band, and the shown flag tells which comes next. Any change to the
 * rectangle therefore has to happen between hide and show, as track does; otherwise the erase
 * would invert different pixels and leave traces.
 */
#include "ui/platform/drawing/URubberBand.h"

#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UPen.h"
#include "ui/views/layout/UView.h"

#include <utility>

// Nothing is drawn yet. The grab offset is the mouse's distance from the top-left corner: start
// left 10 and mouse 14 give 4, which move mode subtracts again to keep the rectangle from jumping.
URubberBand::URubberBand(UView* view, const URect& start, const UPoint& mouse, uint16 flags)
    : view(view), rect(start), limits(-2147483647, -2147483647, 2147483647, 2147483647),
      grabOffset(mouse.h - start.left, mouse.v - start.top), lastPoint(mouse), flags(flags), shown(false)
{
}

URubberBand::~URubberBand() {}

void URubberBand::setRect(const URect& value, const UPoint& mouse, bool redraw)
{
    // Must come before the new value is stored, because erasing needs the old rectangle.
    if (redraw)
        hide();
    rect = value;
    if (flags & kMoveMode)
        grabOffset = UPoint(mouse.h - rect.left, mouse.v - rect.top);
    if (redraw)
        show();
}

void URubberBand::moveEdge(int32& moving, int32& opposite, int32 to, bool movingIsLow, uint16 movingFlag,
                           uint16 oppositeFlag)
{
    moving = to;
    bool crossed = movingIsLow ? moving > opposite : moving < opposite;
    if (!crossed)
        return;
    // After a crossing the mouse holds the opposite edge, so the flags change over too. With left
    // 10, right 50 and the left edge dragged to 60, the result is left 50, right 60, and the next
    // track moves the right edge.
    if (flags & kCrossEdges) {
        std::swap(moving, opposite);
        flags = uint16(flags ^ (movingFlag | oppositeFlag));
    } else {
        moving = opposite;
    }
}

void URubberBand::track(const UPoint& mouse)
{
    // An unmoved mouse causes no erase and redraw, but a hidden band still appears, for example on
    // a first call at the starting point.
    if (mouse == lastPoint) {
        if (!shown)
            show();
        return;
    }
    lastPoint = mouse;
    hide();
    if (flags & kLineMode) {
        rect.right = mouse.h;
        rect.bottom = mouse.v;
    } else if (flags & kMoveMode) {
        int32 width = rect.getWidth();
        int32 height = rect.getHeight();
        int32 left = mouse.h - grabOffset.h;
        int32 top = mouse.v - grabOffset.v;
        if (left < limits.left)
            left = limits.left;
        // Tested after the left limit, so the right one wins when the rectangle is wider than the
        // limits: limits 0 to 100 and width 120 give left -20. The vertical pair works alike.
        if (left + width > limits.right)
            left = limits.right - width;
        if (top < limits.top)
            top = limits.top;
        if (top + height > limits.bottom)
            top = limits.bottom - height;
        rect.set(left, top, left + width, top + height);
    } else {
        if (flags & kLeftEdge)
            moveEdge(rect.left, rect.right, mouse.h, true, kLeftEdge, kRightEdge);
        else if (flags & kRightEdge)
            moveEdge(rect.right, rect.left, mouse.h, false, kRightEdge, kLeftEdge);
        if (flags & kTopEdge)
            moveEdge(rect.top, rect.bottom, mouse.v, true, kTopEdge, kBottomEdge);
        else if (flags & kBottomEdge)
            moveEdge(rect.bottom, rect.top, mouse.v, false, kBottomEdge, kTopEdge);
        rect.bound(limits);
    }
    show();
}

// Compares coordinates instead of calling isEmpty, since a line dragged up or left has right below
// left or bottom below top and must still be drawn.
void URubberBand::show()
{
    // Drawing inverts: a band that is shown already stays as it is.
    if (shown || (rect.left == rect.right && rect.top == rect.bottom))
        return;
    drawBand();
    shown = true;
}

void URubberBand::hide()
{
    if (!shown)
        return;
    drawBand();
    shown = false;
}

void URubberBand::drawBand()
{
    if (view) {
        UDrawPort port(view);
        drawOn(port);
    } else {
        UDrawPort port(UDesktop::getInstance());
        drawOn(port);
    }
}

void URubberBand::drawOn(UDrawPort& port)
{
    UPen pen(0);
    pen.setMode(UPen::kInvert);
    pen.setWidth(1);
    port.setPen(pen);
    port.setFillColor(1);
    if (flags & kLineMode) {
        port.moveTo(rect.getLeftTop());
        port.lineTo(rect.getRightBottom());
    } else {
        port.frameRect(rect);
    }
}
