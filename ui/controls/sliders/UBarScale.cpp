/*
 * Turns a value's normalized position into bar and track rectangles and hands them with part codes
 * to a drawing callback. A second, optional value is watched as a dependency without a reference,
 * so registering and unregistering must stay paired; setMaximumValue does this, and update drops
 * the pointer when the object reports its destruction. A change of that value goes from update
 * through redrawRect to draw, which picks the centred or the plain layout.
 */
#include "ui/controls/sliders/UBarScale.h"

#include "core/FMessage.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/values/UValue.h"
#include "ui/controls/values/UValueInterface.h"
#include "ui/platform/drawing/UDrawPort.h"

#include <cmath>

namespace {

int32 truncated(double v) { return int32(v); }

const int32 kChanged = 1;
const int32 kDestroyed = 2;
const int32 kInvertedMode = 4;

} // namespace

float UBarScale::normalizedOf(CmObject* object)
{
    if (!object)
        return 0.0f;
    // The query yields an interface with a reference of its own, which is given back once the
    // position is read.
    void* found = nullptr;
    if (object->queryInterface(UValueInterface::iid.bytes(), &found) != kResultOk || !found)
        return 0.0f;
    UValueInterface* valueInterface = static_cast<UValueInterface*>(found);
    float position = valueInterface->getNormalized();
    valueInterface->release();
    return position;
}

UBarScale::UBarScale(const URect& frame, int32 style, UBarScaleDrawProc drawProc, UValue* value,
                     CmObject* maximum)
    : UControl(frame, nullptr, value), maximumValue(nullptr), style(style), drawProc(drawProc)
{
    if (!value) {
        UValue* own = new UIntValue(0, 100);
        setValueObject(own);
        own->release();
    }
    setMaximumValue(maximum);
}

UBarScale::UBarScale(const UBarScale& other)
    : UControl(other), maximumValue(nullptr), style(other.style), drawProc(other.drawProc)
{
    // The field starts as null here, not as a copy: with the pointer copied, the equality test in
    // setMaximumValue would return early and the new scale would never be registered.
    setMaximumValue(other.maximumValue);
}

UBarScale::~UBarScale() { setMaximumValue(nullptr); }

float UBarScale::getNormalizedValue() const { return value ? value->getNormalized() : 0.0f; }

float UBarScale::getNormalizedMaximum() const { return normalizedOf(maximumValue); }

void UBarScale::setMaximumValue(CmObject* maximum)
{
    if (maximum == maximumValue)
        return;
    if (maximumValue)
        maximumValue->removeDependent(this);
    maximumValue = maximum;
    if (maximumValue)
        maximumValue->addDependent(this);
}

void UBarScale::update(CmObject* subject, int32 changeCode)
{
    UControl::update(subject, changeCode);
    if (!subject || subject != maximumValue)
        return;
    if (changeCode == kChanged) {
        URect local;
        redrawRect(getLocalRect(local));
    } else if (changeCode == kDestroyed) {
        // No reference keeps the object alive, so the pointer must be cleared now or later calls
        // would reach a dead object.
        maximumValue->removeDependent(this);
        maximumValue = nullptr;
    }
}

int32 UBarScale::handleMessage(FMessage& message)
{
    if (message.isNamed("Wheel"))
        return 1;
    return UControl::handleMessage(message);
}

bool UBarScale::redrawRect(const URect& rect)
{
    if (!isVisible())
        return false;
    if (isDrawingDeferred()) {
        invalidateRect(rect);
        return true;
    }
    draw(rect);
    return true;
}

bool UBarScale::drawBackground(const URect&)
{
    if (!drawProc)
        return true;
    UDrawPort port(this);
    // The rectangle passed below is the frame in the parent's coordinates, so the port has to use
    // the same ones.
    port.useParentCoordinates();
    URect whole;
    drawProc(kBackgroundPart, this, &port, getFrameBounds(whole));
    return true;
}

void UBarScale::draw(const URect&)
{
    if (!drawProc)
        return;
    UDrawPort port(this);
    int32 w = getWidth();
    int32 h = getHeight();
    if (style & kCentred)
        drawCentred(port, w, h);
    else
        drawPlain(port, w, h);
}

void UBarScale::drawPart(UDrawPort& port, int32 part, const URect& rect)
{
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    drawProc(part, this, &port, rect);
}

void UBarScale::drawCentred(UDrawPort& port, int32 w, int32 h)
{
    double f = getNormalizedValue();
    if (value && value->getMode() == kInvertedMode)
        f = 1.0 - f;
    double d = f - 0.5;
    URect bar, first, second;
    if (style & kVertical) {
        int32 m = truncated(0.5 * h);
        int32 y = truncated(m - d * h);
        if (d >= 0) {
            bar.set(0, y, w, m);
            first.set(0, 0, w, y);
            second.set(0, m, w, h);
        } else {
            bar.set(0, m, w, y);
            first.set(0, 0, w, m);
            second.set(0, y, w, h);
        }
    } else {
        int32 m = truncated(0.5 * w);
        int32 x = truncated(m + d * w);
        if (d >= 0) {
            bar.set(m, 0, x, h);
            first.set(0, 0, m, h);
            second.set(x, 0, w, h);
        } else {
            bar.set(x, 0, m, h);
            first.set(0, 0, x, h);
            second.set(m, 0, w, h);
        }
    }
    drawPart(port, kBarPart, bar);
    drawPart(port, kEmptyPart, first);
    drawPart(port, kEmptyPart, second);
}

void UBarScale::drawPlain(UDrawPort& port, int32 w, int32 h)
{
    double f = getNormalizedValue();
    URect bar, track;
    if (style & kVertical) {
        bar.set(0, truncated(h - h * f), w, h);
        track.set(0, 0, w, bar.top);
    } else {
        bar.set(0, 0, truncated(w * f), h);
        // The track starts at the bar's truncated edge, so rounding leaves neither gap nor overlap
        // between them.
        track.set(bar.right, 0, w, h);
    }
    drawPart(port, kBarPart, bar);
    drawPart(port, kEmptyPart, track);
    if (!maximumValue)
        return;
    double g = getNormalizedMaximum();
    // Written as a negation so that a NaN is turned away as well as zero.
    if (!(g > 0.0))
        return;
    URect marker;
    if (style & kVertical) {
        int32 y = truncated(h - h * g);
        marker.set(0, y, w, y + 2);
    } else {
        int32 x = truncated(w * g);
        // The marker is two pixels thick and ends at the position: with w = 200 and g = 0.5 it
        // covers 98 to 100. It comes last so that it lies over bar and track.
        marker.set(x - 2, 0, x, h);
    }
    drawProc(kBarPart, this, &port, marker);
}
