/*
 * Base of the view tree: frames, drawing, mouse dispatch, attachment and coordinate conversion. A
 * view's frame is in its parent's coordinates and its size rectangle in its own, so frame.left -
 * size.left leads from local to parent. Children are drawn from first to last and hit from last to
 * first, which makes the last one the front. Window, drawing device and attachment are found by
 * walking up the parents, so the parent link must be in place whenever these are asked.
 */
#include "ui/views/UView.h"

#include "core/CmClassRecord.h"
#include "core/containers/CmIterator.h"
#include "core/containers/CmLinkedList.h"
#include "ui/platform/UBrush.h"
#include "ui/platform/UController.h"
#include "ui/platform/UPhysicalDrawDevice.h"
#include "ui/platform/UWindow.h"

#include <windows.h>

CM_REGISTER_CLASS(UView, 0);

UView::UView() : parent(nullptr), children(nullptr), flags(kVisible) {}

UView::UView(const URect& frame, const char* title)
    : frame(frame), size(0, 0, frame.getWidth(), frame.getHeight()), title(title ? title : ""), parent(nullptr),
      children(nullptr), flags(kVisible)
{
}

// A copy starts outside any tree: it takes over neither parent, children nor drawing device.
UView::UView(const UView& other)
    : CmObject(other), frame(other.frame), size(other.size), title(other.title), parent(nullptr), children(nullptr),
      flags(other.flags)
{
}

UView::~UView()
{
    // The controller is told first, while the children and the device still exist.
    if (UController* controller = UController::getInstance())
        controller->viewRemoved(this);
    removeAllViews();
    delete children;
    setDrawDevice(nullptr);
    signal(kChangeDestroyed);
}

void UView::draw(const URect& updateRect)
{
    for (int32 i = 0; i < countChildren(); ++i) {
        UView* child = getChild(i);
        URect area(child->frame);
        if (!child->hasFlag(kVisible) || !area.bound(updateRect))
            continue;
        // Turns the clipped area into the child's coordinates: with a frame starting at 30 and a
        // size starting at 0, an update from 40 to 60 becomes 10 to 30.
        area.offset(child->size.left - child->frame.left, child->size.top - child->frame.top);
        child->draw(area);
    }
}

bool UView::drawBackground(const URect&) { return false; }

bool UView::invalidateRect(const URect& rect)
{
    UWindow* window = getWindow();
    // A window that reaches this base version stops here, as passing the call on would recurse
    // into itself.
    if (!window || window == this)
        return false;
    UPoint offset(0, 0);
    getWindowOffset(offset);
    URect inWindow(rect);
    return window->invalidateRect(inWindow.offset(offset));
}

bool UView::validateRect(const URect& rect)
{
    UWindow* window = getWindow();
    if (!window || window == this)
        return false;
    UPoint offset(0, 0);
    getWindowOffset(offset);
    URect inWindow(rect);
    return window->validateRect(inWindow.offset(offset));
}

bool UView::isDrawingDeferred() const { return parent ? parent->isDrawingDeferred() : true; }

void UView::invalidate()
{
    URect local;
    invalidateRect(getLocalRect(local));
}

const UBrush& UView::getBackgroundBrush() const
{
    if (parent)
        return parent->getBackgroundBrush();
    // The window background of the system until the scheme carries its brushes.
    static UBrush* windowBack = nullptr;
    // Created on first use and kept from then on, so a later change of the system colour is not
    // picked up.
    if (!windowBack) {
        UColor color;
        color.setColorRef(GetSysColor(COLOR_WINDOW));
        windowBack = new UBrush(color);
    }
    return *windowBack;
}

void UView::setDrawDevice(UPhysicalDrawDevice* device)
{
    if (device == drawDevice)
        return;
    // The new device gains its reference before the old one loses its own, so an object reachable
    // through both stays alive.
    if (device)
        device->incRef();
    if (drawDevice)
        drawDevice->decRef();
    drawDevice = device;
}

// Finds the nearest device up the tree and returns it with a reference that the caller must drop.
// The offset grows as the recursion returns: each view below the holder adds its own step, and the
// holder adds none.
UPhysicalDrawDevice* UView::getDrawDevice(UPoint& offset)
{
    if (drawDevice) {
        drawDevice->incRef();
        return drawDevice;
    }
    if (!parent)
        return nullptr;
    UPhysicalDrawDevice* device = parent->getDrawDevice(offset);
    if (device) {
        offset.h += frame.left - size.left;
        offset.v += frame.top - size.top;
    }
    return device;
}

