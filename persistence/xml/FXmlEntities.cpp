/*
 * Turns character references such as "&lt;" into single bytes and writes bytes back as references,
 * both driven by one table. Reading searches the table from the top by name, while writing goes
 * through a 256-entry index built from the same rows on first use, so a changed row affects both
 * directions. Decoding works in the caller's own text, because the result can't be longer than the
 * source. escapedXmlLength and escapeXmlText choose between name, number and plain byte by the
 * same rule and must be changed together.
 */
#include "persistence/xml/FXmlEntities.h"

#include "core/CmBuffer.h"

#include <cstdio>
#include <cstring>

// Row order matters where a character has two names: the upper row is the one written, so 0xBD
// goes out as "frac12", though "half" is read as well. A zero in the last column makes a name
// readable only, and the character is then written plain.
const FXmlEntity xmlEntityTable[] = {
    {0x22, "quot", 1},    {0x26, "amp", 1},     {0x3C, "lt", 1},      {0x3E, "gt", 1},      {0x5C, "bsol", 0},
    {0x27, "apos", 0},    {0x21, "excl", 0},    {0x23, "num", 0},     {0x24, "dollar", 1},  {0x25, "percnt", 0},
    {0x28, "lpar", 0},    {0x29, "rpar", 0},    {0x2A, "ast", 0},     {0x2B, "plus", 0},    {0x2C, "comma", 0},
    {0x2D, "hyphen", 0},  {0x2E, "period", 0},  {0x2F, "sol", 0},     {0x3A, "colon", 0},   {0x3B, "semi", 0},
    {0x3D, "equals", 0},  {0x3F, "quest", 0},   {0x40, "commat", 0},  {0x5B, "lsqb", 0},    {0x5D, "rsqb", 0},
    {0x5E, "circ", 1},    {0x5F, "horbar", 0},  {0x60, "grave", 1},   {0x7B, "lcub", 0},    {0x7C, "verbar", 0},
    {0x7D, "rcub", 0},    {0x7E, "tilde", 0},   {0x0A, "nl", 1},      {0x0D, "cr", 1},
    // Latin-1 names; no row for 0xAD and 0xC0, "half" after "frac12", 0xC1 and 0xC2 shifted by one.
    {0xA0, "nbsp", 1},    {0xA1, "iexcl", 1},   {0xA2, "cent", 1},    {0xA3, "pound", 1},   {0xA4, "curren", 1},
    {0xA5, "yen", 1},     {0xA6, "brvbar", 1},  {0xA7, "sect", 1},    {0xA8, "uml", 1},     {0xA9, "copy", 1},
    {0xAA, "ordf", 1},    {0xAB, "laquo", 1},   {0xAC, "not", 1},     {0xAE, "reg", 1},     {0xAF, "macr", 1},
    {0xB0, "deg", 1},     {0xB1, "plusmn", 1},  {0xB2, "sup2", 1},    {0xB3, "sup3", 1},    {0xB4, "acute", 1},
    {0xB5, "micro", 1},   {0xB6, "para", 1},    {0xB7, "middot", 1},  {0xB8, "cedil", 1},   {0xB9, "sup1", 1},
    {0xBA, "ordm", 1},    {0xBB, "raquo", 1},   {0xBC, "frac14", 1},  {0xBD, "frac12", 1},  {0xBD, "half", 1},
    {0xBE, "frac34", 1},  {0xBF, "iquest", 1},  {0xC1, "Agrave", 1},  {0xC2, "Aacute", 1},  {0xC3, "Atilde", 1},
    {0xC4, "Auml", 1},    {0xC5, "Aring", 1},   {0xC6, "AElig", 1},   {0xC7, "Ccedil", 1},  {0xC8, "Egrave", 1},
    {0xC9, "Eacute", 1},  {0xCA, "Ecirc", 1},   {0xCB, "Euml", 1},    {0xCC, "Igrave", 1},  {0xCD, "Iacute", 1},
    {0xCE, "Icirc", 1},   {0xCF, "Iuml", 1},    {0xD0, "ETH", 1},     {0xD1, "Ntilde", 1},  {0xD2, "Ograve", 1},
    {0xD3, "Oacute", 1},  {0xD4, "Ocirc", 1},   {0xD5, "Otilde", 1},  {0xD6, "Ouml", 1},    {0xD7, "times", 1},
    {0xD8, "Oslash", 1},  {0xD9, "Ugrave", 1},  {0xDA, "Uacute", 1},  {0xDB, "Ucirc", 1},   {0xDC, "Uuml", 1},
    {0xDD, "Yacute", 1},  {0xDE, "THORN", 1},   {0xDF, "szlig", 1},   {0xE0, "agrave", 1},  {0xE1, "aacute", 1},
    {0xE2, "acirc", 1},   {0xE3, "atilde", 1},  {0xE4, "auml", 1},    {0xE5, "aring", 1},   {0xE6, "aelig", 1},
    {0xE7, "ccedil", 1},  {0xE8, "egrave", 1},  {0xE9, "eacute", 1},  {0xEA, "ecirc", 1},   {0xEB, "euml", 1},
    {0xEC, "igrave", 1},  {0xED, "iacute", 1},  {0xEE, "icirc", 1},   {0xEF, "iuml", 1},    {0xF0, "eth", 1},
    {0xF1, "ntilde", 1},  {0xF2, "ograve", 1},  {0xF3, "oacute", 1},  {0xF4, "ocirc", 1},   {0xF5, "otilde", 1},
    {0xF6, "ouml", 1},    {0xF7, "divide", 1},  {0xF8, "oslash", 1},  {0xF9, "ugrave", 1},  {0xFA, "uacute", 1},
    {0xFB, "ucirc", 1},   {0xFC, "uuml", 1},    {0xFD, "yacute", 1},  {0xFE, "thorn", 1},   {0xFF, "yuml", 1},
};

