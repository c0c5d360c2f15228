/*
 * Implements the node of the view tree: a view holds its children in back-to-front order, draws
 * them, hands mouse input to them and adjusts their frames when its own size changes. Drawing
 * walks the list forwards and mouse presses walk it backwards, so the last child is the one on
 * top. A frame lies in the parent's local coordinates, and size is the content area inside that
 * frame, whose corner is the local origin. A new frame runs through syncSize, childChanged,
 * sizeChanged and positionChanged in that order. Handlers may change the tree during a walk, so
 * the walks that call them hold references and check the list again.
 */
#include "ui/views/layout/UView.h"

#include "core/CmRef.h"
#include "core/CmClassRecord.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmContainer.h"
#include "core/containers/CmIterator.h"
#include "core/containers/CmLinkedList.h"
#include "ui/controls/handlers/UControl.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UCursor.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UPhysicalDrawDevice.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/skin/events/UIEventCollection.h"
#include "ui/views/tables/UScrollView.h"
#include "ui/views/display/UToolTip.h"
#include "ui/views/layout/UViewChildChanges.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <windows.h>

CM_REGISTER_CLASS(UView, 0);

namespace {

enum : uint8 { kUViewKeyPageUp = 15, kUViewKeyPageDown = 16 };

UView* uviewScrollViewAbove(const UView* view)
{
    for (UView* up = view->getParent(); up; up = up->getParent())
        if (up->isTypeOf("UScrollView"))
            return up;
    return nullptr;
}

} // namespace

UView::UView() : parent(nullptr), children(nullptr), flags(kVisible) {}

// The content area starts as large as the frame with its corner at 0,0: a frame from 10 to 110
// gives a size from 0 to 100. A null title becomes an empty one.
UView::UView(const URect& frame, const char* title)
    : frame(frame), size(0, 0, frame.getWidth(), frame.getHeight()), title(title ? title : ""), parent(nullptr),
      children(nullptr), flags(kVisible)
{
}

// A copy stands outside the tree: it takes geometry, texts and flags, but neither the parent nor
// the children.
UView::UView(const UView& other)
    : CmObject(other), frame(other.frame), size(other.size), title(other.title), toolTip(other.toolTip),
      parent(nullptr), children(nullptr), flags(other.flags)
{
}

// The registries and the controller are told first, while the fields are still intact. The
// children must leave before their list is deleted, since removeAllViews reads it. Virtual calls
// made from here reach UView's own versions, because the derived part is already gone.
UView::~UView()
{
    UToolTipCollection::forgetView(this);
    UIEventCollection::forgetView(this);
    if (UController* controller = UController::getInstance())
        controller->viewRemoved(this);
    removeAllViews();
    delete children;
    setDrawDevice(nullptr);
    signal(kChangeDestroyed);
    CmObject::removeDependent(nullptr); // a later object at this address must not inherit them
}

void UView::draw(const URect& updateRect)
{
    if (countChildren() == 0)
        return;
    UDrawPort port(this); // clips the children's drawing to this view's visible part
    UController* controller = UController::getInstance();
    for (int32 i = 0; i < countChildren(); ++i) {
        UView* child = getChild(i);
        // With a child frame of 10,20,110,70 and an update of 0,0,50,50 the shared part is
        // 10,20,50,50. In frame coordinates that is 0,0,40,30; a content area of 2,2,98,48 cuts it
        // to 2,2,40,30, which draw receives as 0,0,38,28.
        URect area(child->frame);
        if (!child->hasFlag(kVisible) || !area.bound(updateRect))
            continue;
        // Background in the child's frame coordinates: it may paint a border outside its size rectangle.
        area.offset(-child->frame.left, -child->frame.top);
        child->drawBackground(area);
        // A child touched only in its border still gets its draw call, with nothing of its content
        // to update.
        if (!area.bound(child->size))
            area = URect();
        area.offset(-child->size.left, -child->size.top);
        child->draw(area);
        // Comes after draw, so that the focus mark lies over the content.
        if (child->isFocusable())
            child->drawFocus(controller && controller->getFocusView() == child);
    }
}

bool UView::drawBackground(const URect&) { return false; }

namespace {

// The window that holds the view (never the view itself), with the rectangle in its coordinates.
UWindow* uviewHoldingWindow(const UView& view, const URect& rect, URect& inWindow)
{
    UWindow* window = view.getWindow();
    if (!window || static_cast<const UView*>(window) == &view)
        return nullptr;
    UPoint offset(0, 0);
    view.getWindowOffset(offset);
    inWindow = rect;
    inWindow.offset(offset);
    return window;
}

} // namespace

// False when no other view's window holds this one; the request is then dropped, not kept for
// later.
bool UView::invalidateRect(const URect& rect)
{
    URect inWindow;
    UWindow* window = uviewHoldingWindow(*this, rect, inWindow);
    return window && window->invalidateRect(inWindow);
}

bool UView::validateRect(const URect& rect)
{
    URect inWindow;
    UWindow* window = uviewHoldingWindow(*this, rect, inWindow);
    return window && window->validateRect(inWindow);
}

// Paints at once only when the parent chain does not defer drawing; otherwise the rectangle is
// just invalidated. The result is true in either case, and also for an invisible view, where
// nothing happens.
bool UView::redrawRect(const URect& rect)
{
    if (!isVisible())
        return true;
    if (isDrawingDeferred()) {
        invalidateRect(rect);
        return true;
    }
    UDrawPort port(this);
    port.eraseRect(rect);
    draw(rect);
    return true;
}

// The question climbs to the topmost view, and a view without a parent answers that drawing is
// deferred.
bool UView::isDrawingDeferred() const { return parent ? parent->isDrawingDeferred() : true; }

void UView::invalidate()
{
    URect local;
    invalidateRect(getLocalRect(local));
}

const UBrush& UView::getBackgroundBrush() const
{
    // The brush comes from the top of the parent chain unless a class on the way answers for
    // itself; the scheme decides only where there is no parent.
    return parent ? parent->getBackgroundBrush() : getSchemeBackground();
}

