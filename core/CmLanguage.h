// Languages by index into one fixed table of 50, the process-wide language object, and text functions
// that walk double-byte texts (Japanese, Chinese, Korean) character by character.
#pragma once

#include "core/CmTypes.h"

class CmStringBuffer;

enum : int32 {
    kLanguageCount = 50,
    kLanguageEnglish = 0,
    kLanguageJapanese = 3,
    kLanguageChinese = 9,
    kLanguageKorean = 17
};

// The table (index 0-49; other indexes give the empty text and 0).
const char* getLanguageName(int32 index);
const char* getLanguageCode(int32 index);
int32 getPrimaryLanguageId(int32 index);
// Index of an exact, case-sensitive match; 0 (English) when there is none.
int32 findLanguageName(const char* name);
int32 findLanguageCode(const char* code);
// Index of the first row whose id is the primary part (low 10 bits) of a Windows language id; 0 when none.
int32 findLanguageId(uint32 languageId);

bool isMultiByteLanguage(int32 index);
// True when the byte starts a two-byte character in that language.
bool isLeadByte(int32 index, uint8 byte);
// Measurement system of the user's locale: 1 metric, 0 U.S., -1 neither.
int32 isMetricSystem();

class CmLanguage
{
public:
    // The program's language choice.
    static void setLanguage(int32 index);
    // The system's default language, found once and cached.
    static int32 getSystemLanguage();
    // The program's choice when it made one, else the system's language.
    static int32 getLanguage();

    static bool isMultiByteLanguage(int32 index) { return ::isMultiByteLanguage(index); }
    static bool isLeadByte(int32 index, uint8 byte) { return ::isLeadByte(index, byte); }

    CmLanguage() : systemIndex(0), programIndex(0), systemKnown(false), programSet(false) {}

private:
    static CmLanguage& process();

    int32 systemIndex;
    int32 programIndex;
    bool systemKnown;
    bool programSet;
};

// Text functions in an explicit language. Character indexes count a double-byte character once; the
// single-byte searches never match the trail byte of a double-byte character.
int32 countChars(int32 lang, const char* text);
bool copyChars(int32 lang, const char* text, int32 start, int32 count, CmStringBuffer& out);
bool replaceChar(int32 lang, char* text, uint8 from, uint8 to);
bool isCharAt(int32 lang, const char* text, int32 index, uint8 byte);
bool setCharAt(int32 lang, char* text, int32 index, uint8 byte);
bool getCharAt(int32 lang, const char* text, int32 index, char out[3]);
const char* findChar(int32 lang, const char* text, uint8 byte);
const char* findLastChar(int32 lang, const char* text, uint8 byte);
int32 countChar(int32 lang, const char* text, uint8 byte);
bool toLowerText(int32 lang, char* text);
bool toUpperText(int32 lang, char* text);

// The same in the system's language (not the program's choice).
int32 countTextChars(const char* text);
bool copyTextChars(const char* text, int32 start, int32 count, CmStringBuffer& out);
bool replaceTextChar(char* text, uint8 from, uint8 to);
bool isTextCharAt(const char* text, int32 index, uint8 byte);
bool setTextCharAt(char* text, int32 index, uint8 byte);
bool getTextCharAt(const char* text, int32 index, char out[3]);
const char* findTextChar(const char* text, uint8 byte);
const char* findLastTextChar(const char* text, uint8 byte);
int32 countTextChar(const char* text, uint8 byte);
// Single-byte characters through toLowerChar/toUpperChar; double-byte characters stay. False for null.
bool toLowerText(char* text);
bool toUpperText(char* text);
