/*
 * Couples an integer position with a zoom factor through a quadratic curve; setting either one
 * recalculates the other and reports the change.
 */
#include "ui/controls/values/UZoomValue.h"

#include <cmath>

UZoomValue::UZoomValue(double min, int32 max) : UIntValue(0, 10000), zoom(1.0), minZoom(min), maxZoom(double(max)) {}

void UZoomValue::setValue(int32 v)
{
    v = clamp(v);
    if (v == value)
        return;
    value = v;
    const double f = maximum == minimum ? 0.0 : (double(v) - minimum) / (double(maximum) - minimum);
    // With zooms from 1 to 5, position 5000 of 10000 gives f = 0.5 and zoom 1 + 4 * 0.25 = 2.
    zoom = minZoom + (maxZoom - minZoom) * f * f;
    valueChanged();
}

void UZoomValue::setZoom(double z)
{
    if (std::isnan(z))
        return;
    if (z < minZoom)
        z = minZoom;
    if (z > maxZoom)
        z = maxZoom;
    if (z == zoom)
        return;
    zoom = z;
    const double p = minZoom == maxZoom ? 0.0 : std::sqrt((z - minZoom) / (maxZoom - minZoom));
    value = minimum + saturateToInt32(p * (double(maximum) - minimum));
    valueChanged();
}

void UZoomValue::setZoomRange(double lo, double hi)
{
    // Written as a negation so that NaN bounds are refused too.
    if (!(lo < hi))
        return;
    minZoom = lo;
    maxZoom = hi;
    const double current = zoom;
    zoom = current + 1.0;
    setZoom(current);
}
