/*
 * Keeps the points in one flat, growable array of coordinates that comes from realloc, so copying
 * and destruction are done by hand. Both count and capacity are measured in coordinates, not
 * points, and access by index multiplies by two.
 */
#include "ui/platform/UPolygon.h"

#include "ui/platform/UPoint.h"

#include <cstdlib>
#include <cstring>

// Starts as a valid empty polygon, because the assignment reads capacity and coords when it
// reserves room.
UPolygon::UPolygon(const UPolygon& other) : CmObject(other), coords(nullptr), count(0), capacity(0)
{
    *this = other;
}

UPolygon& UPolygon::operator=(const UPolygon& other)
{
    if (this != &other && reserve(other.count)) {
        if (other.count)
            memcpy(coords, other.coords, sizeof(int32) * other.count);
        count = other.count;
    }
    return *this;
}

UPolygon::~UPolygon() { free(coords); }

bool UPolygon::reserve(int32 coordCount)
{
    if (coordCount <= capacity)
        return true;
    // Grows by doubling from 16: a request for 40 coordinates on an empty polygon goes 16, 32, 64.
    int32 grown = capacity ? capacity * 2 : 16;
    while (grown < coordCount)
        grown *= 2;
    auto bigger = static_cast<int32*>(realloc(coords, sizeof(int32) * grown));
    // A failed realloc leaves the old block valid, so coords is replaced only on success.
    if (!bigger)
        return false;
    coords = bigger;
    capacity = grown;
    return true;
}

bool UPolygon::addPoint(int32 x, int32 y)
{
    if (!reserve(count + 2))
        return false;
    coords[count++] = x;
    coords[count++] = y;
    return true;
}

bool UPolygon::addPoint(const UPoint& point) { return addPoint(point.h, point.v); }

UPoint UPolygon::getPoint(int32 index) const
{
    if (index < 0 || index >= countPoints())
        return UPoint();
    return UPoint(coords[index * 2], coords[index * 2 + 1]);
}

void UPolygon::setPoint(int32 index, const UPoint& point)
{
    if (index < 0 || index >= countPoints())
        return;
    coords[index * 2] = point.h;
    coords[index * 2 + 1] = point.v;
}
