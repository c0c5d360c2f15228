/*
 * Implements an editable, zero-terminated byte string held in one malloc block, together with its
 * searches, comparisons, number parsing and code page conversions. The length is not stored but
 * measured up to the first zero byte, and a null block stands for the empty string. Appending,
 * inserting, removing and replacing by position all go through splice, which checks the range,
 * copes with a source inside the string's own block and restores the terminator. Searches and
 * bounded comparisons share helpers that resolve the case mode, and the default mode is one
 * setting shared by all strings. Regions write straight into the owner's characters without
 * resizing its block.
 */
#include "core/CmStringBuffer.h"

#include "core/CmByteBuffer.h"
#include "core/CmTextComparisons.h"
#include "core/containers/CmGrowth.h"

#include <windows.h>

#include <atomic>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Stands in where a null pointer would otherwise reach code that reads up to a zero byte.
const char kCmEmptyText[1] = {0};

namespace cmstringbuffer_detail {

// Read anew whenever a call passes kCaseDefault, so changing it also changes how existing strings
// compare. A list sorted under one setting may be out of order under the other.
bool gCaseSensitiveDefault = true;

const int32 kFormatBufferSize = 4096;

// The range from tab to carriage return also covers line feed, vertical tab and form feed. These
// helpers take unsigned bytes so that values from 0x80 up do not turn negative in the range tests.
inline bool isBlank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool isAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool isAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }
inline unsigned char foldLower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? (unsigned char)(c + 32) : c; }
inline unsigned char foldUpper(unsigned char c) { return (c >= 'a' && c <= 'z') ? (unsigned char)(c - 32) : c; }

// Length of a source text, limited to `length` characters when that is not negative; stops at the
// terminating zero either way, so a count never reads past the end of a text.
inline int32 sourceLength(const char* text, int32 length)
{
    if (!text)
        return 0;
    if (length < 0)
        return int32(std::strlen(text));
    const void* zero = std::memchr(text, 0, size_t(length));
    return zero ? int32(static_cast<const char*>(zero) - text) : length;
}

// Compares n characters of two texts in a case mode: -1/0/1 when case-sensitive, the difference of the
// first differing folded pair otherwise.
int32 compareChars(const char* a, const char* b, int32 n, bool sensitive)
{
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    for (int32 i = 0; i < n; i++) {
        if (sensitive) {
            if (x[i] != y[i])
                return x[i] < y[i] ? -1 : 1;
        } else {
            // Only the sign of this result carries the order: folded "a" against "D" gives 97 -
            // 100 = -3, where the case-sensitive branch gives 1, since 'a' (97) is above 'D' (68).
            int32 d = int32(foldLower(x[i])) - int32(foldLower(y[i]));
            if (d != 0)
                return d;
        }
    }
    return 0;
}

// Three-way comparison of two zero-terminated texts.
int32 compareTexts(const char* a, const char* b, bool sensitive)
{
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    for (;; x++, y++) {
        unsigned char c = sensitive ? *x : foldLower(*x);
        unsigned char d = sensitive ? *y : foldLower(*y);
        if (c != d) {
            if (sensitive)
                return c < d ? -1 : 1;
            return int32(c) - int32(d);
        }
        // Both characters are equal at this point, so one zero test covers both texts. A shorter
        // text has already differed above, its zero sorting below any other byte.
        if (c == 0)
            return 0;
    }
}

inline bool sameChar(char a, char b, bool sensitive)
{
    if (sensitive)
        return a == b;
    return foldUpper((unsigned char)a) == foldUpper((unsigned char)b);
}

// Bounded comparison of `ownLength` characters at `own` (null for "no block") with a text.
int32 compareBounded(const char* own, int32 ownLength, const char* other, int32 length, CmCaseMode mode)
{
    if (!own)
        return length == 0 ? 0 : 1;
    int32 otherLength = other ? int32(std::strlen(other)) : 0;
    // m is how many characters the caller wants compared, and n is how many of them both sides can
    // supply. With own "abc", other "abX" and length 2, n equals m and the texts count as equal.
    // With own "ab", other "abcd" and length 3, n is 2, short of m, so the lengths decide and the
    // result is -1.
    int32 m = length < 0 ? otherLength : length;
    int32 n = ownLength;
    if (otherLength < n)
        n = otherLength;
    if (m < n)
        n = m;
    int32 result = compareChars(own, other ? other : kCmEmptyText, n, isCaseSensitive(mode));
    if (result != 0)
        return result;
    if (n == m)
        return 0;
    if (ownLength < otherLength)
        return -1;
    return ownLength > otherLength ? 1 : 0;
}

