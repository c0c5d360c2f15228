// The view: a rectangle in its parent's coordinates with children drawn in list order (the last child is
// drawn last and hit first). Windows are views too; a view reaches the screen through its window.
//
// Coordinates: the frame lies in the parent's local coordinates, the size (content) rectangle in frame
// coordinates, and local coordinates start at the size rectangle's top-left corner.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"

#include "ui/platform/input/UKeyCode.h"

#include <cstdint>

class CmContainer;
class CmIterator;
class CmArray;
class UBrush;
class UPhysicalDrawDevice;
class FAttributes;
class UCursor;
class UDragPack;
class UScheme;
class UWindow;

class UView : public CmObject
{
    CM_CLASS(UView, CmObject)
public:
    enum Flags : uint32 {
        kVisible = 0x1,
        kFocusable = 0x4,
        kOwnSecondaryClick = 0x8,
        kActiveLook = 0x10,
        kLayoutSuspended = 0x20,
        kResizeNotification = 0x40,
        kDisabled = 0x80,
        kAttachLeft = 0x100,
        kAttachTop = 0x200,
        kAttachRight = 0x400,
        kAttachBottom = 0x800,
        kAttachAll = 0xF00,
        kPersistent = 0x1000,
        kNoDragScroll = 0x2000,
        kMouseOverLook = 0x4000
    };
    // Change codes signalled to the dependants: the view goes; its size changed.
    enum { kChangeDestroyed = 2, kChangeSize = 11 };
    // Direction bits of the shifting insert and remove.
    enum { kShiftVertical = 0x1, kShiftForward = 0x2 };
    // A member test with one argument, the predicate of the tree searches.
    typedef bool (UView::*Predicate)(intptr_t argument) const;

    UView();
    UView(const URect& frame, const char* title = nullptr);
    // Copies frame, size, title and flags; no parent and no children.
    UView(const UView& other);
    // Detaches and releases every child, then tells the dependants that the view goes.
    ~UView();

    // Drawing (local coordinates): the view's own look, then its visible children that meet the area.
    virtual void draw(const URect& updateRect);
    // Nothing of its own by default; true when it drew.
    virtual bool drawBackground(const URect& updateRect);
    // The brush the view is erased with: its parent's; at the root, the scheme's window background.
    virtual const UBrush& getBackgroundBrush() const;
    // The scheme's window background ("windowback"), of the standard scheme while none is set.
    const UBrush& getSchemeBackground() const;
    // A local rectangle becomes invalid (or valid) in the view's window; false without one.
    virtual bool invalidateRect(const URect& rect);
    virtual bool validateRect(const URect& rect);
    // Draws a local rectangle now (erased with the window background first), or only invalidates it while
    // drawing is deferred; nothing while hidden. True.
    virtual bool redrawRect(const URect& rect);
    // The parent's answer; a view without parent defers.
    virtual bool isDrawingDeferred() const;
    // The whole local area becomes invalid.
    void invalidate();

    // Look. Both answer the argument.
    virtual bool setActiveState(bool active);
    virtual bool setMouseOver(bool on);
    // Passes a window's activation or deactivation down to every child (back to front) while the view is
    // enabled; false without children or when disabled.
    virtual bool activate(bool active);
    // The visible flag, and the parent visible.
    virtual bool isVisible() const;
    virtual void show();
    virtual void hide();

    // Input (local coordinates); true when taken.
    virtual bool onMouseDown(const UPoint& where);
    virtual bool onMouseUp(const UPoint& where);
    virtual bool onMouseMove(const UPoint& where);
    virtual bool onMouseEnter(const UPoint& where);
    virtual bool onMouseLeave(const UPoint& where);
    virtual void setEnabled(bool enabled);
    // Page up and page down without modifiers go to the nearest scroll view above.
    virtual bool onKeyDown(UKeyCode key);
    virtual bool onKeyUp(UKeyCode key);
    virtual bool isFocusable() const;
    virtual void onFocusGained();
    virtual void onFocusLost();
    // Handed to the nearest scroll view above; focusable views draw their own mark.
    virtual void drawFocus(bool on);
    virtual void onIdle(uint32 ticks);
    // Drag-and-drop hooks; onDrop answers 0 nothing done, 1 moved, 2 copied.
    virtual bool acceptsDrag(const UPoint& where, UDragPack* pack);
    virtual bool onDragLeave(const UPoint& where, UDragPack* pack);
    virtual bool onDragOver(const UPoint& where, UDragPack* pack);
    virtual int32 onDrop(const UPoint& where, UDragPack* pack);

    // Tree. addView takes over the caller's reference; removeView hands it back (false: not a child, or
    // a callout of its removal took it out already, with the reference).
    virtual bool addView(UView* child);
    virtual bool insertView(UView* child, int32 index);
    virtual bool removeView(UView* child);
    virtual void removeAllViews();
    // The view is a child or a descendant of a child.
    virtual bool containsView(const UView* view) const;
    // Drawn last and hit first; drawn first. False only without children.
    virtual bool bringToFront(UView* child);
    virtual bool sendToBack(UView* child);
    virtual void setTitle(const char* title);
    virtual CmCString& getToolTip(CmCString& out) const;
    virtual bool hasToolTip() const;

