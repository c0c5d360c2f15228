// Cuts a text into tokens at any of a set of delimiter characters; runs of delimiters never give empty
// tokens, and `getDelimiter` tells which character ended the last token.
#pragma once

#include "core/CmString.h"

class CmTokens : public CmObject
{
    CM_CLASS(CmTokens, CmObject)
public:
    CmTokens();
    explicit CmTokens(const char* text);
    CmTokens(const CmTokens& other);
    CmTokens& operator=(const CmTokens& other);
    ~CmTokens() {}

    static CmObject* create() { return new CmTokens(); }

    // The next token (never null), also kept as `getToken`.
    const char* next(const char* delimiters);
    // Back to the start of the text; answers the cursor.
    const char* rewind();

    const CmString& getSource() const { return source; }
    const CmString& getToken() const { return token; }
    // The delimiter that ended the last token; 0 when the text ran out.
    char getDelimiter() const { return delimiter; }
    int32 getPosition() const { return position; }
    const char* getCursor() const { return cursor; }

    bool isEqual(const CmObject* other) const override;
    int32 compare(const CmObject* other) const override;
    int32 hash(int32 n) const override;

private:
    CmString source;
    const char* cursor;
    int32 position;
    CmString token;
    char delimiter;
};