// Where the first `length` characters of the needle (all when negative) stand in a text of `own`
// characters: the first place, or with `last` the last one; -1 for none, a null or empty needle or an
// empty text.
int32 findRun(const char* text, int32 own, const char* needle, int32 length, CmCaseMode mode, bool last)
{
    if (!needle)
        return -1;
    int32 n = sourceLength(needle, length);
    if (n == 0 || own == 0)
        return -1;
    bool sensitive = isCaseSensitive(mode);
    // With `last` the same loop counts back from the rightmost place that still fits. In "abcab",
    // looking for "ab", the first p is 5 - 2 - 0 = 3, which matches at once. A needle longer than
    // the text never enters the loop.
    for (int32 i = 0; i + n <= own; i++) {
        int32 p = last ? own - n - i : i;
        if (compareChars(text + p, needle, n, sensitive) == 0)
            return p;
    }
    return -1;
}

// The needle's length limited to `length` when that is not negative.
inline int32 limitedLength(int32 needleLength, int32 length)
{
    return length >= 0 && length < needleLength ? length : needleLength;
}

// Every occurrence of `find` in a text replaced, from the first one at `index` on, into `out`: the number
// replaced, 0 when memory ran out. A replacement at least as long as the searched text: the search goes on
// after each inserted text, so a replacement that contains the searched text is not searched again. A
// shorter one: as if the search started over from the beginning after each replacement. The text is
// pushed character by character onto the result; the first occurrence in the whole is always the one
// that ends the result, whose replacement is pushed in turn, so each replacement costs its own length.
int32 replaceEvery(const char* text, int32 length, int32 index, const char* find, int32 findLength,
                   const char* with, int32 withLength, CmByteBuffer& out)
{
    // A length of zero succeeds without calling append, so empty gaps and an empty replacement are
    // not taken for a memory failure.
    auto put = [&out](const char* bytes, int32 n) { return n == 0 || out.append(bytes, uint32(n)); };
    int32 replaced = 0;
    // Replacing "a" with "aa" in "aXa" copies the insert, then "X", then the insert again, giving
    // "aaXaa" with 2 replacements. The search resumes at `from` in the source text, never in the
    // output, so the inserted letters cannot match. The caller must pass an `index` where `find`
    // really stands, and a `find` that is not empty.
    if (withLength >= findLength) {
        int32 from = 0;
        for (int32 at = index; at >= 0; ++replaced) {
            if (!put(text + from, at - from) || !put(with, withLength))
                return 0;
            from = at + findLength;
            int32 found = findRun(text + from, length - from, find, findLength, kCaseDefault, false);
            at = found < 0 ? -1 : from + found;
        }
        return put(text + from, length - from) ? replaced : 0;
    }
    const bool sensitive = isCaseSensitive(kCaseDefault);
    // Each replacement shortens the whole, so neither the result nor what is still to push ever holds
    // more than the text.
    CmByteBuffer pending; // the characters still to push, the next one last
    if (!out.reserve(uint32(length)) || !pending.reserve(uint32(length)))
        return 0;
    auto pushReversed = [&pending](const char* bytes, int32 n) {
        while (n > 0)
            if (!pending.appendByte(uint8(bytes[--n])))
                return false;
        return true;
    };
    // Everything before the first match is already known to hold no earlier match, so it goes
    // straight to the result. The rest is pushed first and the replacement after it, so that the
    // replacement is popped first.
    if (!put(text, index) || !pushReversed(text + index + findLength, length - index - findLength) ||
        !pushReversed(with, withLength))
        return 0;
    replaced = 1;
    // Removing "ab" from "aaabbb": the first match at 2 leaves "aa" in the result and "bb"
    // pending. The next b makes "aab", which is cut to "a", and the last b makes "ab", which is
    // cut to nothing. That is 3 replacements and an empty result.
    while (pending.fill > 0) {
        if (!out.appendByte(pending.data[--pending.fill]))
            return 0;
        const uint32 n = uint32(findLength);
        if (out.fill >= n && compareChars(reinterpret_cast<const char*>(out.data) + out.fill - n, find, findLength,
                                          sensitive) == 0) {
            // Cutting the match uncovers the characters before it, which can then join with the
            // replacement or the pending text to form a new match.
            out.fill -= n;
            if (!pushReversed(with, withLength))
                return 0;
            ++replaced;
        }
    }
    return replaced;
}

} // namespace cmstringbuffer_detail

namespace cmsbd = cmstringbuffer_detail;

//------------------------------------------------------------------------------------------------------------
// Free functions
//------------------------------------------------------------------------------------------------------------

bool isEmptyText(const char* text) { return !text || !text[0]; }

bool isCaseSensitive(CmCaseMode mode)
{
    // The default is resolved here and nowhere deeper, so helpers receive a plain bool. Any mode
    // other than the default and kCaseInsensitive counts as case-sensitive.
    if (mode == kCaseDefault)
        return cmsbd::gCaseSensitiveDefault;
    return mode != kCaseInsensitive;
}

char toLowerChar(unsigned char c)
{
    // ASCII letters are folded without a system call; the other bytes follow the Windows character
    // tables, unlike toLower() on a whole string, which changes only A to Z.
    if (c >= 'A' && c <= 'Z')
        return char(c + 32);
    if (c == 0)
        return 0;
    // A pointer argument whose high word is zero asks for one character.
    return char(uintptr_t(CharLowerA(reinterpret_cast<LPSTR>(uintptr_t(c)))) & 0xFF);
}

