/*
 * Tests the palettes behind indexed colours: UPalette with use counts and a GDI palette,
 * URgbPalette where a colour is its own index, and UDibPalette as a bare table. UColorSpace ties
 * them to a display, building the application palette from given system entries and translating
 * 8-bit DIBs into its indexes. Colours are 0xRRGGBB numbers, while PALETTEENTRY has named channels
 * and DIB tables hold blue first, so several checks exist to catch swapped channels. Allocation
 * changes use counts, so the order of calls within a test matters.
 */
#include "core/CmRef.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/drawing/UColorSpace.h"
#include "ui/platform/drawing/UDibPalette.h"
#include "ui/platform/drawing/UPalette.h"
#include "ui/platform/drawing/URgbPalette.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace palettetest {

// A system palette of distinct entries: entry i is (i, 255 - i, i / 2) as red, green, blue.
std::vector<PALETTEENTRY> systemPalette()
{
    std::vector<PALETTEENTRY> entries(256);
    for (int i = 0; i < 256; ++i)
        entries[size_t(i)] = PALETTEENTRY{BYTE(i), BYTE(255 - i), BYTE(i / 2), 0};
    return entries;
}

// Reads back from GDI, so the checks see what the handle really holds and not the palette object's
// own table.
PALETTEENTRY gdiEntry(HPALETTE palette, int32 index)
{
    PALETTEENTRY entry = {};
    GetPaletteEntries(palette, UINT(index), 1, &entry);
    return entry;
}

} // namespace palettetest

using namespace palettetest;

TEST(UPalette, StartsWhiteWithEntryOneBlackAndUnused)
{
    auto palette = CmRef<UPalette>::adopt(new UPalette(4));
    EXPECT_EQ(palette->getCount(), 4);
    // The unset white has its top byte filled too, so it differs from the plain colour 0xFFFFFF.
    EXPECT_EQ(palette->getEntry(0), 0xFFFFFFFFu);
    EXPECT_EQ(palette->getEntry(1), 0u);
    EXPECT_EQ(palette->getEntry(3), 0xFFFFFFFFu);
    // One past the last entry reads as 0 instead of failing.
    EXPECT_EQ(palette->getEntry(4), 0u);
    // Entry 1 is black from the start, yet nobody has taken it.
    EXPECT_EQ(palette->getUsedCount(), 0);
    EXPECT_FALSE(palette->isChanged());
    ASSERT_NE(palette->getHandle(), nullptr);
}

// Allocation takes an exact entry, else the first free one, else the nearest in use.
TEST(UPalette, AllocatesExactFreeThenNearest)
{
    auto palette = CmRef<UPalette>::adopt(new UPalette(3));
    EXPECT_EQ(palette->allocateColor(0x000000), 1); // entry 1 is black already
    EXPECT_EQ(palette->getUsage(1), 1);
    // No entry matches, so the first one without uses, entry 0, takes the colour.
    EXPECT_EQ(palette->allocateColor(0x102030), 0); // first unused
    EXPECT_EQ(palette->allocateColor(0xF0F0F0), 2);
    EXPECT_EQ(palette->getUsedCount(), 3);
    EXPECT_TRUE(palette->isChanged());
    // Full: nearest by the sum of channel differences, no use added.
    EXPECT_EQ(palette->allocateColor(0x152535), 0);
    EXPECT_EQ(palette->getUsage(0), 1);
    EXPECT_EQ(palette->allocateColor(0xE0E0E0), 2);
    EXPECT_EQ(palette->allocateColor(0x0A0A0A), 1);
    // 0x081018 lies 48 from both entries 0 and 1: a tie goes to the first entry.
    EXPECT_EQ(palette->allocateColor(0x081018), 0);
    // Now entry 1 is nearer: 8 + 16 + 22 = 46 against 8 + 16 + 26 = 50 for entry 0.
    EXPECT_EQ(palette->allocateColor(0x081016), 1);

    EXPECT_EQ(palette->releaseColor(0x102030), 0);
    EXPECT_EQ(palette->release(0), 0); // stays at 0
    // With its uses gone, entry 0 is free again and its old colour is overwritten.
    EXPECT_EQ(palette->allocateColor(0x445566), 0);
    EXPECT_EQ(palette->getEntry(0), 0x445566u);
}

