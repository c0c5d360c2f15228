/*
 * Converts between the text of skin attributes and the numbers, flags, points, rectangles and
 * colors behind them. The word tables pair each word with a value; parseStyleFlags and
 * parseStyleEnum look the words up in a text through containsWord, and the format functions walk
 * the same tables to produce text again. The get and read functions fetch an attribute from an
 * FXmlAttributeList and hand it to a parser, while the set functions print into a local buffer and
 * store the result. Parsers report failure by their return value or by a default. No state is kept
 * between calls.
 */
#include "ui/skin/model/UIAttributeValues.h"

#include "persistence/streams/FStream.h"
#include "persistence/xml/FXmlAttributeList.h"
#include "ui/platform/drawing/UColor.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace uivalues {

// The empty last row has a null word, which is what ends the loops over a table, so new rows go
// before it.
const UIWordRow kColumnOptionWords[] = {{"move", 1}, {"size", 2}, {"translate", 4}, {"sort", 8}, {"hideable", 0x10}, {}};
const UIWordRow kColumnKindWords[] = {{"text", 1}, {"counter", 2}, {"checkbox", 4}, {"checkmark", 8}, {"bitmap", 0x10}, {}};
// These bits lie above those of the option and kind tables, which overlap each other from 1 to
// 0x10.
const UIWordRow kColumnStyleWords[] = {{"edit", 0x10000}, {"doubleclick", 0x20000}, {}};
const UIWordRow kJustWords[] = {{"left", 1}, {"right", 2}, {"top", 0x10}, {"bottom", 0x20}, {"wordwrap", 0x40}, {}};
// The same four words as in kJustWords but with other bits: left is 1 there and 0x100 here. A text
// has to be read and written with the same table.
const UIWordRow kAttachWords[] = {{"left", 0x100}, {"top", 0x200}, {"right", 0x400}, {"bottom", 0x800}, {}};
const UIWordRow kFontStyleWords[] = {{"bold", 1}, {"italic", 2}, {"underline", 4}, {"strikeout", 8}, {}};
const UIWordRow kFrameStyleWords[] = {{"vertical", 2},    {"horizontal", 1}, {"noautosize", 8},  {"wordwrap", 0x10},
                                      {"clip", 0x20},     {"clipfirst", 0x40}, {"equalsize", 0x100}, {"table", 0x400},
                                      {}};
const UIWordRow kListStyleWords[] = {{"hscroll", 1},      {"vscroll", 2},         {"title", 8}, {"border", 0x10},
                                     {"transparent", 0x80}, {"noscreencopy", 0x800}, {}};
const UIWordRow kListSelectWords[] = {{"vlines", 0x20000},        {"hlines", 0x40000},  {"select", 0x80000},
                                      {"exclusive", 0x100000},    {"selectAlways", 0x200000}, {"close", 0x4000000},
                                      {"extLastCol", 0x100000000LL}, {}};
const UIWordRow kExtensibleStyleWords[] = {{"separator", 1},  {"inv", 2},         {"resize", 4},
                                           {"full-sep", 0x80}, {"reset-sep", 0x100}, {"remember-ext", 0x200}, {}};
// The side bits fill the gap 8 to 0x40 that kExtensibleStyleWords leaves free, so both sets fit
// into one number.
const UIWordRow kExtensibleSideWords[] = {{"left", 0x20}, {"right", 0x40}, {"top", 8}, {"bottom", 0x10}, {}};
// The word once has the value 0. It adds nothing when parsed as a flag, and formatStyleFlags does
// not print it.
const UIWordRow kAnimationModeWords[] = {{"once", 0},          {"repeat", 1},
                                         {"forward", 0x10},    {"backward", 0x20},
                                         {"interrupt", 0x40},  {"done-draw-nothing", 0x200},
                                         {"done-draw-disable", 0x100}, {}};
const UIWordRow kRepeatWords[] = {{"hrepeat", 1}, {"vrepeat", 2}, {}};
const UIWordRow kFrameAlignWords[] = {{"vertical", 0}, {"horizontal", 1}, {}};
const UIWordRow kPresetFlagWords[] = {{"temporary", 1}, {}};
const UIWordRow kCustomSettingsStyleWords[] = {{"grouping", 1},   {"reorder", 2},     {"sizewindow", 4},
                                               {"extended", 8},   {"nomenu", 0x10},   {"vertical", 0x20},
                                               {"commands", 0x80}, {"default", 0x100}, {"separators", 0x200}, {}};
const UIWordRow kCustomItemStyleWords[] = {{"fixed", 1}, {"hidden", 2}, {"variant", 8}, {"sizable", 0x10},
                                           {"floating", 0x20}, {}};
