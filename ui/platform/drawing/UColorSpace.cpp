/*
 * Measures the screen and, on displays of up to 256 colours, builds the application palette from
 * the system's entries and points the named colours at it. Both constructors and displayChanged
 * end in setup, which expects that no palette is held at that point. One static pointer names the
 * space created last, and UColor reaches the palette through it. Without a palette the colour
 * functions answer -1 and the others null. remap8BitDib rewrites an 8-bit picture to this
 * palette's indexes.
 */
#include "ui/platform/drawing/UColorSpace.h"

#include "ui/platform/drawing/UColor.h"
#include "ui/platform/drawing/UPalette.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {
UColorSpace*& uColorSpaceCurrent()
{
    static UColorSpace* current = nullptr;
    return current;
}
} // namespace

UColorSpace::UColorSpace() : palette(nullptr), colorCount(0), bitsPerPixel(0)
{
    // Must be set before setup, because the mapping of the named colours finds this space through
    // getCurrent.
    uColorSpaceCurrent() = this;
    PALETTEENTRY entries[256];
    int32 count = 0, bits = 0, entryCount = 0;
    measureScreen(count, bits, entries, entryCount);
    setup(count, bits, entries, entryCount);
}

UColorSpace::UColorSpace(int32 count, int32 bits, const tagPALETTEENTRY* entries, int32 entryCount)
    : palette(nullptr), colorCount(0), bitsPerPixel(0)
{
    uColorSpaceCurrent() = this;
    setup(count, bits, entries, entryCount);
}

UColorSpace::~UColorSpace()
{
    if (palette)
        UColor::restoreNamedColors();
    deletePalette();
    // A space created later may have taken the place, and then its pointer must stay.
    if (uColorSpaceCurrent() == this)
        uColorSpaceCurrent() = nullptr;
}

UColorSpace* UColorSpace::getCurrent() { return uColorSpaceCurrent(); }

bool UColorSpace::isPaletteDisplay()
{
    UColorSpace* space = getCurrent();
    // Read as unsigned, a count of -1 is a huge number and so fails the test.
    return space && space->palette && uint32(space->colorCount) < 257;
}

void UColorSpace::measureScreen(int32& count, int32& bits, tagPALETTEENTRY* entries, int32& entryCount)
{
    count = -1;
    bits = 32;
    entryCount = 0;
    HDC dc = GetDC(nullptr);
    if (!dc)
        return;
    if (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) {
        count = GetDeviceCaps(dc, SIZEPALETTE);
        bits = GetDeviceCaps(dc, BITSPIXEL);
        if (uint32(count) <= 256)
            entryCount = int32(GetSystemPaletteEntries(dc, 0, 256, entries));
    } else {
        bits = GetDeviceCaps(dc, BITSPIXEL);
        // 16 bits give 65536 colours. At 32 bits the shift would not fit an int32, so -1 is used
        // instead.
        count = bits < 32 ? (1 << bits) : -1;
    }
    ReleaseDC(nullptr, dc);
}

void UColorSpace::setup(int32 count, int32 bits, const tagPALETTEENTRY* entries, int32 entryCount)
{
    colorCount = count;
    bitsPerPixel = bits;
    // Displays of 0 to 256 colours (the count read as unsigned) work with the application palette.
    if (uint32(count) > 256 || !entries || entryCount <= 0)
        return;
    if (entryCount > 256)
        entryCount = 256;
    palette = new UPalette(256);
    for (int32 i = 0; i < entryCount; ++i) {
        // Red in the third byte, as every palette colour keeps it.
        uint32 color = paletteColor(entries[i].peRed, entries[i].peGreen, entries[i].peBlue);
        // The first and last ten entries, where Windows keeps its static colours, start with one
        // use and the others with none.
        palette->setEntry(color, i, (i < 10 || i > 245) ? 1 : 0);
    }
    palette->realize();
    UColor::mapNamedColorsToPalette();
}

HPALETTE UColorSpace::getPaletteHandle() const { return palette ? palette->getHandle() : nullptr; }

int32 UColorSpace::allocateColor(uint32 color) { return palette ? palette->allocateColor(color) : -1; }

int32 UColorSpace::releaseColor(uint32 color) { return palette ? palette->releaseColor(color) : -1; }

