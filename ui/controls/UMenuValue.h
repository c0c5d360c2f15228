// An integer value whose choices are the entries of a menu (title and tag, "~-~" for a separator). In
// index mode the integer is the chosen entry's position; in tag mode it is the chosen entry's tag, which
// the range does not limit. The text is the chosen entry's title (" - " for none or a separator); steps
// skip separators. buildEntries refills the entries on demand; updateRange brings the range in line.
#pragma once

#include "core/containers/CmArray.h"
#include "ui/controls/UIntValue.h"

// The menu value's own interface for components.
class UMenuValueInterface : public FInterface
{
public:
    static const FUID iid;

    virtual void CM_COMCALL setByTag(bool byTag) = 0;   // 3: the range is not updated
    virtual bool CM_COMCALL isByTag() = 0;              // 4
    virtual FInterface* CM_COMCALL getMenu() = 0;       // 5
    virtual void CM_COMCALL updateRange() = 0;          // 6
    virtual void CM_COMCALL buildEntries() = 0;         // 7

protected:
    ~UMenuValueInterface() {}
};

class UMenuValue : public UIntValue
{
    CM_CLASS_UNREGISTERED (UMenuValue, UIntValue)
public:
    static const char* const kSeparator;  // "~-~"
    // The text of no choice.
    static const char* const kNoChoice;   // " - "
    // The answer to "MenuCanSelect" that leaves an entry's enabled state as it is.
    enum : int32 { kLeaveEnabledState = 100 };

    explicit UMenuValue(bool byTag = false);
    // Copies the entries and the mode.
    UMenuValue(const UMenuValue& other);
    ~UMenuValue();

    // The creation function offered to components: an empty value in index mode, its value interface.
    static FInterface* createHostInstance();

    // Tag mode: any tag can be set.
    int32 clamp(int32 value) const override;
    // The previous or next entry that is not a separator, through setIntValue; nothing at the ends.
    void decrement() override;
    void increment() override;
    void toString(CmCString& out) const override;
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    uint32 CM_COMCALL addRef() override { return CmObject::addRef(); }
    uint32 CM_COMCALL release() override { return CmObject::release(); }

    //--- Slots after those of UValue.
    // Fills the entries; nothing here.
    virtual void buildEntries() {}
    // Empties the entries; nothing here.
    virtual void clearEntries() {}

    // The range is not updated.
    void setByTag(bool on) { byTag = on; }
    bool isByTag() const { return byTag; }
    // Index mode: 0..count - 1. Tag mode: the smallest to the largest tag (0..0 without entries).
    void updateRange();
    UMenuValueInterface* getMenuInterface() { return &menuPart; }

    //--- The entries.
    // The target (not owned) is asked whether the entry can be chosen; it outlives the entry.
    void addEntry(const char* title, int32 entryTag, CmObject* entryTarget = nullptr);
    void addSeparator() { addEntry(kSeparator, 0); }
    void removeEntries();
    int32 countEntries() const { return entries.getCount(); }
    // Null outside 0..count-1.
    const char* getEntryTitle(int32 index) const;
    int32 getEntryTag(int32 index) const;
    bool isSeparator(int32 index) const;
    // Entries start enabled; false outside 0..count-1.
    bool isEntryEnabled(int32 index) const;
    void setEntryEnabled(int32 index, bool on);
    // Asks each entry's target "MenuCanSelect" with the entry's "Tag": 1 enables the entry, 100 leaves
    // its state, any other answer disables it; an entry without a target is disabled.
    void updateEnabledStates();
    // The first entry with the tag, -1 when none.
    int32 findEntryByTag(int32 entryTag) const;
    // The entries changed: updateRange.
    void entriesChanged() { updateRange(); }

private:
    // The menu interface of the value, sharing its reference count.
    class MenuPart : public UMenuValueInterface
    {
    public:
        explicit MenuPart(UMenuValue* owner) : owner(owner) {}
        tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override
        {
            return owner->queryInterface(iid, obj);
        }
        uint32 CM_COMCALL addRef() override { return owner->addRef(); }
        uint32 CM_COMCALL release() override { return owner->release(); }
        void CM_COMCALL setByTag(bool on) override { owner->setByTag(on); }
        bool CM_COMCALL isByTag() override { return owner->isByTag(); }
        // The entries are the value's own list: there is no menu object to hand out.
        FInterface* CM_COMCALL getMenu() override { return nullptr; }
        void CM_COMCALL updateRange() override { owner->updateRange(); }
        void CM_COMCALL buildEntries() override { owner->buildEntries(); }

    private:
        UMenuValue* owner;
    };

    void step(int32 direction);

    MenuPart menuPart;
    CmArray entries;
    bool byTag;
};
