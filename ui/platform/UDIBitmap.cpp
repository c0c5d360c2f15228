/*
 * Backs the bitmap with a DIB section and gives out pointers into its pixels, which exist only
 * once the handle has been made.
 */
#include "ui/platform/UDIBitmap.h"

#include <windows.h>

UDIBitmap::UDIBitmap(const UPoint& size, int32 depth) : UBitmap(size), depth(depth), bits(nullptr) {}

// Five pixels at 24 bits need 120 bits, rounded up to 128, so 16 bytes.
int32 UDIBitmap::getRowBytes() const { return ((size.h * depth + 31) / 32) * 4; }

HBITMAP UDIBitmap::createHandle()
{
    if (size.h <= 0 || size.v <= 0)
        return nullptr;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = size.h;
    info.bmiHeader.biHeight = size.v; // bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = WORD(depth);
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    HBITMAP made = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    bits = made ? static_cast<uint8*>(pixels) : nullptr;
    return made;
}

uint8* UDIBitmap::getBits()
{
    getHandle();
    // GDI batches its drawing, which must be finished before the pixels are touched directly.
    if (bits)
        GdiFlush();
    return bits;
}

uint8* UDIBitmap::getRowFromTop(int32 y)
{
    uint8* base = getBits();
    if (!base || y < 0 || y >= size.v)
        return nullptr;
    return base + (size.v - 1 - y) * getRowBytes();
}
