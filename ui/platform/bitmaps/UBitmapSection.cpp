/*
 * Passes drawing and copying on to the source bitmap, shifting just the rectangle that lies in
 * this bitmap by the section's top-left corner: the destination when copying in, the source when
 * drawing or copying out.
 */
#include "ui/platform/bitmaps/UBitmapSection.h"

UBitmapSection::UBitmapSection(UBitmap* source, const URect& section) : UDelegatedBitmap(source), section(section) {}

URect UBitmapSection::inSection(const URect& rect) const
{
    // With a section whose corner is (10, 20), the rectangle (0, 0, 5, 5) becomes (10, 20, 15,
    // 25).
    URect moved(rect);
    moved.offset(section.left, section.top);
    return moved;
}

void UBitmapSection::getBounds(URect& out) { out.set(0, 0, section.getWidth(), section.getHeight()); }

bool UBitmapSection::copyFromDevice(UPhysicalDrawDevice* device, const URect& source, const URect& destination,
                                    int32 mode)
{
    return target && target->copyFromDevice(device, source, inSection(destination), mode);
}

bool UBitmapSection::copyFromBitmap(UBitmap* from, const URect& source, const URect& destination, int32 mode)
{
    return target && target->copyFromBitmap(from, source, inSection(destination), mode);
}

UBitmap* UBitmapSection::copyRect(const URect& rect) { return target ? target->copyRect(inSection(rect)) : nullptr; }

bool UBitmapSection::draw(UPhysicalDrawDevice* device, const URect& source, const URect& destination, int32 mode)
{
    return target && target->draw(device, inSection(source), destination, mode);
}
