/*
 * Gathers the items for a view's pop-up menu and routes the chosen action back to the owner. The
 * native side is a counted UMenu, while the actions sit in a list of their own; an action item's
 * tag is the index of its action in that list, so the two must grow in step. During show the
 * receivers of the message call back into this object to add items, and a later "MenuSelect"
 * reaches handleMessage, which turns the tag back into an action.
 */
#include "app/UContextMenu.h"

#include "app/commands/GAction.h"
#include "core/CmLanguage.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/views/layout/UView.h"

#include <vector>

UContextMenu::UContextMenu() : UContextMenu(nullptr, nullptr) {}

UContextMenu::UContextMenu(const char* title, UView* menuOwner)
    : menu(new UMenu(title, isMultiByteLanguage(CmLanguage::getLanguage()) ? uint32(UMenuItem::kFixedMnemonic) : 0u, nullptr)),
      owner(menuOwner)
{
    // The list gives up one reference for each element it drops, which is why addActionItem counts
    // the action before appending it.
    actions.setOwnership(CmContainer::kOwnsElements);
}

UContextMenu::~UContextMenu()
{
    // Items that live on elsewhere no longer reach this menu as their target.
    for (int32 i = 0; menu && i < menu->getItemCount(); ++i)
        if (menu->getItemAt(i)->getTarget() == this)
            menu->getItemAt(i)->setTarget(nullptr, false);
    // Only this object's reference goes. The menu may live on elsewhere, so the targets had to be
    // cleared first.
    if (menu)
        menu->decRef();
    menu = nullptr;
    actions.removeAll();
}

UCommandMenuItem* UContextMenu::addItem(const char* title, int32 tag, CmObject* target, CmObject* icon, uint32 flags)
{
    return menu ? menu->addItem(title, tag, target, icon, flags) : nullptr;
}

UMenuItem* UContextMenu::addItemObject(UMenuItem* item)
{
    return item && menu ? menu->addItemObject(item) : nullptr;
}

UCommandMenuItem* UContextMenu::addCommandItem(const char* category, const char* name, const char* title,
                                               int32 index, int32 tag, CmObject* icon)
{
    if (!menu)
        return nullptr;
    return menu->addCommandItem(category, name, title ? title : name, index, tag, icon);
}

UCommandMenuItem* UContextMenu::addActionItem(GAction* action, const char* title, CmObject* icon, uint32 flags)
{
    if (!menu || !action)
        return nullptr;
    // The tag is the list's count before the append: the first action gets 0, the second 1. If no
    // item is made, the method returns before the append, so tags and positions still agree.
    UCommandMenuItem* item = menu->addItem(title, actions.getCount(), this, icon, flags);
    if (!item)
        return nullptr;
    action->incRef();
    actions.append(action);
    return item;
}

bool UContextMenu::show(UView* view, bool atMouse)
{
    if (!menu)
        return false;
    // Keeps this object alive while receivers run code that may drop other references to it.
    CmRef<UContextMenu> self(this);
    CmRef<UView> heldOwner = cmHold(owner); // the receivers may close the owner's window
    UWindow* window = owner ? owner->getWindow() : nullptr;
    UPoint screen(0, 0);
    if (atMouse) {
        screen = UController::getMousePosition();
        if (window && !window->isActive())
            window->activateWindow();
    } else if (view) {
        view->localToScreen(screen);
    }
    bool taken = false;
    if (view) {
        FMessage message("ContextMenu");
        message.setObject("ContextMenu", this, false);
        message.setObject("BaseView", view, false);
        if (window)
            message.setObject("Window", window, false);
        UPoint where;
        // The message holds a pointer to a local point that is destroyed before the message is, so
        // the attribute is removed on both ways out of this block.
        message.setObject("Where", &where, false);
        // The views are asked from a held copy of the path the menu started with: a receiver may rebuild
        // the panel around it, taking views of the path out of their window and releasing them. One that
        // left the window meanwhile is passed over (its items would name a view on its way out).
        std::vector<CmRef<UView>> path;
        for (UView* receiver = view; receiver; receiver = receiver->getParent())
            path.push_back(cmHold(receiver));
        const CmRef<UWindow> home = cmHold(view->getWindow());
        for (const CmRef<UView>& receiver : path) {
            if (!receiver)
                break;
            if (receiver->getWindow() != home)
                continue;
            // A receiver that adds nothing leaves its separator behind; cleanUp removes it later.
            if (getItemCount() > 0)
                addItem(UCommandMenuItem::kSeparatorTitle, 0, nullptr);
            where = screen;
            // screenToLocal converts in place, so the point starts again from the screen position
            // for each receiver.
            receiver->screenToLocal(where);
            const int32 answer = receiver->handleMessage(message);
            if (answer == -1) {
                message.removeAttribute("Where");
                return false;
            }
            if (answer == 1) {
                taken = true;
                break;
            }
        }
        message.removeAttribute("Where");
    }
    menu->cleanUp();
    if (menu->getVisibleLeafCount() == 0)
        return taken;
    CmRef<UMenu> shown(menu);
    shown->popup(screen);
    return true;
}

int32 UContextMenu::handleMessage(FMessage& message)
{
    if (!message.isNamed("MenuSelect"))
        return 0;
    // The cast makes a tag of 65535 read as -1, which the range check refuses.
    const int16 tag = int16(message.getInt("Tag"));
    if (tag < 0 || tag >= actions.getCount() || !owner)
        return 0;
    GAction* action = static_cast<GAction*>(actions.at(tag));
    // The owner's answer to "Interpret" may end this menu and its action list, so action and owner
    // are held until the call returns.
    CmRef<GAction> held(action);
    CmRef<UView> heldOwner(owner);
    FMessage interpret("Interpret");
    interpret.setObject("Action", action, false);
    return owner->handleMessage(interpret);
}
