#include "core/CmCString.h"
#include "core/CmLanguage.h"
#include "core/tests/TimeTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A real text in a double-byte code page, with the bytes of each character as the system encodes them
// one by one, so character boundaries are known without the code under test.
struct LangEncodedText
{
    std::string bytes;
    std::vector<std::string> chars;
    std::vector<size_t> offsets;
};

LangEncodedText langEncode(UINT codePage, const wchar_t* wide)
{
    LangEncodedText e;
    for (const wchar_t* w = wide; *w; w++) {
        char buffer[8] = {0};
        BOOL usedDefault = FALSE;
        int n = WideCharToMultiByte(codePage, 0, w, 1, buffer, sizeof(buffer), nullptr, &usedDefault);
        EXPECT_GT(n, 0) << "code page " << codePage;
        EXPECT_FALSE(usedDefault) << "code page " << codePage << " lacks U+" << std::hex << int(*w);
        e.offsets.push_back(e.bytes.size());
        e.chars.push_back(std::string(buffer, size_t(n)));
        e.bytes += std::string(buffer, size_t(n));
    }
    // The whole text encodes to the same bytes.
    char whole[256] = {0};
    WideCharToMultiByte(codePage, 0, wide, -1, whole, sizeof(whole), nullptr, nullptr);
    EXPECT_EQ(e.bytes, std::string(whole));
    return e;
}

std::wstring langDecode(UINT codePage, const char* bytes)
{
    wchar_t wide[256] = {0};
    MultiByteToWideChar(codePage, 0, bytes, -1, wide, 256);
    return wide;
}

struct LangDoubleByteCase
{
    int32 lang;
    UINT codePage;
    const wchar_t* text;
};

// Texts that mix double-byte characters (several with a trail byte equal to an ASCII character, such as
// '\' 0x5C or '@' 0x40) with single-byte ones.
const LangDoubleByteCase kLangDoubleByteCases[] = {
    // Japanese: 表示 (0x95 0x5C), ソフト (0x83 0x5C), 能, half-width katakana ｶﾀｶﾅ (single bytes 0xA0-0xDF)
    {kLanguageJapanese, 932, L"\x65E5\x672C\x8A9E\x8868\x793A\\a\x30BD\x30D5\x30C8\x80FD@B\xFF76\xFF80\xFF76\xFF85 z"},
    // Simplified Chinese: 中文字符串 测试, 乗 and characters with the lead bytes 0xFD and 0xFE
    {kLanguageChinese, 936, L"\x4E2D\x6587\x5B57\x7B26\x4E32 \x6D4B\x8BD5\\x@\x4E57Q\x9F32\xFA0C"},
    // Traditional Chinese: 中文許功蓋 (0x5C trail bytes in Big5)
    {kLanguageChinese, 950, L"\x4E2D\x6587\x8A31\x529F\x84CB\\abc@"},
    // Korean: 한국어 텍스트 (syllables with lead bytes 0xB0-0xC8) and extended Hangul with trail 0x41-0x5A
    {kLanguageKorean, 949, L"\xD55C\xAD6D\xC5B4 \xD14D\xC2A4\xD2B8\\A\xAC02z"},
};

bool langCodePageAvailable(UINT codePage) { return IsValidCodePage(codePage) != 0; }

} // namespace

TEST(CmLanguage, Table)
{
    struct Row
    {
        int32 index;
        const char* name;
        const char* code;
        int32 id;
    } rows[] = {
        {0, "English", "us", 0x09},     {3, "Japanese", "jp", 0x11},  {9, "Chinese", "zh", 0x04},
        {17, "Korean", "ko", 0x12},     {24, "Croatian", "hr", 0x1A}, {25, "Serbian", "sr", 0x1A},
        {39, "Farsi", "fa", 0x29},      {44, "Macedonian", "mk", 0x2F}, {48, "Malay", "ms", 0x3E},
        {49, "Brazilian Portuguese", "bp", 0x16},
    };
    for (const Row& r : rows) {
        EXPECT_STREQ(getLanguageName(r.index), r.name);
        EXPECT_STREQ(getLanguageCode(r.index), r.code);
        EXPECT_EQ(getPrimaryLanguageId(r.index), r.id);
        EXPECT_EQ(findLanguageName(r.name), r.index);
        EXPECT_EQ(findLanguageCode(r.code), r.index);
    }
    // Every name and code is found at its own index.
    for (int32 i = 0; i < kLanguageCount; i++) {
        EXPECT_EQ(findLanguageName(getLanguageName(i)), i);
        EXPECT_EQ(findLanguageCode(getLanguageCode(i)), i);
        EXPECT_EQ(std::strlen(getLanguageCode(i)), 2u);
    }
    EXPECT_EQ(findLanguageName("Klingon"), 0);
    EXPECT_EQ(findLanguageName("german"), 0); // case-sensitive
    EXPECT_EQ(findLanguageCode("DE"), 0);
    EXPECT_EQ(findLanguageCode(nullptr), 0);
    EXPECT_STREQ(getLanguageName(50), "");
    EXPECT_STREQ(getLanguageCode(-1), "");
}

