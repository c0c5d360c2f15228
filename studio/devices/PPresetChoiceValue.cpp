/*
 * Keeps a preset number in step with a bank that may grow, shrink or disappear. setBank and the
 * copy constructor join the bank's dependants and leaveBank undoes that, so the bank pointer and
 * the dependency are set and dropped together. Bank changes arrive in update, which corrects the
 * number and then announces the value.
 */
#include "studio/devices/PPresetChoiceValue.h"

#include "core/CmClassRecord.h"
#include "studio/presets/PPresetBank.h"

CM_REGISTER_CLASS(PPresetChoiceValue, 0);

PPresetChoiceValue::PPresetChoiceValue() : index(0), ownerNode(nullptr), bank(nullptr)
{
    setDiscrete(true);
    setMode(kModeReversedRange);
}

PPresetChoiceValue::PPresetChoiceValue(PDeviceNode* owner, PPresetBank* newBank, int32 newIndex)
    : PPresetChoiceValue()
{
    ownerNode = owner;
    setBank(newBank, newIndex);
}

PPresetChoiceValue::PPresetChoiceValue(const PPresetChoiceValue& other)
    : UValue(other), index(other.index), ownerNode(other.ownerNode), bank(other.bank)
{
    if (bank)
        bank->addDependent(this);
}

PPresetChoiceValue::~PPresetChoiceValue()
{
    leaveBank();
}

void PPresetChoiceValue::leaveBank()
{
    if (bank)
        bank->removeDependent(this);
    bank = nullptr;
}

bool PPresetChoiceValue::setBank(PPresetBank* newBank, int32 newIndex)
{
    if (!newBank || !ownerNode)
        return false;
    // The old bank is left first, so the value never depends on two banks. The index is stored as
    // given, without the clamp that setValue applies.
    leaveBank();
    index = newIndex;
    bank = newBank;
    bank->addDependent(this);
    valueChanged();
    return true;
}

int32 PPresetChoiceValue::getMax() const
{
    return ownerNode && bank ? bank->countAllPresets() - 1 : 0;
}

void PPresetChoiceValue::setValue(int32 value)
{
    value = clamp(value);
    if (value == index)
        return;
    index = value;
    valueChanged();
}

void PPresetChoiceValue::toString(CmCString& out) const
{
    if (!bank || bank->countAllPresets() <= 0) {
        out = "";
        return;
    }
    int32 local = 0;
    // The global number is split into the bank that holds the preset and the local number inside
    // it.
    if (PPresetBank* holder = bank->getPresetAt(index, local)) {
        const char* name = holder->getPresetName(local);
        out = name ? name : "";
    }
}

void CM_COMCALL PPresetChoiceValue::setString(const char* text)
{
    if (!bank || bank->countAllPresets() <= 0)
        return;
    int32 local = 0;
    PPresetBank* holder = bank->getPresetAt(index, local);
    if (holder && holder->canRenamePreset() && holder->renamePreset(text ? text : "", local))
        valueChanged();
}

void PPresetChoiceValue::update(CmObject* subject, int32 changeCode)
{
    if (!bank || subject != bank)
        return;
    if (changeCode == 2) {
        leaveBank();
        return;
    }
    int32 position = 0;
    int32 delta = 0;
    bank->getChangeInfo(position, delta);
    if (delta == 0)
        return;
    // With position 3 and delta -2, presets 3 and 4 are gone: an index of 3 or 4 takes the bank's
    // current preset for the owner, while 5 moves to 3. With delta +2 at position 3, index 3
    // becomes 5 and index 2 stays.
    if (delta < 0 && index >= position && index <= position - delta - 1)
        index = ownerNode ? bank->getCurrentPresetIndex(ownerNode) : 0;
    else if (position <= index)
        index += delta;
    valueChanged();
}