    // Geometry. With redraw the parent invalidates the old and the new frame.
    virtual bool setFrame(const URect& frame, bool redraw = true);
    virtual bool positionChanged();
    // Moves and stretches the attached views (viewsFollowingSize) by the size change, then signals
    // kChangeSize.
    virtual bool sizeChanged(const URect& oldSize);
    // The views the attach rules move when the size changes: the children.
    virtual const CmArray* viewsFollowingSize() const;
    virtual bool resizeChild(UView* child, const URect& frame, bool redraw);
    // Grows or shrinks the frame around the children plus the margins; a negative margin keeps that side.
    virtual void sizeToFit(int32 marginH, int32 marginV);
    virtual void syncFrame();
    // The child under the local point, back to front (deep: the innermost); the view itself when none.
    virtual UView* findViewAt(const UPoint& where, bool deep);
    // Every child (deep: every descendant) of the class, in pre-order.
    virtual void collectViews(const char* className, CmContainer* container, bool deep);
    // The view's own area (the size rectangle moved to 0, 0) holds the local point.
    virtual bool hitTest(const UPoint& where) const;
    // For each child front to back: controls follow the state through their value, others pass it on.
    virtual void setChildrenEnabled(bool enabled);
    // A press inside the frame but outside the hit area (frame coordinates).
    virtual bool onMouseDownInFrame(const UPoint& where);
    // The parent's scheme; at the root the current one.
    virtual UScheme* getScheme() const;
    // The window holding the view (a window answers itself), or null.
    virtual UWindow* getWindow() const;
    // The view hangs in a window that has its native window.
    virtual bool isAttached() const;
    // Adds the position of the view's origin in its window's coordinates.
    virtual void getWindowOffset(UPoint& point) const;
    // The view leaves or enters the attached state; the visible children follow, front to back. False
    // without children.
    virtual bool removed(UView* parent = nullptr);
    virtual bool attached(UView* parent = nullptr);
    // The device the view draws on (retained), or null to take its parent's.
    virtual void setDrawDevice(UPhysicalDrawDevice* device);
    // The view's own device, else its parent's with this view's offset in it added to the point; a
    // reference for the caller; null when there is none.
    virtual UPhysicalDrawDevice* getDrawDevice(UPoint& offset);
    // Asks the ancestors to scroll so that the local rectangle shows; false when none scrolled.
    virtual bool scrollIntoView(const URect& rect);
    bool scrollPointIntoView(const UPoint& point) { return scrollIntoView(URect(point.h, point.v, point.h, point.v)); }

    UView* getParent() const { return parent; }
    int32 countChildren() const;
    UView* getChild(int32 index) const;
    UView* getFirstChild() const { return getChild(0); }
    UView* getLastChild() const;
    UView* getChildAfter(const UView* child) const;
    UView* getChildBefore(const UView* child) const;
    // -1 for null, without children or for a view that is not a child.
    int32 indexOfChild(const UView* child) const;
    int32 indexOfView(const UView* child) const { return indexOfChild(child); }
    // An iterator over the children for the caller to delete; null without child list.
    CmIterator* newChildIterator() const;
    // The view itself or one of its ancestors is the other view.
    bool isDescendantOf(const UView* ancestor) const;
    // One of the ancestors (not the view itself) is the other view.
    bool hasAncestor(const UView* ancestor) const;
    // Number of ancestors.
    int32 getDepth() const;
    // The nearest ancestor of exactly the class.
    UView* findAncestorOfClass(const char* className) const;

    // Searches (Predicate tests with one argument; null or nothing added without children).
    // Tests the view, then with deep each child's subtree; with a container collects every match.
    static UView* findView(UView* view, Predicate test, intptr_t argument, CmContainer* container, bool deep);
    UView* findDescendantView(Predicate test, intptr_t argument, bool deep);
    // Adds the view, then every visible child whose frame holds the point (deep: and inside it).
    void collectViewsAt(const UPoint& where, CmContainer* container, bool deep);
    UView* findFirstChild(Predicate test, intptr_t argument) const;
    UView* findLastChild(Predicate test, intptr_t argument) const;
    UView* findChildAfter(Predicate test, intptr_t argument, const UView* after) const;
    UView* findChildBefore(Predicate test, intptr_t argument, const UView* before) const;
    // Depth first, each child's subtree before the child: front to back, back to front.
    UView* findFirstDeep(Predicate test, intptr_t argument) const;
    UView* findLastDeep(Predicate test, intptr_t argument) const;
    // In the order of findFirstDeep (findLastDeep), the first match after the start view.
    UView* findNext(Predicate test, intptr_t argument, const UView* start) const;
    UView* findPrevious(Predicate test, intptr_t argument, const UView* start) const;
    // Predicates.
    bool isIdentical(intptr_t view) const { return reinterpret_cast<const UView*>(view) == this; }
    bool matchesClass(intptr_t className) const { return isTypeOf(reinterpret_cast<const char*>(className)); }
    // Focusable and enabled.
    bool acceptsFocus(intptr_t = 0) const;
    // Focusable, visible, enabled and with a visible area: the predicate of focus movement.
    bool canTakeFocus(intptr_t = 0) const;
    bool hasFocus() const;
    UView* getFirstFocusCandidate() const;
    UView* getLastFocusCandidate() const;

