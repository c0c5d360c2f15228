/*
 * Answers language lookups from a constant table and walks texts whose characters take one or two
 * bytes. Every step through a text is sized by charSize, which asks isLeadByte about the given
 * language, so a trail byte is not mistaken for a character. charAt finds a position, while
 * walkSingleBytes and foldText cross a whole text and pass over double-byte characters. The
 * functions without a language argument forward to their counterparts with the system's language,
 * which the object behind CmLanguage::process() caches beside the program's own choice.
 */
#include "core/CmLanguage.h"

#include "core/CmStringBuffer.h"

#include <windows.h>

#include <cstring>

namespace cmlanguage_detail {

struct LanguageRow
{
    const char* name;
    const char* code;
    int32 id; // Windows primary language id
};

// Row order matters. The kLanguage constants are positions here (Japanese 3, Chinese 9, Korean
// 17), and findLanguageId takes the first row with an id, so 0x1A gives Croatian, not Serbian. The
// row count must equal kLanguageCount: a shorter list would leave null names, which strcmp cannot
// take.
const LanguageRow kLanguages[kLanguageCount] = {
    {"English", "us", 0x09},     {"German", "de", 0x07},     {"French", "fr", 0x0C},
    {"Japanese", "jp", 0x11},    {"Spanish", "es", 0x0A},    {"Italian", "it", 0x10},
    {"Arabic", "ar", 0x01},      {"Bulgarian", "bg", 0x02},  {"Catalan", "ca", 0x03},
    {"Chinese", "zh", 0x04},     {"Czech", "cs", 0x05},      {"Danish", "da", 0x06},
    {"Greek", "el", 0x08},       {"Finnish", "fi", 0x0B},    {"Hebrew", "he", 0x0D},
    {"Hungarian", "hu", 0x0E},   {"Icelandic", "is", 0x0F},  {"Korean", "ko", 0x12},
    {"Dutch", "nl", 0x13},       {"Norwegian", "no", 0x14},  {"Polish", "pl", 0x15},
    {"Portuguese", "pt", 0x16},  {"Romanian", "ro", 0x18},   {"Russian", "ru", 0x19},
    {"Croatian", "hr", 0x1A},    {"Serbian", "sr", 0x1A},    {"Slovak", "sk", 0x1B},
    {"Albanian", "sq", 0x1C},    {"Swedish", "sv", 0x1D},    {"Thai", "th", 0x1E},
    {"Turkish", "tr", 0x1F},     {"Urdu", "ur", 0x20},       {"Indonesian", "id", 0x21},
    {"Ukrainian", "uk", 0x22},   {"Belarusian", "be", 0x23}, {"Slovenian", "sl", 0x24},
    {"Estonian", "et", 0x25},    {"Latvian", "lv", 0x26},    {"Lithuanian", "lt", 0x27},
    {"Farsi", "fa", 0x29},       {"Vietnamese", "vi", 0x2A}, {"Armenian", "hy", 0x2B},
    {"Azeri", "az", 0x2C},       {"Basque", "eu", 0x2D},     {"Macedonian", "mk", 0x2F},
    {"Afrikaans", "af", 0x36},   {"Faeroese", "fo", 0x38},   {"Hindi", "hi", 0x39},
    {"Malay", "ms", 0x3E},       {"Brazilian Portuguese", "bp", 0x16},
};

inline bool validIndex(int32 index) { return index >= 0 && index < kLanguageCount; }

// Bytes of the character at `p` (never past the terminator): a lead byte directly before the
// terminating zero is a character of its own.
inline int32 charSize(int32 lang, const char* p)
{
    // At the terminator isLeadByte is false, so p[1] is not read beyond the text. Without the test
    // for a zero p[1], a step of 2 would jump over the terminator.
    return (isLeadByte(lang, uint8(*p)) && p[1] != 0) ? 2 : 1;
}

// The character at character index `index`, or null when the text ends first.
const char* charAt(int32 lang, const char* text, int32 index)
{
    // A negative index would skip the loop below and return the first character, so it is turned
    // away here.
    if (!text || index < 0)
        return nullptr;
    const char* p = text;
    for (; *p && index > 0; index--)
        p += charSize(lang, p);
    // An index equal to the length also gives null. In Japanese, the bytes 0x82 0xA0 0x41 are two
    // characters: index 1 is 0x41, index 2 is null.
    return *p ? p : nullptr;
}

// Calls `visit` with each single-byte character until it returns false; the terminator is not
// visited.
template <class Visit> void walkSingleBytes(int32 lang, const char* text, Visit visit)
{
    if (!text)
        return;
    for (const char* p = text; *p;) {
        // Measured before the visit, because `visit` may overwrite the byte. A character replaced
        // by 0 therefore does not end the walk, which goes on at the next one.
        int32 size = charSize(lang, p);
        if (size == 1 && !visit(p))
            return;
        p += size;
    }
}

template <class Fold> bool foldText(int32 lang, char* text, Fold fold)
{
    if (!text)
        return false;
    for (char* p = text; *p;) {
        int32 size = charSize(lang, p);
        // The cast keeps bytes above 0x7F from reaching `fold` as negative numbers where char is
        // signed.
        if (size == 1)
            *p = fold((unsigned char)*p);
        p += size;
    }
    // True says that there was a text, not that a character changed; an empty text gives true as
    // well.
    return true;
}

} // namespace cmlanguage_detail

