/*
 * Moves and resizes windows with the mouse, through one shared mover object and through handle
 * views that can start a resize themselves. A press is first tested against the window's border;
 * on an edge or corner the resize runs to its end in a nested loop inside that call. Elsewhere on
 * a movable window a move begins, and it spans several calls: startMove records the grab offset
 * and captures the mouse, moveStep places the window, and stopMove gives the capture back.
 */
#include "ui/views/layout/UWindowMover.h"

#include "ui/platform/input/UController.h"
#include "ui/platform/input/UMousePress.h"
#include "ui/platform/input/UControllerServices.h"
#include "ui/platform/input/UCursor.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/windows/UWindow.h"

#include <windows.h>

namespace {

UWindowMover* gWindowMover = nullptr;

// The system cursor of the size directions: west-east, north-south, and the two diagonals.
int32 sizeCursorIndex(int32 h, int32 v)
{
    if (h && !v)
        return 5;
    if (v && !h)
        return 6;
    // Equal signs are the top-left or bottom-right corner, (-1, -1) or (1, 1); opposite signs are
    // the other two. Both zero would also land here, so setResizeCursor rejects that first.
    return h == v ? 7 : 8;
}

} // namespace

UWindowMover::UWindowMover() : border(5, 5), flags(kEnabled) {}

// A move in progress is not copied, since the mouse capture belongs to the original's move.
UWindowMover::UWindowMover(const UWindowMover& other)
    : CmObject(other), offset(other.offset), border(other.border), flags(other.flags & kEnabled)
{
}

UWindowMover* UWindowMover::getGlobal() { return gWindowMover; }

// Repeated calls answer the same object without adding a reference; releaseGlobal drops the single
// one held here.
UWindowMover* UWindowMover::createGlobal()
{
    if (!gWindowMover)
        gWindowMover = new UWindowMover();
    return gWindowMover;
}

void UWindowMover::releaseGlobal()
{
    if (gWindowMover)
        gWindowMover->decRef();
    gWindowMover = nullptr;
}

void UWindowMover::hitTestBorder(UWindow* window, const UPoint& where, int32& h, int32& v) const
{
    const URect& frame = window->getFrame();
    // With a border of 5 and a width of 200, 0 to 4 gives -1, 5 to 195 gives 0 and 196 upwards
    // gives 1.
    h = where.h < border.h ? -1 : (where.h > frame.getWidth() - border.h ? 1 : 0);
    v = where.v < border.v ? -1 : (where.v > frame.getHeight() - border.v ? 1 : 0);
}

bool UWindowMover::setResizeCursor(UView* view, int32 h, int32 v)
{
    if (!h && !v)
        return false;
    // The view takes over the new cursor's reference, so nothing is released here.
    view->setCursor(UCursor::createSystemCursor(sizeCursorIndex(h, v)));
    return true;
}

bool UWindowMover::allowsResizing(UWindow* window)
{
    const uint32 style = window->getStyle();
    return (style & kResizable) && (style & kResizableGroup) && !window->isMaximized();
}

bool UWindowMover::onMouseOver(UWindow* window, const UPoint& where)
{
    if (!window || !allowsResizing(window))
        return false;
    int32 h = 0;
    int32 v = 0;
    hitTestBorder(window, where, h, v);
    return setResizeCursor(window, h, v);
}

bool UWindowMover::onMouseDown(UWindow* window)
{
    // An exact comparison: the primary button together with any other bit is refused.
    if (!window || UController::getMouseDownButtons() != UController::kPrimaryButton)
        return false;
    if (allowsResizing(window)) {
        UPoint where = UController::getMousePosition();
        window->screenToLocal(where);
        int32 h = 0;
        int32 v = 0;
        hitTestBorder(window, where, h, v);
        // Inside the border both directions are 0 and trackResize declines, which lets the press
        // become a move.
        if (trackResize(window, h, v))
            return true;
    }
    if ((window->getStyle() & kMovable) && !window->isMaximized()) {
        startMove(window);
        return true;
    }
    return false;
}

void UWindowMover::startMove(UWindow* window)
{
    if (!isEnabled() || !window)
        return;
    UPoint position;
    window->getPosition(position);
    const UPoint press = UController::getMouseDownPosition();
    // Window at (100, 80) pressed at (130, 90) gives (-30, -10); a mouse at (150, 100) then puts
    // the window at (120, 90).
    offset = UPoint(position.h - press.h, position.v - press.v);
    flags |= kMoving;
    if (HWND handle = window->getWindowHandle())
        SetCapture(handle);
    // Catches up with the mouse travel since the press; kMoving must already be set, or the step
    // does nothing.
    moveStep(window);
}