char toUpperChar(unsigned char c)
{
    if (c >= 'a' && c <= 'z')
        return char(c - 32);
    if (c == 0)
        return 0;
    return char(uintptr_t(CharUpperA(reinterpret_cast<LPSTR>(uintptr_t(c)))) & 0xFF);
}

int32 wideTextLength(int32 max, const uint16* text)
{
    if (max == 0 || !text)
        return 0;
    // The count includes the terminator when one is met: a wide "ab" gives 3 with no limit, but 2
    // with a limit of 2, where the zero is never reached. Callers that want the characters alone
    // subtract one, as fromWide does.
    int32 n = 0;
    while (max < 0 || n < max) {
        if (text[n++] == 0)
            break;
    }
    return n;
}

//------------------------------------------------------------------------------------------------------------
// CmStringRegion
//------------------------------------------------------------------------------------------------------------

CmStringRegion::CmStringRegion(CmStringBuffer* owner, int32 offset, int32 count)
    : start(nullptr), count(count), owner(owner)
{
    // An empty owner leaves start null, which fill takes as nothing to write. Otherwise start
    // points into the owner's block, so the region must not be used after the owner has
    // reallocated or freed that block.
    const char* base = owner ? owner->getText() : kCmEmptyText;
    if (owner && !owner->isEmpty())
        start = const_cast<char*>(base) + offset;
}

CmStringBuffer& CmStringRegion::fill(const char* source, int32 n)
{
    // Writes never go beyond the region, and a source that ends early is padded with zeros up to
    // n. On "abcdef", a region of 4 characters at 1 filled from "xy" with n = 4 holds x, y, 0, 0,
    // and the owner's length() then drops to 3.
    if (n > count)
        n = count;
    if (start && n > 0) {
        int32 i = 0;
        if (source)
            for (; i < n && source[i]; i++)
                start[i] = source[i];
        for (; i < n; i++)
            start[i] = 0;
    }
    return *owner;
}

CmStringBuffer& CmStringRegion::assign(const CmStringBuffer& source, int32 length)
{
    // Without a length, only as many characters as the source has are overwritten, so the rest of
    // the region keeps its text. An explicit longer length asks for zero padding.
    return fill(source.getText(), length < 0 ? source.length() : length);
}

CmStringBuffer& CmStringRegion::assign(const CmStringRegion& source, int32 length)
{
    if (!source.start)
        return fill(nullptr, length < 0 ? 0 : length);
    return fill(source.start, length < 0 ? source.count : (length < source.count ? length : source.count));
}

CmStringBuffer& CmStringRegion::assign(const char* source, int32 length)
{
    return fill(source, length < 0 ? cmsbd::sourceLength(source, -1) : length);
}

CmStringBuffer& CmStringRegion::copyFrom(const char* source, int32 n) { return fill(source, n < 0 ? 0 : n); }

int32 CmStringRegion::compare(const CmStringBuffer& other, CmCaseMode mode) const
{
    return compare(other.isEmpty() ? nullptr : other.getText(), mode);
}

int32 CmStringRegion::compare(const char* other, CmCaseMode mode) const
{
    // A region has no terminator of its own, so the measuring stops at count or at a zero inside
    // the region.
    int32 own = start ? cmsbd::sourceLength(start, count) : 0;
    return cmsbd::compareBounded(start, own, other, count, mode);
}

//------------------------------------------------------------------------------------------------------------
// CmStringBuffer: construction and the block
//------------------------------------------------------------------------------------------------------------

CmStringBuffer::CmStringBuffer(const char* text, int32 length) : text(nullptr) { assign(text, length); }

// text must be null before assign runs, because assign measures the current text first and would
// otherwise read an unset pointer.
CmStringBuffer::CmStringBuffer(const CmStringBuffer& other, int32 length) : text(nullptr) { assign(other, length); }

CmStringBuffer::CmStringBuffer(int32 count, char c) : text(nullptr) { assign(c, count); }

CmStringBuffer::CmStringBuffer(const CmStringRegion& region) : text(nullptr)
{
    if (region.start && region.count > 0)
        assign(region.start, region.count);
}

// Blocks are released with std::free, so whatever is given to adopt must come from malloc, calloc
// or realloc.
CmStringBuffer::~CmStringBuffer() { std::free(text); }

void CmStringBuffer::setCaseSensitiveDefault(bool state) { cmsbd::gCaseSensitiveDefault = state; }
bool CmStringBuffer::isCaseSensitiveDefault() { return cmsbd::gCaseSensitiveDefault; }

// Each call walks the whole text, so loops should keep the result. A zero byte written into the
// middle ends the string there.
int32 CmStringBuffer::length() const { return text ? int32(std::strlen(text)) : 0; }

