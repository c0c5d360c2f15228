// A rectangle of screen geometry. right and bottom lie outside it: a point is inside when
// left <= h < right and top <= v < bottom; it is empty when right <= left or bottom <= top.
#pragma once

#include "core/CmObject.h"

struct tagRECT;
class UPoint;

// The four coordinates as a plain record (left, top, right, bottom).
struct URectCoords
{
    int32 left;
    int32 top;
    int32 right;
    int32 bottom;
};

class URect : public CmObject
{
    CM_CLASS(URect, CmObject)
public:
    URect() : left(0), top(0), right(0), bottom(0) {}
    URect(int32 left, int32 top, int32 right, int32 bottom) : left(left), top(top), right(right), bottom(bottom) {}
    URect(int32 width, int32 height) : left(0), top(0), right(width), bottom(height) {}
    URect(const UPoint& topLeft, const UPoint& bottomRight);
    URect(const UPoint& topLeft, int32 width, int32 height);
    URect(const URectCoords& coords)
        : left(coords.left), top(coords.top), right(coords.right), bottom(coords.bottom)
    {
    }
    URect(const tagRECT& rect);
    URect(const URect& other)
        : CmObject(other), left(other.left), top(other.top), right(other.right), bottom(other.bottom)
    {
    }
    URect& operator=(const URect& other) { return assign(other); }
    ~URect() {}

    int32 getWidth() const { return right - left; }
    int32 getHeight() const { return bottom - top; }
    UPoint getLeftTop() const;
    UPoint getRightBottom() const;

    void setEmpty() { left = top = right = bottom = 0; }
    URect& set(int32 l, int32 t, int32 r, int32 b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
        return *this;
    }
    URect& setSize(int32 width, int32 height) { return set(0, 0, width, height); }
    URect& set(const UPoint& topLeft, const UPoint& bottomRight);
    URect& set(const UPoint& topLeft, int32 width, int32 height);
    URect& assign(const URect& other) { return set(other.left, other.top, other.right, other.bottom); }
    URect& setCoords(const URectCoords& c) { return set(c.left, c.top, c.right, c.bottom); }
    void getCoords(URectCoords& out) const;
    void getRECT(tagRECT& out) const;
    void setFromRECT(const tagRECT& rect);

    URect& moveTo(const UPoint& point);
    URect& offset(int32 dx, int32 dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
        return *this;
    }
    URect& offset(const UPoint& delta);
    URect& inset(int32 d) { return inset(d, d, d, d); }
    URect& inset(int32 dx, int32 dy) { return inset(dx, dy, dx, dy); }
    URect& inset(int32 l, int32 t, int32 r, int32 b)
    {
        left += l;
        top += t;
        right -= r;
        bottom -= b;
        return *this;
    }

    bool pointInside(const UPoint& point) const;
    bool pointsInside(const UPoint& p1, const UPoint& p2) const { return pointInside(p1) && pointInside(p2); }
    bool rectInside(const URect& other) const
    {
        return other.left >= left && other.top >= top && other.right <= right && other.bottom <= bottom;
    }
    bool isEmpty() const { return right <= left || bottom <= top; }
    bool operator==(const URect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const URect& o) const { return !(*this == o); }

    // Touching rectangles intersect.
    bool intersects(const URect& other) const { return overlapsH(other) && overlapsV(other); }
    bool overlapsH(const URect& other) const;
    bool overlapsV(const URect& other) const;
    // out = the common part; true also for a zero-width or zero-height common edge, else out is cleared.
    bool intersect(const URect& other, URect& out) const;
    // Intersection in place (right and bottom never below left and top); true when not empty.
    bool bound(const URect& other);
    // Union in place, empty rectangles included; true when not empty.
    bool join(const URect& other);
    // Removes a side strip that the other covers across the whole width or height.
    void subtract(const URect& other);
    // Shifts into the other; false, unchanged, when larger than the other.
    bool moveInside(const URect& other);
    URect& centerH(const URect& other);
    URect& centerV(const URect& other);
    URect& center(const URect& other) { return centerH(other).centerV(other); }

    // Clamps into [left, right] x [top, bottom] (the outer edges themselves allowed).
    UPoint& clipPoint(UPoint& point) const;
    enum { kOutBelow = 1, kOutAbove = 2, kOutRight = 4, kOutLeft = 8 };
    // Right and bottom count as inside here.
    int32 outcode(const UPoint& point) const;
    // Clips the segment in place; false when nothing of it is visible.
    bool clipLine(UPoint& p1, UPoint& p2) const;
    bool lineVisible(const UPoint& p1, const UPoint& p2) const;

    // Binary form: top, left, bottom, right. Attribute form: "L", "T", "R", "B".
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    int32 left;
    int32 top;
    int32 right;
    int32 bottom;
};