TEST(CmLanguage, LookupByLanguageId)
{
    struct Case
    {
        uint32 id;
        int32 index;
    } cases[] = {
        {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), 0},
        {MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), 1},
        {MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT), 3},
        {MAKELANGID(0x1A, 0x02), 24}, // Serbian (Latin): the first row with 0x1A is Croatian
        {MAKELANGID(0x16, 0x01), 21}, // Brazilian Portuguese system: Portuguese
        {MAKELANGID(0x3E, 0x01), 48},
        {MAKELANGID(0x3F, 0x01), 0},  // not in the table
    };
    for (const Case& c : cases)
        EXPECT_EQ(findLanguageId(c.id), c.index) << std::hex << c.id;
}

TEST(CmLanguage, SystemAndProgramLanguage)
{
    int32 system = CmLanguage::getSystemLanguage();
    EXPECT_EQ(system, findLanguageId(GetSystemDefaultLangID()));
    EXPECT_EQ(CmLanguage::getSystemLanguage(), system);

    CmLanguage::setLanguage(kLanguageKorean);
    EXPECT_EQ(CmLanguage::getLanguage(), kLanguageKorean);
    EXPECT_EQ(CmLanguage::getSystemLanguage(), system); // the text functions keep the system's
    CmLanguage::setLanguage(49);
    EXPECT_EQ(CmLanguage::getLanguage(), 49);
    CmLanguage::setLanguage(system);
    EXPECT_EQ(CmLanguage::getLanguage(), system);

    EXPECT_TRUE(CmLanguage::isMultiByteLanguage(kLanguageJapanese));
    EXPECT_TRUE(CmLanguage::isLeadByte(kLanguageJapanese, 0x82));
}

TEST(CmLanguage, MetricSystem)
{
    char value[8] = {0};
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, value, sizeof(value));
    int32 expected = std::strcmp(value, "0") == 0 ? 1 : (std::strcmp(value, "1") == 0 ? 0 : -1);
    EXPECT_EQ(isMetricSystem(), expected);
}

TEST(CmLanguage, LeadBytesMatchTheCodePages)
{
    for (int32 i = 0; i < kLanguageCount; i++)
        EXPECT_EQ(isMultiByteLanguage(i), i == 3 || i == 9 || i == 17) << i;

    struct Case
    {
        int32 lang;
        UINT codePage;
    } cases[] = {{kLanguageJapanese, 932}, {kLanguageChinese, 936}, {kLanguageChinese, 950}, {kLanguageKorean, 949}};
    for (const Case& c : cases) {
        if (!langCodePageAvailable(c.codePage)) {
            ADD_FAILURE() << "code page " << c.codePage << " missing";
            continue;
        }
        for (int b = 0; b < 256; b++)
            EXPECT_EQ(isLeadByte(c.lang, uint8(b)), IsDBCSLeadByteEx(c.codePage, BYTE(b)) != 0)
                << "language " << c.lang << ", code page " << c.codePage << ", byte " << b;
    }
    for (int b = 0; b < 256; b++) {
        EXPECT_FALSE(isLeadByte(kLanguageEnglish, uint8(b)));
        EXPECT_FALSE(isLeadByte(1, uint8(b)));
    }
}

