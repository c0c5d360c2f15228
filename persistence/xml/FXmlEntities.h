// The named character references shared by the XML parser and writer, and the text helpers built on them.
// XML text here is 8-bit: one byte is one character, and no encoding is interpreted.
#pragma once

#include "core/CmTypes.h"

class CmBuffer;

struct FXmlEntity
{
    uint32 code;        // the character
    const char* name;   // the text between "&" and ";"
    uint32 written;     // non-zero: the writer uses this name for the character
};

// 129 rows; lookups go through them in order and the first match wins.
extern const FXmlEntity xmlEntityTable[];
extern const int32 xmlEntityCount;

// Space, tab, CR and LF.
bool isXmlSpace(char c);

// The character for the text between "&" and ";": "#x" and hexadecimal digits, "#" and decimal digits
// (the low 8 bits of the number), or a name of the table (case-sensitive). 0 when unknown.
char lookupXmlEntity(const char* reference);

// Replaces every resolvable reference in place; unknown ones, ones without ";" and ones that give 0 stay.
// Scanning goes on behind a replaced character, so a reference never produces a further one.
bool resolveXmlEntities(char* text);

// Appends the text to the buffer's bytes with references: named ones for the table's written rows,
// "&#x%x;" for every other byte from 0x80 up. No terminating zero is appended. False when memory ran out.
bool escapeXmlText(CmBuffer* out, const char* text);
// The number of characters escapeXmlText writes for the text.
int64 escapedXmlLength(const char* text);
