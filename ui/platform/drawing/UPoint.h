// A point of screen geometry: pixels, v growing downwards.
#pragma once

#include "core/CmObject.h"

struct tagPOINT;
class URect;

class UPoint : public CmObject
{
    CM_CLASS(UPoint, CmObject)
public:
    UPoint(int32 h = 0, int32 v = 0) : h(h), v(v) {}
    UPoint(const tagPOINT& point);
    UPoint(const UPoint& other) : CmObject(other), h(other.h), v(other.v) {}
    UPoint& operator=(const UPoint& other)
    {
        h = other.h;
        v = other.v;
        return *this;
    }
    UPoint& operator=(const tagPOINT& point);
    ~UPoint() {}

    UPoint& set(int32 newH, int32 newV)
    {
        h = newH;
        v = newV;
        return *this;
    }
    // Inside when left <= h < right and top <= v < bottom.
    bool isInRect(const URect& rect) const;
    // Limits h to left .. right and v to top .. bottom, both ends included; true.
    bool clampToRect(int32 left, int32 top, int32 right, int32 bottom);
    double distanceTo(const UPoint& other) const;
    // The angle of the line to the other point (arc tangent of dv / dh; a vertical line gives a right angle).
    double angleTo(const UPoint& other) const;
    // The point projected onto the line through the origin and the direction, truncated toward zero.
    UPoint projectOnto(const UPoint& direction) const;
    // Distance from the origin.
    double length() const;

    void toPOINT(tagPOINT& out) const;
    void fromPOINT(const tagPOINT& point);

    bool operator==(const UPoint& other) const { return h == other.h && v == other.v; }
    bool operator!=(const UPoint& other) const { return !(*this == other); }

    // Binary form: h, v as 32-bit integers. Attribute form: "H", "V"; restoring refuses (false, the point
    // unchanged) unless both are there and each fits 32 bits.
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    int32 h;
    int32 v;
};
