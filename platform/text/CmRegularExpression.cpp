#include "platform/text/CmRegularExpression.h"

#include "core/CmClassRecord.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FStream.h"

#include <cstdlib>

CM_REGISTER_CLASS(CmRegularExpression, 0);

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
            return p[k] == text[k];
        }
    return matchFrom(text, 0, 0);
}

bool CmRegularExpression::matchFrom(const char* text, int32 t, int32 p) const
{
    const char* pat = pattern.text();
    int32 n = pattern.length();
    if (p >= n)
        return text[t] == 0;
    while (p < n) {
        char c = pat[p];
        if (c == '?')
            return matchFrom(text, t, p + 1) || (text[t] != 0 && matchFrom(text, t + 1, p + 1));
        if (c == '*') {
            if (text[t] == 0)
                return p == n - 1;
            for (int32 i = t;; i++) {
                if (matchFrom(text, i, p + 1))
                    return true;
                if (text[i] == 0)
                    return false;
            }
        }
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
    if (archive.getStatus() == kArchiveOk && ok) {
        pattern.assign(text, -1);
        caseSensitive = flag ? 1 : 0;
    }
    std::free(text);
    return archive.getStatus() == kArchiveOk;
}
