// A list of points as x, y pairs of 32-bit coordinates.
#pragma once

#include "core/CmObject.h"

class UPoint;

class UPolygon : public CmObject
{
    CM_CLASS_UNREGISTERED(UPolygon, CmObject)
public:
    UPolygon() : coords(nullptr), count(0), capacity(0) {}
    UPolygon(const UPolygon& other);
    UPolygon& operator=(const UPolygon& other);
    ~UPolygon();

    bool addPoint(const UPoint& point);
    bool addPoint(int32 x, int32 y);
    void clear() { count = 0; }
    // Number of points, and of coordinates (twice as many).
    int32 countPoints() const { return count / 2; }
    int32 countCoords() const { return count; }
    UPoint getPoint(int32 index) const;
    void setPoint(int32 index, const UPoint& point);
    // x0, y0, x1, y1, ...
    const int32* getCoords() const { return coords; }

private:
    bool reserve(int32 coordCount);

    int32* coords;
    int32 count;
    int32 capacity;
};
