// What a viewer shows while something is dragged over it: a dotted outline of the dragged objects, an
// optional text box beside the mouse and, when the viewer asks for it, the cross-hair at the drop
// position. The viewer makes it when a drag enters and hands it to the drag, which shows, moves and
// hides it.
#pragma once

#include "core/CmRef.h"
#include "core/CmStringBuffer.h"
#include "ui/platform/input/UDragPack.h"
#include "ui/platform/drawing/UOverlayDrawing.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"

class GViewer;
class UDrawPort;

class GViewerDragFeedback : public UDragFeedback
{
public:
    enum Flags : uint32 { kShowCrossHair = 0x1 };

    // Measures the viewer's own dragged selection (or a foreign dragged object) and computes the grab
    // offset.
    GViewerDragFeedback(GViewer* viewer, UDragPack* pack);
    ~GViewerDragFeedback();

    void show(UDragPack* pack, UView* target) override;
    void hide(UDragPack* pack, UView* target) override;
    // The pack's `update`: the feedback moves to the screen point.
    void update(UDragPack* pack, UView* target, const UPoint& screenPoint) override { move(pack, target, screenPoint); }
    virtual void move(UDragPack* pack, UView* target, const UPoint& screenPoint);
    // The outline's rectangle (viewer coordinates); drawn dotted when draw.
    virtual void computeOutline(UDragPack* pack, URect& out, bool draw);
    // The outline's reference corner for the screen point; true when it differs from `position`.
    virtual bool computePosition(UDragPack* pack, const UPoint& screenPoint, UPoint& out);

    // The text box above and right of the mouse; false without text.
    bool measureText(URect& out);
    void drawText(UDragPack* pack, UView* view, bool draw);
    UDrawPort* openOverlayPort(UView* view);
    void drawArea(const URect& area, UView* view, bool now);

    const UPoint& getGrabOffset() const { return grabOffset; }
    const UPoint& getOrigin() const { return origin; }
    const UPoint& getPosition() const { return position; }
    const URect& getOutline() const { return outline; }
    uint32 getFlags() const { return flags; }
    void setFlags(uint32 value) { flags = value; }

private:
    bool isOwnDrag(UDragPack* pack) const;

    // Held while the drag shows the feedback: the viewer may leave its parent meanwhile.
    CmRef<GViewer> viewer;
    UPoint grabOffset;
    UPoint origin;
    UPoint position;
    UPoint textPoint;
    URect outline;
    CmStringBuffer text;
    uint32 flags;
    UOverlayDrawing overlay;
};
