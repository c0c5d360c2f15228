// A choice among a list of texts (mode 3): the integer selects an entry (list index = value - minimum),
// the text is the selected entry. Components fill the list through UStringListInterface. The recent list
// keeps the newest texts first, each once, up to a maximum.
#pragma once

class CmString;

#include "core/containers/CmLinkedList.h"
#include "ui/controls/values/UIntValue.h"

#include <vector>

class CmContainer;

class UStringListInterface : public FInterface
{
public:
    static const FUID iid;

    virtual void CM_COMCALL addString(const char* text) = 0;                   // 3
    virtual void CM_COMCALL addStrings(const char** texts) = 0;                // 4
    virtual bool CM_COMCALL setStringAt(int32 index, const char* text) = 0;    // 5
    virtual const char* CM_COMCALL getStringAt(int32 index) = 0;               // 6
    virtual void CM_COMCALL removeAllStrings() = 0;                            // 7
    virtual bool CM_COMCALL removeString(int32 index) = 0;                     // 8
    virtual int32 CM_COMCALL getCount() = 0;                                   // 9
    virtual bool CM_COMCALL containsString(const char* text) = 0;             // 10

protected:
    ~UStringListInterface() {}
};

class UStringListValue : public UIntDefValue, public UStringListInterface
{
    CM_CLASS (UStringListValue, UIntDefValue)
public:
    // A null-terminated array of texts, or null.
    explicit UStringListValue(const char** texts = nullptr);
    UStringListValue(const UStringListValue& other);
    ~UStringListValue();

    //--- Slots after those of UValue.
    // Before the first entry that compares greater (default case mode).
    virtual void addStringSorted(const char* text);
    // At the front; the selection stays on the entry it was on.
    virtual void prependString(const char* text);
    // Before the entry at the index (0..count); false outside.
    virtual bool insertString(int32 index, const char* text);

    void toString(CmCString& out) const override;
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    uint32 CM_COMCALL addRef() override { return CmObject::addRef(); }
    uint32 CM_COMCALL release() override { return CmObject::release(); }
    // The count and the entries; the value is not written.
    bool save(FArchive& archive) override;
    // Appends the stored entries. Reading stops at the first entry that fails, and the stored count is
    // believed only as far as the bytes left can hold entries.
    bool load(FArchive& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    //--- UValueInterface: selects the first entry with the text and tells the target.
    void CM_COMCALL setString(const char* text) override;

    //--- UStringListInterface
    void CM_COMCALL addString(const char* text) override;
    void CM_COMCALL addStrings(const char** texts) override;
    bool CM_COMCALL setStringAt(int32 index, const char* text) override;
    const char* CM_COMCALL getStringAt(int32 index) override;
    // Range -1..-1.
    void CM_COMCALL removeAllStrings() override;
    bool CM_COMCALL removeString(int32 index) override;
    int32 CM_COMCALL getCount() override { return entryCount(); }
    bool CM_COMCALL containsString(const char* text) override { return indexOfString(text) >= 0; }

    int32 indexOfString(const char* text) const;
    void copyStringsTo(CmContainer& out) const;
    // As setString, but nothing is set or told when that entry is already selected.
    void selectStringKeepingValue(const char* text);

protected:
    // Minimum 0 and maximum count - 1 after an entry came.
    void rangeAfterAdding();
    // The first index of the range whose entry has the text, or a number below the minimum.
    int32 findSelection(const char* text) const;
    // The entry a position names (its distance from the minimum); null outside the list.
    const CmString* entryAt(int32 position) const;
    // The entries, with those added sorted since the list was last looked at linked in first.
    CmLinkedList& list() const;
    int32 entryCount() const { return strings.getCount() + int32(sortedAdditions.size()); }

private:
    // Links the sorted additions in, in one walk: each before the first entry that compares greater
    // than it, the equal ones in the order they came, as one insertion at a time would have placed them.
    void linkSortedAdditions() const;

    mutable CmLinkedList strings;
    // Entries addStringSorted made since the list was last looked at, in the order they came (owned).
    mutable std::vector<CmString*> sortedAdditions;
};

class URecentStringListValue : public UStringListValue
{
    CM_CLASS (URecentStringListValue, UStringListValue)
public:
    explicit URecentStringListValue(int32 maxRecent = 5) : maxRecent(maxRecent) {}
    URecentStringListValue(const URecentStringListValue& other)
        : UStringListValue(other), maxRecent(other.maxRecent)
    {
    }
    ~URecentStringListValue() {}

    //--- Slot after those of UStringListValue: drops the oldest entries beyond n.
    virtual void setMaxRecent(int32 n);
    int32 getMaxRecent() const { return maxRecent; }

    // The text goes to the front, once, and the oldest entry goes when the list is full.
    void addRecent(const char* text);
    void CM_COMCALL addString(const char* text) override { addRecent(text); }

    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    int32 maxRecent;
};