const UBrush& UView::getSchemeBackground() const
{
    UScheme* scheme = getScheme();
    return (scheme ? *scheme : UScheme::getStandard()).getBrush(UScheme::kColorWindowBack);
}

void UView::setDrawDevice(UPhysicalDrawDevice* device)
{
    if (device == drawDevice)
        return;
    // The new device gets its reference before the old one is let go, so a device kept alive only
    // through the old one cannot vanish in between.
    if (device)
        device->incRef();
    if (drawDevice)
        drawDevice->decRef();
    drawDevice = device;
}

// The caller receives a reference and must drop it. The nearest device wins, starting with this
// view's own. On the way back each view below the owner adds its local origin to the offset:
// origins of 12 and 5 turn a starting 0 into 17, this view's place in the owner's local
// coordinates. Without a device the offset stays as it was.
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
        offset.h += frame.left + size.left;
        offset.v += frame.top + size.top;
    }
    return device;
}


//------------------------------------------------------------------------------------------------------------
// Look and input
//------------------------------------------------------------------------------------------------------------

bool UView::setActiveState(bool active)
{
    setFlag(kActiveLook, active);
    return active;
}

bool UView::setMouseOver(bool on)
{
    setFlag(kMouseOverLook, on);
    return on;
}

bool UView::activate(bool active)
{
    // Stores nothing itself: the state is passed to the children from last to first. False means
    // that there is no child list or that the view is disabled.
    if (!children || !isEnabled())
        return false;
    for (int32 i = countChildren() - 1; i >= 0; --i)
        getChild(i)->activate(active);
    return true;
}

// The whole chain of parents has to be visible, and a view without a parent answers false here.
bool UView::isVisible() const { return hasFlag(kVisible) && parent && parent->isVisible(); }

void UView::show()
{
    if (hasFlag(kVisible))
        return;
    // The flag is set before attached runs, so the view already counts as shown in whatever
    // attached does. hide keeps the mirrored order and calls removed while the flag is still set.
    // A child that was hidden when insertView took it in first hears of its attachment here.
    setFlag(kVisible, true);
    if (isAttached())
        attached(parent);
}

void UView::hide()
{
    // Done before the check, so the tooltip goes even when the view was hidden already.
    UToolTipCollection::forgetView(this);
    if (!hasFlag(kVisible))
        return;
    if (isAttached())
        removed(parent);
    setFlag(kVisible, false);
}

bool UView::onMouseDown(const UPoint& where)
{
    if (!children || !isEnabled())
        return false;
    CmRef<UView> self(this); // a child's handler or the focus change may release this view
    for (int32 i = countChildren() - 1; i >= 0; --i) {
        CmRef<UView> child(getChild(i));
        // The frame test includes the border; whether the point lies in the content is decided
        // further down.
        if (!child->isVisible() || !child->isEnabled() || !child->frame.pointInside(where))
            continue;
        UPoint local(where);
        child->parentToLocal(local);
        UController* controller = UController::getInstance();
        // Focus moves only when the primary button is the one button down, and it moves before the
        // child gets the press.
        if (controller && child->isFocusable() && UController::getMouseDownButtons() == UController::kPrimaryButton) {
            UView* focus = controller->getFocusView();
            if (focus != child) {
                bool keep = false;
                // A focus view somewhere inside the child keeps the focus when the press falls
                // within its own frame. The point goes through screen coordinates because the two
                // views may lie several levels apart.
                if (focus && child->containsView(focus)) {
                    UPoint inFocus(local);
                    child->localToScreen(inFocus);
                    focus->screenToFrame(inFocus);
                    URect bounds;
                    keep = focus->getFrameBounds(bounds).pointInside(inFocus);
                }
                if (!keep)
                    controller->setFocusView(child);
            }
            if (child->getParent() != this)
                return true; // the focus change took the child away: the press went to the focus
        }
        bool taken;
        // A press that misses the content goes to onMouseDownInFrame in frame coordinates. With
        // frame left 10 and size left 2, a press at 11 is -1 in local coordinates and 1 in frame
        // coordinates.
        if (child->hitTest(local)) {
            taken = child->onMouseDown(local);
        } else {
            UPoint inFrame(where);
            taken = child->onMouseDownInFrame(child->parentToFrame(inFrame));
        }
        if (taken)
            return true;
        // The handler may have removed siblings: go on below the child where it stands now.
        const int32 count = countChildren();
        // Staying at count means that the child has left the list. If child 5 of 6 had two
        // siblings below it removed, it now stands at 3 and the loop goes on with 2. If the child
        // itself left and 3 remain, i falls from 5 to 3 and 2 is again next.
        int32 at = count;
        for (int32 j = 0; j < count; ++j)
            if (getChild(j) == child) {
                at = j;
                break;
            }
        if (at < count || i > count)
            i = at;
    }
    return false;
}

bool UView::onMouseUp(const UPoint& where)
{
    if (!children || !isEnabled())
        return false;
    CmRef<UView> self(this); // a release may end a gesture whose target rebuilds the panel
    for (int32 i = countChildren() - 1; i >= 0; --i) {
        CmRef<UView> child(getChild(i));
        UPoint local(where);
        child->parentToLocal(local);
        // There is no focus change and no border case as in onMouseDown: a child whose hitTest
        // refuses the point is passed over, and the first one to take the release ends the walk.
        if (child->isVisible() && child->isEnabled() && child->hitTest(local) && child->onMouseUp(local))
            return true;
        // After the list has shrunk, i is pulled back to the count, so that the decrement lands on
        // the last child.
        if (i > countChildren())
            i = countChildren();
    }
    return false;
}

bool UView::onMouseMove(const UPoint&) { return false; }
bool UView::onMouseEnter(const UPoint&) { return false; }
bool UView::onMouseLeave(const UPoint&) { return true; }
bool UView::onMouseDownInFrame(const UPoint&) { return false; }
void UView::setEnabled(bool enabled) { setFlag(kDisabled, !enabled); }

