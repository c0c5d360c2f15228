// An inverting frame (or line) drawn over a view while the user drags out, moves or resizes a rectangle
// within limits. Drawing it a second time erases it, so show and hide alternate.
#pragma once

#include "core/CmObject.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"

class UDrawPort;
class UView;

class URubberBand : public CmObject
{
    CM_CLASS_UNREGISTERED(URubberBand, CmObject)
public:
    // Line: from the start corner to the mouse. Move: the whole rectangle follows the mouse. Otherwise
    // the flagged edges follow it; with kCrossEdges an edge passes its opposite edge (they swap).
    enum : uint16 {
        kLineMode = 0x1,
        kMoveMode = 0x2,
        kLeftEdge = 0x4,
        kRightEdge = 0x8,
        kTopEdge = 0x10,
        kBottomEdge = 0x20,
        kCrossEdges = 0x8000
    };

    // Drawn over the view (null: over the whole display).
    URubberBand(UView* view, const URect& start, const UPoint& mouse, uint16 flags);
    ~URubberBand();

    virtual void setLimits(const URect& rect) { limits = rect; }
    // With redraw the band is hidden, replaced and shown again.
    virtual void setRect(const URect& rect, const UPoint& mouse, bool redraw);
    // The band follows the mouse as its mode says.
    virtual void track(const UPoint& mouse);
    // Draws the band unless it is shown already or is a single point.
    virtual void show();
    // Erases the band when shown.
    virtual void hide();
    virtual void getRect(URect& out) const { out = rect; }
    void update(CmObject*, int32) override {}

    const URect& getRect() const { return rect; }
    const URect& getLimits() const { return limits; }
    uint16 getFlags() const { return flags; }
    bool isShown() const { return shown; }
    const UPoint& getGrabOffset() const { return grabOffset; }
    void setGrabOffset(const UPoint& offset) { grabOffset = offset; }

private:
    URubberBand(const URubberBand&) = delete;
    URubberBand& operator=(const URubberBand&) = delete;

    void drawBand();
    void drawOn(UDrawPort& port);
    // One edge pair: the moving edge goes to the coordinate and stops at (or swaps with) the other.
    void moveEdge(int32& moving, int32& opposite, int32 to, bool movingIsLow, uint16 movingFlag,
                  uint16 oppositeFlag);

    UView* view;
    URect rect;
    URect limits;
    UPoint grabOffset;
    UPoint lastPoint;
    uint16 flags;
    bool shown;
};
