/*
 * Arithmetic, conversion and storage for a pair of 32-bit pixel coordinates. The measuring methods
 * work in double and leave the point alone, while clampToRect and the two loaders change it in
 * place. Both loaders read into locals first and assign only once both coordinates have arrived,
 * so a refused load does not leave a point half updated.
 */
#include "ui/platform/drawing/UPoint.h"

#include "core/CmClassRecord.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FStream.h"
#include "ui/platform/drawing/URect.h"

#include <windows.h>

#include <cmath>

CM_REGISTER_CLASS(UPoint, 0);

UPoint::UPoint(const tagPOINT& point) : h(point.x), v(point.y) {}

UPoint& UPoint::operator=(const tagPOINT& point)
{
    fromPOINT(point);
    return *this;
}

bool UPoint::isInRect(const URect& rect) const { return rect.pointInside(*this); }

bool UPoint::clampToRect(int32 left, int32 top, int32 right, int32 bottom)
{
    h = h < left ? left : (h > right ? right : h);
    v = v < top ? top : (v > bottom ? bottom : v);
    return true;
}

double UPoint::distanceTo(const UPoint& other) const
{
    // Widened before subtracting: 2000000000 minus -2000000000 would overflow int32.
    double dx = double(h) - double(other.h);
    double dy = double(v) - double(other.v);
    return std::sqrt(dx * dx + dy * dy);
}

double UPoint::angleTo(const UPoint& other) const
{
    double dv = double(other.v) - double(v);
    double dh = double(other.h) - double(h);
    // In doubles a nonzero dv over zero is infinite, and atan turns that into plus or minus pi /
    // 2, so a vertical line needs no case of its own. Opposite directions share one angle.
    return std::atan(dv / dh);
}

UPoint UPoint::projectOnto(const UPoint& direction) const
{
    double dh = direction.h;
    double dv = direction.v;
    double divisor = dh * dh + dv * dv;
    // (5, 3) onto (2, 2) gives s = 16 / 8 = 2 and the point (4, 4). For a zero direction the
    // divisor 1 avoids 0 / 0, and the result is (0, 0).
    double s = (double(h) * dh + double(v) * dv) / (divisor != 0 ? divisor : 1.0);
    return UPoint(int32(std::trunc(dh * s)), int32(std::trunc(dv * s)));
}

double UPoint::length() const
{
    double dh = h;
    double dv = v;
    return std::sqrt(dh * dh + dv * dv);
}

void UPoint::toPOINT(tagPOINT& out) const
{
    out.x = h;
    out.y = v;
}

void UPoint::fromPOINT(const tagPOINT& point)
{
    h = point.x;
    v = point.y;
}

bool UPoint::save(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    stream->writeInt32(h);
    stream->writeInt32(v);
    return archive.getStatus() == kArchiveOk;
}

bool UPoint::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    int32 values[2] = {0, 0};
    if (stream->readInt32(&values[0]) && stream->readInt32(&values[1])) {
        h = values[0];
        v = values[1];
    }
    return archive.getStatus() == kArchiveOk;
}

bool UPoint::storeAttributes(FAttributes& attributes)
{
    attributes.setMemberInt("H", h);
    attributes.setMemberInt("V", v);
    return true;
}

bool UPoint::restoreAttributes(FAttributes& attributes)
{
    // Both coordinates, each a 32-bit number (the getter refuses a wider one): else refused whole.
    int32 storedH = 0, storedV = 0;
    if (!attributes.getInt32("H", storedH) || !attributes.getInt32("V", storedV))
        return false;
    h = storedH;
    v = storedV;
    return true;
}