const UIWordRow kCustomGroupStyleWords[] = {{"vertical", 1}, {}};
const UIWordRow kForStyleWords[] = {{"failskip", 1}, {"failspace", 2}, {}};
// These values span several bits and overlap: 0xD2 is contained in both 0xFF and 0x400F2. Only an
// exact comparison, as in formatStyleEnum, tells them apart. The value of skinstyle equals
// noframe, noerase and clientmovable of kWindowFlagWords together.
const UIWordRow kWindowKindWords[] = {{"windowstyle", 0xFF}, {"panelstyle", 0xD2}, {"dialogstyle", 0x400F2},
                                      {"skinstyle", 0x10008200}, {}};
const UIWordRow kWindowFlagWords[] = {{"noframe", 0x10000000},    {"noerase", 0x200},      {"nooffscreen", 0x10000},
                                      {"title", 0x40},            {"menu", 0x20},          {"sizable", 0x1},
                                      {"remembersize", 0x1000},   {"rememberpos", 0x2000}, {"rememberviews", 0x4000},
                                      {"sizegrip", 0x800},        {"transparent", 0x40000000},
                                      {"clientmovable", 0x8000},  {"minimize", 0x8},       {}};
const UIWordRow kSeparatedStyleWords[] = {{"horizontal", 0},  {"vertical", 1},   {"tl-max", 2},        {"br-max", 4},
                                          {"keep-tl", 8},     {"keep-br", 0x10}, {"attach-tl", 0x20},  {"update", 0x40},
                                          {"simple", 0x100},  {"multiple", 0x80}, {"no-touch", 0x400}, {"reset-dclick", 0x800},
                                          {}};
const UIWordRow kAlignViewWords[] = {{"hcenter", 0x1}, {"vcenter", 0x2}, {"right", 0x4},     {"bottom", 0x8},
                                     {"hadjust", 0x10}, {"vadjust", 0x20}, {}};
const UIWordRow kAlternativeWords[] = {{"resizeToChild", 0x1}, {"resizeParents", 0x2}, {"alwaysActive", 0x4},
                                       {"limitLast", 0x8},     {}};
const UIWordRow kLabelStyleWords[] = {{"autowidth", 0x1}, {}};
// Suited to the enum functions only. The values are not single bits, and a negative one such as -1
// would set every bit if combined as a flag.
const UIWordRow kDecorKindWords[] = {{"workarea", 0},          {"dialogframe", 2},  {"groupframe", 3},
                                     {"toptab-inactive", 14},  {"separator", 17},   {"solidrect", -1},
                                     {"solidroundrect", -2},   {"framerect", -3},   {"invisible", -4},
                                     {"mousedowntrue", -5},    {"wheelmovetrue", -6}, {}};
const UIWordRow kDecorModeWords[] = {{"refresh-color", 1}, {}};
const UIWordRow kMultiPaneWords[] = {{"tabsTop", 0x1},    {"tabsBottom", 0x2},  {"hideTabs", 0x4},
                                     {"hideFrame", 0x8},  {"skipResize", 0x10}, {"respectValue", 0x20}, {}};
const UIWordRow kHoverPadWords[] = {{"hesitate", 0x1}, {"modified", 0x2}, {}};
const UIWordRow kTemplateButtonWords[] = {{"ok", 1}, {"cancel", 2}, {}};
const UIWordRow kImageStyleWords[] = {{"scale", 0x1},  {"hrepeat", 0x2},     {"vrepeat", 0x4},     {"animate", 0x8},
                                      {"custom", 0x10}, {"tiledmargin", 0x20}, {"tiledborder", 0x40}, {"keepaspect", 0x100},
                                      {}};

namespace {

bool uivaluesIsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

} // namespace

// Accepts a decimal number or # followed by hex digits, so "#1F" gives 31. On failure out keeps
// its value.
bool parseInteger(const char* text, int32& out)
{
    if (!text)
        return false;
    char mark = 0;
    unsigned int hex = 0;
    // Both conversions must succeed and the mark must be #. For "12" the scan also yields two
    // items, mark '1' and hex 2, and the test of the mark sends it on to the decimal reading.
    if (std::sscanf(text, " %c%x", &mark, &hex) == 2 && mark == '#') {
        out = int32(hex);
        return true;
    }
    return parseNumber(text, out);
}

// Reads a leading decimal number and ignores what follows it, so "12px" gives 12. Hex text such as
// "#10" is refused, unlike in parseInteger.
bool parseNumber(const char* text, int32& out)
{
    int value = 0;
    if (!text || std::sscanf(text, "%d", &value) != 1)
        return false;
    out = value;
    return true;
}

