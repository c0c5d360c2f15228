/*
 * Maps points and rectangles between two coordinate systems with an integer scale per axis
 * followed by an offset; a rectangle goes through the point methods corner by corner.
 */
#include "ui/platform/drawing/UTransform2D.h"

#include "ui/platform/drawing/URect.h"

// The delta is added as it stands, since the offset applies after the scale; scale() likewise
// leaves an existing offset alone.
void UTransform2D::translate(const UPoint& delta)
{
    offset.h += delta.h;
    offset.v += delta.v;
}

void UTransform2D::scale(const UPoint& factors)
{
    scaleFactor.h *= factors.h;
    scaleFactor.v *= factors.v;
}

void UTransform2D::reset()
{
    offset.set(0, 0);
    scaleFactor.set(1, 1);
}

UPoint& UTransform2D::transformDelta(UPoint& delta) const
{
    if (scaleFactor.h != 1)
        delta.h *= scaleFactor.h;
    if (scaleFactor.v != 1)
        delta.v *= scaleFactor.v;
    return delta;
}

UPoint& UTransform2D::transformPoint(UPoint& point) const
{
    // Scaling must precede the offset: with scale 2 and offset 10, 3 becomes 16.
    transformDelta(point);
    point.h += offset.h;
    point.v += offset.v;
    return point;
}

URect& UTransform2D::transformRect(URect& rect) const
{
    UPoint topLeft(rect.left, rect.top), bottomRight(rect.right, rect.bottom);
    transformPoint(topLeft);
    transformPoint(bottomRight);
    return rect.set(topLeft.h, topLeft.v, bottomRight.h, bottomRight.v);
}

UPoint& UTransform2D::untransformPoint(UPoint& point) const
{
    point.h -= offset.h;
    point.v -= offset.v;
    // A zero factor cannot be divided by, so that axis only loses its offset.
    if (scaleFactor.h != 1 && scaleFactor.h != 0)
        point.h /= scaleFactor.h;
    if (scaleFactor.v != 1 && scaleFactor.v != 0)
        point.v /= scaleFactor.v;
    return point;
}

URect& UTransform2D::untransformRect(URect& rect) const
{
    UPoint topLeft(rect.left, rect.top), bottomRight(rect.right, rect.bottom);
    untransformPoint(topLeft);
    untransformPoint(bottomRight);
    return rect.set(topLeft.h, topLeft.v, bottomRight.h, bottomRight.v);
}