TEST(CmLanguage, RealDoubleByteTexts)
{
    for (const LangDoubleByteCase& c : kLangDoubleByteCases) {
        SCOPED_TRACE(testing::Message() << "code page " << c.codePage);
        ASSERT_TRUE(langCodePageAvailable(c.codePage));
        LangEncodedText e = langEncode(c.codePage, c.text);
        const char* text = e.bytes.c_str();
        int32 n = int32(e.chars.size());

        EXPECT_EQ(countChars(c.lang, text), n);
        EXPECT_GT(int32(e.bytes.size()), n); // the text does hold double-byte characters

        for (int32 i = 0; i < n; i++) {
            char out[3] = {'x', 'x', 'x'};
            ASSERT_TRUE(getCharAt(c.lang, text, i, out));
            EXPECT_EQ(std::string(out), e.chars[i]) << "character " << i;
            bool single = e.chars[i].size() == 1;
            EXPECT_EQ(isCharAt(c.lang, text, i, uint8(e.chars[i][0])), single) << "character " << i;
        }
        char out[3];
        EXPECT_FALSE(getCharAt(c.lang, text, n, out));
        EXPECT_FALSE(getCharAt(c.lang, text, -1, out));
        EXPECT_FALSE(isCharAt(c.lang, text, n, 'a'));

        // Every cut is made between characters and decodes to the same characters.
        std::wstring wide(c.text);
        for (int32 start = 0; start < n; start++) {
            for (int32 count = 1; start + count <= n + 1; count++) {
                CmCString piece;
                ASSERT_TRUE(copyChars(c.lang, text, start, count, piece));
                std::string expected;
                for (int32 i = start; i < start + count && i < n; i++)
                    expected += e.chars[i];
                EXPECT_EQ(std::string(piece.text()), expected) << start << ", " << count;
                EXPECT_EQ(langDecode(c.codePage, piece.text()), wide.substr(size_t(start), size_t(count)));
            }
            CmCString rest;
            ASSERT_TRUE(copyChars(c.lang, text, start, -1, rest));
            EXPECT_EQ(langDecode(c.codePage, rest.text()), wide.substr(size_t(start)));
        }

        // Single-byte searches find only real single-byte characters, never a trail byte.
        for (int b = 1; b < 256; b++) {
            const char* first = nullptr;
            const char* last = nullptr;
            int32 count = 0;
            for (int32 i = 0; i < n; i++) {
                if (e.chars[i].size() == 1 && uint8(e.chars[i][0]) == b) {
                    if (!first)
                        first = text + e.offsets[i];
                    last = text + e.offsets[i];
                    count++;
                }
            }
            EXPECT_EQ(findChar(c.lang, text, uint8(b)), first) << "byte " << b;
            EXPECT_EQ(findLastChar(c.lang, text, uint8(b)), last) << "byte " << b;
            EXPECT_EQ(countChar(c.lang, text, uint8(b)), count) << "byte " << b;
        }

        // Replacing '\' and '@' touches the single-byte ones only.
        std::string copy = e.bytes;
        std::wstring expectedWide = wide;
        for (wchar_t& w : expectedWide)
            if (w == L'\\')
                w = L'/';
        EXPECT_TRUE(replaceChar(c.lang, &copy[0], '\\', '/'));
        EXPECT_EQ(langDecode(c.codePage, copy.c_str()), expectedWide);
        EXPECT_FALSE(replaceChar(c.lang, &copy[0], '\\', '/'));

        // Case changes leave the double-byte characters alone and fold the ASCII letters.
        std::string upper;
        std::wstring upperWide;
        for (int32 i = 0; i < n; i++) {
            wchar_t w = wide[size_t(i)];
            if (w < 0x80) { // keep the test to ASCII and double-byte characters
                upper += e.chars[i];
                upperWide += (w >= L'a' && w <= L'z') ? wchar_t(w - 32) : w;
            } else if (e.chars[i].size() == 2) {
                upper += e.chars[i];
                upperWide += w;
            }
        }
        std::wstring lowerWide = upperWide;
        for (wchar_t& w : lowerWide)
            if (w >= L'A' && w <= L'Z')
                w = wchar_t(w + 32);
        std::string folded = upper;
        EXPECT_TRUE(toUpperText(c.lang, &folded[0]));
        EXPECT_EQ(langDecode(c.codePage, folded.c_str()), upperWide);
        EXPECT_TRUE(toLowerText(c.lang, &folded[0]));
        EXPECT_EQ(langDecode(c.codePage, folded.c_str()), lowerWide);
    }
}

TEST(CmLanguage, SetCharAt)
{
    // Japanese "表a" : 0x95 0x5C 'a'
    char text[] = "\x95\x5C" "a";
    EXPECT_FALSE(setCharAt(kLanguageJapanese, text, 0, 'x'));
    EXPECT_TRUE(setCharAt(kLanguageJapanese, text, 1, 'b'));
    EXPECT_STREQ(text, "\x95\x5C" "b");
    EXPECT_FALSE(setCharAt(kLanguageJapanese, text, 2, 'c'));
    EXPECT_FALSE(setCharAt(kLanguageJapanese, text, -1, 'c'));
    // In a single-byte language every byte is a character.
    EXPECT_TRUE(setCharAt(kLanguageEnglish, text, 1, '/'));
    EXPECT_STREQ(text, "\x95/b");
}