void UView::setChildrenEnabled(bool enabled)
{
    for (int32 i = 0; i < countChildren(); ++i) {
        UView* child = getChild(i);
        // A control takes the state itself and the walk does not enter its children. Other views
        // are only passed through, and their own kDisabled flag stays as it was.
        if (child->isTypeOf("UControl"))
            static_cast<UControl*>(child)->setValueEnabled(enabled);
        else
            child->setChildrenEnabled(enabled);
    }
}

bool UView::onKeyDown(UKeyCode key)
{
    // Page Up and Page Down without modifiers travel to the nearest scroll view above. For other
    // keys, or with no such scroll view, the answer is false.
    if (key.modifiers != 0 || (key.keyCode != kUViewKeyPageUp && key.keyCode != kUViewKeyPageDown))
        return false;
    UView* scrollView = uviewScrollViewAbove(this);
    return scrollView && scrollView->onKeyDown(key);
}

bool UView::onKeyUp(UKeyCode) { return false; }
bool UView::isFocusable() const { return hasFlag(kFocusable); }
void UView::onFocusGained() {}
void UView::onFocusLost() {}

void UView::drawFocus(bool on)
{
    // A view that draws no focus mark of its own leaves it to the scroll view around it.
    if (UView* scrollView = uviewScrollViewAbove(this))
        scrollView->drawFocus(on);
}

void UView::onIdle(uint32) {}
bool UView::acceptsDrag(const UPoint&, UDragPack*) { return false; }
bool UView::onDragLeave(const UPoint&, UDragPack*) { return false; }
bool UView::onDragOver(const UPoint&, UDragPack*) { return true; }
int32 UView::onDrop(const UPoint&, UDragPack*) { return 0; }

CmCString& UView::getToolTip(CmCString& out) const
{
    out = toolTip;
    return out;
}

bool UView::hasToolTip() const { return !toolTip.isEmpty(); }

bool UView::acceptsFocus(intptr_t) const { return isFocusable() && isEnabled(); }

// Stricter than acceptsFocus: the view must also be shown and keep some part after clipping by its
// ancestors, so one scrolled wholly out of sight is passed over. The argument is there only to fit
// the Predicate signature.
bool UView::canTakeFocus(intptr_t) const
{
    URect visible;
    return isFocusable() && isVisible() && isEnabled() && getVisibleRect(visible);
}

bool UView::hasFocus() const
{
    UController* controller = UController::getInstance();
    return controller && controller->getFocusView() == this;
}

// findFirstDeep tests a subtree before the view on top of it, so a focusable view inside a
// focusable container is found ahead of the container.
UView* UView::getFirstFocusCandidate() const { return findFirstDeep(&UView::canTakeFocus, 0); }
UView* UView::getLastFocusCandidate() const { return findLastDeep(&UView::canTakeFocus, 0); }

void UView::enableIdle(bool on)
{
    if (UController* controller = UController::getInstance())
        controller->setIdleView(this, on);
}

bool UView::setCursor(UCursor* cursor)
{
    if (UController* controller = UController::getInstance())
        return controller->setCursor(cursor, this);
    if (cursor && cursor != UController::kCurrentCursor)
        cursor->decRef(); // the reference handed over goes nowhere
    return false;
}

int32 UView::getMouseButtons() { return UController::getMouseButtons(); }

UPoint& UView::getMousePosition(UPoint& out) const
{
    // The position arrives in screen coordinates and is converted in place.
    out = UController::getMousePosition();
    return screenToLocal(out);
}

UView* UView::getScrollView() const
{
    // Looks at the three nearest ancestors only, unlike uviewScrollViewAbove, which climbs to the
    // top. A scroll view four levels up gives null.
    UView* up = parent;
    for (int32 level = 0; up && level < 3; ++level, up = up->parent)
        if (up->isTypeOf("UScrollView"))
            return up;
    return nullptr;
}

//------------------------------------------------------------------------------------------------------------
// Tree
//------------------------------------------------------------------------------------------------------------

namespace {
// One counter for the child lists of all views. Code that remembers a value can tell that some
// list has changed since then, but not which one.
uint64 uviewChildListChangeCount = 0;
}

void uviewChildListChanged() { ++uviewChildListChangeCount; }

uint64 uviewChildListChanges() { return uviewChildListChangeCount; }

bool UView::addView(UView* child) { return insertView(child, countChildren()); }

// On success the list takes over the caller's reference: removeView gives it back and
// removeAllViews drops it. A child that still has a parent is refused and must be removed there
// first. An index below 0 or past the end means the end: 9 in a list of 3 becomes 3.
bool UView::insertView(UView* child, int32 index)
{
    if (!child || child == this || child->parent)
        return false;
    if (!children)
        children = new CmArray();
    if (index < 0 || index > children->getCount())
        index = children->getCount();
    if (!children->insertAt(index, child))
        return false;
    uviewChildListChanged();
    // The parent has to be set first, because isAttached asks it. A hidden child is not told now
    // but when it is shown.
    child->parent = this;
    child->syncSize();
    if (child->isAttached() && child->hasFlag(kVisible))
        child->attached(this);
    return true;
}

// On success the reference the list held passes to the caller, who has to drop it or hand it on.
// On false there is nothing to drop.
bool UView::removeView(UView* child)
{
    if (!child || child->parent != this || !children)
        return false;
    // The child's removal may call out (a field commits, and the commit may rebuild the panel that holds
    // this view): both are held until the child is out of the list.
    const CmRef<UView> self = CmRef<UView>::ifStanding(this);
    const CmRef<UView> going = CmRef<UView>::ifStanding(child);
    if (!tellLeaving(child))
        return false;
    // The index is looked up only now, since the callouts in tellLeaving may have moved the child
    // within the list.
    children->removeAt(children->findIdentical(child));
    uviewChildListChanged();
    child->parent = nullptr;
    return true;
}

