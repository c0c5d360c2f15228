// Character-wise scanning of path texts in the system code page: a trail byte of a double-byte character
// is never taken for a separator or a dot.
#pragma once

#include "core/CmTypes.h"

class CmCString;

namespace pathtext {

bool isLeadByte(char c);
// Index of the last character c (a single-byte character), -1 when there is none.
int32 findLast(const char* text, char c);
// True when the last character of the text is c.
bool endsWith(const char* text, char c);
// Replaces every single-byte character from by to.
void replaceChar(CmCString& text, char from, char to);
// ASCII letters only.
char upperAscii(char c);
char lowerAscii(char c);

} // namespace pathtext