namespace cmlangd = cmlanguage_detail;

//------------------------------------------------------------------------------------------------------------
// The table
//------------------------------------------------------------------------------------------------------------

const char* getLanguageName(int32 index) { return cmlangd::validIndex(index) ? cmlangd::kLanguages[index].name : ""; }

const char* getLanguageCode(int32 index) { return cmlangd::validIndex(index) ? cmlangd::kLanguages[index].code : ""; }

int32 getPrimaryLanguageId(int32 index) { return cmlangd::validIndex(index) ? cmlangd::kLanguages[index].id : 0; }

// A result of 0 can mean either a match on the first row or no match; compare getLanguageName(0)
// with the name to tell them apart.
int32 findLanguageName(const char* name)
{
    if (name)
        for (int32 i = 0; i < kLanguageCount; i++)
            if (std::strcmp(cmlangd::kLanguages[i].name, name) == 0)
                return i;
    return 0;
}

int32 findLanguageCode(const char* code)
{
    if (code)
        for (int32 i = 0; i < kLanguageCount; i++)
            if (std::strcmp(cmlangd::kLanguages[i].code, code) == 0)
                return i;
    return 0;
}

int32 findLanguageId(uint32 languageId)
{
    // The upper bits hold the sublanguage and are dropped: 0x0C07 becomes 0x07, German, index 1.
    // 0x0416 becomes 0x16 and gives index 21, Portuguese, since Brazilian Portuguese at 49 comes
    // later.
    int32 primary = int32(languageId & 0x3FF);
    for (int32 i = 0; i < kLanguageCount; i++)
        if (cmlangd::kLanguages[i].id == primary)
            return i;
    return 0;
}

bool isMultiByteLanguage(int32 index)
{
    return index == kLanguageJapanese || index == kLanguageChinese || index == kLanguageKorean;
}

bool isLeadByte(int32 index, uint8 byte)
{
    switch (index) {
    case kLanguageJapanese: // Shift-JIS (code page 932)
        // The gap from 0xA0 to 0xDF contains the half-width katakana, which are single bytes.
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case kLanguageChinese: // GBK (936) and Big5 (950)
    case kLanguageKorean:  // Unified Hangul Code (949)
        return byte >= 0x81 && byte <= 0xFE;
    default:
        return false;
    }
}

int32 isMetricSystem()
{
    char value[8] = {0};
    // A return of 0 means that the call failed; on success the value arrives as text, not as a
    // number.
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, value, sizeof(value)) <= 0)
        return -1;
    // Windows reports "0" for metric and "1" for U.S., the reverse of this function's result.
    if (std::strcmp(value, "0") == 0)
        return 1;
    if (std::strcmp(value, "1") == 0)
        return 0;
    return -1;
}

//------------------------------------------------------------------------------------------------------------
// CmLanguage
//------------------------------------------------------------------------------------------------------------

CmLanguage& CmLanguage::process()
{
    static CmLanguage language;
    return language;
}

// The index is stored without a range check; the table functions answer an index outside the table
// with the empty text or 0.
void CmLanguage::setLanguage(int32 index)
{
    CmLanguage& self = process();
    self.programIndex = index;
    // A separate flag is needed because index 0, English, is a valid choice.
    self.programSet = true;
}

int32 CmLanguage::getSystemLanguage()
{
    CmLanguage& self = process();
    if (!self.systemKnown) {
        // A system language without a row is cached as 0, so it counts as English from then on.
        self.systemIndex = findLanguageId(GetSystemDefaultLangID());
        self.systemKnown = true;
    }
    return self.systemIndex;
}

int32 CmLanguage::getLanguage()
{
    CmLanguage& self = process();
    return self.programSet ? self.programIndex : getSystemLanguage();
}

//------------------------------------------------------------------------------------------------------------
// Text functions in an explicit language
//------------------------------------------------------------------------------------------------------------

int32 countChars(int32 lang, const char* text)
{
    int32 n = 0;
    if (text)
        for (const char* p = text; *p; p += cmlangd::charSize(lang, p))
            n++;
    return n;
}

bool copyChars(int32 lang, const char* text, int32 start, int32 count, CmStringBuffer& out)
{
    // Emptied before the checks, so a failed call does not leave earlier text behind.
    out.resize(0);
    // -1 means up to the end of the text; 0 and other negative counts fail.
    if (count < 1 && count != -1)
        return false;
    const char* first = cmlangd::charAt(lang, text, start);
    if (!first)
        return false;
    const char* end = first;
    // A count of -1 is never changed, so only the terminator stops the loop. For "abcd" with start
    // 1 and count 2, `end` moves from 'b' to 'd' and "bc" is copied.
    for (; *end && count != 0; count = count > 0 ? count - 1 : count)
        end += cmlangd::charSize(lang, end);
    // The length is in bytes, so a double-byte character adds 2.
    out.assign(first, int32(end - first));
    return true;
}

