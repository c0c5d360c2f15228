// The tree model of a device node's presets: a tree whose folders are the node's preset banks and whose
// leaves are their presets, filled on demand. The informer names the entries, gives them the skin's
// preset and bank bitmaps, tells which preset is the node's current one and loads a preset into its node.
#pragma once

#include "core/CmCString.h"
#include "edit/trees/GTreeInformer.h"

class PDeviceNode;
class PPresetBank;

// The data object of a preset entry: the bank, the preset's name when the entry was filled and its local
// number in the bank.
class PBrowsePreset : public CmObject
{
    CM_CLASS_UNREGISTERED(PBrowsePreset, CmObject)
public:
    PBrowsePreset(PPresetBank* bank, const char* name, int32 index) : bank(bank), name(name ? name : ""), index(index) {}
    PBrowsePreset(const PBrowsePreset& other) : CmObject(other), bank(other.bank), name(other.name), index(other.index) {}
    ~PBrowsePreset() {}

    PPresetBank* getBank() const { return bank; }
    const char* getName() const { return name.text(); }
    int32 getIndex() const { return index; }
    // The same preset of the same bank.
    bool isEqual(const CmObject* other) const override;

private:
    PPresetBank* bank; // not counted
    CmCString name;
    int32 index;
};

class PPresetInformerBase : public GTreeInformer
{
    CM_CLASS_UNREGISTERED(PPresetInformerBase, GTreeInformer)
public:
    // A new tree over the root object (a device node or a bank), whose entries own their data objects.
    PPresetInformerBase(CmObject* root, uint32 options);
    PPresetInformerBase(const PPresetInformerBase& other) : GTreeInformer(other) {}
    ~PPresetInformerBase() {}

    // A node's title, a bank's name, a preset's name, a string's text; null for anything else.
    const char* getEntryName(CmObject* data) override;
    int32 getIcon(CmObject* data, int32 state, UBitmap*& out) override;
    // The skin's bitmaps "bmDevtreePresetOpen" (presets) and "bmDevtreePresetSlotOpen" (banks).
    bool getEntryIcon(GTreeEntry* entry, int32 state, UBitmap*& out) override;
    // Column set 0: one column "Patch Banks".
    bool setupColumns(CmObject* data, UColumnList* columns, int32 which) override;
    bool hasSubEntries(CmObject* data, GTreeEntry* parent) override;
    // A node: its banks; a bank: its sub-banks, then its presets.
    bool fillSubEntries(CmObject* data, CmContainer& list, uint8* outFlags) override;
    // Whether there are any (1) or none (0), not how many.
    int32 countSubEntries(CmObject* data, bool foldersOnly) override;

    //--- Slot after those of GTreeInformer.
    // The nearest device node at or above the entry.
    virtual PDeviceNode* getDeviceNode(GTreeEntry* entry);

    // The entry shows the preset that is current in its node.
    bool isCurrentPreset(GTreeEntry* entry);
    // Loads the entry's preset into its node through its bank.
    bool loadPreset(GTreeEntry* entry);

    static PBrowsePreset* presetOf(CmObject* data);
    static PPresetBank* bankOf(CmObject* data);
    static PDeviceNode* nodeOf(CmObject* data);

protected:
    // A skin bitmap by name; false when the skin has none.
    static bool skinBitmap(const char* name, UBitmap*& out);
};
