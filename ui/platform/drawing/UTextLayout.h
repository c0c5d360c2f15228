// A text broken into lines that fit the width of a rectangle in a font, drawn one line height apart with a
// horizontal alignment, centred vertically or from the bottom. In a double-byte user-interface language
// the text breaks between any two characters and "\n" and "\r" written as two characters end lines; in
// every other language it breaks between words.
#pragma once

#include "core/CmCString.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/drawing/URect.h"

#include <functional>

class CmLinkedList;
class CmString;
class UDrawDevice;

class UTextLayout
{
public:
    // Drawing flags: bits 0-1 the horizontal alignment of drawStringInRect (1 left, 2 right, 0 or 3
    // centred); kFromBottom puts the last line on the bottom; any of bits 2-15 stops vertical centring.
    enum : int32 { kAlignMask = 3, kFromBottom = 0x20, kNoCentring = 0xFFFC };

    // Breaks the text (null: no lines) at the rectangle's width.
    UTextLayout(const char* text, const URect& rect, const UFont& font);
    virtual ~UTextLayout();

    virtual void draw(UDrawDevice* device, int32 flags);
    // Measured in the layout's font.
    virtual int32 getStringWidth(const char* text);
    virtual void getStringRect(const char* text, URect& out);
    // One line through the device's drawStringInRect.
    virtual void drawLine(UDrawDevice* device, const char* text, const URect& lineRect, int32 alignment,
                          int32 inset);

    // Empties the lines and breaks the text anew.
    void breakLines(const char* text);
    // The widest non-empty line; 0 when there is none.
    int32 getMaxLineWidth();
    int32 countLines() const;
    // The line's text; null past the last line.
    const char* getLine(int32 index) const;
    int32 getLineHeight() const { return lineHeight; }
    const URect& getRect() const { return rect; }
    const UFont& getFont() const { return font; }

    // Draws the text laid out in the rectangle; answers line count × line height.
    static int32 drawText(UDrawDevice* device, const char* text, const URect& rect, const UFont& font, int32 flags);
    // Line count × line height at the width.
    static int32 measureHeight(const char* text, int32 width, const UFont& font);
    // The widest line (h) and line count × line height (v) without a width limit; true when both are
    // not zero.
    static bool measureText(const char* text, const UFont& font, UPoint& size);

protected:
    // For a subclass whose getStringWidth and getStringRect measure the lines: the text is not broken
    // here; the subclass calls breakLines once it is constructed, and the breaking measures through the
    // subclass's operations.
    UTextLayout(const URect& rect, const UFont& font);

private:
    UTextLayout(const UTextLayout&) = delete;
    UTextLayout& operator=(const UTextLayout&) = delete;

    void breakWords(const char* text, int32 width);
    void breakCharacters(const char* text, int32 width, int32 language);
    // Adds the text between the pointers as a line (nothing when empty); leading tabs become five spaces.
    void addLine(const char* from, const char* to, bool doubleByte);
    void addEmptyLines(int32 count);
    int32 measureWidth(const char* text);
    void measureRect(const char* text, URect& out);
    // At a line end: adds the empty lines of the run that starts there and answers where the next line
    // starts.
    const char* passLineEnds(const char* at, bool doubleByte);

    CmLinkedList* lines;
    int32 lineHeight;
    UFont font;
    URect rect;
    bool measuredBySubclass;
};

// Shortens a one-line text of 8 or more characters with "..." so that it fits the rectangle's width:
// where 0 keeps the start (and the last two characters), 1 cuts the middle. False for shorter texts.
// The candidates are tried as if one by one from the longest, but found from the short end, so that
// the work grows with the text's length: the whole text is measured once, and only candidates about
// as long as the one that fits are measured after it.
bool shortenTextToWidth(UDrawDevice* device, CmCString& text, const URect& rect, int32 where);
// The same with the widths of another measure (a bitmap font's glyphs).
typedef std::function<int32(const char*)> UTextMeasure;
bool shortenTextToWidth(const UTextMeasure& measure, CmCString& text, int32 width, int32 where);
