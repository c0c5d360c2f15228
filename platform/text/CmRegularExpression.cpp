/*
 * Decides whether a whole text fits a wildcard pattern. match first looks for an unescaped pair of
 * stars and then compares plainly; otherwise matchRun walks the ordinary characters and branches
 * at wildcards through matchFrom, which keeps the answers in a Memo. The Memo lives for one match
 * call, so the object itself keeps no matching state.
 */
#include "platform/text/CmRegularExpression.h"

#include "core/CmClassRecord.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FStream.h"

#include <cstdlib>
#include <cstring>
#include <vector>

CM_REGISTER_CLASS(CmRegularExpression, 0);

// The answers already known for (text position, pattern position). Only the start and the positions
// after a wildcard are ever asked again, so only those get a row.
struct CmRegularExpression::Memo
{
    // For the pattern "a*b?" row becomes 0, -1, 1, -1, 2: the start, the position after the star
    // and the one after the question mark. A text of 5 characters has 6 columns, the last for its
    // end, so known takes 18 bytes.
    Memo(const char* pattern, int32 patternLength, int32 textLength)
    : columns(textLength + 1), row(size_t(patternLength) + 1, -1)
    {
        int32 rows = 0;
        row[0] = rows++;
        for (int32 p = 0; p < patternLength; ++p)
            if ((pattern[p] == '*' || pattern[p] == '?') && row[size_t(p) + 1] < 0)
                row[size_t(p) + 1] = rows++;
        known.assign(size_t(rows) * size_t(columns), 0);
    }
    // 0 unknown, 1 no match, 2 match.
    uint8* at(int32 t, int32 p)
    {
        int32 r = row[size_t(p)];
        return r < 0 ? nullptr : &known[size_t(r) * size_t(columns) + size_t(t)];
    }

    int32 columns;
    std::vector<int32> row;
    std::vector<uint8> known;
};

CmRegularExpression::CmRegularExpression(const char* pattern, bool caseSensitive)
    : pattern(pattern), caseSensitive(caseSensitive ? 1 : 0)
{
}

bool CmRegularExpression::sameChar(char a, char b) const
{
    if (caseSensitive)
        return a == b;
    return toLowerChar((unsigned char)a) == toLowerChar((unsigned char)b);
}

bool CmRegularExpression::match(const char* text) const
{
    if (!text)
        text = "";
    const char* p = pattern.text();
    // Two stars in a row, the first not escaped: the pattern is plain text.
    for (int32 i = 0; p[i] && p[i + 1]; i++)
        if (p[i] == '*' && p[i + 1] == '*' && (i == 0 || p[i - 1] != '\\')) {
            if (caseSensitive)
                return pattern.compare(text, kCaseDefault) == 0;
            int32 k = 0;
            for (; p[k] && text[k]; k++)
                if (!sameChar(p[k], text[k]))
                    return false;
            // The loop stops where either text ends, so this holds only when both end together.
            return p[k] == text[k];
        }
    Memo memo(p, pattern.length(), int32(std::strlen(text)));
    return matchFrom(text, 0, 0, memo);
}

bool CmRegularExpression::matchFrom(const char* text, int32 t, int32 p, Memo& memo) const
{
    // The pointer stays good through the recursion below, because known is not resized after the
    // constructor.
    uint8* known = memo.at(t, p);
    if (known && *known)
        return *known == 2;
    bool result = matchRun(text, t, p, memo);
    if (known)
        *known = result ? 2 : 1;
    return result;
}

bool CmRegularExpression::matchRun(const char* text, int32 t, int32 p, Memo& memo) const
{
    const char* pat = pattern.text();
    int32 n = pattern.length();
    if (p >= n)
        return text[t] == 0;
    while (p < n) {
        char c = pat[p];
        if (c == '?')
            return matchFrom(text, t, p + 1, memo) || (text[t] != 0 && matchFrom(text, t + 1, p + 1, memo));
        if (c == '*') {
            if (text[t] == 0)
                return p == n - 1;
            // Tries the shortest run first and ends after the closing zero's position. With "a*c"
            // and "abc" the rest is tried at b, which fails, and at c, which matches.
            for (int32 i = t;; i++) {
                if (matchFrom(text, i, p + 1, memo))
                    return true;
                if (text[i] == 0)
                    return false;
            }
        }
        // The wildcard tests lie behind, so a star or question mark taken here compares as an
        // ordinary character.
        if (c == '\\') {
            p++;
            if (p >= n) // an escaped end of the pattern equals only the end of the text
                return text[t] == 0;
            c = pat[p];
        }
        if (text[t] == 0 || !sameChar(c, text[t]))
            return false;
        t++;
        p++;
        if (p >= n)
            return text[t] == 0;
    }
    return text[t] == 0;
}

bool CmRegularExpression::save(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    stream->writeStr(pattern.isEmpty() ? nullptr : pattern.text());
    stream->writeInt16(caseSensitive ? 1 : 0);
    return archive.getStatus() == kArchiveOk;
}

bool CmRegularExpression::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    char* text = stream->readStr();
    int16 flag = 0;
    bool ok = stream->readInt16(&flag);
    // Nothing is assigned before both reads are done, so a read reported as failed leaves the old
    // pattern and flag in place.
    if (archive.getStatus() == kArchiveOk && ok) {
        pattern.assign(text, -1);
        caseSensitive = flag ? 1 : 0;
    }
    std::free(text);
    return archive.getStatus() == kArchiveOk;
}