const int32 xmlEntityCount = sizeof xmlEntityTable / sizeof xmlEntityTable[0];

namespace xmlentity_detail {

// The reference text of `length` characters (no "&", no ";"); 0 when it names no character.
char lookupReference(const char* ref, int32 length)
{
    if (length <= 0)
        return 0;
    if (ref[0] == '#') {
        // Only the low 8 bits of the number matter, so the digits are summed modulo 256.
        if (length >= 3 && ref[1] == 'x') {
            uint32 value = 0;
            int32 i = 2;
            for (; i < length; ++i) {
                char c = ref[i];
                uint32 digit;
                if (c >= '0' && c <= '9')
                    digit = c - '0';
                else if (c >= 'a' && c <= 'f')
                    digit = c - 'a' + 10;
                else if (c >= 'A' && c <= 'F')
                    digit = c - 'A' + 10;
                else
                    break;
                // Example: "#x141" goes 0x1, 0x14, 0x141 and is cut to 0x41, the letter A. Cutting
                // at each step also keeps long numbers from overflowing.
                value = ((value << 4) + digit) & 0xFF;
            }
            // A character that is no hexadecimal digit ends the loop early. Control then falls to
            // the decimal loop below, which stops at the "x" and returns 0.
            if (i == length)
                return (char)value;
        }
        if (length < 2)
            return 0;
        uint32 value = 0;
        for (int32 i = 1; i < length; ++i) {
            char c = ref[i];
            if (c < '0' || c > '9')
                return 0;
            value = (value * 10 + (c - '0')) & 0xFF;
        }
        // A number whose low 8 bits are zero, such as "#256", gives 0 and so looks like an unknown
        // reference to the callers.
        return (char)value;
    }
    for (int32 i = 0; i < xmlEntityCount; ++i) {
        const char* name = xmlEntityTable[i].name;
        // strncmp alone would let "am" match "amp"; the zero test at `length` demands that the
        // name ends there too.
        if (std::strncmp(name, ref, length) == 0 && name[length] == 0)
            return (char)xmlEntityTable[i].code;
    }
    return 0;
}

// The first written row of each character, or null.
struct EscapeMap
{
    const FXmlEntity* rows[256];
    EscapeMap()
    {
        std::memset(rows, 0, sizeof rows);
        // Runs from the last row to the first so that an earlier row overwrites a later one for
        // the same code: 0xBD ends on "frac12", not on "half".
        for (int32 i = xmlEntityCount - 1; i >= 0; --i)
            if (xmlEntityTable[i].written)
                rows[xmlEntityTable[i].code & 0xFF] = &xmlEntityTable[i];
    }
};

const EscapeMap& escapeMap()
{
    static const EscapeMap map;
    return map;
}

} // namespace xmlentity_detail

bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

char lookupXmlEntity(const char* reference)
{
    if (!reference)
        return 0;
    return xmlentity_detail::lookupReference(reference, (int32)std::strlen(reference));
}

// Compacts the text in place: `write` can't get ahead of `read`, since a resolved reference takes
// several characters and gives one. Hence the part still to be read is unchanged and the
// remembered ";" stays valid.
bool resolveXmlEntities(char* text)
{
    if (!text)
        return true;
    char* read = text;
    char* write = text;
    const char* semicolon = nullptr; // the next ";" at or after `read`, once looked for
    bool noMoreSemicolons = false;
    while (*read) {
        if (*read == '&' && !noMoreSemicolons) {
            // One search serves every "&" before the found ";", and a failed search ends
            // searching, so text with many bare "&" isn't scanned to its end each time.
            if (!semicolon || semicolon < read) {
                semicolon = std::strchr(read, ';');
                if (!semicolon)
                    noMoreSemicolons = true;
            }
            if (semicolon) {
                // In "a & b &lt;" the first "&" looks up " b &lt", finds nothing and is copied;
                // the second uses the same ";" and finds "lt".
                char c = xmlentity_detail::lookupReference(read + 1, (int32)(semicolon - read - 1));
                if (c) {
                    *write++ = c;
                    read = const_cast<char*>(semicolon) + 1;
                    continue;
                }
            }
        }
        *write++ = *read++;
    }
    *write = 0;
    return true;
}

int64 escapedXmlLength(const char* text)
{
    if (!text)
        return 0;
    const xmlentity_detail::EscapeMap& map = xmlentity_detail::escapeMap();
    // Example: "a&b" gives 1 + 5 + 1 = 7. The 2 added to a name stands for "&" and ";".
    int64 length = 0;
    for (const char* p = text; *p; ++p) {
        uint8 c = (uint8)*p;
        const FXmlEntity* row = map.rows[c];
        if (row)
            length += int64(std::strlen(row->name)) + 2;
        else
            length += c >= 0x80 ? 6 : 1; // "&#x", two digits and ";"
    }
    return length;
}

bool escapeXmlText(CmBuffer* out, const char* text)
{
    if (!out || !text)
        return true;
    const xmlentity_detail::EscapeMap& map = xmlentity_detail::escapeMap();
    CmByteBuffer& block = out->getBlock();
    const char* run = text;
    const char* p = text;
    bool ok = true;
    for (; *p; ++p) {
        uint8 c = (uint8)*p;
        const FXmlEntity* row = map.rows[c];
        // Plain bytes are only passed over here; they are appended as one run when the next
        // reference or the end is reached.
        if (!row && c < 0x80)
            continue;
        if (p > run)
            ok &= block.append(run, (uint32)(p - run));
        // The longest names have six characters, so a reference takes at most nine bytes with its
        // zero.
        char reference[16];
        if (row)
            std::snprintf(reference, sizeof reference, "&%s;", row->name);
        else
            std::snprintf(reference, sizeof reference, "&#x%x;", c);
        ok &= block.append(reference, (uint32)std::strlen(reference));
        run = p + 1;
    }
    if (p > run)
        ok &= block.append(run, (uint32)(p - run));
    return ok;
}