bool CmStringBuffer::resize(int32 newLength)
{
    // INT32_MAX is refused because the length together with its terminator would no longer fit an
    // int32.
    if (newLength < 0 || newLength == INT32_MAX)
        return false;
    if (newLength == 0) {
        std::free(text);
        text = nullptr;
        return true;
    }
    if (!text) {
        char* block = static_cast<char*>(std::malloc(size_t(newLength) + 1));
        if (!block)
            return false;
        // A new block starts as an empty text: resize provides room, and length() stays 0 until
        // characters are written.
        block[0] = 0;
        text = block;
        return true;
    }
    int32 oldLength = length();
    cmCountBytesCopied(oldLength < newLength ? oldLength : newLength);
    // The result goes into a separate pointer because a failed realloc leaves the old block valid,
    // and the string keeps it unchanged. After growing, the old terminator still ends the text and
    // the bytes behind it are unset.
    char* block = static_cast<char*>(std::realloc(text, size_t(newLength) + 1));
    if (!block)
        return false;
    text = block;
    if (newLength < oldLength)
        text[newLength] = 0;
    return true;
}

char* CmStringBuffer::detach()
{
    // The caller now owns the block and must release it with std::free; the string is left empty.
    char* block = text;
    text = nullptr;
    return block;
}

CmStringBuffer& CmStringBuffer::takeOver(CmStringBuffer& other)
{
    // Taking over itself would free the block and then lose it, so that case does nothing.
    // Otherwise the block moves without a copy and the other string is left empty.
    if (&other != this) {
        std::free(text);
        text = other.text;
        other.text = nullptr;
    }
    return *this;
}

CmStringBuffer& CmStringBuffer::adopt(char* block)
{
    // Adopting the block already held must not free it, or text would point at released memory.
    if (block != text) {
        std::free(text);
        text = block;
    }
    return *this;
}

bool CmStringBuffer::splice(int32 index, int32 removeCount, const char* source, int32 n, char fill)
{
    int32 oldLength = length();
    // The range is tested by subtraction, so a huge removeCount cannot overflow a sum. Every
    // refusal returns before the text is touched.
    if (index < 0 || index > oldLength || removeCount < 0 || removeCount > oldLength - index || n < 0)
        return false;
    if (int64(oldLength) - removeCount + n >= INT32_MAX)
        return false;
    int32 newLength = oldLength - removeCount + n;
    if (newLength == 0)
        return resize(0);

    // A source inside the own block is copied first: the block may move or be overwritten below.
    char* copy = nullptr;
    // The end of the text counts as inside, since a pointer to the terminator also refers to this
    // block. The copy is kept until the end and freed on each later way out.
    if (n > 0 && source && text && source >= text && source <= text + oldLength) {
        copy = static_cast<char*>(std::malloc(size_t(n)));
        if (!copy)
            return false;
        std::memcpy(copy, source, size_t(n));
        source = copy;
    }
    // Growing comes first, because the tail needs the room before it can move. If it fails the
    // text is still whole, and only the temporary copy has to go.
    if (newLength > oldLength && !resize(newLength)) {
        std::free(copy);
        return false;
    }
    // Replacing 2 characters at 1 in "abcdef" by 3 new ones gives a new length of 7 and a tail of
    // 6 - 1 - 2 = 3, so "def" moves from 3 to 4. The move must come before the new characters are
    // written, as they would overwrite part of the tail. With equal counts the tail stays put.
    int32 tail = oldLength - index - removeCount;
    cmCountBytesCopied(int64(removeCount != n ? tail : 0) + n);
    if (tail > 0 && removeCount != n)
        std::memmove(text + index + n, text + index + removeCount, size_t(tail));
    if (n > 0) {
        if (source)
            std::memcpy(text + index, source, size_t(n));
        else
            std::memset(text + index, (unsigned char)fill, size_t(n));
    }
    // After growing, this byte has never been set; after shrinking, the zero makes the text right
    // before the block itself is made smaller.
    text[newLength] = 0;
    if (newLength < oldLength)
        resize(newLength); // a failed shrink keeps the larger block, which holds the right text
    std::free(copy);
    return true;
}

//------------------------------------------------------------------------------------------------------------
// Assign, append, insert, replace, remove
//------------------------------------------------------------------------------------------------------------

CmStringBuffer& CmStringBuffer::assign(const CmStringBuffer& other, int32 length)
{
    if (&other == this)
        return *this;
    int32 n = other.length();
    if (length >= 0 && length < n)
        n = length;
    // The whole old text is replaced in one splice. Its result is not passed on, so when memory
    // runs out the string silently keeps its old text.
    splice(0, this->length(), other.text, n);
    return *this;
}

CmStringBuffer& CmStringBuffer::assign(const char* text, int32 length)
{
    if (text && text == this->text)
        return *this;
    splice(0, this->length(), text, cmsbd::sourceLength(text, length));
    return *this;
}

CmStringBuffer& CmStringBuffer::assign(char c, int32 count)
{
    if (count < 0)
        count = 0;
    int32 oldLength = length();
    // The block is resized only when the length changes; a failure leaves the old text as it was.
    if (count != oldLength && !resize(count))
        return *this;
    if (count > 0) {
        std::memset(text, (unsigned char)c, size_t(count));
        text[count] = 0;
    }
    return *this;
}

