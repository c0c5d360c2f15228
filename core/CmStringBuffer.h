// The framework's 8-bit character string: a zero-terminated text in the ANSI code page, held in one heap
// block of exactly length + 1 bytes (no block at all for the empty string). No length or capacity is
// stored; every operation counts the text afresh.
#pragma once

#include "core/CmTypes.h"

class CmStringBuffer;
class FArchive;
class FStream;

// Case argument of every search and compare operation.
typedef int32 CmCaseMode;
enum : int32 {
    kCaseDefault = 0,     // the process-wide default (CmStringBuffer::setCaseSensitiveDefault)
    kCaseSensitive = 1,   // letters compare exactly
    kCaseInsensitive = 2  // letters compare without regard to case; any other value is case-sensitive
};

// The one empty text: what a string without a block reads as.
extern const char kCmEmptyText[1];

// True for null or an empty text.
bool isEmptyText(const char* text);
// Resolves a case mode to "case-sensitive or not".
bool isCaseSensitive(CmCaseMode mode);

// 'A'-'Z' (or 'a'-'z') by the fixed distance 32, every other byte through the system's single-character
// case mapping, so accented letters of the ANSI code page fold too.
char toLowerChar(unsigned char c);
char toUpperChar(unsigned char c);

// The signed decimal number at the start of the text (after blanks and line ends, with an optional sign),
// up to the first other character; beyond the 64-bit range the nearest end of it, never wrapped; 0 for a
// text without digits or null. `hasDigits` tells whether there was a number at all.
int64 cmParseInt64(const char* text, bool* hasDigits = nullptr);

// Number of UTF-16 units up to and including the terminator, at most `max` when `max` is positive;
// 0 when `max` is 0 or the text is null.
int32 wideTextLength(int32 max, const uint16* text);

// A window onto part of a string's characters; valid while the owner's block is not reallocated.
class CmStringRegion
{
public:
    CmStringRegion() : start(nullptr), count(0), owner(nullptr) {}
    CmStringRegion(CmStringBuffer* owner, int32 offset, int32 count);
    CmStringRegion(const CmStringRegion& other) = default;
    CmStringRegion& operator=(const CmStringRegion& other) = default;

    // Overwrite the window in place (the owner's length does not change); see the source file.
    CmStringBuffer& assign(const CmStringBuffer& source, int32 length = -1);
    CmStringBuffer& assign(const CmStringRegion& source, int32 length = -1);
    CmStringBuffer& assign(const char* source, int32 length = -1);
    CmStringBuffer& copyFrom(const char* source, int32 n);

    // Bounded comparison of the window's characters with another text.
    int32 compare(const CmStringBuffer& other, CmCaseMode mode = kCaseDefault) const;
    int32 compare(const char* other, CmCaseMode mode = kCaseDefault) const;

    char* start;
    int32 count;
    CmStringBuffer* owner;

private:
    CmStringBuffer& fill(const char* source, int32 n);
};

class CmStringBuffer
{
public:
    CmStringBuffer() : text(nullptr) {}
    CmStringBuffer(const char* text, int32 length = -1);
    CmStringBuffer(const CmStringBuffer& other, int32 length = -1);
    CmStringBuffer(CmStringBuffer&& other) noexcept : text(other.text) { other.text = nullptr; }
    CmStringBuffer(int32 count, char c);
    explicit CmStringBuffer(const CmStringRegion& region);
    ~CmStringBuffer();

    CmStringBuffer& operator=(const CmStringBuffer& other) { return assign(other, -1); }
    CmStringBuffer& operator=(CmStringBuffer&& other) noexcept { return takeOver(other); }

    // UTF-16 and UTF-8 conversions (virtual, in this slot order).
    virtual bool fromWide(const uint16* wide, int32 count = -1);
    virtual bool toWide(uint16* out, int32 capacity = -1) const;
    virtual bool fromWideLowBytes(const uint16* wide, int32 count = -1);
    virtual bool toWideBytes(uint16* out, int32 capacity = -1) const;
    virtual bool fromUtf8(const char* utf8);

    // Access.
    int32 length() const;
    bool isEmpty() const { return !text || !text[0]; }
    const char* getText() const { return text ? text : kCmEmptyText; } // never null

    // Construction and ownership of the block.
    CmStringBuffer& assign(const CmStringBuffer& other, int32 length = -1);
    CmStringBuffer& assign(const char* text, int32 length = -1);
    CmStringBuffer& assign(char c, int32 count);
    bool resize(int32 newLength);
    char* detach();
    CmStringBuffer& takeOver(CmStringBuffer& other);
    CmStringBuffer& adopt(char* block);

