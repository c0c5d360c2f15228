// The "Customize View" menu of custom view settings.
#include "ui/skin/custom/UCustomViewSettings.h"

#include "app/menus/UCommandMenuItem.h"
#include "app/menus/UMenu.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "edit/presets/FPresetList.h"
#include "edit/presets/FPresetPool.h"
#include "persistence/attributes/FAttributes.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/custom/UCustomSettingsItem.h"
#include "ui/skin/custom/UCustomViewSetupController.h"
#include "ui/views/layout/UView.h"

// Builds a popup menu from the current items, variants and presets, and turns the chosen entry
// back into a change of that state. The tag is the link between the two halves: buildContextMenu
// numbers the entries, showContextMenu pops the menu up, and onMenuItem decodes the tag by the
// same ranges. Both halves must count alike, or a choice would act on another item. A choice that
// changes the state ends in a rebuild of the view.
const char* const UCustomViewSettings::kSetupTemplate = "CustomViewSetup";

namespace ucustomviewmenu_detail {

// An entry whose enabled state is the one given here, not asked of the settings.
UCommandMenuItem* addEntry(UMenu& menu, const char* title, int32 tag, CmObject* target, bool enabled, bool checked)
{
    UCommandMenuItem* entry = menu.addItem(title, tag, target);
    if (!entry)
        return nullptr;
    entry->setFlag(UMenuItem::kFixedState, true);
    entry->setEnabled(enabled);
    entry->setChecked(checked);
    return entry;
}

// The preset list named like the settings when it holds presets; null otherwise.
FPresetList* presetListOf(const CmCString& name)
{
    if (name.isEmpty())
        return nullptr;
    FPresetList* list = FPresetPool::instance()->getList(name.text(), 0, nullptr);
    // An empty list counts as none, so the menu gets no separator with nothing below it.
    return list && list->countPresets() > 0 ? list : nullptr;
}

} // namespace ucustomviewmenu_detail

namespace ucvm = ucustomviewmenu_detail;

UMenu* UCustomViewSettings::buildContextMenu()
{
    auto menu = new UMenu(CmTranslation::translate("Customize View"), UMenuItem::kFixedMnemonic);
    const bool variantActive = variantIndex >= 0;
    bool allShown = true;
    int32 position = 0;
    CmLinkedListIterator it(&items);
    while (!it.done()) {
        auto item = static_cast<UCustomSettingsItem*>(it.next());
        // The position advances before fixed items are skipped, so tags follow list positions:
        // with A, fixed B and C, C gets tag 3 and onMenuItem finds it again as getItem(2).
        const int32 tag = ++position;
        if (item->isFixed())
            continue;
        // An active variant also clears this, because "Show All" is then a way back to the items.
        if (item->isHidden() || variantActive)
            allShown = false;
        UCommandMenuItem* entry = ucvm::addEntry(*menu, item->getTitle().text(), tag, this, isItemAvailable(item),
                                                 !variantActive && !item->isHidden());
        UKeyCode key;
        if (entry && getItemKey(item, key))
            entry->setKey(key);
    }
    if (items.getCount() > 0) {
        menu->addItem("~-~", 0, nullptr);
        ucvm::addEntry(*menu, CmTranslation::translate("Show All"), kShowAllTag, this, !allShown, false);
        ucvm::addEntry(*menu, CmTranslation::translate("Default"), kDefaultTag, this, true, false);
    }
    if (variants.getCount() > 0) {
        if (menu->getItemCount() > 0)
            menu->addItem("~-~", 0, nullptr);
        CmLinkedListIterator walk(&variants);
        // Stopping at the end of the range leaves room for 999 variants, tags 1002 to 2000; the
        // next tag would be read as "Default".
        for (int32 i = 0; !walk.done() && kFirstVariantTag + i <= kLastVariantTag; ++i) {
            const UCustomSettingsItem* variant = static_cast<const UCustomSettingsItem*>(walk.next());
            ucvm::addEntry(*menu, variant->getTitle().text(), kFirstVariantTag + i, this, true, i == variantIndex);
        }
    }
    if (FPresetList* list = ucvm::presetListOf(name)) {
        menu->addItem("~-~", 0, nullptr);
        for (int32 i = 0; i < list->countPresets() && kFirstPresetTag + i <= kLastPresetTag; ++i) {
            const char* presetName = list->getPresetName(i);
            // A preset without a name still gets an entry.
            ucvm::addEntry(*menu, presetName ? presetName : "", kFirstPresetTag + i, this, true, false);
        }
    }
    UIWizard* wizard = UIWizard::peekInstance();
    UIDescription* description = wizard ? wizard->peekDescription() : nullptr;
    if (description && description->findTemplate(kSetupTemplate)) {
        menu->addItem("~-~", 0, nullptr);
        ucvm::addEntry(*menu, CmTranslation::translate("Setup..."), kSetupTag, this, true, false);
    }
    return menu;
}