// Runs while the child still has its parent, so that removed and the controller can still walk up
// from it. After false the caller must leave the child's reference alone.
bool UView::tellLeaving(UView* child)
{
    if (child->isAttached() && child->hasFlag(kVisible))
        child->removed(this);
    if (child->parent != this)
        return false; // a callout took it out already, and its reference with it
    if (UController* controller = UController::getInstance())
        controller->viewRemoved(child);
    return true;
}

void UView::removeAllViews()
{
    // Front to back, in one pass over the slots: each child is told while it still has this parent, then
    // leaves. Children added meanwhile go in a further pass.
    const CmRef<UView> self = CmRef<UView>::ifStanding(this);
    while (children && children->getCount() > 0) {
        std::vector<UView*> leaving;
        leaving.reserve(size_t(children->getCount()));
        for (int32 i = 0; i < children->getCount(); ++i)
            leaving.push_back(static_cast<UView*>(children->at(i)));
        // The list is emptied in one step and the children are told afterwards. During those
        // callouts countChildren no longer includes them although their parent is still this view;
        // the references the list held stay with the loop below.
        children->removeAll();
        uviewChildListChanged();
        for (UView* child : leaving) {
            if (child->parent != this)
                continue;
            const CmRef<UView> going = CmRef<UView>::ifStanding(child);
            if (!tellLeaving(child))
                continue;
            child->parent = nullptr;
            // Drops the reference that the list took over in insertView.
            child->decRef();
        }
    }
}

bool UView::containsView(const UView* view) const { return view && view != this && view->isDescendantOf(this); }

// Only the place in the list changes: the child stays attached, neither removed nor attached is
// called, and the list keeps its reference. The result is true even for a view that is not a child
// here, which is left alone.
bool UView::bringToFront(UView* child)
{
    if (!children)
        return false;
    if (child && child->parent == this && child != getLastChild()) {
        children->removeAt(children->findIdentical(child));
        children->add(child);
        uviewChildListChanged();
    }
    return true;
}

bool UView::sendToBack(UView* child)
{
    if (!children)
        return false;
    if (child && child->parent == this && child != getFirstChild()) {
        // Index 0 is drawn first and is asked last for a mouse press.
        children->removeAt(children->findIdentical(child));
        children->insertAt(0, child);
        uviewChildListChanged();
    }
    return true;
}

void UView::setTitle(const char* text) { title = text ? text : ""; }

int32 UView::countChildren() const { return children ? children->getCount() : 0; }

UView* UView::getChild(int32 index) const
{
    return children ? static_cast<UView*>(children->at(index)) : nullptr;
}

UView* UView::getLastChild() const { return getChild(countChildren() - 1); }

UView* UView::getChildAfter(const UView* child) const
{
    // The -1 of a view that is not a child has to be caught, or index + 1 would name the first
    // child.
    int32 index = indexOfChild(child);
    return index < 0 ? nullptr : getChild(index + 1);
}

UView* UView::getChildBefore(const UView* child) const
{
    int32 index = indexOfChild(child);
    // 0 or less covers two cases: the first child, with nothing before it, and a view that is not
    // a child.
    return index <= 0 ? nullptr : getChild(index - 1);
}

int32 UView::indexOfChild(const UView* child) const
{
    return child && children ? children->findIdentical(child) : -1;
}

CmIterator* UView::newChildIterator() const { return children ? children->newIterator() : nullptr; }

// A view counts as its own descendant here; containsView and hasAncestor leave that case out.
bool UView::isDescendantOf(const UView* ancestor) const
{
    for (const UView* view = this; view; view = view->parent)
        if (view == ancestor)
            return true;
    return false;
}

bool UView::hasAncestor(const UView* ancestor) const { return parent && parent->isDescendantOf(ancestor); }

// Counts the parents: a view without one gives 0, its grandchild 2.
int32 UView::getDepth() const
{
    int32 depth = 0;
    for (const UView* view = parent; view; view = view->parent)
        ++depth;
    return depth;
}

UView* UView::findAncestorOfClass(const char* className) const
{
    for (UView* view = parent; view; view = view->parent)
        if (view->isClass(className))
            return view;
    return nullptr;
}

namespace {

// Calls each child the list had when the walk began that it still holds when its turn comes, held while it
// is called; one on its way out is not called. A child still at its place needs no search of the list.
template <class F> void uviewForEachStillChild(const CmArray& live, F call)
{
    // The snapshot settles who is called. Children added by a callout are not in it; insertView
    // tells those itself.
    std::vector<CmObject*> snapshot;
    snapshot.reserve(size_t(live.getCount()));
    for (int32 i = 0; i < live.getCount(); ++i)
        snapshot.push_back(live.at(i));
    for (size_t i = 0; i < snapshot.size(); ++i) {
        CmObject* element = snapshot[i];
        const bool listed = (int32(i) < live.getCount() && live.at(int32(i)) == element) || live.containsIdentical(element);
        if (listed)
            if (CmRef<UView> held = CmRef<UView>::ifStanding(static_cast<UView*>(element)))
                call(held.get());
    }
}

} // namespace

// Reports that the view leaves the window, not that it leaves its parent: links and lists stay, so
// show can attach the same subtree again. The result says only whether there is a child list.
bool UView::removed(UView*)
{
    if (hasToolTip())
        UToolTipCollection::forgetView(this);
    if (!children)
        return false;
    // A child may call out as it goes; each child this view had that it still has is told, held.
    const CmRef<UView> self = CmRef<UView>::ifStanding(this);
    uviewForEachStillChild(*children, [this](UView* child) {
        // A hidden child got its call when it was hidden, or was never told of an attachment;
        // skipping it keeps attached and removed in pairs.
        if (child->hasFlag(kVisible))
            child->removed(this);
    });
    return true;
}

bool UView::attached(UView*)
{
    if (!children)
        return false;
    const CmRef<UView> self = CmRef<UView>::ifStanding(this);
    uviewForEachStillChild(*children, [this](UView* child) {
        // Hidden children wait for show, which calls attached for them.
        if (child->hasFlag(kVisible))
            child->attached(this);
    });
    return true;
}

