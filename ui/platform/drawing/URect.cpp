/*
 * Arithmetic on rectangles held as four 32-bit edges: overlap, union, cutting, placing, line
 * clipping and storage. The right and bottom edges are treated in two ways: pointInside leaves
 * them out, whereas clipPoint, outcode and the line clipping built on it count them in. Likewise
 * rectangles that merely touch overlap for overlapsH, overlapsV and intersect, but not for bound,
 * which asks for a real area. subtract uses bound to find the overlap, and lineVisible runs
 * clipLine on copies.
 */
#include "ui/platform/drawing/URect.h"

#include "core/CmClassRecord.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FStream.h"
#include "ui/platform/drawing/UPoint.h"

#include <windows.h>

CM_REGISTER_CLASS(URect, 0);

namespace {

inline int32 urectMax(int32 a, int32 b) { return a > b ? a : b; }
inline int32 urectMin(int32 a, int32 b) { return a < b ? a : b; }

} // namespace

URect::URect(const UPoint& topLeft, const UPoint& bottomRight)
    : left(topLeft.h), top(topLeft.v), right(bottomRight.h), bottom(bottomRight.v)
{
}

URect::URect(const UPoint& topLeft, int32 width, int32 height)
    : left(topLeft.h), top(topLeft.v), right(topLeft.h + width), bottom(topLeft.v + height)
{
}

URect::URect(const tagRECT& rect) : left(rect.left), top(rect.top), right(rect.right), bottom(rect.bottom) {}

UPoint URect::getLeftTop() const { return UPoint(left, top); }
UPoint URect::getRightBottom() const { return UPoint(right, bottom); }

URect& URect::set(const UPoint& topLeft, const UPoint& bottomRight)
{
    return set(topLeft.h, topLeft.v, bottomRight.h, bottomRight.v);
}

URect& URect::set(const UPoint& topLeft, int32 width, int32 height)
{
    return set(topLeft.h, topLeft.v, topLeft.h + width, topLeft.v + height);
}

void URect::getCoords(URectCoords& out) const
{
    out.left = left;
    out.top = top;
    out.right = right;
    out.bottom = bottom;
}

void URect::getRECT(tagRECT& out) const
{
    out.left = left;
    out.top = top;
    out.right = right;
    out.bottom = bottom;
}

void URect::setFromRECT(const tagRECT& rect) { set(rect.left, rect.top, rect.right, rect.bottom); }

// Shifts by the distance from the current top-left corner, so the size is kept.
URect& URect::moveTo(const UPoint& point) { return offset(point.h - left, point.v - top); }

URect& URect::offset(const UPoint& delta) { return offset(delta.h, delta.v); }

bool URect::pointInside(const UPoint& p) const { return left <= p.h && p.h < right && top <= p.v && p.v < bottom; }

bool URect::overlapsH(const URect& other) const { return urectMax(left, other.left) <= urectMin(right, other.right); }

bool URect::overlapsV(const URect& other) const { return urectMax(top, other.top) <= urectMin(bottom, other.bottom); }

bool URect::intersect(const URect& other, URect& out) const
{
    out.set(urectMax(left, other.left), urectMax(top, other.top), urectMin(right, other.right),
            urectMin(bottom, other.bottom));
    // Touching edges pass: (0, 0, 10, 10) and (10, 0, 20, 10) give (10, 0, 10, 10) and true, a
    // result without width. Callers that need an area must test for it.
    if (out.left <= out.right && out.top <= out.bottom)
        return true;
    out.setEmpty();
    return false;
}

bool URect::bound(const URect& other)
{
    left = urectMax(left, other.left);
    top = urectMax(top, other.top);
    right = urectMin(right, other.right);
    bottom = urectMin(bottom, other.bottom);
    // Disjoint rectangles would leave the edges crossed, so the far edge is pulled back to the
    // near one. Bounding (0, 0, 10, 10) by (20, 0, 30, 10) ends as (20, 0, 20, 10) and answers
    // false.
    if (bottom < top)
        bottom = top;
    if (right < left)
        right = left;
    return right > left && bottom > top;
}

bool URect::join(const URect& other)
{
    left = urectMin(left, other.left);
    top = urectMin(top, other.top);
    right = urectMax(right, other.right);
    bottom = urectMax(bottom, other.bottom);
    return !isEmpty();
}

// Cuts only where what remains can be one rectangle, that is where the overlap spans the full
// width or height. An overlap at a corner or inside changes nothing.
void URect::subtract(const URect& other)
{
    if (other.rectInside(*this)) {
        setEmpty();
        return;
    }
    // bound changes its object, so the overlap is worked out on a copy.
    URect x(*this);
    if (!x.bound(other))
        return;
    // (0, 0, 100, 100) less (0, 80, 100, 120) has the overlap (0, 80, 100, 100), so bottom becomes
    // 80. For a strip across the middle the first branch wins and the upper part is kept.
    if (x.getWidth() >= getWidth()) {
        if (x.top > top)
            bottom = x.top;
        else if (x.bottom < bottom)
            top = x.bottom;
    }
    // The height may just have shrunk, so this can hold after a cut above; the overlap then has
    // the same left and right as this rectangle, and neither branch applies.
    if (x.getHeight() >= getHeight()) {
        if (x.left > left)
            right = x.left;
        else if (x.right < right)
            left = x.right;
    }
}

