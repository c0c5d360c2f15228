// A window shape that cuts the window's rectangle with region pieces pinned to its edges or corners:
// each piece is a view in a container that takes the window's size, so attached pieces follow the
// edges (rounded corners stay in the corners whatever the size).
#pragma once

#include "ui/platform/windows/UWindowShape.h"
#include "ui/views/layout/UView.h"

class UPoint;
class URegion;

// A piece of a composite shape: a view whose frame is its region's bounding box. It takes over one
// reference of the region and releases it when destroyed.
class URegionView : public UView
{
    CM_CLASS_AS_BASE(URegionView, UView)
public:
    explicit URegionView(URegion* region);
    URegionView(const URegionView&) = delete;
    ~URegionView();

    URegion* getRegion() const { return region; }

private:
    URegion* region;
};

class UCompositeRegion : public UWindowShapeObject
{
public:
    // An empty container of 100 x 100.
    UCompositeRegion();
    UCompositeRegion(const UCompositeRegion&) = delete;
    UCompositeRegion& operator=(const UCompositeRegion&) = delete;

    // The window's rectangle less, for every piece, the part of its box outside its region.
    tresult CM_COMCALL applyToWindow(UWindow* window) override;
    tresult CM_COMCALL windowResized(UWindow* window) override { return applyToWindow(window); }

    // Takes over one reference of the piece. Its box moves by the container's right edge with the
    // flag 0x400 and by its bottom edge with 0x800, then by the offset; the flags become the piece's
    // attach flags (0x100 left, 0x200 top, 0x400 right, 0x800 bottom).
    void addRegion(URegion* piece, int32 flags, const UPoint* offset);
    UView* getContainer() const { return container; }

protected:
    ~UCompositeRegion();

private:
    UView* container;
};