TEST(UPalette, RealizeWritesChangesToTheGdiPalette)
{
    auto palette = CmRef<UPalette>::adopt(new UPalette(16));
    // Fetched before the change, so the later call has to update an existing GDI palette.
    HPALETTE handle = palette->getHandle();
    // The order here is colour, index, uses; UDibPalette::setEntry takes the index first.
    palette->setEntry(0x123456, 12, 2);
    EXPECT_TRUE(palette->isChanged());
    EXPECT_EQ(palette->getHandle(), handle); // the same GDI palette, brought up to date
    PALETTEENTRY e = gdiEntry(handle, 12);
    EXPECT_EQ(e.peRed, 0x12);
    EXPECT_EQ(e.peGreen, 0x34);
    EXPECT_EQ(e.peBlue, 0x56);

    UPalette copy(*palette);
    // Colours and uses are copied but the GDI palette is not. The copy counts as changed and makes
    // its own handle when asked.
    EXPECT_TRUE(copy.isChanged());
    EXPECT_EQ(copy.getEntry(12), 0x123456u);
    EXPECT_EQ(copy.getUsage(12), 2);
    ASSERT_NE(copy.getHandle(), nullptr);
    EXPECT_NE(copy.getHandle(), handle);
    copy.decRef();
}

TEST(URgbPalette, EveryColourIsItsOwnIndex)
{
    auto palette = CmRef<URgbPalette>::adopt(new URgbPalette);
    // 2 to the power of 24, one index for each 24-bit colour.
    EXPECT_EQ(palette->getCount(), 0x1000000);
    EXPECT_EQ(palette->allocateColor(0xABCDEF), 0xABCDEF);
    EXPECT_EQ(palette->findEntry(0x010203), 0x010203);
    EXPECT_EQ(palette->getEntry(0x445566), 0x445566u);
    // No uses are counted here: a colour that was never allocated still reports 1.
    EXPECT_EQ(palette->releaseColor(5), 1);
    EXPECT_EQ(palette->getHandle(), nullptr);
    UColor c;
    EXPECT_TRUE(palette->getColor(0xFF8000, c));
    EXPECT_EQ(c.getRGB(), 0xFF8000u);
}

TEST(UDibPalette, HoldsATableWithoutUses)
{
    auto palette = CmRef<UDibPalette>::adopt(new UDibPalette(2));
    palette->setEntry(1, 0x00FF00);
    palette->setEntry(2, 0x0000FF); // outside: ignored
    EXPECT_EQ(palette->getEntry(0), 0u);
    EXPECT_EQ(palette->getEntry(1), 0x00FF00u);
    EXPECT_EQ(palette->getEntry(2), 0u);
    EXPECT_EQ(palette->findEntry(0x00FF00), 1);
    EXPECT_EQ(palette->findEntry(0x0000FF), -1);
    // Even a colour that is in the table cannot be allocated, since no uses are kept; findEntry is
    // the way to look one up.
    EXPECT_EQ(palette->allocateColor(0x00FF00), -1);
    UColor c;
    EXPECT_TRUE(palette->getColor(1, c));
    EXPECT_EQ(c.getRGB(), 0x00FF00u);
    EXPECT_FALSE(palette->getColor(2, c));
    UDibPalette copy(*palette);
    EXPECT_EQ(copy.getEntry(1), 0x00FF00u);
    copy.decRef();
}

// The application palette takes the system palette with red in the third byte of each colour, and
// the static entries (0-9, 246-255) in use.
TEST(UColorSpace, ApplicationPaletteCopiesTheSystemPalette)
{
    std::vector<PALETTEENTRY> entries = systemPalette();
    UColorSpace space(256, 8, entries.data(), 256);
    // This is static, so it reports on the space just built; the true-colour test below expects
    // the opposite after building its own.
    EXPECT_TRUE(UColorSpace::isPaletteDisplay());
    UPalette* palette = space.getPalette();
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->getEntry(200), 0xC83764u); // red 200, green 55, blue 100
    // Red 3, green 255 - 3 = 252, blue 3 / 2 = 1.
    EXPECT_EQ(palette->getEntry(3), 0x03FC01u);
    // Ten entries at each end.
    EXPECT_EQ(palette->getUsedCount(), 20);
    for (int32 i : {0, 9, 246, 255})
        EXPECT_EQ(palette->getUsage(i), 1) << i;
    for (int32 i : {10, 128, 245})
        EXPECT_EQ(palette->getUsage(i), 0) << i;
    PALETTEENTRY e = gdiEntry(space.getPaletteHandle(), 200);
    EXPECT_EQ(e.peRed, 200);
    EXPECT_EQ(e.peBlue, 100);
    // Entries 0 to 9 are in use and no entry has this colour, so the first free one is 10.
    EXPECT_EQ(space.allocateColor(0x0A0B0C), 10);
}

