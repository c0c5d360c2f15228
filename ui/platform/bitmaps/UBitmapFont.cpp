/*
 * Draws text with glyphs cut from one sheet bitmap, a grid of equal cells filled row by row in the
 * order of a character list. setup turns list, sheet and column count into a cell index and a
 * width per byte value. Widths are kept in sheet pixels and scaled by drawnWidth / cellWidth when
 * text is measured or drawn. drawText is the entry that chooses between these glyphs and an
 * ordinary font for double-byte text.
 */
#include "ui/platform/bitmaps/UBitmapFont.h"

#include "ui/platform/drawing/UDrawDevice.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/drawing/UTextLayout.h"

#include <windows.h>

#include <cstring>

namespace {

const uint8 kExtendedTail[] = {
    0xC4, 0xC5, 0xC7, 0xC9, 0xD1, 0xD6, 0xDC, 0xE1, 0xE0, 0xE2, 0xE4, 0xE3, 0xE5, 0xE7, 0xE9, 0xE8, 0xEA, 0xEB, 0xED,
    0xEC, 0xEE, 0xEF, 0xF1, 0xF3, 0xF2, 0xF4, 0xF6, 0xF5, 0xFA, 0xF9, 0xFB, 0xFC, 0x3F, 0xB0, 0xA2, 0xA3, 0xA7, 0xA5,
    0xB6, 0xDF, 0xAE, 0xA9, 0x99, 0xB4, 0xA8, 0x96, 0xC6, 0xD8, 0xB0, 0xB1, 0x3F, 0x3F, 0xA5, 0xB5, 0xB6, 0xB7, 0xB8,
    0x3F, 0xBA, 0xAA, 0xBA, 0x3F, 0xE6, 0xF8, 0xBF, 0xA1, 0xAC, 0xC3, 0xC4, 0xC5, 0xC6, 0xAB, 0xBB, 0xC9, 0xC0, 0xC3,
    0xD5, 0xCE, 0x2D, 0xCF, 0x2D, 0x22, 0x27, 0xF7, 0x3F, 0xFF, 0xD9, 0xDA, 0xA4, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0xB7,
    0xE2, 0xE3, 0xE4, 0xC2, 0xCA, 0xC1, 0xCB, 0xC8, 0xCD, 0xCE, 0xCB, 0xCC, 0xD3, 0xD4, 0x3F, 0xD2, 0xDA, 0xDB, 0xD9,
    0xF5, 0xF6, 0xF7, 0xAF, 0xF9, 0xFA, 0xFB};

// The 95 printable ASCII characters, with room for the extended tail.
struct CharacterList
{
    // Sized for the longest list, the 95 characters plus the whole tail, so the appends in listOf
    // can't run past the end.
    uint8 bytes[95 + sizeof(kExtendedTail)];
    int32 length;
};

// A name other than the two known ones, or null, gives an empty list; create takes that as the
// sign that the name itself lists the characters.
CharacterList listOf(const char* setName)
{
    CharacterList list = {};
    bool standard = setName && std::strcmp(setName, "standard") == 0;
    bool extended = setName && std::strcmp(setName, "extended") == 0;
    if (standard || extended) {
        for (int32 i = 0; i < 95; ++i)
            list.bytes[list.length++] = uint8(0x20 + i);
        if (extended)
            for (uint8 b : kExtendedTail)
                list.bytes[list.length++] = b;
    }
    return list;
}

// Whether the language's code page has double-byte characters; asked once per process.
bool languageIsDoubleByte()
{
    static const bool doubleByte = [] {
        CPINFO info = {};
        return GetCPInfo(CP_ACP, &info) && info.MaxCharSize > 1;
    }();
    return doubleByte;
}

bool hasLeadByte(const char* text)
{
    // One lead byte anywhere is enough, since the text is then drawn as a whole with the other
    // font.
    for (; text && *text; ++text)
        if (IsDBCSLeadByte(BYTE(*text)))
            return true;
    return false;
}

// Lines measured and drawn with the glyphs of a bitmap font; the lines are one drawn height apart.
class GlyphLayout : public UTextLayout
{
public:
    GlyphLayout(UBitmapFont& font, const char* text, const URect& box)
        : UTextLayout(box, UFont()), glyphs(font)
    {
        // Called here and not in the base constructor, because only now is the glyph font bound
        // and do virtual calls reach the measuring methods of this class.
        breakLines(text);
    }