TEST(CmLanguage, EdgeCases)
{
    // Japanese 0x82 0xA0 0x41: two characters, and the trail byte 0xA0 is not found.
    const char japanese[] = "\x82\xA0\x41";
    EXPECT_EQ(countChars(kLanguageJapanese, japanese), 2);
    EXPECT_EQ(findChar(kLanguageJapanese, japanese, 0xA0), nullptr);
    EXPECT_EQ(findChar(kLanguageJapanese, japanese, 0x41), japanese + 2);
    EXPECT_EQ(countChars(kLanguageEnglish, japanese), 3);
    EXPECT_EQ(findChar(kLanguageEnglish, japanese, 0xA0), japanese + 1);

    // A lead byte right before the terminator is a character of its own.
    const char cut[] = "a\x82";
    EXPECT_EQ(countChars(kLanguageJapanese, cut), 2);
    char out[3];
    ASSERT_TRUE(getCharAt(kLanguageJapanese, cut, 1, out));
    EXPECT_STREQ(out, "\x82");

    // Korean: 0xC0 starts a character in code page 949 (Hangul syllables use leads 0xB0-0xC8), and
    // 0x41 is one of its trail bytes.
    EXPECT_EQ(countChars(kLanguageKorean, "\xC0\x41"), 1);
    EXPECT_EQ(countChars(kLanguageKorean, "\x41\xC0"), 2);

    // Single-byte languages.
    CmCString piece("junk");
    EXPECT_TRUE(copyChars(kLanguageEnglish, "abcdef", 2, 3, piece));
    EXPECT_STREQ(piece.text(), "cde");
    EXPECT_TRUE(copyChars(kLanguageEnglish, "abcdef", 2, -1, piece));
    EXPECT_STREQ(piece.text(), "cdef");
    EXPECT_TRUE(copyChars(kLanguageEnglish, "abcdef", 4, 10, piece));
    EXPECT_STREQ(piece.text(), "ef");
    EXPECT_FALSE(copyChars(kLanguageEnglish, "abcdef", 6, 1, piece));
    EXPECT_TRUE(piece.isEmpty());
    piece = "junk";
    EXPECT_FALSE(copyChars(kLanguageEnglish, "abcdef", 0, 0, piece));
    EXPECT_TRUE(piece.isEmpty());
    piece = "junk";
    EXPECT_FALSE(copyChars(kLanguageEnglish, "abcdef", 0, -2, piece));
    EXPECT_TRUE(piece.isEmpty());
    EXPECT_FALSE(copyChars(kLanguageEnglish, "abcdef", -1, 2, piece));
    EXPECT_FALSE(copyChars(kLanguageEnglish, nullptr, 0, -1, piece));

    // Null texts.
    EXPECT_EQ(countChars(kLanguageJapanese, nullptr), 0);
    EXPECT_EQ(findChar(kLanguageJapanese, nullptr, 'a'), nullptr);
    EXPECT_EQ(findLastChar(kLanguageJapanese, nullptr, 'a'), nullptr);
    EXPECT_EQ(countChar(kLanguageJapanese, nullptr, 'a'), 0);
    EXPECT_FALSE(replaceChar(kLanguageJapanese, nullptr, 'a', 'b'));
    EXPECT_FALSE(toUpperText(nullptr));
    EXPECT_FALSE(toLowerText(nullptr));
    EXPECT_EQ(findChar(kLanguageEnglish, "abc", 0), nullptr);
}

