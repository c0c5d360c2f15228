#include "ui/platform/tests/DrawTestSupport.h"

#include "core/CmRef.h"
#include "ui/platform/bitmaps/UBitmapFont.h"

#include <gtest/gtest.h>

using drawtest::Canvas;
using drawtest::patternBitmap;
using drawtest::placeColor;

namespace bitmapfonttest {

// A sheet of 16 columns and 6 rows of 4 x 6 cells: the 95 printable characters.
CmRef<UBitmapFont> standardFont()
{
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
    for (const Case& c : cases) {
        auto font2 = CmRef<UBitmapFont>::adopt(UBitmapFont::create(sheet.get(), c.set, 10, 0));
        EXPECT_EQ(font2->getPosition(c.character), c.position) << c.set << " " << int(c.character);
    }
}

TEST(UBitmapFont, GlyphsDrawFromTheSheetAndMissingOnesAdvance)
{
    CmRef<UBitmapFont> font = standardFont();
    Canvas canvas(40, 20);
    font->drawString("\x01" "A", canvas.device.get(), UPoint(2, 3), 0);
    EXPECT_EQ(canvas.inked(), URect(6, 3, 10, 9));
    EXPECT_EQ(canvas.pixel(6, 3), placeColor(4, 12));
    EXPECT_EQ(canvas.pixel(9, 8), placeColor(7, 17));
    EXPECT_EQ(font->getStringWidth("AB"), 8);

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
    for (const Case& c : cases) {
        Canvas canvas(48, 40);
        font->drawText("AB", canvas.device.get(), URect(2, 2, 42, 30), c.flags, c.margin, 0);
        EXPECT_EQ(canvas.inked(), c.inked) << c.flags;
    }
}

// Wrapped text breaks where the glyphs, not a system font, run out of room: at 16 pixels a character
// only one word fits a line of 40, and the lines stand one drawn height (plus the layout's gap) apart.
TEST(UBitmapFont, WrappingMeasuresWithTheGlyphs)
{
    CmRef<UBitmapFont> font = standardFont();
    font->setHeight(24); // 16 x 24 glyphs
    struct Case
    {
        int32 flags;
        URect inked;
    } cases[] = {
        {UBitmapFont::kWrap | 1, URect(3, 2, 35, 76)},  // left, one pixel in; three lines of 25
        {UBitmapFont::kWrap | 2, URect(9, 2, 41, 76)},  // right, one pixel in
        {UBitmapFont::kWrap | 0x20 | 1, URect(3, 15, 35, 89)}, // from the bottom
    };
    for (const Case& c : cases) {
        Canvas canvas(60, 100);
        font->drawText("AB CD EF", canvas.device.get(), URect(2, 2, 42, 90), c.flags, 0, 0);
        EXPECT_EQ(canvas.inked(), c.inked) << c.flags;
    }
    // The second line starts with "C" (row 2, column 3 of the sheet), drawn four times as large.
    Canvas canvas(60, 100);
    font->drawText("AB CD EF", canvas.device.get(), URect(2, 2, 42, 90), UBitmapFont::kWrap | 1, 0, 0);
    EXPECT_EQ(canvas.pixel(3, 27), placeColor(12, 12));
    EXPECT_EQ(canvas.pixel(3 + 16, 27), placeColor(16, 12)); // "D"
}

// The text font path breaks the text into lines too when asked to wrap.
TEST(UBitmapFont, WrappingWithTheTextFont)
{
    CmRef<UBitmapFont> font = standardFont();
    // A font with a face: one without selects nothing, so it would be measured and drawn in whatever
    // font each device held last.
    font->setFont(UFont(UFont::kGeneva, 12));
    const char* text = "wrap this text into lines";
    Canvas single(200, 200), wrapped(200, 200);
    font->drawTextWithFont(text, single.device.get(), URect(0, 0, 200, 200), 0x11, 0, 0);
    font->drawTextWithFont(text, wrapped.device.get(), URect(0, 0, 40, 200), UBitmapFont::kWrap | 1, 0, 0);
    const URect line = single.inked(), lines = wrapped.inked();
    ASSERT_FALSE(line.isEmpty());
    EXPECT_GE(lines.getHeight(), 3 * line.getHeight());
    EXPECT_LE(lines.right, 40 + 1);
}
