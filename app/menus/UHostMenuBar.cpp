/*
 * Looks up the application's menu bar anew on each call and edits its menus for a component.
 * Inserted items carry the component's tag as text in their name, and removal finds them by that
 * name, so both directions depend on markOf giving the same text for the same tag. Calls through
 * the interface part arrive at the same methods.
 */
#include "app/menus/UHostMenuBar.h"

#include "app/UApplication.h"
#include "app/commands/GCommand.h"
#include "app/commands/GCommandManager.h"
#include "app/menus/UCommandMenuItem.h"
#include "app/menus/UMenu.h"
#include "app/menus/UMenuBar.h"
#include "platform/components/FHostClassRegistry.h"
#include "ui/platform/input/UController.h"

#include <string>

namespace hostmenubar {

FHostClassRegistrar gHostClass([] { registerHostClass(UHostMenuBar::iid.bytes(), &UHostMenuBar::createHostInstance); });

} // namespace hostmenubar

const FUID UHostMenuBar::iid(UHostMenuBarInterface::iidWords[0], UHostMenuBarInterface::iidWords[1],
                             UHostMenuBarInterface::iidWords[2], UHostMenuBarInterface::iidWords[3]);

FInterface* UHostMenuBar::createHostInstance() { return (new UHostMenuBar())->getHostBarInterface(); }

tresult CM_COMCALL UHostMenuBar::queryInterface(const FUIDBytes iidBytes, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (FUID::equal(iidBytes, iid.bytes())) {
        addRef();
        *obj = static_cast<UHostMenuBarInterface*>(&barPart);
        return kResultOk;
    }
    // The bar is a separate object, so the query is passed on to it and no reference to this
    // object is added.
    if (FUID::equal(iidBytes, UMenuBar::barIid.bytes())) {
        UController* controller = UController::getInstance();
        if (UMenuBar* bar = controller ? controller->getMenuBar() : nullptr)
            return bar->queryInterface(iidBytes, obj);
        *obj = nullptr;
        return kNoInterface;
    }
    return CmObject::queryInterface(iidBytes, obj);
}

UMenuBar* UHostMenuBar::applicationBar()
{
    UApplication* application = UApplication::getInstance();
    UController* controller = UController::getInstance();
    if (!application || !application->isTypeOf("GApplication") || !controller)
        return nullptr;
    return controller->getMenuBar();
}

// The step through int64 extends the sign: 5 gives "5", -1 gives "18446744073709551615".
CmCString UHostMenuBar::markOf(int32 tag) { return CmCString(std::to_string(uint64(int64(tag))).c_str()); }

tresult UHostMenuBar::insertCommandItem(int32 tag, const char* menuName, const char* title, int32 separatorIndex,
                                        const char* category, const char* name)
{
    UMenuBar* bar = applicationBar();
    if (!bar)
        return kResultFailed;
    UMenu* menu = bar->findMenuByName(menuName);
    if (!menu)
        return kInvalidArgument;
    // The position of the separator with that number; none: appended.
    int32 position = -1;
    // Separators are counted from 0, and the new item takes the place of the one found. With the
    // items A, ~-~, B, ~-~ and separatorIndex 1, position becomes 3.
    for (int32 i = 0, separators = 0; position < 0 && i < menu->getItemCount(); ++i)
        if (menu->getItemAt(i)->getTitle().compare(UCommandMenuItem::kSeparatorTitle) == 0 && separators++ == separatorIndex)
            position = i;
    // Done before addCommandItem, which asks the manager for the same command and derives the
    // item's flags from it.
    if (GCommandManager* manager = GCommandManager::getInstance())
        if (GCommand* command = manager->addCommand(category, name))
            command->setFlags(command->getFlags() & ~uint32(GCommand::kUserSwitchable));
    // The item's own tag is 0; the component's tag is kept only in the name.
    if (UMenuItem* item = menu->addCommandItem(category, name, title, position, 0, nullptr))
        item->setName(markOf(tag).text());
    return kResultOk;
}

tresult UHostMenuBar::removeCommandItems(int32 tag)
{
    UController* controller = UController::getInstance();
    // Tested before the bar is looked up, so that quitting answers success even when there is no
    // bar.
    if (controller && controller->isQuitFlagSet())
        return kResultOk;
    UMenuBar* bar = applicationBar();
    if (!bar)
        return kResultFailed;
    const CmCString mark = markOf(tag);
    for (int32 m = 0; m < bar->getMenuCount(); ++m) {
        UMenu* menu = bar->getMenuAt(m);
        // Runs backwards because a removal moves the later items down by one. Submenus are not
        // entered.
        for (int32 i = menu->getItemCount() - 1; i >= 0; --i)
            if (menu->getItemAt(i)->getName().compare(mark.text(), kCaseDefault) == 0)
                menu->removeItem(menu->getItemAt(i));
    }
    return kResultOk;
}
