/*
 * Measures how many colours the screen shows and, when that count read as unsigned is at most 256
 * and system entries were given, builds a logical palette from them. Both constructors register
 * the object before setup runs, so code called from setup already reaches it through getCurrent.
 * Named colours are mapped after a palette is made and restored before it is deleted.
 */
#include "ui/platform/UColorSpace.h"

#include "ui/platform/UColor.h"

#include <windows.h>

#include <vector>

namespace {
UColorSpace*& uColorSpaceCurrent()
{
    static UColorSpace* current = nullptr;
    return current;
}
} // namespace

UColorSpace::UColorSpace() : palette(nullptr), colorCount(0), bitsPerPixel(0)
{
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
    // A newer instance may have registered itself since, and its registration must survive the end
    // of this one.
    if (uColorSpaceCurrent() == this)
        uColorSpaceCurrent() = nullptr;
}

UColorSpace* UColorSpace::getCurrent() { return uColorSpaceCurrent(); }

// The entries buffer needs room for 256 entries. Without a screen device context the answer is -1
// colours at 32 bits, which setup takes as a display without palette.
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
        // 16 bits give 65536 colours. At 32 bits the shift would leave the range of int32, so -1
        // stands in, which read as unsigned is far above 256.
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
    std::vector<char> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * size_t(entryCount));
    LOGPALETTE* log = reinterpret_cast<LOGPALETTE*>(block.data());
    log->palVersion = 0x300;
    log->palNumEntries = WORD(entryCount);
    for (int32 i = 0; i < entryCount; ++i) {
        log->palPalEntry[i] = entries[i];
        // The first and last ten entries of a 256-entry system palette are Windows' static colours
        // and may be matched as usual; the flag gives the others slots of their own.
        log->palPalEntry[i].peFlags = (i >= 10 && i <= 245) ? PC_NOCOLLAPSE : 0;
    }
    palette = CreatePalette(log);
    if (palette)
        UColor::mapNamedColorsToPalette();
}

int32 UColorSpace::getNearestIndex(uint32 colorRef) const
{
    if (!palette)
        return -1;
    // The high byte of a colour value can mark it as a palette index or palette-relative colour,
    // so it is cleared to leave plain RGB.
    UINT index = GetNearestPaletteIndex(palette, colorRef & 0x00FFFFFF);
    return index == CLR_INVALID ? -1 : int32(index);
}

void UColorSpace::deletePalette()
{
    if (palette)
        DeleteObject(palette);
    palette = nullptr;
}

void UColorSpace::displayChanged()
{
    UColor::restoreNamedColors();
    deletePalette();
    PALETTEENTRY entries[256];
    int32 count = 0, bits = 0, entryCount = 0;
    measureScreen(count, bits, entries, entryCount);
    setup(count, bits, entries, entryCount);
}
