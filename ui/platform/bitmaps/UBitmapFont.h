// Text drawn from a character sheet: a bitmap holding the glyphs of a character set in a grid of equal
// cells, row by row. Characters are single bytes; each has a cell (or none) and a glyph width measured
// from its cell's left edge. The font can be drawn larger (setHeight). For double-byte languages a
// text font can be given, which draws texts that hold lead bytes of the language.
#pragma once

#include "core/CmRef.h"
#include "ui/platform/bitmaps/UBitmap.h"

class UDrawDevice;
class UFont;
class UPoint;
class URect;

class UBitmapFont : public CmObject
{
    CM_CLASS_UNREGISTERED(UBitmapFont, CmObject)
public:
    enum : uint16 { kNoCell = 0xFFFF };
    // Drawing flag: the text is broken into lines that fit the box, drawn from its top.
    enum : int32 { kWrap = 64 };
    // The bitmap mode of wrapped lines, and the layout flags of wrapped text-font lines (left, from the top).
    enum : int32 { kLineMode = 4, kWrappedTextFlags = 17 };

    // The character list of a set name ("standard", "extended", "capitals"; any other text is the list
    // itself), then the constructor.
    static UBitmapFont* create(UBitmap* sheet, const char* setName, int16 columns, int16 fixedWidth);
    // The sheet (retained) cut into cells for the characters, in sheet order; a fixed width of at least
    // 1 is every glyph's width, else the cell width.
    UBitmapFont(UBitmap* sheet, const char* characters, int16 columns, int16 fixedWidth);
    // The printable ASCII characters.
    UBitmapFont(UBitmap* sheet, int16 columns);
    UBitmapFont();
    UBitmapFont(const UBitmapFont& other);
    ~UBitmapFont();

    //--- Slots after those of CmObject.
    // The glyph widths summed, scaled to the drawn size.
    virtual int32 getStringWidth(const char* text);
    virtual int32 getFontHeight(int32 = 0, int32 = 0, int32 = 0) { return drawnHeight; }
    // The text font for texts with double-byte characters, else the glyphs.
    virtual void drawText(const char* text, UDrawDevice* device, const URect& box, int32 flags, int32 margin,
                          int32 mode);
    // Aligned in the box: low nibble 1 left, 2 right, else centred; high nibble 16 top, 32 bottom, else
    // centred; the margin keeps left and right texts off the edge. With kWrap the text is broken into
    // lines measured with the glyphs, each aligned by the low bits of the flags.
    virtual void drawTextInRect(const char* text, UDrawDevice* device, const URect& box, int32 flags, int32 margin,
                                int32 mode);
    // The glyphs from the top-left point; those outside the device's clip are skipped.
    virtual void drawString(const char* text, UDrawDevice* device, const UPoint& where, int32 mode);
    virtual void drawTextWithFont(const char* text, UDrawDevice* device, const URect& box, int32 flags,
                                  int32 margin, int32 mode);

    // The drawn height; the drawn width follows in proportion.
    void setHeight(int32 height);
    void setCharWidth(uint8 character, uint16 width);
    // The cell width times the factor.
    void setCharWidthFactor(uint8 character, float factor);
    // Keeps a copy.
    void setFont(const UFont& font);

    int32 getCellWidth() const { return cellWidth; }
    int32 getCellHeight() const { return cellHeight; }
    int32 getDrawnWidth() const { return drawnWidth; }
    uint16 getPosition(uint8 character) const { return positions[character]; }
    uint16 getCharWidth(uint8 character) const { return widths[character]; }
    UFont* getFont() const { return textFont; }
    UBitmap* getSheet() const { return sheet.get(); }
    // The rectangle of the character's glyph in the sheet; empty without a cell.
    URect getGlyphRect(uint8 character) const;

private:
    UBitmapFont& operator=(const UBitmapFont&) = delete;
    void setup(const char* characters, int32 length, int16 fixedWidth);

    int32 cellWidth;
    int32 cellHeight;
    int32 drawnWidth;
    int32 drawnHeight;
    CmRef<UBitmap> sheet;
    int16 columns;
    uint16 positions[256];
    uint16 widths[256];
    UFont* textFont;
};
