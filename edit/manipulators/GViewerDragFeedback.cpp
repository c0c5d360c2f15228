/*
 * Draws the marks of a drag on top of a viewer and takes them away again. The constructor measures
 * once what is dragged and fixes the offsets; from then on a mouse point becomes a position, the
 * position a rectangle, and the rectangle is drawn. The first drawing goes straight onto the
 * viewer, while a move first redraws the viewer's content under the old and new marks. The calls
 * are linked by `outline`, which after drawing covers rectangle and text box within the visible
 * area, so the next move or hide knows what to erase.
 */
#include "edit/manipulators/GViewerDragFeedback.h"

#include "core/CmRef.h"
#include "edit/selection/GSelection.h"
#include "edit/viewer/GViewer.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/drawing/UOffscreen.h"
#include "ui/platform/drawing/UPen.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/skin/schemes/UScheme.h"

namespace drag_feedback {

enum : uint32 { kPinX = 0x04, kPinY = 0x10 };

// The smallest rectangle around both; an empty one adds nothing.
void join(URect& into, const URect& other)
{
    if (other.isEmpty())
        return;
    // An empty `into` is replaced, since taking the minimum with its zeros would stretch the
    // result to the origin: (0, 0, 0, 0) joined with (40, 30, 80, 60) would become (0, 0, 80, 60).
    if (into.isEmpty()) {
        into = other;
        return;
    }
    into.set(into.left < other.left ? into.left : other.left, into.top < other.top ? into.top : other.top,
             into.right > other.right ? into.right : other.right,
             into.bottom > other.bottom ? into.bottom : other.bottom);
}

void clipTo(URect& rect, const URect& bounds)
{
    rect.set(rect.left > bounds.left ? rect.left : bounds.left, rect.top > bounds.top ? rect.top : bounds.top,
             rect.right < bounds.right ? rect.right : bounds.right,
             rect.bottom < bounds.bottom ? rect.bottom : bounds.bottom);
    if (rect.isEmpty())
        rect.set(0, 0, 0, 0);
}

UFont smallDataFont(const UScheme* scheme)
{
    UFont font(scheme ? scheme->getFont(UScheme::kFontSmallData) : UFont());
    font.setMode(0);
    font.setColor(UColor(UColor::kBlack));
    return font;
}

} // namespace drag_feedback

GViewerDragFeedback::GViewerDragFeedback(GViewer* owner, UDragPack* pack)
    : viewer(owner), outline(0, 0, 0, 0), flags(0)
{
    overlay.setMode(UOverlayDrawing::kRedraw);
    if (!viewer || !pack)
        return;
    URect r;
    if (isOwnDrag(pack)) {
        if (!viewer->getSelectionBounds(viewer->getSelection(), r))
            return;
        pack->setDragRect(r);
        viewer->getDragOffset(UPoint(r.left, r.top), pack, origin);
        UPoint s(pack->getStartInSource());
        // Taken before the point is snapped below, so the exact press counts: at x 53 with a left
        // edge at 40 and an origin of 0 the offset is 13.
        grabOffset.h = s.h - origin.h - r.left;
        position.h = origin.h + r.left;
        if (viewer->hasOption(GViewer::kFreeVertical)) {
            grabOffset.v = s.v - origin.v - r.top;
            position.v = origin.v + r.top;
        } else {
            // Here the vertical position is the snapped mouse row, not the top edge, and
            // `origin.v` holds the distance between them. A press at 47 snapped to 40 over a top
            // of 30 gives origin 10, grab offset 7 and position 40; computeOutline gets back to 40
            // - 10 = 30.
            viewer->snapPoint(s, pack);
            origin.v = s.v - r.top;
            grabOffset.v = pack->getStartInSource().v - s.v;
            position.v = s.v;
        }
    } else if (viewer->getObjectBounds(pack, r)) {
        // For a foreign object `origin` carries width and height instead of an offset.
        // computeOutline reads it by the same isOwnDrag test, so the two must stay in step.
        origin.set(r.getWidth(), r.getHeight());
    }
}

GViewerDragFeedback::~GViewerDragFeedback() {}

bool GViewerDragFeedback::isOwnDrag(UDragPack* pack) const { return pack && pack->isSource(viewer); }

bool GViewerDragFeedback::computePosition(UDragPack* pack, const UPoint& screenPoint, UPoint& out)
{
    UPoint p(screenPoint);
    viewer->screenToLocal(p);
    p.h -= grabOffset.h;
    if (viewer->hasOption(GViewer::kFreeVertical))
        p.v -= grabOffset.v;
    viewer->snapPoint(p, pack);
    // Pinning comes after snapping, so a pinned coordinate is exactly the start less the grab
    // offset and is not moved to the grid.
    if (pack->hasFlag(drag_feedback::kPinX))
        p.h = pack->getStartInSource().h - grabOffset.h;
    if (pack->hasFlag(drag_feedback::kPinY))
        p.v = pack->getStartInSource().v - grabOffset.v;
    // Compared before `out` is written, because show and move pass `position` itself and the
    // answer would otherwise be false each time.
    const bool differs = !(p == position);
    out = p;
    return differs;
}