int32 UColorSpace::getNearestIndex(uint32 colorRef) const
{
    HPALETTE handle = getPaletteHandle();
    if (!handle)
        return -1;
    // The mask removes the type bits, so the value is matched as plain RGB. Red is the lowest byte
    // here, unlike in the colours given to allocateColor.
    UINT index = GetNearestPaletteIndex(handle, colorRef & 0x00FFFFFF);
    return index == CLR_INVALID ? -1 : int32(index);
}

void* UColorSpace::remap8BitDib(const void* packedDib, uint32 size)
{
    if (!palette || !packedDib || size < sizeof(BITMAPINFOHEADER))
        return nullptr;
    BITMAPINFOHEADER header;
    memcpy(&header, packedDib, sizeof(header));
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biSize > size || header.biBitCount != 8 ||
        header.biCompression != BI_RGB || header.biClrUsed > 256)
        return nullptr;
    uint32 colors = header.biClrUsed ? header.biClrUsed : 256;
    uint32 tableEnd = header.biSize + colors * 4;
    if (tableEnd > size)
        return nullptr;
    // The pixel count: the image size field, else whole rows; never more than the block holds.
    uint32 pixelCount = header.biSizeImage;
    if (pixelCount == 0 && header.biWidth > 0 && header.biHeight != 0) {
        uint64 rows = uint64(header.biHeight < 0 ? -int64(header.biHeight) : header.biHeight);
        // Rows are padded to 4 bytes: a width of 10 gives 12 bytes, and 5 rows give 60. The 64-bit
        // sum and the cap keep a huge picture from wrapping to a small count; a capped count then
        // fails the next test.
        uint64 bytes = ((uint64(header.biWidth) * 8 + 31) / 32) * 4 * rows;
        pixelCount = bytes > size ? size : uint32(bytes);
    }
    if (pixelCount > size - tableEnd)
        return nullptr;
    const uint8* base = static_cast<const uint8*>(packedDib);
    const uint8* table = base + header.biSize;
    const uint8* pixels = base + tableEnd;

    int32 map[256];
    bool mapped[256] = {};
    for (int32& m : map)
        m = 0;
    for (uint32 i = 0; i < pixelCount; ++i) {
        uint8 index = pixels[i];
        // A table colour is looked up at its first pixel only, so an index found in the palette
        // adds one use however many pixels have it. Pixel values beyond the table keep map value
        // 0.
        if (mapped[index] || index >= colors)
            continue;
        mapped[index] = true;
        const uint8* quad = table + index * 4;
        uint32 color = paletteColor(quad[2], quad[1], quad[0]);
        int32 exact = palette->findEntry(color);
        if (exact >= 0) {
            palette->retain(exact);
            map[index] = exact;
        } else {
            map[index] = palette->allocateColor(color);
        }
    }

    int32 count = palette->getCount();
    size_t outSize = sizeof(BITMAPINFOHEADER) + size_t(count) * 4 + pixelCount;
    uint8* out = static_cast<uint8*>(calloc(1, outSize));
    if (!out)
        return nullptr;
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biClrUsed = DWORD(count);
    memcpy(out, &header, sizeof(header));
    // The table has room for 4 bytes per entry but holds 2-byte indexes counting up from 0. With
    // 256 entries they fill 512 of 1024 bytes, and calloc leaves the rest zero.
    WORD* indexes = reinterpret_cast<WORD*>(out + sizeof(header));
    for (int32 i = 0; i < count; ++i)
        indexes[i] = WORD(i);
    uint8* outPixels = out + sizeof(header) + size_t(count) * 4;
    for (uint32 i = 0; i < pixelCount; ++i)
        outPixels[i] = uint8(map[pixels[i]]);
    // The caller owns the block, which comes from calloc and must be given back with free.
    return out;
}

void UColorSpace::deletePalette()
{
    if (palette)
        palette->decRef();
    palette = nullptr;
}

void UColorSpace::displayChanged()
{
    // The names go back to RGB first, because setup maps them again only when it builds a palette;
    // otherwise they would keep indexes into the deleted one.
    UColor::restoreNamedColors();
    deletePalette();
    PALETTEENTRY entries[256];
    int32 count = 0, bits = 0, entryCount = 0;
    measureScreen(count, bits, entries, entryCount);
    setup(count, bits, entries, entryCount);
}
