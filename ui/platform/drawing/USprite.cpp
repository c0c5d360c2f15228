#include "ui/platform/drawing/USprite.h"

#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UPhysicalDrawDevice.h"

#include <utility>

namespace {

// Copies the device's pixels of the area (device coordinates, limited to the device's clip) into the
// bitmap, whose top-left stands for the device point `origin`.
void saveUnder(UDrawDevice* device, const URect& area, UBitmap* into, const UPoint& origin)
{
    if (!device || !into)
        return;
    URect clip;
    device->getClipRect(clip);
    URect part(area);
    if (!part.bound(clip))
        return;
    URect destination(part);
    destination.offset(-origin.h, -origin.v);
    UPhysicalDrawDevice* physical = nullptr;
    if (UDrawPort* port = cmCast<UDrawPort>(device)) {
        port->getTransform().transformRect(part);
        physical = port->getDevice();
    } else {
        physical = cmCast<UPhysicalDrawDevice>(device);
    }
    if (physical)
        into->copyFromDevice(physical, part, destination, UBitmap::kPlainMode);
}

// Draws the part of the bitmap that stands for the device area back onto the device.
void restoreUnder(UDrawDevice* device, const URect& area, UBitmap* from, const UPoint& origin)
{
    if (!device || !from || area.isEmpty())
        return;
    URect source(area);
    source.offset(-origin.h, -origin.v);
    device->drawBitmapRect(from, source, area, UBitmap::kPlainMode);
}

// The parts of `whole` outside `hole` (which lies within it): up to four bands.
int32 splitAround(const URect& whole, const URect& hole, URect out[4])
{
    int32 count = 0;
    if (hole.top > whole.top)
        out[count++].set(whole.left, whole.top, whole.right, hole.top);
    if (hole.bottom < whole.bottom)
        out[count++].set(whole.left, hole.bottom, whole.right, whole.bottom);
    if (hole.left > whole.left)
        out[count++].set(whole.left, hole.top, hole.left, hole.bottom);
    if (hole.right < whole.right)
        out[count++].set(hole.right, hole.top, whole.right, hole.bottom);
    return count;
}

UBitmap* newBuffer(const URect& frame)
{
    UBitmap* bitmap = new UBitmap(UPoint(frame.getWidth(), frame.getHeight()));
    bitmap->createHandle();
    return bitmap;
}

} // namespace

USprite::USprite(UView*, const URect& frame, int32 flags, DrawCallback callback, const UPoint& startPoint,
                 int32 userData)
    : drawCallback(callback), frame(frame), limits(-1000000, -1000000, 1000000, 1000000),
      grabOffset(startPoint.h - frame.left, startPoint.v - frame.top), lastPoint(startPoint), shown(false),
      background(nullptr), spareBackground(nullptr), userData(userData), flags(flags)
{
    makeBuffers();
}

USprite::~USprite()
{
    if (background)
        background->release();
    if (spareBackground)
        spareBackground->release();
}

void USprite::makeBuffers()
{
    if (background)
        background->release();
    if (spareBackground)
        spareBackground->release();
    background = newBuffer(frame);
    spareBackground = (flags & kFlickerFree) ? newBuffer(frame) : nullptr;
}

void USprite::setPosition(const UPoint& point)
{
    if (point == lastPoint)
        return;
    lastPoint = point;
    frame.moveTo(UPoint(point.h - grabOffset.h, point.v - grabOffset.v));
}

void USprite::setSize(const UPoint& newSize)
{
    if (frame.getWidth() == newSize.h && frame.getHeight() == newSize.v)
        return;
    frame.right = frame.left + newSize.h;
    frame.bottom = frame.top + newSize.v;
    makeBuffers();
}

void USprite::drawPicture(UDrawDevice* device)
{
    if (!drawCallback)
        return;
    URect oldClip;
    device->getClipRect(oldClip);
    URect clip(frame);
    clip.bound(oldClip);
    device->setClipRect(clip);
    drawCallback(device, this);
    device->setClipRect(oldClip);
}

void USprite::show(UDrawDevice* device)
{
    // Shown already: saving again would take the sprite's own picture for the background.
    if (!device || shown)
        return;
    shown = true;
    saveUnder(device, frame, background, frame.getLeftTop());
    drawPicture(device);
}

void USprite::hide(UDrawDevice* device)
{
    if (!shown || !device)
        return;
    shown = false;
    restoreUnder(device, frame, background, frame.getLeftTop());
}

void USprite::moveTo(UDrawDevice* device, const UPoint& point)
{
    if (point == lastPoint)
        return;
    if ((flags & kFlickerFree) && shown && moveWithoutFlicker(device, point))
        return;
    if (shown) {
        hide(device);
        setPosition(point);
        show(device);
    } else {
        setPosition(point);
    }
}

bool USprite::moveWithoutFlicker(UDrawDevice* device, const UPoint& point)
{
    if (!device || !spareBackground)
        return false;
    URect next(frame);
    next.moveTo(UPoint(point.h - grabOffset.h, point.v - grabOffset.v));
    URect common;
    if (!frame.intersect(next, common) || common.isEmpty())
        return false;

    // The spare buffer takes the background of the new place: the part still under the sprite from the
    // old buffer, the newly covered parts from the device (they show no sprite yet).
    URect source(common);
    source.offset(-frame.left, -frame.top);
    URect destination(common);
    destination.offset(-next.left, -next.top);
    spareBackground->copyFromBitmap(background, source, destination, UBitmap::kPlainMode);
    URect parts[4];
    int32 count = splitAround(next, common, parts);
    for (int32 i = 0; i < count; ++i)
        saveUnder(device, parts[i], spareBackground, next.getLeftTop());

    // The parts the sprite leaves get their background back.
    count = splitAround(frame, common, parts);
    for (int32 i = 0; i < count; ++i)
        restoreUnder(device, parts[i], background, frame.getLeftTop());

    std::swap(background, spareBackground);
    frame = next;
    lastPoint = point;
    drawPicture(device);
    return true;
}