// The scheme comes from the top of the parent chain; a view without a parent takes the current
// one.
UScheme* UView::getScheme() const { return parent ? parent->getScheme() : UScheme::getCurrent(); }

//------------------------------------------------------------------------------------------------------------
// Searches
//------------------------------------------------------------------------------------------------------------

UView* UView::findView(UView* view, Predicate test, intptr_t argument, CmContainer* container, bool deep)
{
    // There are two modes. Without a container the first match ends the search and is returned.
    // With one, matches are added and the result stays null, which keeps the callers' loops
    // running; the subtree of a match is then searched as well. A view is tested before its
    // children.
    if (!view)
        return nullptr;
    if ((view->*test)(argument)) {
        if (!container)
            return view;
        container->add(view);
    }
    if (!deep)
        return nullptr;
    for (int32 i = 0; i < view->countChildren(); ++i)
        if (UView* found = findView(view->getChild(i), test, argument, container, true))
            return found;
    return nullptr;
}

// This view itself is not tested. The class name travels as the integer argument of the predicate,
// so the text must stay valid for the whole call.
void UView::collectViews(const char* className, CmContainer* container, bool deep)
{
    for (int32 i = 0; i < countChildren(); ++i)
        findView(getChild(i), &UView::matchesClass, reinterpret_cast<intptr_t>(className), container, deep);
}

// Tests a view before its children, where findFirstDeep tests the children first: of two nested
// matches, the outer one is found here.
UView* UView::findDescendantView(Predicate test, intptr_t argument, bool deep)
{
    for (int32 i = 0; i < countChildren(); ++i)
        if (UView* found = findView(getChild(i), test, argument, nullptr, deep))
            return found;
    return nullptr;
}

// The point is in this view's local coordinates, and the view itself goes in untested. The
// container fills from outside inwards and from back to front. Overlapping children all go in,
// while findViewAt follows just one.
void UView::collectViewsAt(const UPoint& where, CmContainer* container, bool deep)
{
    container->add(this);
    for (int32 i = 0; i < countChildren(); ++i) {
        UView* child = getChild(i);
        if (!child->isVisible() || !child->frame.pointInside(where))
            continue;
        if (deep) {
            UPoint local(where);
            // The child adds itself at the start of its own call, so it must not be added here
            // too.
            child->collectViewsAt(child->parentToLocal(local), container, true);
        } else {
            container->add(child);
        }
    }
}

UView* UView::findFirstChild(Predicate test, intptr_t argument) const
{
    for (int32 i = 0; i < countChildren(); ++i)
        if ((getChild(i)->*test)(argument))
            return getChild(i);
    return nullptr;
}

UView* UView::findLastChild(Predicate test, intptr_t argument) const
{
    for (int32 i = countChildren() - 1; i >= 0; --i)
        if ((getChild(i)->*test)(argument))
            return getChild(i);
    return nullptr;
}

UView* UView::findChildAfter(Predicate test, intptr_t argument, const UView* after) const
{
    int32 index = indexOfChild(after);
    // Without this check the -1 of an unknown view would start the loop at the first child.
    if (index < 0)
        return nullptr;
    for (int32 i = index + 1; i < countChildren(); ++i)
        if ((getChild(i)->*test)(argument))
            return getChild(i);
    return nullptr;
}

UView* UView::findChildBefore(Predicate test, intptr_t argument, const UView* before) const
{
    // For the first child the loop starts at -1 and for an unknown view at -2, so neither finds
    // anything.
    for (int32 i = indexOfChild(before) - 1; i >= 0; --i)
        if ((getChild(i)->*test)(argument))
            return getChild(i);
    return nullptr;
}

// Each child's subtree is searched before the child itself. With children A, holding a1 and a2,
// and then B, the order is a1, a2, A, B.
UView* UView::findFirstDeep(Predicate test, intptr_t argument) const
{
    for (int32 i = 0; i < countChildren(); ++i) {
        UView* child = getChild(i);
        if (UView* found = child->findFirstDeep(test, argument))
            return found;
        if ((child->*test)(argument))
            return child;
    }
    return nullptr;
}

// The same tree is searched as B, a2, a1, A. A still comes after its own children, so this is not
// the exact reverse of findFirstDeep.
UView* UView::findLastDeep(Predicate test, intptr_t argument) const
{
    for (int32 i = countChildren() - 1; i >= 0; --i) {
        UView* child = getChild(i);
        if (UView* found = child->findLastDeep(test, argument))
            return found;
        if ((child->*test)(argument))
            return child;
    }
    return nullptr;
}

namespace {

// The walk of findFirstDeep (forward) or findLastDeep: every child's subtree, then the child. `passed`
// turns true once the start view has gone by; the first match after it ends the walk.
UView* uviewWalkAfter(const UView* view, UView::Predicate test, intptr_t argument, const UView* start, bool forward,
                      bool& passed)
{
    int32 count = view->countChildren();
    for (int32 n = 0; n < count; ++n) {
        UView* child = view->getChild(forward ? n : count - 1 - n);
        if (UView* found = uviewWalkAfter(child, test, argument, start, forward, passed))
            return found;
        // The start view is never returned. Its subtree has gone by before the flag turns true, so
        // a match inside it is not returned either. The flag is shared by all levels of the
        // recursion, which lets the walk go on from an inner start view to the siblings of its
        // parents.
        if (child == start)
            passed = true;
        else if (passed && (child->*test)(argument))
            return child;
    }
    return nullptr;
}

} // namespace

UView* UView::findNext(Predicate test, intptr_t argument, const UView* start) const
{
    // Follows the order of findFirstDeep: in a1, a2, A, B the view after a1 is a2, and nothing
    // comes after B, as the walk does not wrap round. A start view that is not below this one
    // gives null, because the flag never turns true.
    bool passed = false;
    return uviewWalkAfter(this, test, argument, start, true, passed);
}

