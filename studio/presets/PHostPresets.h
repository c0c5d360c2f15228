// The framework's preset bank: a bank over a folder list of the preset store, whose presets are attribute
// sets holding a device node's state. The top bank opens the list named by its bank ID on first need;
// its sub-banks mirror the list's sub-lists.
#pragma once

#include "core/CmCString.h"
#include "edit/presets/UPresetInterfaces.h"
#include "studio/presets/PPresetBank.h"

class FPresetList;

class PHostPresets : public PPresetBank
{
    CM_CLASS(PHostPresets, PPresetBank)
public:
    // Newer record versions than this are not read.
    enum : int32 { kMaxRecordVersion = 100 };

    PHostPresets();
    // A bank named by the list's ID, with the parent's storage type and bank ID, and a sub-bank for each
    // sub-list. A top bank (no parent) takes over the caller's hold on the list.
    PHostPresets(FPresetList* list, PHostPresets* parent);
    // The fields; a top copy holds the list too.
    PHostPresets(const PHostPresets& other);
    ~PHostPresets();

    // The list, opened from the preset store by the bank ID when none is held (its sub-lists then become
    // sub-banks); null when the ID is no single name inside the presets folder.
    FPresetList* getPresetList();
    int32 getStorageType() const { return storageType; }
    void setStorageType(int32 value) { storageType = value; }
    void setBankID(const char* id) { bankID = id ? id : ""; }

    int32 getStorageKind() override { return 2; }
    const char* getBankID() override { return bankID.text(); }
    int32 countPresets() override;
    const char* getPresetNameOf(CmObject* data) override;
    const char* getPresetName(int32 local) override;
    // Restores the node from the data between the node's before and after hooks; all three run.
    bool applyPreset(CmObject* data, PDeviceNode* node) override;
    bool loadPreset(int32 local, PDeviceNode* node) override;
    int32 getCurrentPresetIndex(PDeviceNode*) override { return 0; }
    // Stores through a preset list value; with a name, without asking for one. True once the value ran.
    // A preset added records the change of the numbering, so that the selection keeps its preset.
    bool storePreset(CmObject* data, const char* name) override;
    bool replacePreset(int32 local, CmObject* data, const char* name) override;
    // A preset removed records the change of the numbering, as a stored one does.
    bool removePreset(int32 local) override;
    CmObject* getPresetData(int32 local) override;
    // The first own preset whose data is the same in binary form.
    int32 indexOfPreset(CmObject* data) override;
    // As the bank's removal one object at a time (each takes the first preset still there whose binary
    // form is its own), but the presets are read once for all the objects.
    bool removePresets(CmContainer& objects) override;
    // The list opened first, so that the sub-banks mirror its sub-lists.
    int32 countSubBanks() override;
    FNode* getSubBank(int32 index) override;
    // The new sub-list of a folder list gets its folder, so that presets can be stored into it.
    PPresetBank* createSubBank(const char* name) override;
    bool reservedBankQueryG() override { return true; }

    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    class HandlerPart : public UPresetHandler
    {
    public:
        explicit HandlerPart(PHostPresets* owner) : owner(owner) {}
        tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
        uint32 CM_COMCALL addRef() override;
        uint32 CM_COMCALL release() override;
        CmObject* CM_COMCALL createPresetObject(uint32 context) override;
        void CM_COMCALL applyPresetObject(uint32, CmObject*) override {}

    private:
        PHostPresets* owner;
    };
    class NamerPart : public UPresetNamer
    {
    public:
        explicit NamerPart(PHostPresets* owner) : owner(owner) {}
        tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
        uint32 CM_COMCALL addRef() override;
        uint32 CM_COMCALL release() override;
        bool CM_COMCALL getPresetName(CmObject* target, CmCString& name) override;

    private:
        PHostPresets* owner;
    };

    // Sub-banks for the list's sub-lists, appended as children.
    void addSubBanks();
    // After a stored record: the list the ID names and its sub-banks.
    void openStoredList();
    // The top bank records that `delta` presets were added (removed when negative) at this bank's own
    // preset `local` and tells its dependants.
    void noteNumberingChange(int32 local, int32 delta);

    HandlerPart handler;
    NamerPart namer;
    int32 storageType;
    CmCString bankID;
    FPresetList* presetList;
    bool listHeld; // the top bank's hold on its list
    const char* pendingName;
};
