// The size, draw and line tools.
#pragma once

#include "edit/tools/GTool.h"
#include "ui/platform/drawing/URect.h"

// Resizes an object at chosen edges; the higher bits of the edge word pass on to the size gesture.
class GSizeTool : public GTool
{
    CM_CLASS_UNREGISTERED(GSizeTool, GTool)
public:
    enum Edges : int32 { kLeft = 0x1, kTop = 0x2, kRight = 0x4, kBottom = 0x8 };

    explicit GSizeTool(GViewer* viewer = nullptr, int32 edges = kLeft | kRight);
    GSizeTool(const GSizeTool& other) : GTool(other), edges(other.edges) {}
    ~GSizeTool() {}

    GManipulator* createManipulator(GViewer* viewer, const UPoint& where) override;
    // "size-vertical" over a single edge of the object under the mouse, else the arrow.
    UCursor* getCursor(const UPoint& where) override;
    UBitmap* getIcon() override;
    const char* getTitle() override;

    int32 getEdges() const { return edges; }
    // The edge the point of the object rectangle falls on (0x1 to 0x8, a corner, or 0).
    int32 edgeAt(const URect& objectRect, const UPoint& where) const;

private:
    int32 edges;
};

// Draws freely: every point goes to the viewer.
class GDrawTool : public GTool
{
    CM_CLASS_UNREGISTERED(GDrawTool, GTool)
public:
    explicit GDrawTool(GViewer* viewer = nullptr);
    GDrawTool(const GDrawTool& other) : GTool(other) {}
    ~GDrawTool() {}

    GManipulator* createManipulator(GViewer* viewer, const UPoint& where) override;
    UCursor* getCursor(const UPoint& where) override;
    UBitmap* getIcon() override;
    const char* getTitle() override;
    int32 getSelectionKind() override { return 1; }
    bool reservedQueryB() override { return true; }
    const char* getName() override { return "Draw Tool"; }
};

// Draws lines.
class GLineTool : public GTool
{
    CM_CLASS_UNREGISTERED(GLineTool, GTool)
public:
    explicit GLineTool(GViewer* viewer = nullptr) : GTool(viewer) {}
    GLineTool(const GLineTool& other) : GTool(other) {}
    ~GLineTool() {}

    GManipulator* createManipulator(GViewer* viewer, const UPoint& where) override;
    UCursor* getCursor(const UPoint& where) override;
    UBitmap* getIcon() override;
    const char* getTitle() override;
    const char* getName() override { return "Curve Tool"; }
};
