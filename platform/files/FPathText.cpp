/*
 * Scans path texts from the front, stepping over both bytes of each double-byte character, since a
 * trail byte can equal a backslash and a backward scan could not tell them apart.
 */
#include "platform/files/FPathText.h"

#include "core/CmCString.h"

#include <windows.h>

#include <string>

namespace pathtext {

bool isLeadByte(char c) { return uint8(c) >= 0x80 && IsDBCSLeadByte(BYTE(uint8(c))); }

int32 findLast(const char* text, char c)
{
    if (!text)
        return -1;
    int32 found = -1;
    for (int32 i = 0; text[i]; ++i) {
        if (isLeadByte(text[i])) {
            // A lone lead byte at the end has no partner; stepping over one would pass the
            // terminating zero.
            if (!text[i + 1])
                break;
            ++i;
            continue;
        }
        if (text[i] == c)
            found = i;
    }
    return found;
}

bool endsWith(const char* text, char c)
{
    if (!text || !*text)
        return false;
    // Stays -1 when the final character is double-byte. For "C:\" it ends at 2, the backslash's
    // index.
    int32 last = -1;
    for (int32 i = 0; text[i]; ++i) {
        last = i;
        if (isLeadByte(text[i]) && text[i + 1]) {
            last = -1; // a double-byte character ends here
            ++i;
        }
    }
    return last >= 0 && text[last] == c;
}

void replaceChar(CmCString& text, char from, char to)
{
    std::string s(text.getText());
    bool changed = false;
    for (size_t i = 0; i < s.size(); ++i) {
        if (isLeadByte(s[i]) && i + 1 < s.size()) {
            ++i;
            continue;
        }
        if (s[i] == from) {
            s[i] = to;
            changed = true;
        }
    }
    if (changed)
        text = s.c_str();
}

char upperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

} // namespace pathtext
