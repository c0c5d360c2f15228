// What the display can show: its number of colours and, on displays of at most 256 colours, the
// application palette that named colours and pictures are matched against. One instance per process,
// made by the UI controller; it is the current colour space while it exists.
#pragma once

#include "core/CmObject.h"

struct HPALETTE__;
struct tagPALETTEENTRY;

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

    int32 getColorCount() const { return colorCount; }
    int32 getBitsPerPixel() const { return bitsPerPixel; }
    // True when the display works with a palette of at most 256 colours.
    bool hasPalette() const { return palette != nullptr; }
    HPALETTE__* getPaletteHandle() const { return palette; }
    // The palette index nearest to a Win32 colour value; -1 without palette.
    int32 getNearestIndex(uint32 colorRef) const;

    // The display changed: the palette is deleted, the display measured again and the palette rebuilt.
    void displayChanged();

private:
    UColorSpace(const UColorSpace&) = delete;

    void measureScreen(int32& count, int32& bits, tagPALETTEENTRY* entries, int32& entryCount);
    void setup(int32 count, int32 bits, const tagPALETTEENTRY* entries, int32 entryCount);
    void deletePalette();

    HPALETTE__* palette;
    int32 colorCount;
    int32 bitsPerPixel;
};