bool UCustomViewSettings::showContextMenu(const UPoint& screen)
{
    if (!view || !nextHandler)
        return false;
    // These references keep the view and the settings alive through the popup and the chosen
    // action, whatever lets go of them meanwhile.
    CmRef<UView> heldView(view);
    CmRef<UCustomViewSettings> alive(this);
    auto menu = CmRef<UMenu>::adopt(buildContextMenu());
    UMenuItem* chosen = nullptr;
    if (menu->popup(screen, -1, nullptr, UMenu::kNoDefaultTag, &chosen) >= 0 && chosen) {
        CmRef<UMenuItem> keep(chosen);
        onMenuItem(chosen);
    }
    // True means the menu was shown, even when it was closed without a choice.
    return true;
}

void UCustomViewSettings::onMenuItem(UMenuItem* entry)
{
    if (!entry)
        return;
    CmRef<UCustomViewSettings> alive(this);
    const int32 tag = entry->getTag();
    if (tag == kShowAllTag) {
        // The variant is dropped first, since the rebuild in showAll would otherwise show it
        // again.
        variantIndex = -1;
        showAll();
    } else if (tag >= 1 && tag <= kLastItemTag) {
        variantIndex = -1;
        if (UCustomSettingsItem* item = getItem(tag - 1))
            setItemVisible(item, item->isHidden());
    } else if (tag == kDefaultTag) {
        // The defaults of the skin that built the view.
        UIWizard* wizard = getView() ? UIWizard::getBuilderOf(getView()) : UIWizard::peekInstance();
        UIDescription* description = wizard ? wizard->peekDescription() : nullptr;
        auto fresh = CmRef<UCustomViewSettings>::adopt(description ? description->getCustomSettings(name.text()) : nullptr);
        // The defaults take the path of a preset: the fresh items are written to an attribute set
        // and read into these settings, so the items here stay the same objects and only their
        // state changes.
        if (fresh) {
            auto data = CmRef<FAttributes>::adopt(new FAttributes());
            if (fresh->storeItems(*data))
                applyPresetData(this, data.get());
        }
    } else if (tag >= kFirstVariantTag && tag <= kLastVariantTag) {
        // The variant must exist before the index changes. Tag 1004 gives index 2, and the tag
        // range keeps the index within int16.
        if (getVariant(tag - kFirstVariantTag)) {
            variantIndex = int16(tag - kFirstVariantTag);
            rebuild();
        }
    } else if (tag >= kFirstPresetTag && tag <= kLastPresetTag) {
        // The list is looked up anew, so the index is tested against its present count.
        FPresetList* list = ucvm::presetListOf(name);
        const int32 index = tag - kFirstPresetTag;
        if (list && index < list->countPresets())
            if (CmObject* data = list->getPresetObject(index))
                applyPresetData(this, data);
    } else if (tag == kSetupTag) {
        auto controller = CmRef<UCustomViewSetupController>::adopt(
            new UCustomViewSetupController(kSetupTemplate, this, UIWizard::getBuilderOf(getView())));
        controller->runDialog(0x2000, CmTranslation::translate("Setup..."));
    }
}
