// Moving and resizing skinned windows, which have no system frame: the process-wide mover moves a window
// that allows it (style 0x8000) by its background and resizes one that allows it (style bits 0x1 and
// 0x10000000) by its border strips, with the size cursors over the border. A maximized window is
// neither moved nor resized. The resize handle is a small view that starts a resize in fixed directions.
#pragma once

#include "ui/platform/drawing/UPoint.h"
#include "ui/views/layout/UView.h"

class UWindow;

class UWindowMover : public CmObject
{
    CM_CLASS_AS_BASE(UWindowMover, CmObject)
public:
    enum : uint32 { kMovable = 0x8000, kResizable = 0x1, kResizableGroup = 0x10000000 };
    enum Flags : int32 { kEnabled = 0x1, kMoving = 0x2 };

    UWindowMover();
    UWindowMover(const UWindowMover& other);
    ~UWindowMover() {}

    // The one mover of the application (made by createGlobal, gone with releaseGlobal); null when none.
    static UWindowMover* getGlobal();
    static UWindowMover* createGlobal();
    static void releaseGlobal();

    // -1, 0 or 1 per axis: the local point lies in the left (top) strip, inside, or in the right (bottom).
    void hitTestBorder(UWindow* window, const UPoint& where, int32& h, int32& v) const;
    // The size cursor of the directions on the view; false (and nothing) when both are 0.
    static bool setResizeCursor(UView* view, int32 h, int32 v);
    static bool allowsResizing(UWindow* window);

    //--- Slots after those of CmObject.
    virtual bool onMouseOver(UWindow* window, const UPoint& where);
    // A primary press only: a resize on the border, else a move by the background.
    virtual bool onMouseDown(UWindow* window);
    virtual void startMove(UWindow* window);
    virtual bool moveStep(UWindow* window);
    virtual void stopMove();
    // Follows the mouse while a button is held; Escape restores the starting frame. False for (0, 0).
    virtual bool trackResize(UWindow* window, int32 h, int32 v);
    // Each answers whether the mover was enabled before.
    virtual bool disable();
    virtual bool enable();

    bool isMoving() const { return (flags & kMoving) != 0; }
    bool isEnabled() const { return (flags & kEnabled) != 0; }
    const UPoint& getBorder() const { return border; }

private:
    UPoint offset;
    UPoint border;
    int32 flags;
};

class UResizeHandle : public UView
{
    CM_CLASS_AS_BASE(UResizeHandle, UView)
public:
    // Directions -1 (left, top), 0 (that axis stays) or 1 (right, bottom); skins make (1, 1).
    UResizeHandle(const URect& frame, int32 directionH, int32 directionV);
    UResizeHandle(const UResizeHandle& other) : UView(other), directionH(other.directionH), directionV(other.directionV) {}
    ~UResizeHandle() {}

    bool onMouseEnter(const UPoint& where) override;
    // Resizes the view's window through the mover; the press is always taken.
    bool onMouseDown(const UPoint& where) override;

private:
    int32 directionH;
    int32 directionV;
};
