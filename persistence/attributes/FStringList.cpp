/*
 * Holds texts either as malloc copies or as the callers' pointers, with one flag for the whole
 * list. The flag decides whether adding and copying duplicate a text and whether the destructor
 * frees it, so it must hold for every item at once. ownTexts is the one switch, from referring to
 * copying.
 */
#include "persistence/attributes/FStringList.h"

#include <cstdlib>
#include <cstring>

namespace fstringlist_detail {

char* duplicate(const char* text)
{
    size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy)
        std::memcpy(copy, text, n);
    return copy;
}

} // namespace fstringlist_detail

FStringList::FStringList(const FStringList& other) : FAttrList(other), items(0, 10), copies(other.copies)
{
    items.setCapacity(other.items.getCount());
    for (int32 i = 0; i < other.items.getCount(); ++i) {
        const char* text = *other.items.at(i);
        if (!copies) {
            items.add(text);
            continue;
        }
        char* copy = fstringlist_detail::duplicate(text);
        // A copy the array did not take has no other owner.
        if (copy && !items.add(copy))
            std::free(copy);
    }
}

FStringList::~FStringList()
{
    if (copies)
        for (int32 i = 0; i < items.getCount(); ++i)
            std::free(const_cast<char*>(*items.at(i)));
}

bool FStringList::addText(const char* text, bool)
{
    if (!text)
        return false;
    if (!copies)
        return items.add(text);
    char* copy = fstringlist_detail::duplicate(text);
    if (!copy)
        return false;
    if (items.add(copy))
        return true;
    std::free(copy);
    return false;
}

bool FStringList::ownTexts()
{
    if (copies)
        return true;
    int32 n = items.getCount();
    // Duplicate everything first, so that a failure leaves the list as it was.
    char** copiesMade = static_cast<char**>(std::calloc(size_t(n > 0 ? n : 1), sizeof(char*)));
    if (!copiesMade)
        return false;
    bool ok = true;
    for (int32 i = 0; i < n && ok; ++i)
        ok = (copiesMade[i] = fstringlist_detail::duplicate(*items.at(i))) != nullptr;
    // calloc left the unused slots null, which free accepts. If the second of three texts fails,
    // slot 0 is freed and slots 1 and 2 are null.
    if (!ok) {
        for (int32 i = 0; i < n; ++i)
            std::free(copiesMade[i]);
        std::free(copiesMade);
        return false;
    }
    // The old pointers are overwritten without being freed, because they belong to the callers.
    for (int32 i = 0; i < n; ++i)
        *items.at(i) = copiesMade[i];
    std::free(copiesMade);
    // Set only once every item is a copy; earlier, the destructor would free texts of the callers.
    copies = true;
    return true;
}

bool FStringList::nextString(CmCString& out)
{
    const char* text = nextText();
    if (!text)
        return false;
    out.assign(text, -1);
    return true;
}

const char* FStringList::nextText()
{
    if (!hasNext())
        return nullptr;
    return *items.at(position++);
}

const char* FStringList::textAt(int32 index) const
{
    return index >= 0 && index < items.getCount() ? *items.at(index) : nullptr;
}
