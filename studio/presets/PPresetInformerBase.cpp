/*
 * Supplies the tree model shared by preset browsers, turning device nodes, banks and presets into
 * entries and loading a preset from its entry. Data objects are told apart by nodeOf, bankOf and
 * presetOf, which answer null for a null or foreign object, so a method can try the kinds in turn
 * and end in a neutral answer. fillSubEntries creates the preset objects on demand;
 * isCurrentPreset and loadPreset later read the bank and index back from them. The device node is
 * not stored there but looked up through the tree by the virtual getDeviceNode.
 */
#include "studio/presets/PPresetInformerBase.h"

#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/containers/CmContainer.h"
#include "edit/trees/GTree.h"
#include "edit/trees/GTreeEntry.h"
#include "studio/devices/PDeviceNode.h"
#include "studio/presets/PPresetBank.h"
#include "ui/controls/values/UValue.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/views/tables/UColumn.h"
#include "ui/views/tables/UColumnList.h"

// Bank and index decide and the name is left out, so objects made by two fillings for the same
// slot are equal even if the preset was renamed in between.
bool PBrowsePreset::isEqual(const CmObject* other) const
{
    if (other == this)
        return true;
    if (!other || !other->isTypeOf("PBrowsePreset"))
        return false;
    auto preset = static_cast<const PBrowsePreset*>(other);
    return preset->bank == bank && preset->index == index;
}

namespace preset_informer {

GTree* newPresetTree(CmObject* root)
{
    // The root entry owns the reference taken here.
    if (root)
        root->addRef();
    return new GTree(nullptr, root, GTree::kAdoptData);
}

} // namespace preset_informer

PPresetInformerBase::PPresetInformerBase(CmObject* root, uint32 options)
    : GTreeInformer(CmRef<GTree>::adopt(preset_informer::newPresetTree(root)), options)
{
}

PBrowsePreset* PPresetInformerBase::presetOf(CmObject* data)
{
    return data && data->isTypeOf("PBrowsePreset") ? static_cast<PBrowsePreset*>(data) : nullptr;
}

PPresetBank* PPresetInformerBase::bankOf(CmObject* data)
{
    return data && data->isTypeOf("PPresetBank") ? static_cast<PPresetBank*>(data) : nullptr;
}

PDeviceNode* PPresetInformerBase::nodeOf(CmObject* data)
{
    return data && data->isTypeOf("PDeviceNode") ? static_cast<PDeviceNode*>(data) : nullptr;
}

const char* PPresetInformerBase::getEntryName(CmObject* data)
{
    if (PDeviceNode* node = nodeOf(data))
        return node->getTitle().text();
    if (PPresetBank* bank = bankOf(data))
        return bank->getName().text();
    if (PBrowsePreset* preset = presetOf(data))
        return preset->getName();
    if (data && data->isTypeOf("CmString"))
        return static_cast<CmString*>(data)->text();
    return nullptr;
}

int32 PPresetInformerBase::getIcon(CmObject*, int32, UBitmap*& out)
{
    out = nullptr;
    return kNoIcon;
}

bool PPresetInformerBase::skinBitmap(const char* name, UBitmap*& out)
{
    // Without a wizard, a description or a bitmap of that name, the output is null and the answer
    // false.
    UIWizard* wizard = UIWizard::peekInstance();
    UIDescription* description = wizard ? wizard->peekDescription() : nullptr;
    out = description ? description->getBitmap(name, true) : nullptr;
    return out != nullptr;
}

bool PPresetInformerBase::getEntryIcon(GTreeEntry* entry, int32, UBitmap*& out)
{
    out = nullptr;
    CmObject* data = entry ? entry->getDataObject() : nullptr;
    if (presetOf(data))
        return skinBitmap("bmDevtreePresetOpen", out);
    if (bankOf(data))
        return skinBitmap("bmDevtreePresetSlotOpen", out);
    return false;
}

bool PPresetInformerBase::setupColumns(CmObject*, UColumnList* columns, int32 which)
{
    if (which != 0 || !columns)
        return false;
    auto column = CmRef<UColumn>::adopt(new UColumn(100, "Patch Banks", -1, true, nullptr));
    columns->appendColumn(column);
    return true;
}

bool PPresetInformerBase::hasSubEntries(CmObject* data, GTreeEntry*)
{
    // Answers by kind alone, so an empty bank is a folder too; countSubEntries is the one that
    // looks at the contents.
    return nodeOf(data) || bankOf(data);
}

bool PPresetInformerBase::fillSubEntries(CmObject* data, CmContainer& list, uint8*)
{
    // The list takes over one reference per object. A borrowed bank needs a new one first, while a
    // new preset object brings its own; when the list refuses the object, that reference is given
    // back here.
    auto add = [&list](CmObject* object, bool takeReference) {
        if (takeReference)
            object->addRef();
        if (!list.add(object))
            object->release();
    };
    if (PDeviceNode* node = nodeOf(data)) {
        const int32 count = node->countPresetChoices();
        for (int32 i = 0; i < count; ++i)
            if (PPresetBank* bank = node->getPresetChoice(i))
                add(bank, true);
        return true;
    }
    if (PPresetBank* bank = bankOf(data)) {
        const int32 banks = bank->countSubBanks();
        for (int32 i = 0; i < banks; ++i)
            if (FNode* sub = bank->getSubBank(i))
                add(sub, true);
        const int32 presets = bank->countPresets();
        // The index stored is local to this bank and counts presets only, so sub-banks listed
        // before them do not shift it.
        for (int32 i = 0; i < presets; ++i)
            add(new PBrowsePreset(bank, bank->getPresetName(i), i), false);
        return true;
    }
    return false;
}

int32 PPresetInformerBase::countSubEntries(CmObject* data, bool foldersOnly)
{
    if (nodeOf(data))
        return 1;
    if (PPresetBank* bank = bankOf(data)) {
        if (bank->countSubBanks() > 0)
            return 1;
        // A bank with 12 presets and no sub-banks gives 1, but 0 when only folders are asked for.
        return !foldersOnly && bank->countPresets() > 0 ? 1 : 0;
    }
    return 0;
}

PDeviceNode* PPresetInformerBase::getDeviceNode(GTreeEntry* entry)
{
    return nodeOf(findObjectOfClass(entry, "PDeviceNode"));
}

bool PPresetInformerBase::isCurrentPreset(GTreeEntry* entry)
{
    PBrowsePreset* preset = entry ? presetOf(entry->getDataObject()) : nullptr;
    if (!preset)
        return false;
    // The entry itself is known to be a preset, so the search for the node starts at its parent.
    PDeviceNode* node = getDeviceNode(entry->getParentEntry());
    PPresetBank* bank = preset->getBank();
    if (!node || !bank)
        return false;
    UValue* value = node->getPresetChoiceValue();
    // Both sources are compared as global numbers, so the local index has to be converted first.
    // If local index 2 has global index 34, the entry is current only while the number read here
    // is 34.
    const int32 current = value ? value->getValue() : bank->getCurrentPresetIndex(node);
    return current == bank->getGlobalIndex(preset->getIndex());
}

bool PPresetInformerBase::loadPreset(GTreeEntry* entry)
{
    PBrowsePreset* preset = entry ? presetOf(entry->getDataObject()) : nullptr;
    if (!preset)
        return false;
    PDeviceNode* node = getDeviceNode(entry);
    PPresetBank* bank = preset->getBank();
    if (!node || !bank)
        return false;
    // The preset object does not count its bank, so this reference keeps the bank alive until the
    // load has returned.
    CmRef<PPresetBank> hold(bank);
    return bank->loadPreset(preset->getIndex(), node);
}
