// One entry of the icon cache: a key (a file type or a name) with a small and a large icon.
#pragma once

#include "core/containers/CmILink.h"

class UBitmap;

class UIconEntry : public CmILink
{
    CM_CLASS_UNREGISTERED(UIconEntry, CmILink)
public:
    // Icon size indexes.
    enum : int16 { kSmall = 0, kLarge = 1 };

    // Takes over the key and the icon's reference; the icon goes to the index, the other slot stays empty.
    UIconEntry(CmObject* key, UBitmap* icon, int16 index);
    // Holds its own references to the key (a copy) and both icons.
    UIconEntry(const UIconEntry& other);
    ~UIconEntry();

    CmObject* getKey() const { return key; }
    // No reference added.
    UBitmap* getIcon(int16 index) const { return icons[index]; }
    // Stores the caller's reference and releases the previous icon; nothing when the slot holds that icon.
    void setIcon(int16 index, UBitmap* icon);

private:
    UIconEntry& operator=(const UIconEntry&) = delete;

    CmObject* key;
    UBitmap* icons[2];
};