UView* UView::findPrevious(Predicate test, intptr_t argument, const UView* start) const
{
    // Follows the order of findLastDeep: in B, a2, a1, A the view after a2 is a1, and nothing
    // comes after A.
    bool passed = false;
    return uviewWalkAfter(this, test, argument, start, false, passed);
}

// Follows only the frontmost visible child whose frame holds the point; siblings beneath it are
// not tried, even when it has nothing deeper there. Where no child is hit the view itself is the
// answer, so the result is not null even for a point outside it.
UView* UView::findViewAt(const UPoint& where, bool deep)
{
    for (int32 i = countChildren() - 1; i >= 0; --i) {
        UView* child = getChild(i);
        if (!child->isVisible() || !child->frame.pointInside(where))
            continue;
        if (!deep)
            return child;
        UPoint local(where);
        return child->findViewAt(child->parentToLocal(local), true);
    }
    return this;
}

//------------------------------------------------------------------------------------------------------------
// Shifting insert and remove
//------------------------------------------------------------------------------------------------------------

namespace {

// Maps the four directions onto one set of rules, so that the shifting code can work with
// distances that grow in the shifting direction.
struct UViewShift
{
    bool vertical;
    bool forward;

    // The leading edge of a rectangle on the shifting side, as a distance along the shifting direction.
    int32 lead(const URect& r) const
    {
        // The negative sign makes a smaller value mean nearer in both directions. Shifting up, a
        // bottom of 40 gives -40 and a bottom of 10 gives -10, so the view at 40 comes first.
        if (vertical)
            return forward ? r.top : -r.bottom;
        return forward ? r.left : -r.right;
    }
    bool stretches(const UView* view) const
    {
        // Attached at both ends along the axis: such a view makes room by changing its length, not
        // its place.
        int32 both = vertical ? (UView::kAttachTop | UView::kAttachBottom) : (UView::kAttachLeft | UView::kAttachRight);
        return (view->getAttach() & both) == both;
    }
    // Moves the near side (shrink) or the whole rectangle by d along the shifting direction.
    void move(URect& r, int32 d, bool nearSideOnly) const
    {
        // Rightwards by 20, a view from 50 to 90 becomes 70 to 110, or 70 to 90 with the near side
        // only. Leftwards the near side is the right one, and the same view becomes 30 to 70, or
        // 50 to 70.
        int32& nearSide = vertical ? (forward ? r.top : r.bottom) : (forward ? r.left : r.right);
        int32& farSide = vertical ? (forward ? r.bottom : r.top) : (forward ? r.right : r.left);
        int32 signedD = forward ? d : -d;
        nearSide += signedD;
        if (!nearSideOnly)
            farSide += signedD;
    }
    // `other` lies entirely beyond the near side of `r`'s far edge.
    bool beyond(const URect& other, const URect& r) const
    {
        // Edges that coincide count as beyond, so a view starting exactly where the other ends is
        // included.
        if (vertical)
            return forward ? other.top >= r.bottom : other.bottom <= r.top;
        return forward ? other.left >= r.right : other.right <= r.left;
    }
};

// The other children on the shifting side whose extent across the axis meets the view's, nearest first;
// `meets` tells whether the view's frame intersects or touches any other child.
std::vector<UView*> uviewShiftCandidates(const UView* parent, const UView* view, const UViewShift& shift, bool& meets)
{
    const URect& v = view->getFrame();
    std::vector<UView*> candidates;
    meets = false;
    for (int32 i = 0; i < parent->countChildren(); ++i) {
        UView* child = parent->getChild(i);
        if (child == view)
            continue;
        const URect& c = child->getFrame();
        // Touching edges count as meeting: views from 0 to 40 and from 40 to 80 meet, because none
        // of the strict comparisons holds.
        if (!(v.right < c.left || v.left > c.right || v.bottom < c.top || v.top > c.bottom))
            meets = true;
        bool across = shift.vertical ? !(v.right < c.left || v.left > c.right) : !(v.bottom < c.top || v.top > c.bottom);
        // The leading edges decide, so a child that starts level with the view or further on is a
        // candidate even where it overlaps it.
        bool onSide = shift.vertical ? (shift.forward ? c.top >= v.top : c.bottom <= v.bottom)
                                     : (shift.forward ? c.left >= v.left : c.right <= v.right);
        if (across && onSide)
            candidates.push_back(child);
    }
    // An insertion sort by leading edge, in which equal edges keep their list order. The nearest
    // has to come first: removeViewShifting measures to the front one, and a stretching view must
    // have its turn before those beyond it.
    for (size_t i = 1; i < candidates.size(); ++i)
        for (size_t j = i; j > 0 && shift.lead(candidates[j]->getFrame()) < shift.lead(candidates[j - 1]->getFrame());
             --j)
            std::swap(candidates[j], candidates[j - 1]);
    return candidates;
}

// Moves the candidates by d (negative: back); a stretching candidate gives up or takes back the room on its
// near side and keeps the candidates beyond it in place.
void uviewShiftCandidates(UView* parent, std::vector<UView*>& candidates, const UViewShift& shift, int32 d)
{
    for (size_t i = 0; i < candidates.size(); ++i) {
        UView* candidate = candidates[i];
        if (!candidate)
            continue;
        URect r(candidate->getFrame());
        if (shift.stretches(candidate)) {
            // Only the near side of r has moved, so its far edge still marks where the shifting
            // ends. Moving down by 20, a stretching view from 50 to 90 becomes 70 to 90, and a
            // candidate that starts at 95 keeps its place: its entry is set to null and later
            // turns skip it.
            shift.move(r, d, true);
            for (size_t j = i + 1; j < candidates.size(); ++j)
                if (candidates[j] && shift.beyond(candidates[j]->getFrame(), r))
                    candidates[j] = nullptr;
        } else {
            shift.move(r, d, false);
        }
        if (r != candidate->getFrame())
            parent->resizeChild(candidate, r, true);
    }
}

} // namespace

