// The view: a rectangle in its parent's coordinates with children drawn in list order (the last child is
// drawn last and hit first). Windows are views too; a view reaches the screen through its window.
//
// This is the part of the view that the UI controller, the desktop and the windows rely on; drawing,
// layout, scrolling and persistence of view trees join it with the views subsystem.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "ui/platform/UPoint.h"
#include "ui/platform/URect.h"

class CmLinkedList;
class UBrush;
class UKeyCode;
class UPhysicalDrawDevice;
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
        kMouseOverLook = 0x4000
    };
    // Change code signalled to the dependants when a view goes.
    enum { kChangeDestroyed = 2 };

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
    // The brush the view is erased with: its parent's; at the root, the window background.
    virtual const UBrush& getBackgroundBrush() const;
    // A local rectangle becomes invalid (or valid) in the view's window; false without one.
    virtual bool invalidateRect(const URect& rect);
    virtual bool validateRect(const URect& rect);
    // The parent's answer; a view without parent defers.
    virtual bool isDrawingDeferred() const;
    // The whole local area becomes invalid.
    void invalidate();

    // Look.
    virtual void setActiveState(bool active);
    // Passes a window's activation or deactivation down to every child while the view is enabled.
    virtual void activate(bool active);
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
    virtual bool onKeyDown(const UKeyCode& key);
    virtual bool onKeyUp(const UKeyCode& key);
    virtual bool isFocusable() const;
    virtual void onFocusGained();
    virtual void onFocusLost();
    virtual void drawFocus(bool on);
    virtual void onIdle(uint32 ticks);

    // Tree. addView takes over the caller's reference; removeView hands it back.
    virtual bool addView(UView* child);
    virtual bool insertView(UView* child, int32 index);
    virtual bool removeView(UView* child);
    virtual void removeAllViews();
    virtual bool containsView(const UView* child) const;
    virtual void bringToFront(UView* child);
    virtual void sendToBack(UView* child);
    virtual void setTitle(const char* title);

    // Geometry.
    virtual void setFrame(const URect& frame, bool redraw = true);
    // The view's own area (the size rectangle moved to 0, 0) holds the local point.
    virtual bool hitTest(const UPoint& where) const;
    // The window holding the view (a window answers itself), or null.
    virtual UWindow* getWindow() const;
    // The view hangs in a window that has its native window.
    virtual bool isAttached() const;
    // Adds the position of the view's origin in its window's coordinates.
    virtual void getWindowOffset(UPoint& point) const;
    virtual void removed();
    virtual void attached();
    // The device the view draws on (retained), or null to take its parent's.
    virtual void setDrawDevice(UPhysicalDrawDevice* device);
    // The view's own device, else its parent's with this view's offset in it added to the point; a
    // reference for the caller; null when there is none.
    virtual UPhysicalDrawDevice* getDrawDevice(UPoint& offset);
    // Asks the ancestors to scroll so that the local rectangle shows; false when none scrolled.
    virtual bool scrollIntoView(const URect& rect);

    UView* getParent() const { return parent; }
    int32 countChildren() const;
    UView* getChild(int32 index) const;
    UView* getFirstChild() const { return getChild(0); }
    UView* getLastChild() const;
    int32 indexOfChild(const UView* child) const;
    // The view itself or one of its ancestors is the other view.
    bool isDescendantOf(const UView* ancestor) const;

    const URect& getFrame() const { return frame; }
    const URect& getSize() const { return size; }
    int32 getWidth() const { return size.right - size.left; }
    int32 getHeight() const { return size.bottom - size.top; }
    URect& getLocalRect(URect& out) const { return out.set(0, 0, getWidth(), getHeight()); }
    void syncSize() { size.set(0, 0, frame.getWidth(), frame.getHeight()); }
    // The local area clipped by every ancestor; false when nothing is left.
    bool getVisibleRect(URect& out) const;
    // The frame clipped by every ancestor, in the parent's coordinates; false when nothing is left.
    bool getVisibleFrame(URect& out) const;

    UPoint& parentToLocal(UPoint& point) const;
    UPoint& localToWindow(UPoint& point) const;
    UPoint& windowToLocal(UPoint& point) const;
    UPoint& localToScreen(UPoint& point) const;
    UPoint& screenToLocal(UPoint& point) const;

    uint32 getFlags() const { return flags; }
    bool hasFlag(uint32 flag) const { return (flags & flag) != 0; }
    void setFlag(uint32 flag, bool on) { flags = on ? (flags | flag) : (flags & ~flag); }
    bool isEnabled() const { return !hasFlag(kDisabled); }
    void setFocusable(bool on) { setFlag(kFocusable, on); }
    const CmCString& getTitle() const { return title; }

protected:
    URect frame;
    URect size;
    CmCString title;
    UView* parent;
    CmLinkedList* children;
    uint32 flags;
    UPhysicalDrawDevice* drawDevice = nullptr;
};