CmStringBuffer& CmStringBuffer::append(const CmStringBuffer& other, int32 length)
{
    // Appending the object to itself leaves it unchanged; the same holds below for a pointer to
    // the start of its own text.
    if (&other == this)
        return *this;
    int32 n = other.length();
    if (length >= 0 && length < n)
        n = length;
    int32 own = this->length();
    splice(own, 0, other.text, n);
    return *this;
}

CmStringBuffer& CmStringBuffer::append(const char* text, int32 length)
{
    if (text && text == this->text)
        return *this;
    int32 own = this->length();
    splice(own, 0, text, cmsbd::sourceLength(text, length));
    return *this;
}

// Single characters pass through insert and replace to splice, where a null source means filling
// with c.
CmStringBuffer& CmStringBuffer::append(char c, int32 count) { return insert(length(), c, count); }

CmStringBuffer& CmStringBuffer::insert(int32 index, const CmStringBuffer& other, int32 length)
{
    int32 n = other.length();
    if (length >= 0 && length < n)
        n = length;
    splice(index, 0, other.text, n);
    return *this;
}

CmStringBuffer& CmStringBuffer::insert(int32 index, const char* text, int32 length)
{
    splice(index, 0, text, cmsbd::sourceLength(text, length));
    return *this;
}

CmStringBuffer& CmStringBuffer::insert(int32 index, char c, int32 count) { return replace(index, 0, c, count); }

CmStringBuffer& CmStringBuffer::replace(int32 index, int32 count, const CmStringBuffer& with, int32 length)
{
    int32 n = with.length();
    if (length >= 0 && length < n)
        n = length;
    splice(index, count, with.text, n);
    return *this;
}

CmStringBuffer& CmStringBuffer::replace(int32 index, int32 count, const char* with, int32 length)
{
    splice(index, count, with, cmsbd::sourceLength(with, length));
    return *this;
}

CmStringBuffer& CmStringBuffer::replace(int32 index, int32 count, char c, int32 n)
{
    splice(index, count, nullptr, n < 0 ? 0 : n, c);
    return *this;
}

CmStringBuffer& CmStringBuffer::remove(int32 index, int32 count)
{
    int32 oldLength = length();
    if (index < 0 || index > oldLength)
        return *this;
    // A negative count removes everything from index on, but a count that reaches past the end
    // removes nothing. On "abcde", remove(3, -1) leaves "abc" and remove(3, 5) leaves the text
    // alone.
    if (count < 0)
        count = oldLength - index;
    if (count == 0 || count > oldLength - index)
        return *this;
    splice(index, count, nullptr, 0);
    return *this;
}

CmStringBuffer& CmStringBuffer::replace(char from, char to)
{
    if (from == to || !text || from == 0)
        return *this;
    for (char* p = text; *p; p++)
        if (*p == from)
            *p = to;
    return *this;
}

int32 CmStringBuffer::removeChar(char c)
{
    if (c == 0 || !text)
        return length();
    // The kept characters are packed towards the front in the same block. out never gets ahead of
    // p, so no character is overwritten before it has been read.
    char* out = text;
    for (const char* p = text; *p; p++)
        if (*p != c)
            *out++ = *p;
    *out = 0;
    int32 newLength = int32(out - text);
    resize(newLength);
    return newLength;
}

int32 CmStringBuffer::replaceText(const char* find, const char* with, bool all)
{
    if (!find || !with)
        return 0;
    int32 findLength = int32(std::strlen(find));
    int32 withLength = int32(std::strlen(with));
    // An empty `find` is never found, so it ends here with 0 and replaceEvery can rely on a needle
    // of at least one character.
    int32 index = this->find(find, findLength, kCaseDefault);
    if (index < 0)
        return 0;
    if (all) {
        // The whole result built once, then taken: replacing in place would move the rest of the text at
        // every occurrence.
        CmByteBuffer result;
        int32 replaced = cmsbd::replaceEvery(text, length(), index, find, findLength, with, withLength, result);
        // The result tells none, one or several replacements apart (0, 1, 2) and is not a count.
        if (replaced > 0 && splice(0, length(), reinterpret_cast<const char*>(result.data), int32(result.fill)))
            return replaced > 1 ? 2 : 1;
        // Out of memory: only the first occurrence.
    }
    replace(index, findLength, with, withLength);
    return 1;
}

CmStringBuffer& CmStringBuffer::toLower()
{
    if (text)
        for (char* p = text; *p; p++)
            if (*p >= 'A' && *p <= 'Z')
                *p = char(*p + 32);
    return *this;
}

CmStringBuffer& CmStringBuffer::toUpper()
{
    if (text)
        for (char* p = text; *p; p++)
            if (*p >= 'a' && *p <= 'z')
                *p = char(*p - 32);
    return *this;
}