void UView::setActiveState(bool active) { setFlag(kActiveLook, active); }

void UView::activate(bool active)
{
    // A disabled view keeps the call from its whole subtree.
    if (!isEnabled())
        return;
    for (int32 i = 0; i < countChildren(); ++i)
        getChild(i)->activate(active);
}

bool UView::isVisible() const { return hasFlag(kVisible) && (!parent || parent->isVisible()); }

void UView::show()
{
    if (hasFlag(kVisible))
        return;
    // The flag is set before attached() here, and hide clears it after removed(), so the view
    // counts as shown during both calls.
    setFlag(kVisible, true);
    if (isAttached())
        attached();
}

void UView::hide()
{
    if (!hasFlag(kVisible))
        return;
    if (isAttached())
        removed();
    setFlag(kVisible, false);
}

bool UView::onMouseDown(const UPoint& where)
{
    // Goes from front to back. The frontmost visible, enabled child under the point decides alone:
    // if it declines, the children behind it are not asked.
    for (int32 i = countChildren() - 1; i >= 0; --i) {
        UView* child = getChild(i);
        if (!child->hasFlag(kVisible) || !child->isEnabled() || !child->frame.pointInside(where))
            continue;
        UPoint local(where);
        child->parentToLocal(local);
        return child->hitTest(local) && child->onMouseDown(local);
    }
    return false;
}

bool UView::onMouseUp(const UPoint& where)
{
    // Unlike onMouseDown, this tests no frame beforehand; the child's hitTest alone decides.
    for (int32 i = countChildren() - 1; i >= 0; --i) {
        UView* child = getChild(i);
        if (!child->hasFlag(kVisible) || !child->isEnabled())
            continue;
        UPoint local(where);
        child->parentToLocal(local);
        if (child->hitTest(local))
            return child->onMouseUp(local);
    }
    return false;
}

bool UView::onMouseMove(const UPoint&) { return false; }
bool UView::onMouseEnter(const UPoint&) { return false; }
bool UView::onMouseLeave(const UPoint&) { return true; }
void UView::setEnabled(bool enabled) { setFlag(kDisabled, !enabled); }
bool UView::onKeyDown(const UKeyCode&) { return false; }
bool UView::onKeyUp(const UKeyCode&) { return false; }
bool UView::isFocusable() const { return hasFlag(kFocusable); }
void UView::onFocusGained() {}
void UView::onFocusLost() {}
void UView::drawFocus(bool) {}
void UView::onIdle(uint32) {}

bool UView::addView(UView* child) { return insertView(child, countChildren()); }

// A view that already has a parent is refused and must be removed there first. No reference is
// added here although removeAllViews drops one, so the caller's reference passes to this view.
bool UView::insertView(UView* child, int32 index)
{
    if (!child || child == this || child->parent)
        return false;
    if (!children)
        children = new CmLinkedList();
    // An index out of range, such as -1, appends the child at the front of the view order.
    if (index < 0 || index > children->getCount())
        index = children->getCount();
    if (!children->insertAt(index, child))
        return false;
    // The parent link comes first, because isAttached finds the window through it.
    child->parent = this;
    child->syncSize();
    if (child->isAttached() && child->hasFlag(kVisible))
        child->attached();
    return true;
}

bool UView::removeView(UView* child)
{
    if (!child || child->parent != this || !children)
        return false;
    // The child must hear of its removal while still linked, since without a parent it no longer
    // counts as attached.
    if (child->isAttached() && child->hasFlag(kVisible))
        child->removed();
    if (UController* controller = UController::getInstance())
        controller->viewRemoved(child);
    children->removeObject(child);
    // The child's reference is left to the caller.
    child->parent = nullptr;
    return true;
}

void UView::removeAllViews()
{
    while (UView* child = getLastChild()) {
        removeView(child);
        child->decRef();
    }
}

bool UView::containsView(const UView* child) const { return child && children && children->containsIdentical(child); }

// Only the order in the list changes: the child keeps its parent, gets no removed() or attached()
// call, and nothing is repainted here.
void UView::bringToFront(UView* child)
{
    if (!containsView(child) || child == getLastChild())
        return;
    children->removeObject(child);
    children->append(child);
}

void UView::sendToBack(UView* child)
{
    if (!containsView(child) || child == getFirstChild())
        return;
    children->removeObject(child);
    children->prepend(child);
}

