// A fixed rectangle of a source bitmap shown as a bitmap of its own, without copying pixels: sizes are
// the rectangle's, drawing and copying are moved into it, everything else is the source's.
#pragma once

#include "ui/platform/bitmaps/UDelegatedBitmap.h"
#include "ui/platform/drawing/URect.h"

class UBitmapSection : public UDelegatedBitmap
{
    CM_CLASS_UNREGISTERED(UBitmapSection, UDelegatedBitmap)
public:
    // The section is in the source's coordinates.
    UBitmapSection(UBitmap* source, const URect& section);
    // The same section of the same source.
    UBitmapSection(const UBitmapSection& other) : UDelegatedBitmap(other), section(other.section) {}
    ~UBitmapSection() {}

    const URect& getSection() const { return section; }

    // (0, 0, section width, section height).
    void getBounds(URect& out) override;
    int32 getWidth() override { return section.getWidth(); }
    int32 getHeight() override { return section.getHeight(); }
    // The destination moved into the section.
    bool copyFromDevice(UPhysicalDrawDevice* device, const URect& source, const URect& destination,
                        int32 mode) override;
    bool copyFromBitmap(UBitmap* from, const URect& source, const URect& destination, int32 mode) override;
    // The rectangle moved into the section.
    UBitmap* copyRect(const URect& rect) override;
    // The source rectangle moved into the section; false without source.
    bool draw(UPhysicalDrawDevice* device, const URect& source, const URect& destination, int32 mode) override;

private:
    URect inSection(const URect& rect) const;

    URect section;
};
