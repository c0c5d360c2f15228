// A list of points as a flat array of h, v pairs of 32-bit coordinates, with a bounding rectangle that
// grows as points are added. Stored in binary archives as the coordinate count and the coordinates.
#pragma once

#include "core/CmObject.h"
#include "ui/platform/drawing/URect.h"

class UPoint;

class UPolygon : public CmObject
{
    CM_CLASS(UPolygon, CmObject)
public:
    // Room for that many coordinates; no points; empty bounds.
    explicit UPolygon(int16 capacity = 48);
    // The coordinates in use, the capacity and the bounds.
    UPolygon(const UPolygon& other);
    UPolygon& operator=(const UPolygon& other);
    ~UPolygon();

    // The list restarts with this one point; the bounds grow to include it (they are not reset).
    void moveTo(const UPoint& point);
    // Appends the point (the array grows by 512 coordinates when full, or by half its capacity once that
    // is more); the bounds grow to include it.
    void lineTo(const UPoint& point);
    bool addPoint(const UPoint& point);
    bool addPoint(int32 x, int32 y);
    // The closed outline of the rectangle: five points from the top-left corner clockwise.
    void addRect(const URect& rect);
    // No points; the bounds are kept.
    void clear() { count = 0; }
    // Moves every point; the bounds stay as they were.
    void offset(int32 dx, int32 dy);
    void offset(const UPoint& by);

    const URect& getBounds() const { return bounds; }
    void setBounds(const URect& rect) { bounds = rect; }
    void extendBounds(const UPoint& point);
    // The bounds of a polygon without points: (32000, 32000, -32000, -32000).
    static URect emptyBounds() { return URect(32000, 32000, -32000, -32000); }

    // Number of points, and of coordinates (twice as many).
    int32 countPoints() const { return count / 2; }
    int32 countCoords() const { return count; }
    int32 getCapacity() const { return capacity; }
    UPoint getPoint(int32 index) const;
    void setPoint(int32 index, const UPoint& point);
    // x0, y0, x1, y1, ...
    const int32* getCoords() const { return coords; }

    // The count, then each coordinate, as 32-bit integers; the bounds are not stored.
    bool save(FArchive& archive) override;
    // A count that is negative, odd or larger than the bytes the stream still holds fails, leaving the
    // polygon as it was.
    bool load(FArchive& archive) override;

private:
    bool reserve(int32 coordCount);

    int32* coords;
    int32 count;
    int32 capacity;
    URect bounds;
};