// Replaces each asterisk; a null replacement simply removes them. The result is collected apart,
// because the loop still reads the old text.
void expandUnsetMarks(CmCString& text, const char* replacement)
{
    std::string expanded;
    for (const char* p = text.text(); *p; ++p) {
        if (*p == '*')
            expanded += replacement ? replacement : "";
        else
            expanded += *p;
    }
    text = expanded.c_str();
}

// Needs all four numbers and writes out only when it has them. An asterisk stands for the largest
// int32: "*,0,*,10" gives 2147483647, 0, 2147483647, 10.
bool parseQuad(const char* text, int32 out[4])
{
    if (!text)
        return false;
    CmCString expanded(text);
    expandUnsetMarks(expanded, "2147483647");
    int values[4];
    if (std::sscanf(expanded.text(), "%d,%d,%d,%d", &values[0], &values[1], &values[2], &values[3]) != 4)
        return false;
    for (int32 i = 0; i < 4; ++i)
        out[i] = values[i];
    return true;
}

// Like parseQuad for two numbers, but an asterisk is not expanded and makes it fail. Text after
// the second number is ignored.
bool parsePair(const char* text, int32 out[2])
{
    int values[2];
    if (!text || std::sscanf(text, "%d,%d", &values[0], &values[1]) != 2)
        return false;
    out[0] = values[0];
    out[1] = values[1];
    return true;
}

// Matches a word only where no ASCII letter touches it on either side. Digits, blanks, bars and
// hyphens all count as borders, so no fixed separator is required.
bool containsWord(const char* text, const char* word)
{
    if (!text || !word || !*word)
        return false;
    // The first hit alone decides, so a word that begins a longer one has to come before it in the
    // text. Listing clip ahead of clipfirst in kFrameStyleWords makes formatStyleFlags print them
    // in that order.
    const char* hit = std::strstr(text, word);
    if (!hit)
        return false;
    size_t length = std::strlen(word);
    return !(hit > text && uivaluesIsLetter(hit[-1])) && !uivaluesIsLetter(hit[length]);
}

// Combines the values of all words found; "left|top" with kJustWords gives 1 | 0x10 = 0x11.
// Unknown words are ignored, null text gives 0, and of each value only the low 32 bits count.
int32 parseStyleFlags(const char* text, const UIWordRow* table)
{
    int32 flags = 0;
    for (const UIWordRow* row = table; text && row->word; ++row)
        if (containsWord(text, row->word))
            flags |= int32(uint32(uint64(row->value)));
    return flags;
}

// The first matching row in table order wins, wherever its word stands in the text. The result 0
// can mean no match as well as a row whose value is 0.
int32 parseStyleEnum(const char* text, const UIWordRow* table)
{
    for (const UIWordRow* row = table; text && row->word; ++row)
        if (containsWord(text, row->word))
            return int32(uint32(uint64(row->value)));
    return 0;
}

// Prints a word as soon as its value shares one bit with flags, and drops bits without a row. With
// kJustWords, 0x11 gives "left|top".
CmCString formatStyleFlags(int32 flags, const UIWordRow* table)
{
    CmCString out;
    // Rows may hold values beyond 32 bits. Widening copies bit 31 upward, so negative flags also
    // match such a row, for example 0x100000000.
    int64 wide = flags; // sign-extended
    for (const UIWordRow* row = table; row->word; ++row) {
        if (row->value & wide) {
            if (!out.isEmpty())
                out.append("|");
            out.append(row->word);
        }
    }
    return out;
}

// Compares whole values, so negative rows work too: -2 with kDecorKindWords gives
// "solidroundrect". An unknown value gives an empty text.
CmCString formatStyleEnum(int32 value, const UIWordRow* table)
{
    for (const UIWordRow* row = table; row->word; ++row)
        if (row->value == int64(value))
            return CmCString(row->word);
    return CmCString();
}

int32 parseAlignment(const char* text, int32 dflt)
{
    if (!text)
        return dflt;
    // Has to be tested before the flags, because center has no row and a flag result of 0 falls
    // back to dflt. Only the exact text counts; "center|top" is read as top.
    if (std::strcmp(text, "center") == 0)
        return 0;
    int32 flags = parseStyleFlags(text, kJustWords);
    return flags ? flags : dflt;
}

// The word all stands for the four sides together: 0x100 + 0x200 + 0x400 + 0x800 = 0xF00.
int32 parseAttach(const char* text)
{
    if (text && std::strcmp(text, "all") == 0)
        return 0xF00;
    return parseStyleFlags(text, kAttachWords);
}

// Uses the short form only for exactly these four bits; 0x300 becomes "left|top".
CmCString formatAttach(int32 attach) { return attach == 0xF00 ? CmCString("all") : formatStyleFlags(attach, kAttachWords); }