bool replaceChar(int32 lang, char* text, uint8 from, uint8 to)
{
    // The walk does not visit the terminator, so 0 could not be found.
    if (from == 0)
        return false;
    bool replaced = false;
    cmlangd::walkSingleBytes(lang, text, [&](const char* p) {
        if (uint8(*p) == from) {
            *const_cast<char*>(p) = char(to);
            replaced = true;
        }
        return true;
    });
    return replaced;
}

bool isCharAt(int32 lang, const char* text, int32 index, uint8 byte)
{
    const char* p = cmlangd::charAt(lang, text, index);
    // A byte of 0 never matches, because charAt gives null at the terminator.
    return p && cmlangd::charSize(lang, p) == 1 && uint8(*p) == byte;
}

bool setCharAt(int32 lang, char* text, int32 index, uint8 byte)
{
    // A double-byte character is refused, since overwriting only its first byte would leave the
    // trail byte as a character of its own. Storing 0 cuts the text off at this position.
    const char* p = cmlangd::charAt(lang, text, index);
    if (!p || cmlangd::charSize(lang, p) != 1)
        return false;
    *const_cast<char*>(p) = char(byte);
    return true;
}

bool getCharAt(int32 lang, const char* text, int32 index, char out[3])
{
    // On failure `out` is left untouched.
    const char* p = cmlangd::charAt(lang, text, index);
    if (!p || !out)
        return false;
    int32 size = cmlangd::charSize(lang, p);
    out[0] = p[0];
    // A single-byte character is followed by two zeros, so `out` is a terminated text in both
    // cases.
    out[1] = size == 2 ? p[1] : 0;
    out[2] = 0;
    return true;
}

const char* findChar(int32 lang, const char* text, uint8 byte)
{
    const char* found = nullptr;
    if (byte != 0)
        cmlangd::walkSingleBytes(lang, text, [&](const char* p) {
            if (uint8(*p) != byte)
                return true;
            // Returning false ends the walk at the first match.
            found = p;
            return false;
        });
    return found;
}

const char* findLastChar(int32 lang, const char* text, uint8 byte)
{
    // The search runs forward and keeps the latest match, because a byte seen from behind does not
    // show whether it is a trail byte. In Shift-JIS, 0x83 0x5C is one character although 0x5C
    // alone is a backslash.
    const char* found = nullptr;
    if (byte != 0)
        cmlangd::walkSingleBytes(lang, text, [&](const char* p) {
            if (uint8(*p) == byte)
                found = p;
            return true;
        });
    return found;
}

int32 countChar(int32 lang, const char* text, uint8 byte)
{
    int32 n = 0;
    if (byte != 0)
        cmlangd::walkSingleBytes(lang, text, [&](const char* p) {
            if (uint8(*p) == byte)
                n++;
            return true;
        });
    return n;
}

bool toLowerText(int32 lang, char* text) { return cmlangd::foldText(lang, text, toLowerChar); }

bool toUpperText(int32 lang, char* text) { return cmlangd::foldText(lang, text, toUpperChar); }

//------------------------------------------------------------------------------------------------------------
// The same in the system's language
//------------------------------------------------------------------------------------------------------------

int32 countTextChars(const char* text) { return countChars(CmLanguage::getSystemLanguage(), text); }

// A call to CmLanguage::setLanguage does not change how these functions split bytes into
// characters.
bool copyTextChars(const char* text, int32 start, int32 count, CmStringBuffer& out)
{
    return copyChars(CmLanguage::getSystemLanguage(), text, start, count, out);
}

bool replaceTextChar(char* text, uint8 from, uint8 to)
{
    return replaceChar(CmLanguage::getSystemLanguage(), text, from, to);
}

bool isTextCharAt(const char* text, int32 index, uint8 byte)
{
    return isCharAt(CmLanguage::getSystemLanguage(), text, index, byte);
}

bool setTextCharAt(char* text, int32 index, uint8 byte)
{
    return setCharAt(CmLanguage::getSystemLanguage(), text, index, byte);
}

bool getTextCharAt(const char* text, int32 index, char out[3])
{
    return getCharAt(CmLanguage::getSystemLanguage(), text, index, out);
}

const char* findTextChar(const char* text, uint8 byte) { return findChar(CmLanguage::getSystemLanguage(), text, byte); }

const char* findLastTextChar(const char* text, uint8 byte)
{
    return findLastChar(CmLanguage::getSystemLanguage(), text, byte);
}

int32 countTextChar(const char* text, uint8 byte) { return countChar(CmLanguage::getSystemLanguage(), text, byte); }

bool toLowerText(char* text) { return toLowerText(CmLanguage::getSystemLanguage(), text); }

bool toUpperText(char* text) { return toUpperText(CmLanguage::getSystemLanguage(), text); }
