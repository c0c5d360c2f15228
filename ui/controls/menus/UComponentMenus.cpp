/*
 * Both builders fill a new menu with items tagged with the loop index and hand it over with its
 * one reference; the component menu is released instead when it stayed empty.
 */
#include "ui/controls/menus/UComponentMenus.h"

#include "app/menus/UCommandMenuItem.h"
#include "app/menus/UMenu.h"
#include "core/CmCString.h"
#include "core/FUID.h"
#include "platform/components/FComponentDescription.h"
#include "platform/components/FComponentRegistry.h"
#include "platform/components/FModuleBase.h"
#include "platform/components/FModuleScanner.h"

UMenu* createComponentMenu(FComponentRegistry& registry, const char* category, CmObject* target)
{
    auto menu = new UMenu();
    const int32 count = registry.countComponents(category);
    for (int32 i = 0; i < count; ++i) {
        FComponentDescription* description = registry.findComponent(category, i);
        // A skipped entry leaves a gap in the tags: with component 1 missing the items carry 0 and
        // 2, so a tag still finds its component in the registry.
        if (!description)
            continue;
        if (UCommandMenuItem* item = menu->addItem(description->getName().text(), i, target)) {
            // Room for 32 digits and the terminating null.
            char cid[33];
            description->getClassId().toString(cid);
            item->setName(cid);
        }
    }
    if (menu->getItemCount() > 0)
        return menu;
    menu->release();
    return nullptr;
}

UMenu* createModuleMenu(const FModuleScanner& scanner, CmObject* target)
{
    auto menu = new UMenu();
    for (int32 i = 0; i < scanner.countModules(); ++i) {
        CmCString name;
        if (FModuleBase* module = scanner.getModule(i))
            module->getName(name);
        menu->addItem(name.text(), i, target);
    }
    return menu;
}