void UView::setTitle(const char* text) { title = text ? text : ""; }

void UView::setFrame(const URect& newFrame, bool)
{
    frame = newFrame;
    syncSize();
}

bool UView::hitTest(const UPoint& where) const
{
    URect local;
    return getLocalRect(local).pointInside(where);
}

UWindow* UView::getWindow() const { return parent ? parent->getWindow() : nullptr; }

bool UView::isAttached() const
{
    UWindow* window = getWindow();
    return window && window->getWindowHandle() != nullptr;
}

// Adds to the point instead of setting it, so callers who want the plain offset start from (0, 0).
// The window's own frame is left out: a view at 10 inside one at 30 gives 40.
void UView::getWindowOffset(UPoint& point) const
{
    for (const UView* view = this; view && view->parent && view != getWindow(); view = view->parent) {
        point.h += view->frame.left - view->size.left;
        point.v += view->frame.top - view->size.top;
    }
}

bool UView::scrollIntoView(const URect& rect)
{
    if (!parent)
        return false;
    URect inParent(rect);
    inParent.offset(frame.left - size.left, frame.top - size.top);
    return parent->scrollIntoView(inParent);
}

void UView::removed()
{
    // Hidden children are skipped: hide has already told them, and show attaches them later.
    for (int32 i = 0; i < countChildren(); ++i)
        if (getChild(i)->hasFlag(kVisible))
            getChild(i)->removed();
}

void UView::attached()
{
    for (int32 i = 0; i < countChildren(); ++i)
        if (getChild(i)->hasFlag(kVisible))
            getChild(i)->attached();
}

int32 UView::countChildren() const { return children ? children->getCount() : 0; }

UView* UView::getChild(int32 index) const
{
    return children ? static_cast<UView*>(children->at(index)) : nullptr;
}

// An existing but empty list is asked for index -1; removeAllViews needs null back to end its
// loop.
UView* UView::getLastChild() const { return getChild(countChildren() - 1); }

int32 UView::indexOfChild(const UView* child) const { return children ? children->findIndex(child) : -1; }

bool UView::isDescendantOf(const UView* ancestor) const
{
    // A view counts as its own descendant.
    for (const UView* view = this; view; view = view->parent)
        if (view == ancestor)
            return true;
    return false;
}

// Clips the local rectangle by every ancestor up to the window. Visibility flags and overlapping
// siblings play no part. On false, `out` may be partly clipped and should not be used.
bool UView::getVisibleRect(URect& out) const
{
    getLocalRect(out);
    const UView* view = this;
    UPoint offset(0, 0); // this view's origin in the coordinates of `view`'s parent
    while (view->parent && view != getWindow()) {
        offset.h += view->frame.left - view->size.left;
        offset.v += view->frame.top - view->size.top;
        URect parentArea;
        view->parent->getLocalRect(parentArea);
        // Brings the ancestor's area into this view's coordinates: for a view 50 wide at 80 in a
        // parent 100 wide, it becomes -80 to 20, which leaves 0 to 20 visible.
        parentArea.offset(-offset.h, -offset.v);
        if (!out.bound(parentArea))
            return false;
        view = view->parent;
    }
    return !out.isEmpty();
}

bool UView::getVisibleFrame(URect& out) const
{
    if (!getVisibleRect(out))
        return false;
    out.offset(frame.left - size.left, frame.top - size.top);
    return true;
}

UPoint& UView::parentToLocal(UPoint& point) const
{
    point.h -= frame.left - size.left;
    point.v -= frame.top - size.top;
    return point;
}

UPoint& UView::localToWindow(UPoint& point) const
{
    getWindowOffset(point);
    return point;
}

UPoint& UView::windowToLocal(UPoint& point) const
{
    UPoint offset(0, 0);
    getWindowOffset(offset);
    point.h -= offset.h;
    point.v -= offset.v;
    return point;
}

UPoint& UView::localToScreen(UPoint& point) const
{
    // Without a window the point ends up in the coordinates of the topmost view.
    localToWindow(point);
    if (UWindow* window = getWindow())
        window->clientToScreen(point);
    return point;
}

UPoint& UView::screenToLocal(UPoint& point) const
{
    // Undoes localToScreen in reverse order: screen to window first, then window to local.
    if (UWindow* window = getWindow())
        window->screenToClient(point);
    return windowToLocal(point);
}