// The locale test runs name the ANSI code page that their locale must give; the system's language and the
// forms without a language argument then follow it.
TEST(CmLanguage, SystemLanguageOfTheLocale)
{
    const struct
    {
        UINT codePage;
        int32 lang;
    } locales[] = {{932, kLanguageJapanese}, {936, kLanguageChinese}, {949, kLanguageKorean}, {950, kLanguageChinese},
                   {1252, kLanguageEnglish}};
    UINT acp = GetACP();
    if (const char* expected = std::getenv("CM_TEST_ANSI_CODE_PAGE")) {
        ASSERT_EQ(acp, UINT(std::atoi(expected))) << "the locale of this run did not take effect";
        EXPECT_EQ(isMetricSystem(), 1); // the locales of these runs all measure in metric units
    }
    for (const auto& l : locales)
        if (l.codePage == acp) {
            EXPECT_EQ(CmLanguage::getSystemLanguage(), l.lang);
        }
    int32 lang = CmLanguage::getSystemLanguage();
    EXPECT_EQ(isMultiByteLanguage(lang), acp == 932 || acp == 936 || acp == 949 || acp == 950);

    // The program's choice does not change how the text functions walk texts.
    timetest::LanguageScope english(kLanguageEnglish);
    for (const LangDoubleByteCase& c : kLangDoubleByteCases) {
        if (c.codePage != acp)
            continue;
        SCOPED_TRACE(testing::Message() << "code page " << c.codePage);
        LangEncodedText e = langEncode(c.codePage, c.text);
        std::string bytes = e.bytes;
        char* text = &bytes[0];
        int32 n = int32(e.chars.size());
        EXPECT_EQ(countTextChars(text), n);
        for (int32 i = 0; i < n; i++) {
            char out[3] = {0};
            ASSERT_TRUE(getTextCharAt(text, i, out));
            EXPECT_EQ(std::string(out), e.chars[i]) << i;
            EXPECT_EQ(isTextCharAt(text, i, uint8(e.chars[i][0])), e.chars[i].size() == 1) << i;
        }
        CmCString piece;
        ASSERT_TRUE(copyTextChars(text, 1, 3, piece));
        EXPECT_EQ(langDecode(c.codePage, piece.text()), std::wstring(c.text).substr(1, 3));
        // '\' occurs as a character and as trail bytes: only the character is seen.
        const char* slash = findTextChar(text, '\\');
        ASSERT_NE(slash, nullptr);
        EXPECT_EQ(slash, findChar(lang, text, '\\'));
        EXPECT_EQ(findLastTextChar(text, '\\'), slash);
        EXPECT_EQ(countTextChar(text, '\\'), 1);
        EXPECT_TRUE(replaceTextChar(text, '\\', '/'));
        EXPECT_EQ(countTextChars(text), n);
        EXPECT_TRUE(toUpperText(text));
        EXPECT_EQ(countTextChars(text), n);
        std::wstring upper;
        for (wchar_t w : std::wstring(c.text))
            upper += w == L'\\' ? L'/' : ((w >= L'a' && w <= L'z') ? wchar_t(w - 32) : w);
        EXPECT_EQ(langDecode(c.codePage, text), upper);
        // Setting a character never lands inside a double-byte one.
        for (int32 i = 0; i < n; i++)
            if (e.chars[i].size() == 2) {
                EXPECT_FALSE(setTextCharAt(text, i, 'x')) << i;
            }
    }
}

TEST(CmLanguage, SystemLanguageForms)
{
    int32 lang = CmLanguage::getSystemLanguage();
    const char* text = "a\\b\\c";
    EXPECT_EQ(countTextChars(text), countChars(lang, text));
    EXPECT_EQ(findTextChar(text, '\\'), findChar(lang, text, '\\'));
    EXPECT_EQ(findLastTextChar(text, '\\'), findLastChar(lang, text, '\\'));
    EXPECT_EQ(countTextChar(text, '\\'), 2);
    EXPECT_TRUE(isTextCharAt(text, 1, '\\'));
    char out[3];
    ASSERT_TRUE(getTextCharAt(text, 2, out));
    EXPECT_STREQ(out, "b");
    CmCString piece;
    ASSERT_TRUE(copyTextChars(text, 2, 2, piece));
    EXPECT_STREQ(piece.text(), "b\\");

    char buffer[] = "Mixed Case\\Path";
    EXPECT_TRUE(replaceTextChar(buffer, '\\', '/'));
    EXPECT_TRUE(setTextCharAt(buffer, 0, 'm'));
    EXPECT_TRUE(toUpperText(buffer));
    EXPECT_STREQ(buffer, "MIXED CASE/PATH");
    EXPECT_TRUE(toLowerText(buffer));
    EXPECT_STREQ(buffer, "mixed case/path");

    // The system language, not the program's choice, decides.
    CmLanguage::setLanguage(kLanguageJapanese);
    if (!isMultiByteLanguage(lang)) {
        EXPECT_EQ(countTextChars("\x82\xA0"), 2);
    }
    CmLanguage::setLanguage(lang);
}
