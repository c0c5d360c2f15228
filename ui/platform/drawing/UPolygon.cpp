/*
 * Keeps a malloc'ed block of coordinates that the point-adding methods fill in pairs, widening the
 * bounds alongside. lineTo, assignment and load ask reserve for room before they write, and give
 * up without writing when it refuses. Points are added and loaded as whole pairs, so count stays
 * even, which the index arithmetic in getPoint, setPoint and offset relies on.
 */
#include "ui/platform/drawing/UPolygon.h"

#include "core/CmClassRecord.h"
#include "core/containers/CmGrowth.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FStream.h"
#include "ui/platform/drawing/UPoint.h"

#include <cstdlib>
#include <cstring>

CM_REGISTER_CLASS(UPolygon, 0);

namespace {

const int32 kPolygonGrowth = 512;
// The most coordinates a block holds: its size in bytes stays within int32 and the address space.
const int32 kPolygonLimit = INT32_MAX / int32(sizeof(int32));

} // namespace

UPolygon::UPolygon(int16 initial) : coords(nullptr), count(0), capacity(0), bounds(emptyBounds())
{
    // When the allocation fails, capacity stays 0 and the polygon is still usable: the first
    // lineTo tries again through reserve.
    if (initial > 0 && (coords = static_cast<int32*>(malloc(sizeof(int32) * initial))) != nullptr)
        capacity = initial;
}

UPolygon::UPolygon(const UPolygon& other)
    : CmObject(other), coords(nullptr), count(0), capacity(0), bounds(other.bounds)
{
    // Sized by the other's capacity, not its count, so the copy has the same room to grow. If
    // malloc fails the copy has no points, though it already carries the other's bounds.
    if (other.capacity > 0 && (coords = static_cast<int32*>(malloc(sizeof(int32) * other.capacity))) != nullptr) {
        capacity = other.capacity;
        if (other.count)
            memcpy(coords, other.coords, sizeof(int32) * other.count);
        count = other.count;
    }
}

UPolygon& UPolygon::operator=(const UPolygon& other)
{
    // A refused reserve leaves this polygon with its old points and bounds, and the caller gets no
    // sign of it. The block is reused when it is large enough and does not shrink.
    if (this != &other && reserve(other.count)) {
        if (other.count)
            memcpy(coords, other.coords, sizeof(int32) * other.count);
        count = other.count;
        bounds = other.bounds;
    }
    return *this;
}

UPolygon::~UPolygon() { free(coords); }

bool UPolygon::reserve(int32 coordCount)
{
    if (coordCount <= capacity)
        return true;
    // A result of 0 means the size cannot be had within kPolygonLimit.
    int32 grown = cmGrownSize<int32>(capacity, kPolygonGrowth, coordCount, kPolygonLimit);
    if (grown == 0)
        return false;
    if (count)
        cmCountBytesCopied(int64(sizeof(int32)) * count);
    // The result goes into its own pointer because a failed realloc leaves the old block
    // allocated; assigning straight to coords would lose the points and leak the block.
    auto bigger = static_cast<int32*>(realloc(coords, sizeof(int32) * size_t(grown)));
    if (!bigger)
        return false;
    coords = bigger;
    capacity = grown;
    return true;
}

void UPolygon::extendBounds(const UPoint& point)
{
    // Four separate tests, not else-if pairs: the empty bounds are inverted, so the first point
    // must move opposite edges at once. Adding (5, 7) to them gives (5, 7, 5, 7).
    if (point.h < bounds.left)
        bounds.left = point.h;
    if (point.h > bounds.right)
        bounds.right = point.h;
    if (point.v < bounds.top)
        bounds.top = point.v;
    if (point.v > bounds.bottom)
        bounds.bottom = point.v;
}

void UPolygon::moveTo(const UPoint& point)
{
    count = 0;
    lineTo(point);
}

void UPolygon::lineTo(const UPoint& point)
{
    // Room for both coordinates is secured before either is written, so a failure cannot leave
    // half a point. The failure is silent here; addPoint makes it visible.
    if (!reserve(count + 2))
        return;
    coords[count++] = point.h;
    coords[count++] = point.v;
    extendBounds(point);
}

bool UPolygon::addPoint(const UPoint& point)
{
    int32 before = count;
    lineTo(point);
    // lineTo returns nothing, so an unchanged count is the sign that the point did not fit.
    return count != before;
}

bool UPolygon::addPoint(int32 x, int32 y) { return addPoint(UPoint(x, y)); }

void UPolygon::addRect(const URect& rect)
{
    // Starting with moveTo discards the points held before; the rectangle replaces them and is not
    // appended.
    moveTo(UPoint(rect.left, rect.top));
    lineTo(UPoint(rect.right, rect.top));
    lineTo(UPoint(rect.right, rect.bottom));
    lineTo(UPoint(rect.left, rect.bottom));
    lineTo(UPoint(rect.left, rect.top));
}

void UPolygon::offset(int32 dx, int32 dy)
{
    for (int32 i = 0; i + 1 < count; i += 2) {
        coords[i] += dx;
        coords[i + 1] += dy;
    }
}

void UPolygon::offset(const UPoint& by) { offset(by.h, by.v); }

UPoint UPolygon::getPoint(int32 index) const
{
    // An index out of range yields the point (0, 0), which cannot be told from a real point there;
    // check against countPoints where that matters.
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

bool UPolygon::save(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeInt32(count))
        return false;
    // An empty polygon may have no block at all, so the array write is skipped and the count alone
    // is stored.
    return count == 0 || stream->writeInt32Array(coords, count);
}

bool UPolygon::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    int32 stored = 0;
    if (!stream || !stream->readInt32(&stored) || stored < 0 || (stored & 1))
        return false;
    // A negative remainder means the stream does not know its size; only a known one can reject
    // the count up front. The product is taken in int64 because a large count times 4 exceeds
    // int32.
    int64 left = stream->getRemaining();
    if (left >= 0 && int64(stored) * 4 > left)
        return false;
    // Read in steps, so that memory never runs ahead of the data a stream of unknown size really holds.
    // The block grows as a filled array does, so that the coordinates are copied a bounded number of times.
    int32* data = nullptr;
    int32 held = 0;
    int32 done = 0;
    while (done < stored) {
        // A count of 1200 is read as 512, 512 and 176 coordinates.
        int32 step = stored - done < kPolygonGrowth ? stored - done : kPolygonGrowth;
        if (done + step > held) {
            // Capping growth at the stored count keeps the last enlargement from reserving more
            // than the data needs.
            const int32 limit = stored < kPolygonLimit ? stored : kPolygonLimit;
            int32 grown = cmGrownSize<int32>(held, kPolygonGrowth, done + step, limit);
            if (grown == 0) {
                free(data);
                return false;
            }
            if (done)
                cmCountBytesCopied(int64(sizeof(int32)) * done);
            auto bigger = static_cast<int32*>(realloc(data, sizeof(int32) * size_t(grown)));
            if (!bigger) {
                free(data);
                return false;
            }
            data = bigger;
            held = grown;
        }
        if (!stream->readInt32Array(data + done, step)) {
            free(data);
            return false;
        }
        done += step;
    }
    // The polygon is touched only after every coordinate has been read into the separate block, so
    // a short or failing stream leaves the old points intact.
    if (!reserve(stored)) {
        free(data);
        return false;
    }
    if (stored)
        memcpy(coords, data, sizeof(int32) * size_t(stored));
    free(data);
    count = stored;
    return true;
}