    // Growing and shrinking in place.
    CmStringBuffer& append(const CmStringBuffer& other, int32 length = -1);
    CmStringBuffer& append(const char* text, int32 length = -1);
    CmStringBuffer& append(char c, int32 count = 1);
    CmStringBuffer& insert(int32 index, const CmStringBuffer& other, int32 length = -1);
    CmStringBuffer& insert(int32 index, const char* text, int32 length = -1);
    CmStringBuffer& insert(int32 index, char c, int32 count = 1);
    CmStringBuffer& replace(int32 index, int32 count, const CmStringBuffer& with, int32 length = -1);
    CmStringBuffer& replace(int32 index, int32 count, const char* with, int32 length = -1);
    CmStringBuffer& replace(int32 index, int32 count, char c, int32 n);
    CmStringBuffer& remove(int32 index, int32 count = -1);
    CmStringBuffer& replace(char from, char to);
    int32 removeChar(char c);
    int32 replaceText(const char* find, const char* with, bool all = false);
    CmStringBuffer& toLower();
    CmStringBuffer& toUpper();
    CmStringBuffer& trim();
    CmStringBuffer& trimLeft();
    CmStringBuffer& trimToAlnum(bool lettersOnly = false);

    // Searching: indexes from 0, -1 for not found.
    int32 find(const CmStringBuffer& other, int32 length = -1, CmCaseMode mode = kCaseDefault) const;
    int32 find(const char* text, int32 length = -1, CmCaseMode mode = kCaseDefault) const;
    int32 find(char c, CmCaseMode mode = kCaseDefault) const;
    // From `from` on (0 up to the length): a loop over the text steps past each place found.
    int32 find(char c, CmCaseMode mode, int32 from) const;
    int32 findLast(const CmStringBuffer& other, int32 length = -1, CmCaseMode mode = kCaseDefault) const;
    int32 findLast(const char* text, int32 length = -1, CmCaseMode mode = kCaseDefault) const;
    int32 findLast(char c, CmCaseMode mode = kCaseDefault) const;
    bool findNumber(int32* out) const;

    // Three-way comparison; the bounded forms compare with at most `length` characters of the other.
    int32 compare(const CmStringBuffer& other, CmCaseMode mode = kCaseDefault) const;
    int32 compare(const char* text, CmCaseMode mode = kCaseDefault) const;
    int32 compare(const char* text, int32 length, CmCaseMode mode) const;
    int32 compare(const CmStringBuffer& other, int32 length, CmCaseMode mode) const;

    // Pieces, numbers, formatting.
    CmStringBuffer subString(int32 start, int32 count = -1) const;
    CmStringRegion region(int32 start, int32 count);
    int32 copyTo(char* out, int32 start = 0, int32 count = -1) const;
    // cmParseInt64 of the text.
    int64 toInt64() const;
    CmStringBuffer& format(const char* fmt, ...);

    // Binary stream form (defined with the string objects, after the streams): int32 length with the
    // terminating zero (0 for an empty text), then the characters and the zero. A stored length above
    // kMaxStoredLength is passed over by the reader and refused by the writer, which then writes nothing
    // (`save` also sets the archive's status to kArchiveUnreadable).
    enum : int32 { kMaxStoredLength = 50000 };
    [[nodiscard]] bool readFrom(FStream& stream);
    [[nodiscard]] bool writeTo(FStream& stream) const;
    bool load(FArchive& archive);
    bool save(FArchive& archive) const;

    // Process-wide meaning of kCaseDefault: case-sensitive at start.
    static void setCaseSensitiveDefault(bool state);
    static bool isCaseSensitiveDefault();

protected:
    // Replaces `removeCount` characters at `index` by `n` characters of `source` (which may lie in the
    // own block), or by `n` copies of `fill` when `source` is null; false, with the string unchanged,
    // for a range outside the text or when the block cannot be had.
    bool splice(int32 index, int32 removeCount, const char* source, int32 n, char fill = 0);

    char* text; // the characters and a zero byte; null for the empty string
};

CmStringBuffer operator+(const CmStringBuffer& a, const CmStringBuffer& b);
CmStringBuffer operator+(const CmStringBuffer& a, const char* b);
CmStringBuffer operator+(const char* a, const CmStringBuffer& b);
CmStringBuffer operator+(const CmStringBuffer& a, char b);
CmStringBuffer operator+(char a, const CmStringBuffer& b);
