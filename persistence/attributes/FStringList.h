// A list member of texts: copies of its own (freed with the list) or the callers' pointers.
#pragma once

#include "core/CmCString.h"
#include "core/containers/CmTArray.h"
#include "persistence/attributes/FAttrList.h"

class FStringList : public FAttrList
{
    CM_CLASS_UNREGISTERED(FStringList, FAttrList)
public:
    explicit FStringList(bool copies = true) : items(0, 10), copies(copies) {}
    // A copying list copies the other's texts; a referring one shares the pointers.
    FStringList(const FStringList& other);
    ~FStringList();

    int32 getCount() const override { return items.getCount(); }
    bool copiesTexts() const { return copies; }

    // Nothing for a null text. The list's own mode decides: a copying list appends a duplicate, a
    // referring one the pointer (copy must match the mode; the list never frees a text it did not copy).
    bool addText(const char* text, bool copy);
    // Makes a referring list copy: every text is replaced by a duplicate.
    bool ownTexts();

    // The next text copied into out; false at the end, which rewinds the list.
    bool nextString(CmCString& out);
    // The next text, null at the end.
    const char* nextText();
    // The text at an index, null at or beyond the count; the position does not move.
    const char* textAt(int32 index) const;

private:
    CmTArray<const char*> items;
    bool copies;
};
