/*
 * Converts a point to and from the Win32 POINT and saves and restores it in two forms: two
 * consecutive 32-bit integers in an archive's stream, horizontal first, and two named integers in
 * an attribute set. The writing and reading halves of each form must agree on order, width and
 * names, so a change to one needs the same change in the other.
 */
#include "ui/platform/UPoint.h"

#include "core/CmClassRecord.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FStream.h"
#include "ui/platform/URect.h"

#include <windows.h>

CM_REGISTER_CLASS(UPoint, 0);

UPoint::UPoint(const tagPOINT& point) : h(point.x), v(point.y) {}

UPoint& UPoint::operator=(const tagPOINT& point)
{
    fromPOINT(point);
    return *this;
}

bool UPoint::isInRect(const URect& rect) const { return rect.pointInside(*this); }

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
    // Both values are read into temporaries first, so a stream that ends after the first integer
    // leaves the point as it was instead of half changed.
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
    attributes.getInt32("H", h);
    attributes.getInt32("V", v);
    return true;
}
