/*
 * Turns attribute text into integers, number lists, flag bits and paths. The parse functions that
 * answer a bool write their result only on success, so a caller can set a default first and ignore
 * the answer. Quads and pairs share one list reader, and the two table lookups share containsWord.
 * Text after a parsed number is not an error, so "12px" reads as 12.
 */
#include "ui/skin/UIAttributeValues.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace uivalues {

bool parseInteger(const char* text, int32& out)
{
    if (!text)
        return false;
    while (*text == ' ' || *text == '\t')
        ++text;
    char* end = nullptr;
    long value;
    if (*text == '#') {
        // strtoul would skip blanks or a sign here and turn a bare "#" into 0, so a hexadecimal
        // digit must follow directly; "#FF" gives 255.
        if (!std::isxdigit(static_cast<unsigned char>(text[1])))
            return false;
        value = long(std::strtoul(text + 1, &end, 16));
    } else {
        value = std::strtol(text, &end, 10);
        if (end == text)
            return false;
    }
    out = int32(value);
    return true;
}

bool parseNumber(const char* text, int32& out)
{
    int value = 0;
    if (!text || std::sscanf(text, "%d", &value) != 1)
        return false;
    out = value;
    return true;
}

namespace {

// Up to `count` comma-separated integers, "*" standing for kUnset; answers how many were read.
int32 uivaluesReadList(const char* text, int32* out, int32 count)
{
    if (!text)
        return 0;
    int32 n = 0;
    const char* p = text;
    while (n < count) {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (*p == '*') {
            out[n++] = kUnset;
            ++p;
        } else {
            char* end = nullptr;
            long value = std::strtol(p, &end, 10);
            // An empty place ends the list: "1,,3" gives one value, so a pair or quad made of it
            // fails.
            if (end == p)
                break;
            out[n++] = int32(value);
            p = end;
        }
        while (*p == ' ' || *p == '\t')
            ++p;
        if (*p != ',')
            break;
        ++p;
    }
    return n;
}

} // namespace

bool parseQuad(const char* text, int32 out[4])
{
    int32 values[4];
    if (uivaluesReadList(text, values, 4) != 4)
        return false;
    std::memcpy(out, values, sizeof values);
    return true;
}

bool parsePair(const char* text, int32 out[2])
{
    int32 values[2];
    if (uivaluesReadList(text, values, 2) != 2)
        return false;
    out[0] = values[0];
    out[1] = values[1];
    return true;
}

bool containsWord(const char* text, const char* word)
{
    if (!text || !word || !*word)
        return false;
    const char* hit = std::strstr(text, word);
    if (!hit)
        return false;
    size_t length = std::strlen(word);
    // Only letters join words: "left" is found in "left|top" and "left2", but not in "leftmost".
    bool letterBefore = hit > text && std::isalpha(static_cast<unsigned char>(hit[-1]));
    bool letterAfter = std::isalpha(static_cast<unsigned char>(hit[length]));
    return !letterBefore && !letterAfter;
}

uint32 parseFlagWords(const char* text, const UIWordRow* table, int32 count)
{
    uint32 flags = 0;
    for (int32 i = 0; i < count; ++i)
        if (containsWord(text, table[i].word))
            flags |= table[i].value;
    return flags;
}

uint32 parseOneWord(const char* text, const UIWordRow* table, int32 count)
{
    // Row order decides, not the order in the text, when several words are present.
    for (int32 i = 0; i < count; ++i)
        if (containsWord(text, table[i].word))
            return table[i].value;
    return 0;
}

CmCString pathText(const char* text)
{
    // A std::string cannot be built from null, so a missing attribute becomes an empty path.
    std::string path(text ? text : "");
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return CmCString(path.c_str());
}

} // namespace uivalues