bool UWindowMover::moveStep(UWindow* window)
{
    if (!isMoving() || !window)
        return false;
    // Where the move or release being handled happened, however late the loop takes it.
    UPoint mouse = UController::getInputPosition();
    const URect screen = UDesktop::getScreenRect();
    // The mouse is clamped, not the window: the window may hang over the screen's edge while the
    // grabbed point stays on it.
    mouse.clampToRect(screen.left, screen.top, screen.right - 1, screen.bottom - 1);
    const UPoint target(mouse.h + offset.h, mouse.v + offset.v);
    const bool wasSuspended = UWindow::setKeepOnScreenSuspended(true);
    window->setPosition(target);
    UWindow::setKeepOnScreenSuspended(wasSuspended);
    UPoint reached;
    window->getPosition(reached);
    return reached == target;
}

void UWindowMover::stopMove()
{
    if (!isMoving())
        return;
    // Cleared before the release, because ReleaseCapture notifies the window synchronously and a
    // nested stopMove must then return at once.
    flags &= ~kMoving;
    ReleaseCapture();
}

bool UWindowMover::trackResize(UWindow* window, int32 h, int32 v)
{
    if (!window || (!h && !v))
        return false;
    // Each step is computed from this frame, so corrections at the limits do not add up; Escape
    // also restores it.
    const URect start(window->getFrame());
    URect working(start);
    URect limits;
    window->getSizeLimits(limits);
    // The sizing starts at the press's place.
    UMousePress press(window);
    const UPoint origin = UController::getMousePosition();
    UPoint last(origin);
    window->sizingStarted();
    UController* ui = UController::getInstance();
    UControllerServices* services = ui ? ui->getServices() : nullptr;
    while (press.goesOn()) {
        if (services && services->isEscapePressed()) {
            window->setFrame(start, true);
            break;
        }
        const UPoint mouse = UController::getMousePosition();
        // Without movement the frame is left alone, but messages must still be handled while the
        // loop holds the thread.
        if (mouse == last) {
            if (services)
                services->processPendingMessages();
            continue;
        }
        const int32 dh = mouse.h - origin.h;
        const int32 dv = mouse.v - origin.v;
        if (h < 0)
            working.left = start.left + dh;
        else if (h > 0)
            working.right = start.right + dh;
        if (v < 0)
            working.top = start.top + dv;
        else if (v > 0)
            working.bottom = start.bottom + dv;
        // The moving edge is pulled back to the limit it passed.
        const int32 width = working.getWidth();
        // The limits rectangle holds minimum and maximum, not a place: left and right for the
        // width, top and bottom for the height.
        const int32 widthLimit = width < limits.left ? limits.left : (width > limits.right ? limits.right : width);
        if (widthLimit != width) {
            // Dragging the left edge of 100 to 300 by 150 leaves a width of 50; with a minimum of
            // 80, left goes back to 220 and right stays at 300.
            if (h < 0)
                working.left = working.right - widthLimit;
            else
                working.right = working.left + widthLimit;
        }
        const int32 height = working.getHeight();
        const int32 heightLimit =
            height < limits.top ? limits.top : (height > limits.bottom ? limits.bottom : height);
        if (heightLimit != height) {
            if (v < 0)
                working.top = working.bottom - heightLimit;
            else
                working.bottom = working.top + heightLimit;
        }
        window->setFrame(working, true);
        last = mouse;
        if (services)
            services->processPendingMessages();
        setResizeCursor(window, h, v);
    }
    window->sizingEnded();
    window->setCursor(nullptr);
    return true;
}

// Answers the previous state so that a caller can restore it. It blocks new moves; one already
// running goes on until stopMove.
bool UWindowMover::disable()
{
    const bool was = isEnabled();
    flags &= ~kEnabled;
    return was;
}

bool UWindowMover::enable()
{
    const bool was = isEnabled();
    flags |= kEnabled;
    return was;
}

//------------------------------------------------------------------------------------------------------------
// UResizeHandle
//------------------------------------------------------------------------------------------------------------

UResizeHandle::UResizeHandle(const URect& frame, int32 h, int32 v) : UView(frame), directionH(h), directionV(v) {}

bool UResizeHandle::onMouseEnter(const UPoint&)
{
    return UWindowMover::getGlobal() ? UWindowMover::setResizeCursor(this, directionH, directionV) : false;
}

bool UResizeHandle::onMouseDown(const UPoint&)
{
    // The direction comes from the handle, so neither the border test nor the window's style is
    // consulted.
    if (UWindowMover* mover = UWindowMover::getGlobal())
        mover->trackResize(getWindow(), directionH, directionV);
    return true;
}
