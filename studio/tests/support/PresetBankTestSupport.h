// Preset banks of the studio tests: a bank of named presets in memory that records what it loads, and a
// device node whose top bank is a given one.
#pragma once

#include "core/CmObject.h"
#include "studio/devices/PDeviceNode.h"
#include "studio/presets/PPresetBank.h"

#include <string>
#include <vector>

namespace presetbanktest {

// A bank of named presets that records what it loads.
class TestBank : public PPresetBank
{
    CM_CLASS_UNREGISTERED(TestBank, PPresetBank)
public:
    TestBank(const char* name, std::vector<std::string> names) : PPresetBank(name, nullptr), names(names) {}
    TestBank(const TestBank& other) : PPresetBank(other), names(other.names) {}
    ~TestBank() {}

    // Appends a sub-bank (the tree holds it).
    TestBank* addBank(const char* name, std::vector<std::string> subNames)
    {
        auto sub = new TestBank(name, subNames);
        addChild(sub);
        return sub;
    }
    // Records a change of the numbering and tells the dependants.
    void numberingChanged(int32 position, int32 delta)
    {
        changePosition = position;
        changeDelta = delta;
        signal(1);
    }

    int32 getStorageKind() override { return 0; }
    int32 countPresets() override { return int32(names.size()); }
    const char* getPresetName(int32 local) override
    {
        return local >= 0 && local < countPresets() ? names[size_t(local)].c_str() : nullptr;
    }
    bool canRenamePreset() override { return renamable; }
    bool renamePreset(const char* text, int32 local) override
    {
        if (local < 0 || local >= countPresets())
            return false;
        names[size_t(local)] = text;
        return true;
    }
    bool loadPreset(int32 local, PDeviceNode* node) override
    {
        loads.push_back({local, node});
        return PPresetBank::loadPreset(local, node);
    }
    int32 getCurrentPresetIndex(PDeviceNode*) override { return current; }

    struct Load
    {
        int32 local;
        PDeviceNode* node;
    };
    std::vector<std::string> names;
    std::vector<Load> loads;
    bool renamable = true;
    int32 current = 0;
};

// A node whose top bank is the given one (none when null).
class BankNode : public PDeviceNode
{
    CM_CLASS_UNREGISTERED(BankNode, PDeviceNode)
public:
    explicit BankNode(TestBank* bank) : PDeviceNode("Synth", nullptr, nullptr), bank(bank) {}
    BankNode(const BankNode& other) : PDeviceNode(other), bank(other.bank) {}
    ~BankNode() {}
    int32 countPresetChoices() override { return bank ? 1 : 0; }
    PPresetBank* getPresetChoice(int32) override { return bank; }
    int32 getPresetChoiceKind() override { return kind; }

    TestBank* bank;
    int32 kind = 0;
};

} // namespace presetbanktest
