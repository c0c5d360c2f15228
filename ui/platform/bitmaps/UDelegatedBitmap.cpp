/*
 * Passes calls on a bitmap to the target bitmap and answers with zero, null or false when there is
 * none. The target can be exchanged at any time, so each call tests it anew and no size or handle
 * is kept here. The animated variant changes drawing alone and falls back on the plain forwarding.
 */
#include "ui/platform/bitmaps/UDelegatedBitmap.h"

#include "ui/platform/drawing/URect.h"

UDelegatedBitmap::UDelegatedBitmap(UBitmap* target) : target(target) {}

// The base is built anew rather than copied; the two objects have just the target in common.
UDelegatedBitmap::UDelegatedBitmap(const UDelegatedBitmap& other) : UBitmap(), target(other.target) {}

UDelegatedBitmap::~UDelegatedBitmap() {}

void UDelegatedBitmap::setTarget(UBitmap* newTarget) { target = newTarget; }

HBITMAP__* UDelegatedBitmap::getHandle() { return target ? target->getHandle() : nullptr; }

void UDelegatedBitmap::getBounds(URect& out)
{
    if (target)
        target->getBounds(out);
    else
        out.set(0, 0, 0, 0);
}

int32 UDelegatedBitmap::getWidth() { return target ? target->getWidth() : 0; }

int32 UDelegatedBitmap::getHeight() { return target ? target->getHeight() : 0; }

int32 UDelegatedBitmap::getDepth() { return target ? target->getDepth() : 0; }

// The colour is set on the target itself, so other holders of the same target see the change too.
void UDelegatedBitmap::setTransparentColor(const UColor& key)
{
    if (target)
        target->setTransparentColor(key);
}

void UDelegatedBitmap::clearTransparentColor()
{
    if (target)
        target->clearTransparentColor();
}

bool UDelegatedBitmap::hasTransparentColor() { return target && target->hasTransparentColor(); }

UColor* UDelegatedBitmap::getTransparentColor() { return target ? target->getTransparentColor() : nullptr; }

bool UDelegatedBitmap::copyFromDevice(UPhysicalDrawDevice* device, const URect& source, const URect& destination,
                                      int32 mode)
{
    return target && target->copyFromDevice(device, source, destination, mode);
}

bool UDelegatedBitmap::copyFromBitmap(UBitmap* from, const URect& source, const URect& destination, int32 mode)
{
    return target && target->copyFromBitmap(from, source, destination, mode);
}

UBitmap* UDelegatedBitmap::copyRect(const URect& rect) { return target ? target->copyRect(rect) : nullptr; }

bool UDelegatedBitmap::draw(UPhysicalDrawDevice* device, const URect& source, const URect& destination, int32 mode)
{
    return target && target->draw(device, source, destination, mode);
}

// The target is tested first, so the drawing object is not asked when there is no picture to draw.
bool UAnimatedBitmap::draw(UPhysicalDrawDevice* device, const URect& source, const URect& destination, int32 mode)
{
    if (!target)
        return false;
    // The drawing object is not told the mode; it matters again only when the object is absent or
    // answers false.
    if (drawer && drawer->drawBitmap(device, source, destination))
        return true;
    return UDelegatedBitmap::draw(device, source, destination, mode);
}