    int32 getStringWidth(const char* text) override { return glyphs.getStringWidth(text); }
    void getStringRect(const char* text, URect& out) override
    {
        out.set(0, 0, glyphs.getStringWidth(text), glyphs.getFontHeight());
    }
    void drawLine(UDrawDevice* device, const char* text, const URect& lineRect, int32 alignment,
                  int32 inset) override
    {
        // Goes through drawText again, so the choice between glyphs and ordinary font is made for
        // each line.
        glyphs.drawText(text, device, lineRect, alignment, inset, UBitmapFont::kLineMode);
    }

private:
    UBitmapFont& glyphs;
};

} // namespace

// The name is tried as "capitals", then as a known set, and is otherwise used as the character
// list itself: "0123456789" makes a font of digits.
UBitmapFont* UBitmapFont::create(UBitmap* sheet, const char* setName, int16 columns, int16 fixedWidth)
{
    if (setName && std::strcmp(setName, "capitals") == 0)
        return new UBitmapFont(sheet, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", columns, fixedWidth);
    CharacterList list = listOf(setName);
    if (list.length == 0)
        return new UBitmapFont(sheet, setName ? setName : "", columns, fixedWidth);
    auto font = new UBitmapFont();
    font->sheet = sheet;
    font->columns = columns;
    // Comes last, as it works out the cells from the sheet and the column count set just before.
    font->setup(reinterpret_cast<const char*>(list.bytes), list.length, fixedWidth);
    return font;
}

UBitmapFont::UBitmapFont()
    : cellWidth(0), cellHeight(0), drawnWidth(0), drawnHeight(0), columns(0), textFont(nullptr)
{
    // Each byte value starts without a cell; setup assigns cells only to the listed characters.
    for (int32 i = 0; i < 256; ++i) {
        positions[i] = kNoCell;
        widths[i] = 0;
    }
}

UBitmapFont::UBitmapFont(UBitmap* picture, const char* characters, int16 columnCount, int16 fixedWidth)
    : UBitmapFont()
{
    sheet = picture;
    columns = columnCount;
    setup(characters ? characters : "", characters ? int32(std::strlen(characters)) : 0, fixedWidth);
}

UBitmapFont::UBitmapFont(UBitmap* picture, int16 columnCount) : UBitmapFont()
{
    sheet = picture;
    columns = columnCount;
    CharacterList list = listOf("standard");
    setup(reinterpret_cast<const char*>(list.bytes), list.length, 0);
}

UBitmapFont::UBitmapFont(const UBitmapFont& other)
    : CmObject(other), cellWidth(other.cellWidth), cellHeight(other.cellHeight), drawnWidth(other.drawnWidth),
      drawnHeight(other.drawnHeight), sheet(other.sheet), columns(other.columns),
      textFont(other.textFont ? new UFont(*other.textFont) : nullptr)
{
    std::memcpy(positions, other.positions, sizeof positions);
    std::memcpy(widths, other.widths, sizeof widths);
}

UBitmapFont::~UBitmapFont()
{
    if (textFont)
        textFont->decRef();
}

void UBitmapFont::setup(const char* characters, int32 length, int16 fixedWidth)
{
    languageIsDoubleByte();
    // The place in the list is the cell number, so the list must follow the order of the sheet. A
    // character listed twice keeps its last place: in "ABA" the letter A gets cell 2.
    for (int32 i = 0; i < length; ++i)
        positions[uint8(characters[i])] = uint16(i);
    int32 sheetWidth = sheet ? sheet->getWidth() : 0, sheetHeight = sheet ? sheet->getHeight() : 0;
    cellWidth = columns > 0 ? sheetWidth / columns : 0;
    // Rounded up, so a partly filled last row counts: 95 characters in 16 columns make 110 / 16 =
    // 6 rows. A sheet of 160 by 96 then has cells of 10 by 16.
    int32 rows = columns > 0 ? (length + columns - 1) / columns : 0;
    cellHeight = rows > 0 ? sheetHeight / rows : 0;
    // Characters without a cell get a width too, and getStringWidth counts it. This overwrites the
    // whole table, so widths of single characters have to be set afterwards.
    for (int32 i = 0; i < 256; ++i)
        widths[i] = uint16(fixedWidth >= 1 ? fixedWidth : cellWidth);
    drawnHeight = cellHeight;
    drawnWidth = cellWidth;
}

void UBitmapFont::setHeight(int32 height)
{
    drawnHeight = height;
    // Keeps the cell's proportions: a cell of 10 by 16 drawn at height 32 becomes 20 wide. The
    // product is formed in 64 bits so that large heights don't overflow it.
    drawnWidth = cellHeight > 0 ? int32(int64(cellWidth) * height / cellHeight) : 0;
}

void UBitmapFont::setCharWidth(uint8 character, uint16 width) { widths[character] = width; }

void UBitmapFont::setCharWidthFactor(uint8 character, float factor)
{
    // Relative to the cell on the sheet and cut to whole pixels: a factor of 0.75 on a cell 10
    // wide gives 7. A later setHeight scales the result with the rest.
    widths[character] = uint16(int32(float(cellWidth) * factor));
}

void UBitmapFont::setFont(const UFont& font)
{
    if (textFont)
        textFont->decRef();
    textFont = new UFont(font);
}

URect UBitmapFont::getGlyphRect(uint8 c) const
{
    uint16 p = positions[c];
    if (p == kNoCell || columns <= 0)
        return URect();
    // With 16 columns and cells of 10 by 16, cell 18 lies in row 1, column 2, so its rectangle
    // starts at (20, 16). It is as wide as the character's own width, measured from the cell's
    // left edge.
    int32 row = p / columns, column = p % columns;
    return URect(column * cellWidth, row * cellHeight, column * cellWidth + widths[c], row * cellHeight + cellHeight);
}

int32 UBitmapFont::getStringWidth(const char* text)
{
    if (!text || cellWidth <= 0)
        return 0;
    int64 sum = 0;
    for (const char* p = text; *p; ++p)
        sum += widths[uint8(*p)];
    // Scaled once after summing, so only the total is rounded: three characters of 7 in a cell of
    // 10, drawn 15 wide, give 21 * 15 / 10 = 31.
    return int32(sum * drawnWidth / cellWidth);
}

void UBitmapFont::drawString(const char* text, UDrawDevice* device, const UPoint& where, int32 mode)
{
    if (!text || !device || !sheet || cellWidth <= 0)
        return;
    URect destination(where.h, where.v, where.h, where.v + drawnHeight);
    URect clip;
    device->getClipRect(clip);
    for (const char* p = text; *p; ++p) {
        uint8 c = uint8(*p);
        if (positions[c] == kNoCell) {
            // A character without a cell leaves a blank of one full drawn cell.
            destination.offset(drawnWidth, 0);
            continue;
        }
        int32 drawn = drawnWidth * widths[c] / cellWidth;
        destination.right = destination.left + drawn;
        // Glyphs outside the clip aren't drawn, but the position still moves on below, so the
        // visible ones keep their places.
        if (destination.intersects(clip))
            device->drawBitmapRect(sheet.get(), getGlyphRect(c), destination, mode);
        destination.offset(drawn, 0);
        destination.right = destination.left;
    }
}

void UBitmapFont::drawTextInRect(const char* text, UDrawDevice* device, const URect& box, int32 flags, int32 margin,
                                 int32 mode)
{
    // The layout places the lines from the flags alone; margin and mode play no part on this path.
    if (flags & kWrap) {
        GlyphLayout layout(*this, text, box);
        layout.draw(device, flags);
        return;
    }
    int32 w = getStringWidth(text);
    int32 x, y;
    // The low four bits choose the horizontal place. In a box from 0 to 100 with text 30 wide and
    // a margin of 5, x is 5 for 1, 65 for 2 and 35 otherwise; centring ignores the margin.
    switch (flags & 15) {
    case 1:
        x = box.left + margin;
        break;
    case 2:
        x = box.right - w - margin;
        break;
    default:
        x = box.left + (box.right - w - box.left) / 2;
    }
    // The next four bits choose the vertical place: 16 top, 32 bottom, anything else the middle.
    // The margin isn't applied vertically.
    switch (flags & 240) {
    case 16:
        y = box.top;
        break;
    case 32:
        y = box.bottom - drawnHeight;
        break;
    default:
        y = box.top + (box.bottom - box.top - drawnHeight) / 2;
    }
    drawString(text, device, UPoint(x, y), mode);
}

void UBitmapFont::drawText(const char* text, UDrawDevice* device, const URect& box, int32 flags, int32 margin,
                           int32 mode)
{
    // All three conditions are needed. Without a text font, double-byte text is still drawn glyph
    // by glyph, one for each byte.
    if (languageIsDoubleByte() && textFont && hasLeadByte(text))
        drawTextWithFont(text, device, box, flags, margin, mode);
    else
        drawTextInRect(text, device, box, flags, margin, mode);
}

void UBitmapFont::drawTextWithFont(const char* text, UDrawDevice* device, const URect& box, int32 flags,
                                   int32 margin, int32)
{
    if (!device || !textFont)
        return;
    // Set on the device for the unwrapped case and not put back afterwards, so a caller that goes
    // on drawing text has to set its own font.
    device->setFont(*textFont);
    if (flags & kWrap)
        UTextLayout(text, box, *textFont).draw(device, kWrappedTextFlags);
    else
        device->drawStringInRect(text, box, flags, margin);
}