void GViewerDragFeedback::computeOutline(UDragPack* pack, URect& out, bool draw)
{
    UPoint p(position);
    int32 width, height;
    if (isOwnDrag(pack)) {
        p.h -= origin.h;
        p.v -= origin.v;
        if (p.v < 0)
            p.v = 0;
        const URect dragRect = pack->getDragRect();
        width = dragRect.getWidth();
        height = dragRect.getHeight();
    } else {
        width = origin.h;
        height = origin.v;
    }
    out.set(p.h, p.v, p.h + width, p.v + height);
    if (!draw)
        return;
    UDrawPort* port = overlay.openPort(viewer);
    if (!port)
        return;
    UPen pen(UColor::kBlack);
    pen.setStyle(10);
    port->setPen(pen);
    port->moveTo(UPoint(out.left, out.top));
    // Right and bottom lie one past the last pixel; without the -1 the line would leave the
    // rectangle that is later redrawn to erase it.
    port->lineTo(UPoint(out.right - 1, out.top));
    port->lineTo(UPoint(out.right - 1, out.bottom - 1));
    port->lineTo(UPoint(out.left, out.bottom - 1));
    port->lineTo(UPoint(out.left, out.top));
    port->release();
}

bool GViewerDragFeedback::measureText(URect& out)
{
    if (text.isEmpty())
        return false;
    UDrawPort::measureStringRect(drag_feedback::smallDataFont(UScheme::getCurrent()), text.getText(), out);
    // The measured size is moved to (0, 0), grown by 5 on each side and placed with its left 5
    // right of the mouse and its bottom 3 above it. A text of 50 by 12 at (100, 100) gives (105,
    // 75, 165, 97).
    out.set(0, 0, out.getWidth(), out.getHeight());
    out.inset(-5, -5);
    const int32 height = out.getHeight();
    out.offset(textPoint.h + 5 - out.left, textPoint.v - 3 - height - out.top);
    return true;
}

void GViewerDragFeedback::drawText(UDragPack*, UView* view, bool draw)
{
    URect box;
    if (!measureText(box) || !view)
        return;
    if (!draw) {
        view->redrawRect(box);
        return;
    }
    UDrawPort* port = overlay.openPort(view);
    if (!port)
        return;
    port->setFont(drag_feedback::smallDataFont(view->getScheme()));
    port->setFillColor(UColor::kWhite);
    port->fillRect(box);
    port->setPenColor(UColor::kBlack);
    port->frameRect(box);
    port->drawStringInRect(text.getText(), box, 0, 0);
    port->release();
}

UDrawPort* GViewerDragFeedback::openOverlayPort(UView* view) { return overlay.openPort(view ? view : viewer.get()); }

void GViewerDragFeedback::drawArea(const URect& area, UView* view, bool now)
{
    overlay.drawArea(area, view ? view : viewer.get(), now);
}

void GViewerDragFeedback::show(UDragPack* pack, UView*)
{
    UPoint current;
    pack->getCurrentPoint(current);
    computePosition(pack, current, position);
    outline.set(0, 0, 0, 0);
    computeOutline(pack, outline, true);
    textPoint = current;
    viewer->screenToLocal(textPoint);
    if (viewer->getDragText(position, pack, text))
        drawText(pack, viewer, true);
    if (flags & kShowCrossHair)
        viewer->showCrossHair(position, pack, false, false);
    URect box;
    if (measureText(box))
        drag_feedback::join(outline, box);
    URect visible;
    viewer->getVisibleRect(visible);
    drag_feedback::clipTo(outline, visible);
}

void GViewerDragFeedback::move(UDragPack* pack, UView*, const UPoint& screenPoint)
{
    computePosition(pack, screenPoint, position);
    URect area(outline);
    URect next;
    // Only measured here, as drawing must wait until the old marks have been painted over.
    computeOutline(pack, next, false);
    drag_feedback::join(area, next);
    viewer->getMousePosition(textPoint);
    const bool hasText = viewer->getDragText(position, pack, text);
    URect box;
    if (hasText && measureText(box))
        drag_feedback::join(area, box);
    if (flags & kShowCrossHair)
        viewer->moveCrossHair(position, pack, false);
    URect visible;
    viewer->getVisibleRect(visible);
    drag_feedback::clipTo(area, visible);

    // The old outline and box go and the new ones come in one copy to the screen.
    UWindow* window = viewer->getWindow();
    auto offscreen = CmRef<UOffscreen>::adopt(new UOffscreen(viewer, area));
    // Without a window, an area or a bitmap the same steps follow, but they draw without the
    // buffer.
    const bool buffered = window && !area.isEmpty() && offscreen->attachSharedBitmap();
    if (buffered)
        viewer->setDrawDevice(offscreen);
    if (!area.isEmpty())
        viewer->draw(area);
    outline.set(0, 0, 0, 0);
    computeOutline(pack, outline, true);
    if (hasText) {
        drawText(pack, viewer, true);
        if (measureText(box))
            drag_feedback::join(outline, box);
    }
    drag_feedback::clipTo(outline, visible);
    if (buffered) {
        // The device is taken back before the copy; left in place, later drawing of the viewer
        // would still go to the offscreen, whose reference here ends with this method.
        viewer->setDrawDevice(nullptr);
        UPoint ignored(0, 0);
        if (UPhysicalDrawDevice* screen = window->getDrawDevice(ignored)) {
            offscreen->copyToDevice(screen, nullptr, 0);
            screen->decRef();
        }
    }
}

void GViewerDragFeedback::hide(UDragPack*, UView* view)
{
    UView* surface = view ? view : viewer.get();
    // `outline` already includes the text box, so one area takes both away.
    overlay.drawArea(outline, surface, UView::getMouseButtons() != 0);
    if (flags & kShowCrossHair)
        viewer->hideCrossHair(false);
}
