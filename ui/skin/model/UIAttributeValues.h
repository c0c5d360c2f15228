// The value syntaxes of skin.xml attributes: numbers, colours, points, sizes and rectangles with the unset
// mark, word tables for styles and enumerations, alignment and attachment words, and the readers and
// writers of these forms on an element's attribute list.
#pragma once

#include "core/CmCString.h"

class FStream;
class FXmlAttributeList;
class UColor;

// One row of a word table; a table ends with a row whose word is null. Words compare case-sensitively.
struct UIWordRow
{
    const char* word;
    int64 value;
};

namespace uivalues {

const int32 kUnset = 2147483647; // "*" in a four-number value

// A decimal integer, or "#" followed by hexadecimal digits; false for null or a text that gives none.
bool parseInteger(const char* text, int32& out);
// A decimal integer read with "%d"; false when none.
bool parseNumber(const char* text, int32& out);
// Four comma-separated integers, "*" for an unset one; false (out unchanged) when the text gives fewer.
bool parseQuad(const char* text, int32 out[4]);
// Two comma-separated integers ("%d,%d"); false (out unchanged) when the text gives fewer.
bool parsePair(const char* text, int32 out[2]);
// True when the first occurrence of the word in the text is joined to no letter on either side.
bool containsWord(const char* text, const char* word);
// The OR of the values (low 32 bits) of every table word that stands in the text; 0 for null.
int32 parseStyleFlags(const char* text, const UIWordRow* table);
// The value of the first table row whose word stands in the text; 0 when none.
int32 parseStyleEnum(const char* text, const UIWordRow* table);
// The words of the rows sharing a bit with the flags, in table order, joined by '|'.
CmCString formatStyleFlags(int32 flags, const UIWordRow* table);
// The word of the first row whose value equals the value; empty when none.
CmCString formatStyleEnum(int32 value, const UIWordRow* table);
// Exactly "center" gives 0; else the justification words, or the default when they give 0 (or for null).
int32 parseAlignment(const char* text, int32 dflt);
// Exactly "all" gives 0xF00, else the attachment words; written back as "all" or the words.
int32 parseAttach(const char* text);
CmCString formatAttach(int32 attach);
// Replaces every '*' by the replacement.
void expandUnsetMarks(CmCString& text, const char* replacement);
// The text with every "/" turned into "\".
CmCString pathText(const char* text);
// A skin-relative path: not empty, not absolute, no drive, no ".." component.
bool isSkinRelativePath(const char* text);

// Readers of an attribute list (absent attributes leave the outputs unchanged and answer false).
int32 getInt(const FXmlAttributeList& list, const char* name, int32 dflt);
bool readInt(const FXmlAttributeList& list, const char* name, int32& out);
// "#RRGGBB" or a colour key.
bool getColor(const FXmlAttributeList& list, const char* name, UColor& out);
bool getPoint(const FXmlAttributeList& list, const char* name, int32 out[2]);
// Left, top, right, bottom / x, y, width, height; exactly four numbers.
bool getRect(const FXmlAttributeList& list, const char* name, int32 out[4]);
bool getSize(const FXmlAttributeList& list, const char* name, int32 out[4]);

// Writers.
void setInt(FXmlAttributeList& list, const char* name, int32 value);
void setNumber(FXmlAttributeList& list, const char* name, int32 value, bool hex);
void setPoint(FXmlAttributeList& list, const char* name, int32 x, int32 y);
void setQuad(FXmlAttributeList& list, const char* name, int32 a, int32 b, int32 c, int32 d);
void setColor(FXmlAttributeList& list, const char* name, const UColor& color);
// The current value, the separator when both parts are not empty, then the text.
void appendValue(FXmlAttributeList& list, const char* name, const char* text, char separator);

// The compiled form of a colour: its three 16-bit components.
[[nodiscard]] bool readColor(FStream& stream, UColor& color);
[[nodiscard]] bool writeColor(FStream& stream, const UColor& color);

// The word tables of the element model.
extern const UIWordRow kJustWords[];
extern const UIWordRow kAttachWords[];
extern const UIWordRow kFontStyleWords[];
extern const UIWordRow kFrameStyleWords[];
extern const UIWordRow kListStyleWords[];
extern const UIWordRow kListSelectWords[];
extern const UIWordRow kExtensibleStyleWords[];
extern const UIWordRow kExtensibleSideWords[];
extern const UIWordRow kAnimationModeWords[];
extern const UIWordRow kRepeatWords[];
extern const UIWordRow kFrameAlignWords[];
extern const UIWordRow kPresetFlagWords[];
extern const UIWordRow kCustomSettingsStyleWords[];
extern const UIWordRow kCustomItemStyleWords[];
extern const UIWordRow kCustomGroupStyleWords[];
extern const UIWordRow kForStyleWords[];
// Templates: the window kind, the window flags, the buttons and the background bitmap's style (which are
// the image style words).
extern const UIWordRow kWindowKindWords[];
extern const UIWordRow kWindowFlagWords[];
extern const UIWordRow kTemplateButtonWords[];
extern const UIWordRow kImageStyleWords[];
extern const UIWordRow kSeparatedStyleWords[];
// View element kinds.
extern const UIWordRow kAlignViewWords[];
extern const UIWordRow kAlternativeWords[];
extern const UIWordRow kLabelStyleWords[];
extern const UIWordRow kDecorKindWords[];
extern const UIWordRow kDecorModeWords[];
extern const UIWordRow kMultiPaneWords[];
extern const UIWordRow kHoverPadWords[];
// Columns of lists and matrices: options of the set and of a column, a column's cell kind and flags.
extern const UIWordRow kColumnOptionWords[];
extern const UIWordRow kColumnKindWords[];
extern const UIWordRow kColumnStyleWords[];

} // namespace uivalues
