#include "ui/views/display/UImage.h"

#include "core/FMessage.h"
#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/bitmaps/UResourceBitmap.h"

UImage::UImage() : bitmaps(5, 5) { bitmaps.setOwnership(CmContainer::kSharesElements); }

UImage::UImage(const URect& requested, UBitmap* picture) : UView(requested), bitmaps(5, 5)
{
    bitmaps.setOwnership(CmContainer::kSharesElements);
    if (!picture)
        return;
    if (frame.getWidth() <= 0 || frame.getHeight() <= 0) {
        frame.right = frame.left + picture->getWidth();
        frame.bottom = frame.top + picture->getHeight();
        UView::syncSize();
    }
    bitmaps.add(picture);
    bitmap = picture;
}

UImage::UImage(const URect& requested, int32 firstId, int16 count, HINSTANCE__* module)
    : UView(requested), bitmaps(5, 5)
{
    bitmaps.setOwnership(CmContainer::kSharesElements);
    for (int32 i = 0; i < count; ++i)
        addBitmapResource(firstId + i, module);
}

UImage::UImage(const UImage& other)
    : UView(other), bitmaps(5, 5), eventTarget(other.eventTarget), drawMode(other.drawMode)
{
    bitmaps.setOwnership(CmContainer::kSharesElements);
    for (int32 i = 0; i < other.bitmaps.getCount(); ++i)
        bitmaps.add(other.bitmaps.at(i));
    bitmap = other.bitmap;
}

UImage::~UImage() { bitmaps.removeAll(); }

bool UImage::addBitmap(UBitmap* picture)
{
    if (!picture)
        return true;
    bitmaps.add(picture);
    if (!bitmap) {
        bitmap = static_cast<UBitmap*>(bitmaps.at(0));
        invalidate();
    }
    return true;
}

bool UImage::addBitmapResource(int32 id, HINSTANCE__* module)
{
    auto resource = new UBitmapResource(id, module);
    addBitmap(resource);
    resource->decRef();
    return true;
}

bool UImage::setBitmap(UBitmap* picture)
{
    if (bitmap) {
        int32 index = bitmaps.findIdentical(bitmap);
        bitmap = nullptr;
        if (index >= 0)
            bitmaps.removeAt(index);
    }
    if (picture) {
        bitmaps.add(picture);
        bitmap = picture;
    }
    invalidate();
    return true;
}

void UImage::selectBitmap(int16 index)
{
    if (index < 0 || index >= bitmaps.getCount())
        return;
    UBitmap* chosen = static_cast<UBitmap*>(bitmaps.at(index));
    if (chosen == bitmap)
        return;
    bitmap = chosen;
    invalidate();
}

bool UImage::drawBackground(const URect& updateRect)
{
    if (!bitmap)
        return false;
    UDrawPort port(this);
    URect area(0, 0, bitmap->getWidth(), bitmap->getHeight());
    if (area.bound(updateRect))
        port.drawBitmapRect(bitmap, area, area, drawMode);
    return true;
}

void UImage::tellTarget(const char* name, const UPoint& where)
{
    if (!eventTarget)
        return;
    FMessage message(name);
    message.setObject("Where", new UPoint(where), true);
    message.setObject("View", this, false);
    eventTarget->handleMessage(message);
}

bool UImage::onMouseDown(const UPoint& where)
{
    tellTarget("MouseDown", where);
    return UView::onMouseDown(where);
}

bool UImage::onMouseUp(const UPoint& where)
{
    tellTarget("MouseUp", where);
    return UView::onMouseUp(where);
}

bool UImage::onMouseMove(const UPoint& where)
{
    tellTarget("MouseMove", where);
    return UView::onMouseMove(where);
}

bool UImage::onMouseEnter(const UPoint&) { return eventTarget != nullptr; }
