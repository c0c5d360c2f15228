// The mapping from a view's coordinates to a device's: an integer scale, then an offset.
// A point p maps to (p.h * scale.h + offset.h, p.v * scale.v + offset.v); the way back subtracts the
// offset and divides by the scale (truncated toward zero).
#pragma once

#include "core/CmObject.h"
#include "ui/platform/drawing/UPoint.h"

class URect;

class UTransform2D : public CmObject
{
    CM_CLASS_UNREGISTERED(UTransform2D, CmObject)
public:
    UTransform2D() : offset(0, 0), scaleFactor(1, 1) {}
    explicit UTransform2D(const UPoint& origin) : offset(origin), scaleFactor(1, 1) {}
    UTransform2D(const UTransform2D& other) : CmObject(other), offset(other.offset), scaleFactor(other.scaleFactor) {}
    UTransform2D& operator=(const UTransform2D& other)
    {
        offset = other.offset;
        scaleFactor = other.scaleFactor;
        return *this;
    }
    ~UTransform2D() {}

    void translate(const UPoint& delta);
    void scale(const UPoint& factors);
    void reset();

    UPoint& transformPoint(UPoint& point) const;
    URect& transformRect(URect& rect) const;
    // Scales a distance without moving it.
    UPoint& transformDelta(UPoint& delta) const;
    UPoint& untransformPoint(UPoint& point) const;
    URect& untransformRect(URect& rect) const;

    const UPoint& getOffset() const { return offset; }
    const UPoint& getScale() const { return scaleFactor; }

private:
    UPoint offset;
    UPoint scaleFactor;
};