    // Adds (removes) a child in a stack of neighbours and moves them to make (close) room.
    bool insertViewShifting(UView* view, int32 gap, int32 direction);
    bool removeViewShifting(UView* view, int32 gap, int32 direction);

    // Idle calls, the cursor and the mouse.
    void enableIdle(bool on);
    // Takes over the caller's reference of the cursor.
    bool setCursor(UCursor* cursor);
    static int32 getMouseButtons();
    UPoint& getMousePosition(UPoint& out) const;
    // The nearest scroll view among the parent, grandparent and great-grandparent; null otherwise.
    UView* getScrollView() const;

    // View state: the frame and, breadth first, the records of the persistent views below (the view
    // itself never among them) with their depths. A view without children stores and reads nothing.
    bool storeViewState(FAttributes& attributes);
    // Lays the tree out at the stored frame while the records are applied, then at the current one again;
    // the records are applied only when their number matches the persistent views, and stop at the first
    // depth that differs. False when the frame is missing.
    bool restoreViewState(FAttributes& attributes);

    const URect& getFrame() const { return frame; }
    const URect& getSize() const { return size; }
    int32 getWidth() const { return size.right - size.left; }
    int32 getHeight() const { return size.bottom - size.top; }
    URect& getLocalRect(URect& out) const { return out.set(0, 0, getWidth(), getHeight()); }
    // The size (content) rectangle from the frame; views with a content area of their own override it.
    virtual void syncSize() { size.set(0, 0, frame.getWidth(), frame.getHeight()); }
    URect& getFrameBounds(URect& out) const { return out.set(0, 0, frame.getWidth(), frame.getHeight()); }
    // The local area clipped by every ancestor; false when nothing is left.
    bool getVisibleRect(URect& out) const;
    // The frame clipped by every ancestor, in the parent's coordinates; false when nothing is left.
    bool getVisibleFrame(URect& out) const;

    UPoint& localToParent(UPoint& point) const;
    UPoint& parentToLocal(UPoint& point) const;
    UPoint& frameToParent(UPoint& point) const;
    UPoint& parentToFrame(UPoint& point) const;
    UPoint& localToWindow(UPoint& point) const;
    UPoint& windowToLocal(UPoint& point) const;
    UPoint& frameToWindow(UPoint& point) const;
    UPoint& windowToFrame(UPoint& point) const;
    UPoint& localToScreen(UPoint& point) const;
    UPoint& screenToLocal(UPoint& point) const;
    UPoint& frameToScreen(UPoint& point) const;
    UPoint& screenToFrame(UPoint& point) const;

    uint32 getFlags() const { return flags; }
    bool hasFlag(uint32 flag) const { return (flags & flag) != 0; }
    void setFlag(uint32 flag, bool on) { changeFlags(on ? (flags | flag) : (flags & ~flag)); }
    bool isEnabled() const { return !hasFlag(kDisabled); }
    void setFocusable(bool on) { setFlag(kFocusable, on); }
    int32 getAttach() const { return int32(flags & kAttachAll); }
    void setAttach(int32 bits) { changeFlags((flags & ~uint32(kAttachAll)) | (uint32(bits) & kAttachAll)); }
    void setLayoutSuspended(bool on) { setFlag(kLayoutSuspended, on); }
    void setResizeNotify(bool on) { setFlag(kResizeNotification, on); }
    const CmCString& getTitle() const { return title; }
    void setToolTip(const char* text) { toolTip = text ? text : ""; }

protected:
    URect frame;
    URect size;
    CmCString title;
    CmCString toolTip;
    UView* parent;
    // A child about to leave: it is removed from the window when attached and visible, and the controller
    // forgets it. False when a callout took it out meanwhile.
    bool tellLeaving(UView* child);
    // What the parent's size rule and placement read of a child changed: its frame (from the old one), or
    // its attach and resize-notification bits. For containers that keep what they placed; nothing by
    // default.
    enum ChildChange { kChildFrame, kChildFollowing };
    virtual void childChanged(UView* child, ChildChange change, const URect& oldFrame);

    CmArray* children; // by index: walks over the children reach each in constant time
    uint32 flags;
    UPhysicalDrawDevice* drawDevice = nullptr;

private:
    void changeFlags(uint32 next)
    {
        const uint32 was = flags;
        flags = next;
        if (parent && ((was ^ next) & (kAttachAll | kResizeNotification)))
            parent->childChanged(this, kChildFollowing, frame);
    }
};
