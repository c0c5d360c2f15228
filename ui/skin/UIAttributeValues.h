// Readers of the value syntaxes that the elements' attributes use.
#pragma once

#include "core/CmCString.h"

struct UIWordRow
{
    const char* word;
    uint32 value;
};

namespace uivalues {

const int32 kUnset = 2147483647; // "*" in a quadruple

// A decimal integer, or "#" followed by hexadecimal digits; false for null or a text that gives none.
bool parseInteger(const char* text, int32& out);
// A decimal integer read with "%d"; false when none.
bool parseNumber(const char* text, int32& out);
// Four comma-separated integers ("*" for an unset one); false when the text does not give four.
bool parseQuad(const char* text, int32 out[4]);
// Two comma-separated integers; false when the text does not give two.
bool parsePair(const char* text, int32 out[2]);
// True when the word stands in the text as a whole word (its first occurrence, not joined to a letter).
bool containsWord(const char* text, const char* word);
// The values of every table word in the text, combined.
uint32 parseFlagWords(const char* text, const UIWordRow* table, int32 count);
// The value of the first table row whose word is in the text; 0 when none.
uint32 parseOneWord(const char* text, const UIWordRow* table, int32 count);
// The text with every "/" turned into "\".
CmCString pathText(const char* text);

} // namespace uivalues
