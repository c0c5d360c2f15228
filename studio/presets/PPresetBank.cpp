/*
 * Translates between the two ways to name a preset in a bank tree: one global number, or a bank
 * plus a number inside it. getPresetAt walks down from a global number, and getGlobalIndex adds up
 * what precedes a bank on the way to the root. Both rely on the sums of countAllPresets, so all
 * three must keep to the same order of banks. No sum is cached, so a number holds only until
 * presets or banks are added, removed or moved.
 */
#include "studio/presets/PPresetBank.h"

#include "core/CmClassRecord.h"
#include "core/containers/CmContainer.h"
#include "studio/devices/PDeviceNode.h"
#include "ui/controls/values/UValue.h"

CM_REGISTER_CLASS_NOFACTORY(PPresetBank, 0);

namespace {

PPresetBank* bankOf(FNode* node)
{
    return node && node->isTypeOf("PPresetBank") ? static_cast<PPresetBank*>(node) : nullptr;
}

} // namespace

PPresetBank::~PPresetBank()
{
    signal(2);
    CmObject::removeDependent(nullptr);
}

bool PPresetBank::rename(const char* text)
{
    if (isRenamable())
        setName(text);
    return true;
}

bool PPresetBank::loadPreset(int32 local, PDeviceNode* node)
{
    if (local < 0)
        return true;
    if (node)
        if (UValue* value = node->getPresetChoiceValue())
            value->setValue(getGlobalIndex(local));
    return true;
}

bool PPresetBank::beforeApplyPreset(int32 index, PDeviceNode* node, CmObject* data)
{
    return node && node->reservedQueryF(index, data, this);
}

bool PPresetBank::afterApplyPreset(int32 index, PDeviceNode* node, CmObject* data)
{
    return node && node->reservedQueryG(index, data, this);
}

bool PPresetBank::removePresets(CmContainer& objects)
{
    if (objects.getCount() == 0)
        return false;
    bool allRemoved = true;
    for (int32 i = 0; i < objects.getCount(); ++i) {
        CmObject* object = objects.at(i);
        if (!object || !object->isTypeOf("FAttributes"))
            continue;
        int32 local = indexOfPreset(object);
        // A set that this bank does not hold is no failure. The loop goes on after a failed
        // removal, so a false result can still mean that other presets are gone.
        if (local >= 0 && !removePreset(local))
            allRemoved = false;
    }
    return allRemoved;
}

int32 PPresetBank::countAllPresets()
{
    int32 count = countPresets();
    for (int32 i = 0; i < countChildren(); ++i)
        if (PPresetBank* sub = bankOf(getChild(i)))
            count += sub->countAllPresets();
    return count;
}

PPresetBank* PPresetBank::getPresetAt(int32 global, int32& local)
{
    local = 0;
    PPresetBank* bank = this;
    int32 number = global;
    while (bank) {
        if (number < 0)
            return nullptr;
        const int32 own = bank->countPresets();
        if (number < own) {
            local = number;
            return bank;
        }
        // With 3 own presets and sub-banks A and B of 4 and 5 in all, global 8 becomes 5 here, A
        // takes off 4, and the walk enters B with 1.
        number -= own;
        PPresetBank* next = nullptr;
        for (int32 i = 0; i < bank->countChildren() && !next; ++i) {
            PPresetBank* sub = bankOf(bank->getChild(i));
            if (!sub)
                continue;
            const int32 all = sub->countAllPresets();
            if (number < all)
                next = sub;
            else
                number -= all;
        }
        bank = next;
    }
    return nullptr;
}

int32 PPresetBank::getGlobalOffset()
{
    PPresetBank* parentBank = bankOf(getParent());
    if (!parentBank)
        return 0;
    int32 offset = parentBank->countPresets();
    const int32 position = parentBank->indexOfChild(this);
    // In the tree of that example B starts at 3 + 4 = 7, so its local 1 is global 8 again.
    for (int32 i = 0; i < position; ++i)
        if (PPresetBank* sibling = bankOf(parentBank->getChild(i)))
            offset += sibling->countAllPresets();
    return offset + parentBank->getGlobalOffset();
}

int32 PPresetBank::getGlobalIndex(int32 local)
{
    if (local >= countPresets())
        return -1;
    return getGlobalOffset() + local;
}
