/*
 * Checks how a bitmap font finds, measures, scales and places its glyphs. Each test cuts a font
 * from a generated sheet whose colours encode the pixel's own position, and the drawing tests put
 * it on a white canvas and read the pixels back. No sheet pixel is white, because blue is always
 * 0x80, so the inked bounds equal the full cells drawn and a single pixel's colour tells which
 * sheet pixel it came from.
 */
#include "DrawTestSupport.h"

#include "core/CmRef.h"
#include "ui/platform/UBitmapFont.h"

#include <gtest/gtest.h>

using drawtest::Canvas;
using drawtest::patternBitmap;
using drawtest::placeColor;

namespace bitmapfonttest {

// A sheet of 16 columns and 6 rows of 4 x 6 cells: the 95 printable characters.
CmRef<UBitmapFont> standardFont()
{
    // 64 / 16 columns gives cells 4 wide; 95 characters need 6 rows, and 36 / 6 makes them 6 high.
    auto sheet = patternBitmap(64, 36, placeColor);
    return CmRef<UBitmapFont>::adopt(UBitmapFont::create(sheet.get(), "standard", 16, 0));
}

} // namespace bitmapfonttest

using namespace bitmapfonttest;

TEST(UBitmapFont, CharacterSetsPlaceTheCells)
{
    CmRef<UBitmapFont> font = standardFont();
    EXPECT_EQ(font->getCellWidth(), 4);
    EXPECT_EQ(font->getCellHeight(), 6);
    // Positions count from the space: 65 - 32 = 33, which is 2 * 16 + 1.
    EXPECT_EQ(font->getPosition('A'), 33);
    EXPECT_EQ(font->getGlyphRect('A'), URect(4, 12, 8, 18)); // row 2, column 1
    EXPECT_EQ(font->getPosition(0x7F), UBitmapFont::kNoCell);

    auto sheet = patternBitmap(30, 10, placeColor);
    struct Case
    {
        const char* set;
        uint8 character;
        uint16 position;
    } cases[] = {
        {"capitals", 'C', 2}, {"capitals", 'a', UBitmapFont::kNoCell}, {"xyzx", 'x', 3}, {"xyzx", 'z', 2},
        {"extended", 0xFB, 215}, {"extended", 0xC4, 163}, {"extended", '~', 94},
    };
    // In "xyzx" the later of the two x cells wins, and "capitals" does not fold 'a' to 'A'.
    for (const Case& c : cases) {
        auto font2 = CmRef<UBitmapFont>::adopt(UBitmapFont::create(sheet.get(), c.set, 10, 0));
        EXPECT_EQ(font2->getPosition(c.character), c.position) << c.set << " " << int(c.character);
    }
}

TEST(UBitmapFont, GlyphsDrawFromTheSheetAndMissingOnesAdvance)
{
    CmRef<UBitmapFont> font = standardFont();
    Canvas canvas(40, 20);
    // The literal is split because "\x01A" would be read as the single character 0x1A. The missing
    // character moves the pen one cell, from 2 to 6.
    font->drawString("\x01" "A", canvas.device.get(), UPoint(2, 3), 0);
    EXPECT_EQ(canvas.inked(), URect(6, 3, 10, 9));
    EXPECT_EQ(canvas.pixel(6, 3), placeColor(4, 12));
    EXPECT_EQ(canvas.pixel(9, 8), placeColor(7, 17));
    EXPECT_EQ(font->getStringWidth("AB"), 8);

    // A's width of 2 plus B's 4 gives 6; the factor then halves B's 4 to 2.
    font->setCharWidth('A', 2);
    EXPECT_EQ(font->getStringWidth("AB"), 6);
    font->setCharWidthFactor('B', 0.5f);
    EXPECT_EQ(font->getCharWidth('B'), 2);
}

// Twice the cell height draws every glyph twice as wide and high.
TEST(UBitmapFont, SetHeightScalesTheGlyphs)
{
    CmRef<UBitmapFont> font = standardFont();
    font->setHeight(12);
    EXPECT_EQ(font->getDrawnWidth(), 8);
    EXPECT_EQ(font->getFontHeight(), 12);
    EXPECT_EQ(font->getStringWidth("AA"), 16);
    Canvas canvas(40, 20);
    font->drawString("A", canvas.device.get(), UPoint(0, 0), 0);
    EXPECT_EQ(canvas.inked(), URect(0, 0, 8, 12));
}

TEST(UBitmapFont, AlignmentInTheBox)
{
    CmRef<UBitmapFont> font = standardFont();
    struct Case
    {
        int32 flags, margin;
        URect inked;
    } cases[] = {
        {0x22, 2, URect(32, 24, 40, 30)}, // right edge 2 inside, bottom on the bottom
        {0x11, 3, URect(5, 2, 13, 8)},    // left with margin 3, top
        {0x00, 0, URect(18, 13, 26, 19)}, // centred both ways
    };
    // "AB" measures 8 x 6 in a 40 x 28 box, so centring starts at 2 + (40 - 8) / 2 = 18 and 2 +
    // (28 - 6) / 2 = 13. A new canvas for each case keeps earlier ink out of the bounds.
    for (const Case& c : cases) {
        Canvas canvas(48, 40);
        font->drawText("AB", canvas.device.get(), URect(2, 2, 42, 30), c.flags, c.margin, 0);
        EXPECT_EQ(canvas.inked(), c.inked) << c.flags;
    }
}
