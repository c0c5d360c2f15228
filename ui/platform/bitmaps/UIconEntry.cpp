/*
 * Owns one key and up to two icons by reference count. Construction takes the caller's references
 * over.
 */
#include "ui/platform/bitmaps/UIconEntry.h"

#include "ui/platform/bitmaps/UBitmap.h"

UIconEntry::UIconEntry(CmObject* key, UBitmap* icon, int16 index) : key(key), icons{nullptr, nullptr}
{
    icons[index] = icon;
}

UIconEntry::UIconEntry(const UIconEntry& other)
    : CmILink(other), key(other.key ? other.key->clone() : nullptr), icons{other.icons[0], other.icons[1]}
{
    // Icons are shared between copies, so each needs a count of its own to match the destructor's
    // release.
    for (UBitmap* icon : icons)
        if (icon)
            icon->addRef();
}

UIconEntry::~UIconEntry()
{
    if (key)
        key->release();
    for (UBitmap* icon : icons)
        if (icon)
            icon->release();
}

void UIconEntry::setIcon(int16 index, UBitmap* icon)
{
    if (icons[index] == icon)
        return;
    if (icons[index])
        icons[index]->release();
    icons[index] = icon;
}