TEST(UColorSpace, TrueColourDisplayHasNoPaletteAndRemapsNothing)
{
    UColorSpace space(-1, 32, nullptr, 0);
    EXPECT_FALSE(UColorSpace::isPaletteDisplay());
    EXPECT_EQ(space.getPalette(), nullptr);
    // -1 stands for no index, as there is no palette to allocate from.
    EXPECT_EQ(space.allocateColor(0x123456), -1);
    uint8 dib[sizeof(BITMAPINFOHEADER) + 1024 + 4] = {};
    EXPECT_EQ(space.remap8BitDib(dib, sizeof(dib)), nullptr);
}

// An 8-bit DIB's colour indexes become palette indexes: exact entries are taken, others allocated.
TEST(UColorSpace, Remaps8BitDibToThePalette)
{
    std::vector<PALETTEENTRY> entries = systemPalette();
    UColorSpace space(256, 8, entries.data(), 256);
    const uint32 colors = 3;
    // Header, three table entries of 4 bytes and 8 pixels: 40 + 12 + 8 = 60 bytes.
    std::vector<uint8> dib(sizeof(BITMAPINFOHEADER) + colors * 4 + 8);
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof(header);
    header.biWidth = 4;
    header.biHeight = 2;
    header.biPlanes = 1;
    header.biBitCount = 8;
    header.biClrUsed = colors;
    header.biSizeImage = 8;
    memcpy(dib.data(), &header, sizeof(header));
    uint8* table = dib.data() + sizeof(header);
    // The first colour equals system entry 200 and the second, 0x112233, matches none. So index 0
    // becomes 200 and index 1 the first free entry, 10.
    const uint8 quads[3][4] = {{100, 55, 200, 0}, {0x33, 0x22, 0x11, 0}, {9, 9, 9, 0}}; // b, g, r
    memcpy(table, quads, sizeof(quads));
    const uint8 pixels[8] = {0, 1, 1, 0, 1, 0, 0, 1}; // index 2 never occurs
    memcpy(table + colors * 4, pixels, 8);

    void* remapped = space.remap8BitDib(dib.data(), uint32(dib.size()));
    ASSERT_NE(remapped, nullptr);
    const BITMAPINFOHEADER* out = static_cast<const BITMAPINFOHEADER*>(remapped);
    EXPECT_EQ(out->biClrUsed, 256u);
    // The result has a table of WORD palette indexes in place of colours, here entry i holding i,
    // the form GDI reads with DIB_PAL_COLORS.
    const WORD* indexes = reinterpret_cast<const WORD*>(out + 1);
    EXPECT_EQ(indexes[0], 0);
    EXPECT_EQ(indexes[77], 77);
    // The 256 WORDs fill just 512 bytes, but the pixels still start after room for 256 four-byte
    // entries.
    const uint8* outPixels = reinterpret_cast<const uint8*>(out + 1) + 256 * 4;
    const uint8 expected[8] = {200, 10, 10, 200, 10, 200, 200, 10};
    EXPECT_EQ(memcmp(outPixels, expected, 8), 0);
    // One use for the whole DIB, although index 0 occurs in four pixels.
    EXPECT_EQ(space.getPalette()->getUsage(200), 1);
    EXPECT_EQ(space.getPalette()->getEntry(10), 0x112233u);
    EXPECT_EQ(space.getPalette()->findEntry(0x090909), -1); // unused index not allocated
    // The returned block is the caller's, to be released with free.
    free(remapped);

    // Blocks that are not a whole 8-bit DIB are refused.
    EXPECT_EQ(space.remap8BitDib(dib.data(), uint32(dib.size() - 1)), nullptr);
    header.biBitCount = 4;
    memcpy(dib.data(), &header, sizeof(header));
    EXPECT_EQ(space.remap8BitDib(dib.data(), uint32(dib.size())), nullptr);
    // The depth is made valid again, so the refusal below comes from the count alone: 300 is more
    // than the 256 colours 8 bits can index.
    header.biBitCount = 8;
    header.biClrUsed = 300;
    memcpy(dib.data(), &header, sizeof(header));
    EXPECT_EQ(space.remap8BitDib(dib.data(), uint32(dib.size())), nullptr);
}