bool UView::insertViewShifting(UView* view, int32 gap, int32 direction)
{
    if (!view)
        return false;
    UViewShift shift{(direction & kShiftVertical) != 0, (direction & kShiftForward) != 0};
    bool meets = false;
    std::vector<UView*> candidates;
    if (children)
        candidates = uviewShiftCandidates(this, view, shift, meets);
    // When the new view neither overlaps nor touches a child there is room already, and nothing is
    // moved.
    if (!children || !meets)
        return addView(view);
    // The distance is the view's own extent plus the gap: a height of 30 with a gap of 5 moves the
    // candidates by 35.
    URect band(view->getFrame());
    if (shift.vertical)
        (shift.forward ? band.bottom : band.top) += shift.forward ? gap : -gap;
    else
        (shift.forward ? band.right : band.left) += shift.forward ? gap : -gap;
    int32 d = shift.vertical ? band.getHeight() : band.getWidth();
    uviewShiftCandidates(this, candidates, shift, d);
    addView(view);
    return true;
}

bool UView::removeViewShifting(UView* view, int32, int32 direction)
{
    if (!view)
        return false;
    UViewShift shift{(direction & kShiftVertical) != 0, (direction & kShiftForward) != 0};
    bool meets = false;
    std::vector<UView*> candidates = uviewShiftCandidates(this, view, shift, meets);
    if (candidates.empty())
        return removeView(view);
    // Measured from leading edge to leading edge, so the space between the two closes as well.
    // Going down, a view at top 10 and a nearest candidate at top 45 give 35, and that candidate
    // ends at 10, where the view stood.
    int32 d = shift.lead(candidates.front()->getFrame()) - shift.lead(view->getFrame());
    uviewShiftCandidates(this, candidates, shift, -d);
    removeView(view);
    return true;
}

//------------------------------------------------------------------------------------------------------------
// Geometry
//------------------------------------------------------------------------------------------------------------

bool UView::setFrame(const URect& newFrame, bool redraw)
{
    // An unchanged frame sends no notice at all: neither parent, children nor observers hear of
    // the call.
    if (newFrame == frame)
        return true;
    // Drawn anew where it was and where it goes: what it drew depends on its whole frame.
    if (redraw && parent) {
        parent->invalidateRect(frame);
        parent->invalidateRect(newFrame);
    }
    // Both old rectangles are saved before they are overwritten: sizeChanged needs the difference
    // in size, and the parent the place that was left.
    URect oldSize(size);
    const URect oldFrame(frame);
    bool moved = newFrame.left != frame.left || newFrame.top != frame.top;
    frame = newFrame;
    syncSize();
    // Frame and size are already new when the parent hears of the change. The children follow in
    // sizeChanged, which also runs after a mere move, with differences of 0. positionChanged comes
    // last and only when left or top differ.
    if (parent)
        parent->childChanged(this, kChildFrame, oldFrame);
    sizeChanged(oldSize);
    if (moved)
        positionChanged();
    return true;
}

void UView::childChanged(UView*, ChildChange, const URect&) {}

bool UView::positionChanged()
{
    // The children's frames are relative to this view and stay the same; the call passes down the
    // tree for classes that depend on their place in the window.
    for (int32 i = 0; i < countChildren(); ++i)
        getChild(i)->positionChanged();
    return true;
}

// sizeChanged adjusts the views of this list. A class can name another list, or null to have none
// adjusted.
const CmArray* UView::viewsFollowingSize() const { return children; }

bool UView::sizeChanged(const URect& oldSize)
{
    const CmArray* following = viewsFollowingSize();
    // While layout is suspended the children keep their frames, and the difference is not stored
    // for later.
    if (following && !hasFlag(kLayoutSuspended)) {
        int32 dx = size.getWidth() - oldSize.getWidth();
        int32 dy = size.getHeight() - oldSize.getHeight();
        // By index, the count read again after each child: a child that moves may change the list.
        for (int32 i = 0; i < following->getCount(); ++i) {
            UView* child = static_cast<UView*>(following->at(i));
            if (!child->hasFlag(kAttachAll | kResizeNotification))
                continue;
            URect r(child->frame);
            // If the parent grows from 200 to 250, dx is 50. A child from 10 to 60 attached only
            // on the right moves to 60 to 110; attached on both sides it stretches to 10 to 110;
            // attached only on the left it stays.
            if (child->hasFlag(kAttachRight)) {
                r.right += dx;
                if (!child->hasFlag(kAttachLeft))
                    r.left += dx;
            }
            if (child->hasFlag(kAttachBottom)) {
                r.bottom += dy;
                if (!child->hasFlag(kAttachTop))
                    r.top += dy;
            }
            // setFrame ends in sizeChanged by itself. The other call is for a child whose frame
            // stays but that wants the notice; it passes the child's present size, so the child
            // sees differences of 0.
            if (r != child->frame)
                child->setFrame(r, child->hasFlag(kVisible));
            else if (child->hasFlag(kResizeNotification))
                child->sizeChanged(child->size);
        }
    }
    // Observers are told last, when the children already have their new frames, and also while
    // layout is suspended.
    signal(kChangeSize);
    return true;
}

// sizeToFit and the shifting code change frames through this call on the parent, so a parent class
// can answer in its own way; here the frame is taken as asked.
bool UView::resizeChild(UView* child, const URect& newFrame, bool redraw)
{
    child->setFrame(newFrame, redraw);
    return true;
}

void UView::sizeToFit(int32 marginH, int32 marginV)
{
    if (!children)
        return;
    URect all(30000, 30000, -30000, -30000);
    for (int32 i = 0; i < countChildren(); ++i) {
        const URect& r = getChild(i)->frame;
        all.set(std::min(all.left, r.left), std::min(all.top, r.top), std::max(all.right, r.right),
                std::max(all.bottom, r.bottom));
    }
    URect fitted(frame);
    // A negative margin leaves that direction alone. Otherwise the border, the difference between
    // frame and content, is added on top: children reaching to 80 with a margin of 10, in a frame
    // of 104 around a content of 100, give 80 + 10 + 4 = 94.
    if (marginV >= 0)
        fitted.bottom = fitted.top + all.bottom + marginV + (frame.getHeight() - size.getHeight());
    if (marginH >= 0)
        fitted.right = fitted.left + all.right + marginH + (frame.getWidth() - size.getWidth());
    if (fitted == frame)
        return;
    if (parent)
        parent->resizeChild(this, fitted, isVisible());
    else
        setFrame(fitted, false);
}

