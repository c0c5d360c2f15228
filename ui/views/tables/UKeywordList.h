// Words that a text file viewer sets apart in a colour of their own, looked up by text; and the string
// that stands for a text it does not own, so that a word can be looked up without copying it.
#pragma once

#include "core/CmString.h"
#include "core/containers/CmHashTable.h"
#include "ui/platform/drawing/UColor.h"

// Refers to a text it does not own; the text must outlive it.
class CmTmpString : public CmString
{
    CM_CLASS_UNREGISTERED(CmTmpString, CmString)
public:
    explicit CmTmpString(const char* borrowed) { CmStringBuffer::text = const_cast<char*>(borrowed); }
    CmTmpString(const CmTmpString&) = delete;
    // The text is forgotten before the string part goes.
    ~CmTmpString() { CmStringBuffer::text = nullptr; }
};

class UKeywordList : public CmObject
{
    CM_CLASS_UNREGISTERED(UKeywordList, CmObject)
public:
    enum : int32 { kBuckets = 20, kDefaultColor = 18 };

    // Each text of a null-terminated array (null: none).
    explicit UKeywordList(const char* const* keywords = nullptr);
    UKeywordList(const UKeywordList& other);
    ~UKeywordList() {}

    void addKeyword(const char* keyword);
    bool isKeyword(const char* word) const;
    void setColor(const UColor& value) { colour = value; }
    const UColor& getColor() const { return colour; }
    // A byte that counts as a letter of a word: letters and digits, and every byte of 192 or above.
    static bool isWordByte(uint8 byte);

private:
    UColor colour;
    CmHashTable keywords;
};
