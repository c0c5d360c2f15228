// The informer of a preset control's popup browser: the tree of one device node's banks and presets, the
// node's current preset marked by its own icon, a preset loaded by a click or, after a short pause, by a
// selection made with the keys, the browser closed by a click on the current preset or a double click,
// and a filter text (shared by every browser of the run) that reduces the tree to the banks and presets
// whose names hold it.
#pragma once

#include "studio/presets/PPresetInformerBase.h"

class CmContainer;

class PPresetChoiceInformer : public PPresetInformerBase
{
    CM_CLASS_UNREGISTERED(PPresetChoiceInformer, PPresetInformerBase)
public:
    enum : uint32 {
        kBrowserOptions = kNoRename | kNoDrag,
        kSelectionPending = 0x20 // a viewer's selection changed; the idle pass acts on it
    };
    // Quiet times after the last input before a selection loads a preset or opens a bank.
    enum : uint32 { kLoadPause = 101, kExpandPause = 601 };

    // A tree over the root bank for the node; joins the UI controller's idle receivers.
    PPresetChoiceInformer(PPresetBank* rootBank, PDeviceNode* node);
    PPresetChoiceInformer(const PPresetChoiceInformer& other);
    // Leaves the idle receivers; messages still posted to it are withdrawn.
    ~PPresetChoiceInformer();

    // The filter text shared by every browser of the run.
    static const CmCString& getFilterText();
    static void setFilterText(const char* text);

    PDeviceNode* getNode() const { return deviceNode; }
    // A new filter: the tree is filled again and the current preset shown.
    void setFilter(const char* text);
    // Fills and expands the tree to the current preset (else the first entry) and shows it in the viewers.
    void selectCurrentPreset();
    // Posts "closeWindow" to the window of the first viewer.
    void closeBrowser();
    // The n-th preset of the bank that passes the filter, a new object for the caller; null beyond them.
    PBrowsePreset* getMatchingPreset(PPresetBank* bank, int32 n);
    int32 countMatchingPresets(PPresetBank* bank);
    // The presets of the bank that pass the filter, in their order, each a new object the list holds: one
    // pass over the bank.
    void addMatchingPresets(PPresetBank* bank, CmContainer& list);
    // The highest banks below the bank (a top bank is never added) that match or hold a matching preset,
    // each with one reference for the list.
    void collectMatchingBanks(CmContainer& list, PPresetBank* bank);

    // The filter field's value: a new filter.
    void update(CmObject* subject, int32 code) override;
    // "Idle": a pending selection loads its preset or opens its bank; "WantFocus": the viewers take the
    // focus.
    int32 handleMessage(FMessage& message) override;
    // Presets: "bmPresetSelectIcon" for the current one, else "bmPresetNormalIcon".
    bool getEntryIcon(GTreeEntry* entry, int32 state, UBitmap*& out) override;
    bool entryClicked(GTreeEntry* entry, const URect& cell, int32 column, GTreeViewerBase* viewer,
                      int32 clickFlags) override;
    bool hasSubEntries(CmObject* data, GTreeEntry* parent) override;
    bool fillSubEntries(CmObject* data, CmContainer& list, uint8* outFlags) override;
    int32 countSubEntries(CmObject* data, bool foldersOnly) override;
    // No entry of the browser may be removed.
    bool canRemove(CmObject* data, bool nested) override;
    void selectionChanged(GTreeViewerBase* viewer) override;
    PDeviceNode* getDeviceNode(GTreeEntry* entry) override;

private:
    // Every viewer redrawn; resized too after a folder changed.
    void refreshViewers(bool resize);
    bool nameMatches(const char* name) const;
    // The bank or a bank above it in the tree (below the top bank) matches as a whole.
    bool bankMatchesAsWhole(PPresetBank* bank);
    void onIdle(uint32 ticks);

    PDeviceNode* deviceNode; // not counted
};