namespace cmstringbuffer_detail {

// Cuts the characters that `strip` picks from both ends (or only the start) and resizes.
template <class Strip> void trimBlock(char*& text, CmStringBuffer& self, bool both, Strip strip)
{
    if (!text)
        return;
    const char* p = text;
    while (*p && strip((unsigned char)*p))
        p++;
    int32 rest = int32(std::strlen(p));
    // The move takes the terminator along, hence rest + 1, and the end is trimmed only after that,
    // when rest counts from the start of the block.
    if (p != text)
        std::memmove(text, p, size_t(rest) + 1);
    if (both)
        while (rest > 0 && strip((unsigned char)text[rest - 1]))
            text[--rest] = 0;
    // When all characters were stripped, rest is 0 and resize frees the block.
    self.resize(rest);
}

} // namespace cmstringbuffer_detail

CmStringBuffer& CmStringBuffer::trim()
{
    cmsbd::trimBlock(text, *this, true, [](unsigned char c) { return cmsbd::isBlank(c); });
    return *this;
}

CmStringBuffer& CmStringBuffer::trimLeft()
{
    cmsbd::trimBlock(text, *this, false, [](unsigned char c) { return cmsbd::isBlank(c); });
    return *this;
}

CmStringBuffer& CmStringBuffer::trimToAlnum(bool lettersOnly)
{
    // The test is reversed here: whatever is not wanted gets stripped, and only from the ends.
    // "(12ab-3)" becomes "ab" with lettersOnly and "12ab-3" without it.
    if (lettersOnly)
        cmsbd::trimBlock(text, *this, true, [](unsigned char c) { return !cmsbd::isAsciiLetter(c); });
    else
        cmsbd::trimBlock(text, *this, true,
                       [](unsigned char c) { return !cmsbd::isAsciiLetter(c) && !cmsbd::isAsciiDigit(c); });
    return *this;
}

//------------------------------------------------------------------------------------------------------------
// Searching and comparing
//------------------------------------------------------------------------------------------------------------

int32 CmStringBuffer::find(const CmStringBuffer& other, int32 length, CmCaseMode mode) const
{
    return find(other.getText(), cmsbd::limitedLength(other.length(), length), mode);
}

int32 CmStringBuffer::find(const char* needle, int32 length, CmCaseMode mode) const
{
    return cmsbd::findRun(text, this->length(), needle, length, mode, false);
}

int32 CmStringBuffer::find(char c, CmCaseMode mode) const { return find(c, mode, 0); }

int32 CmStringBuffer::find(char c, CmCaseMode mode, int32 from) const
{
    // `from` must not exceed the length, because the scan starts at text + from without checking
    // the end. The result counts from the start of the text, not from `from`.
    if (!text || from < 0)
        return -1;
    bool sensitive = isCaseSensitive(mode);
    for (const char* p = text + from; *p; p++)
        if (cmsbd::sameChar(*p, c, sensitive))
            return int32(p - text);
    return -1;
}

int32 CmStringBuffer::findLast(const CmStringBuffer& other, int32 length, CmCaseMode mode) const
{
    return findLast(other.getText(), cmsbd::limitedLength(other.length(), length), mode);
}

int32 CmStringBuffer::findLast(const char* needle, int32 length, CmCaseMode mode) const
{
    return cmsbd::findRun(text, this->length(), needle, length, mode, true);
}

int32 CmStringBuffer::findLast(char c, CmCaseMode mode) const
{
    if (!text)
        return -1;
    bool sensitive = isCaseSensitive(mode);
    for (int32 i = length() - 1; i >= 0; i--)
        if (cmsbd::sameChar(text[i], c, sensitive))
            return i;
    return -1;
}

bool CmStringBuffer::findNumber(int32* out) const
{
    const char* p = text;
    if (p)
        while (*p && !cmsbd::isAsciiDigit((unsigned char)*p))
            p++;
    if (!p || !*p) {
        if (out)
            *out = 0;
        return false;
    }
    int64 value = 0;
    // Signs are ignored: "x-42y7" gives 42. Clamping after each digit also keeps the int64 from
    // overflowing, however long the run of digits is.
    for (; cmsbd::isAsciiDigit((unsigned char)*p); p++) {
        value = value * 10 + (*p - '0');
        if (value > INT32_MAX)
            value = INT32_MAX; // saturates instead of wrapping
    }
    if (out)
        *out = int32(value);
    return true;
}

int32 CmStringBuffer::compare(const CmStringBuffer& other, CmCaseMode mode) const { return compare(other.text, mode); }

namespace {
std::atomic<int64> textComparisons{0};
}

// Relaxed order is enough, as the counter is only a tally and no other data is published through
// it.
void cmCountTextComparison() { textComparisons.fetch_add(1, std::memory_order_relaxed); }

int64 cmTextComparisons() { return textComparisons.load(std::memory_order_relaxed); }

int32 CmStringBuffer::compare(const char* other, CmCaseMode mode) const
{
    cmCountTextComparison();
    // A null text and an empty one count as equal, whichever side is null.
    if (!other) {
        if (!text)
            return 0;
        return text[0] ? -1 : 0;
    }
    if (!text)
        return other[0] ? 1 : 0;
    return cmsbd::compareTexts(text, other, isCaseSensitive(mode));
}