void UView::syncFrame() {}

bool UView::hitTest(const UPoint& where) const
{
    URect local;
    return getLocalRect(local).pointInside(where);
}

UWindow* UView::getWindow() const { return parent ? parent->getWindow() : nullptr; }

// The answer comes from the top of the parent chain; a view without a parent is not attached here.
bool UView::isAttached() const { return parent && parent->isAttached(); }

// Adds to the point and does not set it, so callers start with 0,0. Under a parent that
// contributes 50, a frame left of 10 and a size left of 2 give 62.
void UView::getWindowOffset(UPoint& point) const
{
    if (parent)
        parent->getWindowOffset(point);
    point.h += frame.left + size.left;
    point.v += frame.top + size.top;
}

bool UView::scrollIntoView(const URect& rect) { return UScrollView::scrollViewIntoView(this, rect); }

namespace view_geometry {

// Clips a rectangle in the local coordinates of the view's parent by the content area of every ancestor
// up to the window; it stays in the parent's local coordinates. False when nothing is left.
bool clipByAncestors(const UView* view, URect& rect)
{
    UPoint offset(0, 0); // from the parent's local coordinates to the current level
    bool empty = rect.isEmpty();
    // A window is not clipped by anything above it, so for one the loop does not start.
    for (const UView* up = view->isTypeOf("UWindow") ? nullptr : view->getParent(); up && !empty;
         up = up->getParent()) {
        const URect& upSize = up->getSize();
        const URect& upFrame = up->getFrame();
        // One level up: the rectangle moves into the frame coordinates of this ancestor, is cut by
        // its content area and then moves into the coordinates of the next parent. With size left
        // 2 and frame left 50, a left edge of 10 becomes 12 and then 62, and the offset grows by
        // 52.
        rect.offset(upSize.left, upSize.top);
        empty = !rect.bound(upSize);
        rect.offset(upFrame.left, upFrame.top);
        offset.h += upSize.left + upFrame.left;
        offset.v += upSize.top + upFrame.top;
        if (up->isTypeOf("UWindow"))
            break;
    }
    if (empty) {
        rect.setEmpty();
        return false;
    }
    // Takes all the moves back at once: 62 less 52 is 10 again.
    rect.offset(-offset.h, -offset.v);
    return !rect.isEmpty();
}

} // namespace view_geometry

bool UView::getVisibleRect(URect& out) const
{
    // The content area goes into the parent's coordinates for the clipping and then back to the
    // local origin. A content from 2 to 98 in a frame at 10 is clipped as 12 to 108 and, when
    // nothing covers it, comes out as 0 to 96.
    out = size;
    out.offset(frame.left, frame.top);
    if (!view_geometry::clipByAncestors(this, out))
        return false;
    out.offset(-frame.left - size.left, -frame.top - size.top);
    return true;
}

bool UView::getVisibleFrame(URect& out) const
{
    // The whole frame, border included.
    out = frame;
    return view_geometry::clipByAncestors(this, out);
}

UPoint& UView::localToParent(UPoint& point) const
{
    // The local origin is the corner of the content area: with frame left 10 and size left 2, a
    // local 5 is 17 in the parent. frameToParent leaves out the 2, since frame coordinates start
    // at the outer corner.
    point.h += frame.left + size.left;
    point.v += frame.top + size.top;
    return point;
}

UPoint& UView::parentToLocal(UPoint& point) const
{
    point.h -= frame.left + size.left;
    point.v -= frame.top + size.top;
    return point;
}

UPoint& UView::frameToParent(UPoint& point) const
{
    point.h += frame.left;
    point.v += frame.top;
    return point;
}

UPoint& UView::parentToFrame(UPoint& point) const
{
    point.h -= frame.left;
    point.v -= frame.top;
    return point;
}

UPoint& UView::localToWindow(UPoint& point) const
{
    UPoint offset(0, 0);
    getWindowOffset(offset);
    point.h += offset.h;
    point.v += offset.v;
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

namespace {

// The inverse of a conversion that only moves points: takes away where it moves the origin.
UPoint& undoShift(const UView& view, UPoint& point, UPoint& (UView::*forward)(UPoint&) const)
{
    // If the conversion takes 0,0 to 30,40, the point 35,50 becomes 5,10. This holds only for
    // conversions that shift all points alike, without scaling.
    UPoint origin(0, 0);
    (view.*forward)(origin);
    point.h -= origin.h;
    point.v -= origin.v;
    return point;
}

} // namespace

UPoint& UView::frameToWindow(UPoint& point) const
{
    // The point is first treated as local, which puts it too far by the corner of the content
    // area; that corner is then taken off again.
    localToWindow(point);
    point.h -= size.left;
    point.v -= size.top;
    return point;
}

UPoint& UView::windowToFrame(UPoint& point) const { return undoShift(*this, point, &UView::frameToWindow); }

UPoint& UView::localToScreen(UPoint& point) const
{
    localToWindow(point);
    // Without a window the point stays as localToWindow left it, and no error is reported.
    if (UWindow* window = getWindow())
        window->clientToScreen(point);
    return point;
}

UPoint& UView::screenToLocal(UPoint& point) const { return undoShift(*this, point, &UView::localToScreen); }

UPoint& UView::frameToScreen(UPoint& point) const
{
    localToScreen(point);
    point.h -= size.left;
    point.v -= size.top;
    return point;
}

UPoint& UView::screenToFrame(UPoint& point) const { return undoShift(*this, point, &UView::frameToScreen); }
