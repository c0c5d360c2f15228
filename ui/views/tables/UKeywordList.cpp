/*
 * Keeps words in a hash table, filled at construction or one at a time, and answers whether a text
 * is among them.
 */
#include "ui/views/tables/UKeywordList.h"

#include <cctype>

UKeywordList::UKeywordList(const char* const* list)
    : colour(UColor::Named(kDefaultColor)), keywords(kBuckets)
{
    keywords.setOwnership(1);
    for (const char* const* word = list; word && *word; ++word)
        addKeyword(*word);
}

UKeywordList::UKeywordList(const UKeywordList& other) : CmObject(other), colour(other.colour), keywords(other.keywords)
{
}

void UKeywordList::addKeyword(const char* keyword)
{
    if (keyword && *keyword)
        keywords.add(new CmString(keyword));
}

bool UKeywordList::isKeyword(const char* word) const
{
    if (!word || !*word)
        return false;
    CmTmpString probe(word);
    return keywords.contains(&probe);
}

// The unsigned type keeps the argument valid for isalnum, whose answer for 128 to 191 depends on
// the locale.
bool UKeywordList::isWordByte(uint8 byte) { return byte >= 192 || isalnum(byte); }