int32 CmStringBuffer::compare(const char* other, int32 length, CmCaseMode mode) const
{
    cmCountTextComparison();
    return cmsbd::compareBounded(text, this->length(), other, length, mode);
}

int32 CmStringBuffer::compare(const CmStringBuffer& other, int32 length, CmCaseMode mode) const
{
    return compare(other.text, length, mode);
}

//------------------------------------------------------------------------------------------------------------
// Pieces, numbers, formatting
//------------------------------------------------------------------------------------------------------------

CmStringBuffer CmStringBuffer::subString(int32 start, int32 count) const
{
    CmStringBuffer result;
    int32 own = length();
    if (start < 0 || start >= own)
        return result;
    // A count that is too large is cut to what is left, whereas copyTo refuses it and copies
    // nothing.
    if (count < 0 || count > own - start)
        count = own - start;
    result.assign(text + start, count);
    return result;
}

CmStringRegion CmStringBuffer::region(int32 start, int32 count)
{
    int32 own = length();
    if (own == 0)
        return CmStringRegion(this, 0, 0);
    // Out-of-range values are clipped instead of refused: on "abcde", region(9, 3) starts at 4 and
    // has 1 character.
    if (start < 0)
        start = 0;
    if (start > own - 1)
        start = own - 1;
    if (count < 0)
        count = 0;
    if (count > own - start)
        count = own - start;
    return CmStringRegion(this, start, count);
}

int32 CmStringBuffer::copyTo(char* out, int32 start, int32 count) const
{
    int32 own = length();
    if (count < 0)
        count = own;
    // On refusal `out` is not written at all, not even a terminator. Otherwise it needs room for
    // count + 1 bytes.
    if (!out || start < 0 || start > own || count > own - start)
        return 0;
    if (count > 0)
        std::memcpy(out, text + start, size_t(count));
    out[count] = 0;
    return count;
}

int64 cmParseInt64(const char* text, bool* hasDigits)
{
    const char* p = text ? text : "";
    while (cmsbd::isBlank((unsigned char)*p))
        p++;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    // Tells a real 0 from a text without a number: "+" and "abc" both answer 0, with hasDigits
    // false.
    if (hasDigits)
        *hasDigits = cmsbd::isAsciiDigit((unsigned char)*p);
    // The negative range reaches one further than the positive one, so "-9223372036854775808" is
    // accepted without overflow.
    uint64 limit = negative ? uint64(INT64_MAX) + 1 : uint64(INT64_MAX);
    uint64 value = 0;
    bool overflow = false;
    for (; cmsbd::isAsciiDigit((unsigned char)*p); p++) {
        unsigned digit = unsigned(*p - '0');
        // Tests value * 10 + digit against the limit without computing it. For positive numbers,
        // after 922337203685477580 a 7 still fits, since (limit - 7) / 10 is that same value; for
        // an 8 the quotient is one less and the number counts as overflowing. Once that happens,
        // the remaining digits are only skipped.
        if (overflow || value > (limit - digit) / 10) {
            overflow = true;
            continue;
        }
        value = value * 10 + digit;
    }
    if (overflow)
        return negative ? INT64_MIN : INT64_MAX;
    // The lowest int64 has no positive counterpart, so it is returned directly instead of being
    // negated.
    if (negative)
        return value == uint64(INT64_MAX) + 1 ? INT64_MIN : -int64(value);
    return int64(value);
}

int64 CmStringBuffer::toInt64() const { return cmParseInt64(text); }

CmStringBuffer& CmStringBuffer::format(const char* fmt, ...)
{
    char buffer[cmsbd::kFormatBufferSize];
    buffer[0] = 0;
    if (fmt) {
        va_list args;
        va_start(args, fmt);
        // The text is built outside the string's own block, so the arguments may point into the
        // string being formatted. Output is cut at 4095 characters; a failed conversion or a null
        // fmt empties the string.
        int result = std::vsnprintf(buffer, sizeof(buffer), fmt, args);
        va_end(args);
        if (result < 0)
            buffer[0] = 0;
    }
    buffer[sizeof(buffer) - 1] = 0;
    return assign(buffer, -1);
}

//------------------------------------------------------------------------------------------------------------
// Conversions
//------------------------------------------------------------------------------------------------------------

bool CmStringBuffer::fromWide(const uint16* wide, int32 count)
{
    // wideTextLength counts the terminator of an open-ended text, so one is taken off to leave the
    // characters.
    int32 units = count < 0 ? (wide ? wideTextLength(-1, wide) - 1 : 0) : count;
    if (!wide || units == 0) {
        resize(0);
        return true;
    }
    // Two bytes per unit hold every double-byte code page; one more byte keeps the terminator.
    if (units > (INT32_MAX - 1) / 2)
        return false;
    int32 size = units * 2 + 1;
    // Zeroed memory supplies the terminator for a counted text: 3 units get 7 bytes, of which the
    // conversion may fill 6.
    char* block = static_cast<char*>(std::calloc(size_t(size), 1));
    if (!block)
        return false;
    const wchar_t* source = reinterpret_cast<const wchar_t*>(wide);
    // A whole text converts with its terminator; a counted one leaves the last byte as terminator.
    int written = count < 0 ? WideCharToMultiByte(CP_ACP, 0, source, -1, block, size, nullptr, nullptr)
                            : WideCharToMultiByte(CP_ACP, 0, source, count, block, size - 1, nullptr, nullptr);
    if (written <= 0) {
        std::free(block);
        return false;
    }
    // The old text is released only after the conversion has succeeded, so a failure leaves the
    // string as it was.
    std::free(text);
    text = block;
    return true;
}

