// A bank of a device node's presets: a named tree node whose own presets are numbered from 0 and whose
// child nodes are its sub-banks. The presets of a bank tree are numbered globally in pre-order (a bank's
// own presets, then each sub-bank's tree in child order); preset values and browsers reach a node's
// presets only through this interface.
#pragma once

#include "persistence/objects/FNode.h"

class PDeviceNode;

class PPresetBank : public FNode
{
    CM_CLASS(PPresetBank, FNode)
public:
    PPresetBank() : changePosition(0), changeDelta(0) {}
    PPresetBank(const char* name, FNode* parent) : FNode(name, parent), changePosition(0), changeDelta(0) {}
    PPresetBank(const PPresetBank& other)
        : FNode(other), changePosition(other.changePosition), changeDelta(other.changeDelta)
    {
    }
    // Dependants hear change code 2 before the sub-banks go.
    ~PPresetBank();

    virtual int32 getStorageKind() = 0;
    virtual const char* getBankID() { return nullptr; }
    virtual bool isRenamable() { return false; }
    // Renames only when the bank is renamable; true either way.
    virtual bool rename(const char* text);
    void setName(const char* text) override { FNode::setName(text); }
    const CmCString& getName() const override { return FNode::getName(); }
    virtual int32 countPresets() = 0;
    virtual const char* getPresetNameOf(CmObject*) { return nullptr; }
    virtual const char* getPresetName(int32 local) = 0;
    virtual bool canRenamePreset() { return false; }
    virtual bool renamePreset(const char*, int32) { return false; }
    virtual bool applyPreset(CmObject*, PDeviceNode*) { return false; }
    // Selects the preset in the node's preset value.
    virtual bool loadPreset(int32 local, PDeviceNode* node);
    virtual bool beforeApplyPreset(int32 index, PDeviceNode* node, CmObject* data);
    virtual bool afterApplyPreset(int32 index, PDeviceNode* node, CmObject* data);
    virtual int32 getCurrentPresetIndex(PDeviceNode* node) = 0;
    virtual bool storePreset(CmObject*, const char*) { return false; }
    virtual bool replacePreset(int32, CmObject*, const char*) { return false; }
    virtual bool removePreset(int32) { return false; }
    // Removes the presets whose data equals an attribute set of the container; false when one of them
    // could not be removed or the container is empty.
    virtual bool removePresets(CmContainer& objects);
    virtual bool reservedBankQueryA(CmObject*) { return false; }
    virtual CmObject* reservedBankQueryB(CmObject*) { return nullptr; }
    virtual bool reservedBankQueryC(CmObject*) { return false; }
    // A new reference to the preset's data, or null.
    virtual CmObject* getPresetData(int32) { return nullptr; }
    virtual int32 indexOfPreset(CmObject*) { return -1; }
    virtual int32 reservedBankQueryD(CmObject*, CmObject*) { return -1; }
    virtual int32 countSubBanks() { return countChildren(); }
    virtual FNode* getSubBank(int32 index) { return getChild(index); }
    virtual bool reservedBankQueryE(CmObject*, CmObject*) { return false; }
    virtual PPresetBank* createSubBank(const char*) { return nullptr; }
    virtual bool reservedBankQueryF(CmObject*) { return false; }
    virtual bool reservedBankQueryG() { return false; }
    virtual bool reservedBankQueryH() { return true; }

    // Own presets and those of every sub-bank below.
    int32 countAllPresets();
    // The bank holding the global number and the number inside it; null (local 0) beyond the tree.
    PPresetBank* getPresetAt(int32 global, int32& local);
    // The global number of this bank's first own preset.
    int32 getGlobalOffset();
    // -1 for a local number beyond the own presets.
    int32 getGlobalIndex(int32 local);
    // Where the last change of the numbering began and how many presets it added (removed when negative).
    void getChangeInfo(int32& position, int32& delta) const
    {
        position = changePosition;
        delta = changeDelta;
    }

protected:
    int32 changePosition;
    int32 changeDelta;
};