bool URect::moveInside(const URect& other)
{
    // The size test comes first because it guarantees that one shift per axis is enough: pushing
    // one edge in cannot push the opposite one out.
    if (getWidth() > other.getWidth() || getHeight() > other.getHeight())
        return false;
    if (left < other.left)
        offset(other.left - left, 0);
    else if (right > other.right)
        offset(other.right - right, 0);
    if (top < other.top)
        offset(0, other.top - top);
    else if (bottom > other.bottom)
        offset(0, other.bottom - bottom);
    return true;
}

URect& URect::centerH(const URect& other)
{
    // Taken before left changes, since the width is derived from both edges. A width of 30 within
    // 0 .. 100 gives left 35 and right 65; a rectangle wider than the other sticks out on both
    // sides.
    int32 width = getWidth();
    left = other.left + (other.getWidth() - width) / 2;
    right = left + width;
    return *this;
}

URect& URect::centerV(const URect& other)
{
    int32 height = getHeight();
    top = other.top + (other.getHeight() - height) / 2;
    bottom = top + height;
    return *this;
}

UPoint& URect::clipPoint(UPoint& point) const
{
    if (point.h < left)
        point.h = left;
    else if (point.h > right)
        point.h = right;
    if (point.v < top)
        point.v = top;
    else if (point.v > bottom)
        point.v = bottom;
    return point;
}

// Gives one bit for each side the point lies beyond, at most one vertical and one horizontal; 0
// means inside or on an edge. clipLine combines the codes of both ends with | and &.
int32 URect::outcode(const UPoint& p) const
{
    int32 code = 0;
    if (p.v > bottom)
        code |= kOutBelow;
    else if (p.v < top)
        code |= kOutAbove;
    if (p.h > right)
        code |= kOutRight;
    else if (p.h < left)
        code |= kOutLeft;
    return code;
}

// Cohen-Sutherland clipping that moves the end points in place. In (0, 0, 10, 10) the line (-5, 0)
// to (15, 20) has m = 1 and b = 5: the first end moves to (0, 5), the second to (5, 10). On false
// the points may already have been moved, so they are not to be used.
bool URect::clipLine(UPoint& p1, UPoint& p2) const
{
    int32 c1 = outcode(p1);
    int32 c2 = outcode(p2);
    if ((c1 | c2) == 0)
        return true;
    // A shared bit means both ends lie beyond the same side, so no part of the line can be inside.
    if (c1 & c2)
        return false;
    if (p1.h == p2.h) {
        // Vertical: the h of both points is already within the sides (else the codes share a bit).
        p1.v = p1.v < top ? top : (p1.v > bottom ? bottom : p1.v);
        p2.v = p2.v < top ? top : (p2.v > bottom ? bottom : p2.v);
        return true;
    }
    // Slope and intercept come from the original ends and are kept for all steps, so the
    // truncation of a moved point does not tilt the line. The vertical case had to leave earlier,
    // as it would divide by zero here.
    double m = (double(p2.v) - double(p1.v)) / (double(p2.h) - double(p1.h));
    double b = double(p1.v) - m * double(p1.h);
    // Each step puts one coordinate on an edge; a few steps always settle both points.
    for (int step = 0; step < 8; ++step) {
        UPoint& p = c1 ? p1 : p2;
        int32 code = c1 ? c1 : c2;
        if (code & kOutBelow) {
            p.v = bottom;
            p.h = m != 0.0 ? int32((double(bottom) - b) / m) : p.h;
        } else if (code & kOutAbove) {
            p.v = top;
            p.h = m != 0.0 ? int32((double(top) - b) / m) : p.h;
        } else if (code & kOutRight) {
            p.h = right;
            p.v = int32(m * double(right) + b);
        } else {
            p.h = left;
            p.v = int32(m * double(left) + b);
        }
        if (c1)
            c1 = outcode(p1);
        else
            c2 = outcode(p2);
        if ((c1 | c2) == 0)
            return true;
        // Moving an end along the line can reveal that it passes a corner outside, when both ends
        // come to lie beyond the same side.
        if (c1 & c2)
            return false;
    }
    return false;
}

bool URect::lineVisible(const UPoint& p1, const UPoint& p2) const
{
    UPoint a(p1), b(p2);
    return clipLine(a, b);
}

bool URect::save(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    // The binary order is top, left, bottom, right, unlike the left, top, right, bottom used by
    // set; load must read in this same order.
    stream->writeInt32(top);
    stream->writeInt32(left);
    stream->writeInt32(bottom);
    stream->writeInt32(right);
    return archive.getStatus() == kArchiveOk;
}

bool URect::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    // Read into locals so that a stream ending midway leaves the rectangle unchanged.
    int32 t = 0, l = 0, b = 0, r = 0;
    if (stream->readInt32(&t) && stream->readInt32(&l) && stream->readInt32(&b) && stream->readInt32(&r))
        set(l, t, r, b);
    return archive.getStatus() == kArchiveOk;
}

bool URect::storeAttributes(FAttributes& attributes)
{
    // These edges are found again by key, so the keys must match those in restoreAttributes.
    attributes.setMemberInt("L", left);
    attributes.setMemberInt("T", top);
    attributes.setMemberInt("R", right);
    attributes.setMemberInt("B", bottom);
    return true;
}

bool URect::restoreAttributes(FAttributes& attributes)
{
    attributes.getInt32("L", left);
    attributes.getInt32("T", top);
    attributes.getInt32("R", right);
    attributes.getInt32("B", bottom);
    return true;
}