// Turns forward slashes into backslashes; null gives an empty text.
CmCString pathText(const char* text)
{
    std::string path(text ? text : "");
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return CmCString(path.c_str());
}

// Refuses an empty text, a leading separator, a colon anywhere and any part that is exactly two
// dots. Thus "img/../x" is refused, while "img/..x" passes.
bool isSkinRelativePath(const char* text)
{
    if (!text || !*text || text[0] == '\\' || text[0] == '/' || std::strchr(text, ':'))
        return false;
    const char* part = text;
    for (;;) {
        // Measures the part up to the next separator of either kind or the end of the text.
        size_t length = std::strcspn(part, "\\/");
        if (length == 2 && part[0] == '.' && part[1] == '.')
            return false;
        if (!part[length])
            return true;
        // Steps over the separator. After a trailing one the next part is empty and the loop ends
        // with true.
        part += length + 1;
    }
}

// Gives dflt both for a missing attribute and for one without a number; hex with # is accepted.
int32 getInt(const FXmlAttributeList& list, const char* name, int32 dflt)
{
    int32 value = dflt;
    return parseInteger(list.getValue(name), value) ? value : dflt;
}

// The result tells whether the attribute is present, not whether it held a number, so out should
// have a value before the call. Hex text is not read here.
bool readInt(const FXmlAttributeList& list, const char* name, int32& out)
{
    const char* text = list.getValue(name);
    if (!text)
        return false;
    parseNumber(text, out); // a text without a number leaves the output as it was
    return true;
}

bool getColor(const FXmlAttributeList& list, const char* name, UColor& out)
{
    const char* text = list.getValue(name);
    return text && UColor::parseColor(text, out);
}

bool getPoint(const FXmlAttributeList& list, const char* name, int32 out[2])
{
    return parsePair(list.getValue(name), out);
}

bool getRect(const FXmlAttributeList& list, const char* name, int32 out[4])
{
    return parseQuad(list.getValue(name), out);
}

// Reads the same four numbers as getRect, asterisks included.
bool getSize(const FXmlAttributeList& list, const char* name, int32 out[4])
{
    return parseQuad(list.getValue(name), out);
}

void setInt(FXmlAttributeList& list, const char* name, int32 value) { setNumber(list, name, value, false); }

void setNumber(FXmlAttributeList& list, const char* name, int32 value, bool hex)
{
    char text[20];
    // Negative values print as their 32-bit pattern: -1 becomes "#FFFFFFFF", which parseInteger
    // turns back into -1.
    if (hex)
        std::snprintf(text, sizeof text, "#%X", unsigned(value));
    else
        std::snprintf(text, sizeof text, "%d", int(value));
    list.setValue(name, text);
}

void setPoint(FXmlAttributeList& list, const char* name, int32 x, int32 y)
{
    char text[50];
    std::snprintf(text, sizeof text, "%d,%d", int(x), int(y));
    list.setValue(name, text);
}

void setQuad(FXmlAttributeList& list, const char* name, int32 a, int32 b, int32 c, int32 d)
{
    // Four numbers of up to 11 characters, three commas and the terminator take 48 bytes at most.
    char text[50];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", int(a), int(b), int(c), int(d));
    list.setValue(name, text);
}

void setColor(FXmlAttributeList& list, const char* name, const UColor& color)
{
    // The temporary string lives until the call is over, so its text is valid while setValue runs.
    list.setValue(name, color.toString().text());
}

// Puts the separator only between two non-empty pieces: appending "b" to "a" with a bar gives
// "a|b". A separator of 0 joins them directly. The attribute is set even when there is nothing to
// add.
void appendValue(FXmlAttributeList& list, const char* name, const char* text, char separator)
{
    CmCString value(list.getValue(name));
    if (separator && !value.isEmpty() && text && *text)
        value.append(&separator, 1);
    value.append(text ? text : "");
    list.setValue(name, value.text());
}

// Reads red, green and blue in the order writeColor stores them. The color changes only after all
// three reads succeed, though the stream may already have moved on.
bool readColor(FStream& stream, UColor& color)
{
    uint16 red = 0, green = 0, blue = 0;
    if (!stream.readUInt16(&red) || !stream.readUInt16(&green) || !stream.readUInt16(&blue))
        return false;
    color.setRGB16(red, green, blue);
    return true;
}

// Stops at the first failed write, so a failure can leave part of a color in the stream.
bool writeColor(FStream& stream, const UColor& color)
{
    return stream.writeUInt16(color.getRed()) && stream.writeUInt16(color.getGreen()) &&
           stream.writeUInt16(color.getBlue());
}

} // namespace uivalues