bool CmStringBuffer::toWide(uint16* out, int32 capacity) const
{
    if (!out)
        return false;
    // A negative capacity means the caller vouches for room for length() + 1 units.
    if (capacity < 0)
        capacity = length() + 1;
    if (capacity == 0)
        return false;
    // The source length of -1 converts the terminator as well, so capacity must include it; a
    // buffer that is too small makes the call answer 0, and this method false.
    int written = MultiByteToWideChar(CP_ACP, 0, getText(), -1, reinterpret_cast<wchar_t*>(out), capacity);
    return written > 0;
}

bool CmStringBuffer::fromWideLowBytes(const uint16* wide, int32 count)
{
    if (!wide || count == 0) {
        resize(0);
        return true;
    }
    int32 units = 0;
    // A count includes the place of the terminator, so a count of 4 takes at most 3 units. A zero
    // unit ends the text earlier.
    int32 max = count < 0 ? INT32_MAX : count - 1;
    while (units < max && wide[units] != 0)
        units++;
    if (units == 0) {
        resize(0);
        return true;
    }
    char* block = static_cast<char*>(std::malloc(size_t(units) + 1));
    if (!block)
        return false;
    for (int32 i = 0; i < units; i++)
        block[i] = char(wide[i] & 0xFF);
    block[units] = 0;
    std::free(text);
    text = block;
    return true;
}

bool CmStringBuffer::toWideBytes(uint16* out, int32 capacity) const
{
    if (!out)
        return false;
    int32 total = length() + 1;
    // capacity counts the terminator too: "abc" with a capacity of 3 gives a, b and the zero. A
    // larger capacity is cut to the length plus one, and units behind that are not touched.
    if (capacity < 0 || capacity > total)
        capacity = total;
    if (capacity == 0)
        return true;
    const char* p = getText();
    for (int32 i = 0; i < capacity - 1; i++)
        out[i] = uint16(int16(int8(p[i]))); // sign-extended: 0x80-0xFF become 0xFF80-0xFFFF
    out[capacity - 1] = 0;
    return true;
}

bool CmStringBuffer::fromUtf8(const char* utf8)
{
    if (!utf8)
        utf8 = kCmEmptyText;
    // There is no direct way from UTF-8 to the ANSI code page, so the text passes through UTF-16.
    // Each step first asks for the size and then converts; the -1 makes units include the
    // terminator, which the second step carries along.
    int units = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    if (units <= 0)
        return false;
    wchar_t* wide = static_cast<wchar_t*>(std::malloc(size_t(units) * sizeof(wchar_t)));
    if (!wide)
        return false;
    bool ok = false;
    if (MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide, units) == units) {
        // The code page answers the size it needs, whatever its bytes per character.
        int bytes = WideCharToMultiByte(CP_ACP, 0, wide, units, nullptr, 0, nullptr, nullptr);
        if (bytes > 0) {
            char* block = static_cast<char*>(std::malloc(size_t(bytes)));
            // Both calls must answer the same size before the block is taken; in every failing
            // case the block is freed and the old text stays.
            if (block && WideCharToMultiByte(CP_ACP, 0, wide, units, block, bytes, nullptr, nullptr) == bytes) {
                block[bytes - 1] = 0;
                std::free(text);
                text = block;
                ok = true;
            } else {
                std::free(block);
            }
        }
    }
    std::free(wide);
    return ok;
}

//------------------------------------------------------------------------------------------------------------
// Joining
//------------------------------------------------------------------------------------------------------------

CmStringBuffer operator+(const CmStringBuffer& a, const CmStringBuffer& b)
{
    // The result has a block of its own, so adding a string to itself gives its text twice.
    CmStringBuffer result(a);
    result.append(b.getText(), -1);
    return result;
}

CmStringBuffer operator+(const CmStringBuffer& a, const char* b)
{
    CmStringBuffer result(a);
    result.append(b, -1);
    return result;
}

CmStringBuffer operator+(const char* a, const CmStringBuffer& b)
{
    // A null `a` gives an empty start, so the result is then just the text of b.
    CmStringBuffer result(a, -1);
    result.append(b.getText(), -1);
    return result;
}

CmStringBuffer operator+(const CmStringBuffer& a, char b)
{
    CmStringBuffer result(a);
    result.append(b, 1);
    return result;
}

CmStringBuffer operator+(char a, const CmStringBuffer& b)
{
    // This picks the constructor that takes a count first: one character a, to which b is then
    // appended.
    CmStringBuffer result(1, a);
    result.append(b.getText(), -1);
    return result;
}
