/*
 * Walks a `cursor` through `source`: `next` skips leading delimiters, puts the run that follows
 * into `token` and leaves the cursor on the character that ended it. `position` is the cursor's
 * offset from the start of the text. Equality, order and hash look at the text alone, not at how
 * far the walk has come.
 */
#include "core/CmTokens.h"

#include "core/CmClassRecord.h"

#include <cstring>

CM_REGISTER_CLASS(CmTokens, 0);

CmTokens::CmTokens() : cursor(nullptr), position(0), delimiter(10) { cursor = source.text(); }

CmTokens::CmTokens(const char* text) : source(text), cursor(nullptr), position(0), delimiter(10)
{
    cursor = source.text();
}

CmTokens::CmTokens(const CmTokens& other)
    : CmObject(other), source(other.source), cursor(nullptr), position(0), token(other.token),
      delimiter(other.delimiter)
{
    // The cursor must point into this object's own `source`, so a copy starts again at the
    // beginning.
    cursor = source.text();
}

CmTokens& CmTokens::operator=(const CmTokens& other)
{
    if (this == &other)
        return *this;
    CmObject::operator=(other);
    source = other.source;
    token = other.token;
    delimiter = other.delimiter;
    rewind();
    return *this;
}

const char* CmTokens::rewind()
{
    cursor = source.text();
    position = 0;
    return cursor;
}

const char* CmTokens::next(const char* delimiters)
{
    if (!delimiters)
        delimiters = "";
    if (!cursor || !*cursor) {
        token.resize(0);
        delimiter = 0;
        return token.text();
    }
    // The end of the text is tested first because strchr also finds the zero that ends
    // `delimiters`. For "a,,b" cut at ",", the first call gives "a" and position 1; the second
    // skips both commas and gives "b" and position 4.
    while (*cursor && std::strchr(delimiters, *cursor)) {
        ++cursor;
        ++position;
    }
    if (!*cursor) {
        token.resize(0);
        return token.text();
    }
    const char* start = cursor;
    while (*cursor && !std::strchr(delimiters, *cursor))
        ++cursor;
    int32 count = int32(cursor - start);
    position += count;
    delimiter = *cursor;
    token.assign(start, count);
    return token.text();
}

bool CmTokens::isEqual(const CmObject* other) const
{
    if (other && other->isTypeOf("CmTokens"))
        return source.isEqual(&static_cast<const CmTokens*>(other)->source);
    return CmObject::isEqual(other);
}

int32 CmTokens::compare(const CmObject* other) const
{
    if (other && other->isTypeOf("CmTokens"))
        return source.compare(&static_cast<const CmTokens*>(other)->source);
    return CmObject::compare(other);
}

int32 CmTokens::hash(int32 n) const
{
    return source.hash(n);
}
