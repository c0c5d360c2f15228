// One GDI region as a window shape: made from a rectangle, or from a bitmap without the pixels of its
// key colour. Applied to a window it gives the native window a copy of the region (the system owns the
// copy); a shape without region makes the window rectangular again.
#pragma once

#include "ui/platform/windows/UWindowShape.h"

struct HBITMAP__;
struct HRGN__;
class UBitmap;
class UColor;
class UPoint;
class URect;

class URegion : public UWindowShapeObject
{
public:
    enum CombineMode : int32 { kUnion = 0, kIntersection = 1, kExclusiveOr = 2, kDifference = 3 };

    // No region.
    URegion();
    explicit URegion(const URect& rect);
    // The bitmap's rectangle without the pixels of the key colour.
    URegion(UBitmap* bitmap, const UColor& key);
    URegion(const URegion&) = delete;
    URegion& operator=(const URegion&) = delete;

    tresult CM_COMCALL applyToWindow(UWindow* window) override;
    tresult CM_COMCALL windowResized(UWindow*) override { return kResultOk; }

    // The region itself, or with copy a new region of the same content that the caller owns.
    HRGN__* getHandle(bool copy) const;
    // In place with the other region: union, intersection, exclusive or, difference; other modes do
    // nothing. A shape without region starts from an empty one.
    void combine(const URegion& other, int32 mode);
    void offset(int32 dx, int32 dy);
    bool containsPoint(const UPoint& point) const;
    void getBounds(URect& out) const;

private:
    ~URegion();

    HRGN__* region;
};

// The bitmap's rectangle without every pixel of the key colour (row by row), and the region of every
// pixel of exactly that colour. Meant for small outline bitmaps; the caller owns the region.
HRGN__* regionFromBitmap(HBITMAP__* bitmap, uint32 keyColorRef);
HRGN__* regionOfColor(HBITMAP__* bitmap, uint32 colorRef);
