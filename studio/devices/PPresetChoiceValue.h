// The value that selects a device node's preset: the global number of the preset in the node's bank tree.
// It follows the bank as a dependant: a change of the bank's numbering keeps it on the same preset, and a
// bank that goes leaves it with the range 0 to 0 and an empty text. Its target, the node, loads the preset
// that a user edit selects. Main thread only.
#pragma once

#include "ui/controls/values/UValue.h"

class PDeviceNode;
class PPresetBank;

class PPresetChoiceValue : public UValue
{
    CM_CLASS(PPresetChoiceValue, UValue)
public:
    // Index 0, no owner, no bank.
    PPresetChoiceValue();
    // The owner (not counted), then setBank.
    PPresetChoiceValue(PDeviceNode* owner, PPresetBank* bank, int32 index);
    // The same index, owner and bank; the copy is a dependant of the bank too.
    PPresetChoiceValue(const PPresetChoiceValue& other);
    ~PPresetChoiceValue();

    // False without a bank or without an owner; else the value follows the new bank at the index.
    bool setBank(PPresetBank* newBank, int32 newIndex);
    PPresetBank* getBank() const { return bank; }
    PDeviceNode* getOwnerNode() const { return ownerNode; }

    //--- UValue
    void setValue(int32 value) override;
    int32 getValue() const override { return index; }
    // The last global number of the bank tree; 0 without owner or bank.
    int32 getMax() const override;
    // The selected preset's name; a number outside the tree leaves the text as it was.
    void toString(CmCString& out) const override;
    // Renames the selected preset where its bank allows it.
    void CM_COMCALL setString(const char* text) override;
    // The bank's changes of numbering and its destruction.
    void update(CmObject* subject, int32 changeCode) override;

private:
    void leaveBank();

    int32 index;
    PDeviceNode* ownerNode; // not counted
    PPresetBank* bank;      // not counted; this value is its dependant
};
