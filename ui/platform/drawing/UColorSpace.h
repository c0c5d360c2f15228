// What the display can show: its number of colours and, on displays of at most 256 colours, the
// application palette that named colours and pictures are matched against. One instance per process,
// made by the UI controller; it is the current colour space while it exists.
#pragma once

#include "core/CmObject.h"

struct HPALETTE__;
struct tagPALETTEENTRY;
class UPalette;

class UColorSpace : public CmObject
{
    CM_CLASS_UNREGISTERED(UColorSpace, CmObject)
public:
    // Measures the screen.
    UColorSpace();
    // A display of the given measurements: its colour count (the palette size on palette displays,
    // else 2 to the bits per pixel, -1 at 32 bits and more), its bits per pixel, and for a palette
    // display its system palette entries.
    UColorSpace(int32 colorCount, int32 bitsPerPixel, const tagPALETTEENTRY* systemPalette, int32 entryCount);
    ~UColorSpace();

    static UColorSpace* getCurrent();
    // True when the current colour space works with a palette (a display of 0 to 256 colours).
    static bool isPaletteDisplay();

    int32 getColorCount() const { return colorCount; }
    int32 getBitsPerPixel() const { return bitsPerPixel; }
    // The application palette: the system palette with its 20 static entries in use, then the colours
    // handed out. Null on displays of more than 256 colours.
    UPalette* getPalette() const { return palette; }
    bool hasPalette() const { return palette != nullptr; }
    HPALETTE__* getPaletteHandle() const;
    // Forwarded to the palette; -1 without one.
    int32 allocateColor(uint32 color);
    int32 releaseColor(uint32 color);
    // The palette index nearest to a Win32 colour value; -1 without palette.
    int32 getNearestIndex(uint32 colorRef) const;

    // A packed 8-bit DIB (header, colour table, pixels) of size bytes, remapped to the application palette:
    // a new block (free it with free) of the header with the palette's colour count, a table of 16-bit
    // palette indexes 0, 1, 2, ... in one 32-bit slot per palette entry, and the pixels rewritten to
    // palette indexes. Null without palette, or for a block that is not a whole 8-bit DIB.
    void* remap8BitDib(const void* packedDib, uint32 size);

    // The display changed: the palette is deleted, the display measured again and the palette rebuilt.
    void displayChanged();

private:
    UColorSpace(const UColorSpace&) = delete;

    void measureScreen(int32& count, int32& bits, tagPALETTEENTRY* entries, int32& entryCount);
    void setup(int32 count, int32 bits, const tagPALETTEENTRY* entries, int32 entryCount);
    void deletePalette();

    UPalette* palette;
    int32 colorCount;
    int32 bitsPerPixel;
};
