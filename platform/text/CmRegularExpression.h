// Matches texts against a pattern with the wildcards '*' (any run) and '?' (zero or one character) and a
// backslash that escapes the next character; nothing else. A pattern holding "**" (not escaped) is
// plain text.
#pragma once

#include "core/CmObject.h"
#include "core/CmString.h"

class CmRegularExpression : public CmObject
{
    CM_CLASS(CmRegularExpression, CmObject)
public:
    CmRegularExpression() : caseSensitive(1) {}
    CmRegularExpression(const char* pattern, bool caseSensitive);
    CmRegularExpression(const CmRegularExpression& other)
        : CmObject(other), pattern(other.pattern), caseSensitive(other.caseSensitive)
    {
    }
    ~CmRegularExpression() {}

    static CmObject* create() { return new CmRegularExpression(); }

    // The whole text against the whole pattern; a null text reads as the empty text. Each pair of
    // text and pattern positions is tried once, so the time is bounded by the product of the text's
    // length, the pattern's wildcards and the text's length again, whatever the pattern.
    bool match(const char* text) const;

    const char* getPattern() const { return pattern.text(); }
    bool isCaseSensitive() const { return caseSensitive != 0; }

    // The pattern as a string, then the case flag as a 16-bit 0 or 1.
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;

private:
    struct Memo;
    // The answer for the positions, looked up or worked out once.
    bool matchFrom(const char* text, int32 t, int32 p, Memo& memo) const;
    bool matchRun(const char* text, int32 t, int32 p, Memo& memo) const;
    bool sameChar(char a, char b) const;

    CmString pattern;
    uint8 caseSensitive;
};
