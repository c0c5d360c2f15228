// A value chosen from a menu of entries (title and tag, "~-~" for a separator). With tags as values the
// value is the chosen entry's tag and is not limited by the range; the range follows the entries' tags
// when they change. The entries are built on demand by buildEntries.
#pragma once

#include "core/containers/CmArray.h"
#include "ui/controls/UIntValue.h"

class UMenuValue : public UIntValue
{
    CM_CLASS (UMenuValue, UIntValue)
public:
    static const char* const kSeparator;  // "~-~"

    explicit UMenuValue(bool tagsAsValues = true);
    UMenuValue(const UMenuValue& other);
    ~UMenuValue();

    int32 clamp(int32 value) const override;
    // The title of the entry with that tag; else the base's text.
    void getStringForValue(int32 value, CmCString& out) const override;

    // Slots after those of UIntValue.
    virtual void buildEntries() {}
    virtual void clearEntries() { removeEntries(); }

    void addEntry(const char* title, int32 entryTag);
    void addSeparator() { addEntry(kSeparator, 0); }
    void removeEntries();
    int32 countEntries() const { return entries.getCount(); }
    // Null outside 0..count-1.
    const char* getEntryTitle(int32 index) const;
    int32 getEntryTag(int32 index) const;
    bool isSeparator(int32 index) const;
    // The range follows the tags of the entries that are not separators.
    void entriesChanged();

private:
    CmArray entries;
    bool tagsAsValues;
};
