/*
 * Keeps an ordered list of items and mirrors the visible ones in a native menu while one exists.
 * Searches, counts and key handling walk the list and call themselves on each submenu, so a whole
 * tree is covered from its top menu. Insertion, removal and showing keep list and native menu in
 * step; native positions are computed from the list, so the item must be in it at that moment.
 * canSelect and popup run code of targets that may change the menu, and therefore hold references
 * while they work.
 */
#include "app/menus/UMenu.h"

#include "app/UApplication.h"
#include "app/commands/GCommand.h"
#include "app/commands/GCommandManager.h"
#include "app/commands/GKeyCommand.h"
#include "app/menus/UCommandMenuItem.h"
#include "app/menus/UMenuBar.h"
#include "app/menus/UNativeMenu.h"
#include "core/CmRef.h"
#include "platform/components/FHostClassRegistry.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/drawing/UPoint.h"

#include <vector>

namespace menumodel {

// Letter case is ignored, so a pressed 's' matches the 'S' that menuKeyOf stores; key code and
// modifiers must be equal. The casts keep characters above 127 from turning negative where char is
// signed.
bool sameKey(const UKeyCode& a, const UKeyCode& b)
{
    return toUpperChar(uint8(a.character)) == toUpperChar(uint8(b.character)) && a.keyCode == b.keyCode &&
           a.modifiers == b.modifiers;
}

// The item interface of an item, null for none.
UMenuItemInterface* interfaceOf(UMenuItem* item) { return item ? item->getItemInterface() : nullptr; }

FHostClassRegistrar gHostClass([] { registerHostClass(UMenu::menuIid.bytes(), &UMenu::createHostInstance); });

} // namespace menumodel

using namespace menumodel;

const FUID UMenu::menuIid(UMenuInterface::iidWords[0], UMenuInterface::iidWords[1], UMenuInterface::iidWords[2],
                          UMenuInterface::iidWords[3]);
const FUID UMenu::popupIid(UPopupMenuInterface::iidWords[0], UPopupMenuInterface::iidWords[1],
                           UPopupMenuInterface::iidWords[2], UPopupMenuInterface::iidWords[3]);

UMenu::UMenu(const char* menuTitle, uint32 menuFlags, CmObject* menuIcon)
    : UMenuItem(menuTitle, menuFlags, menuIcon), menuPart(this), popupPart(this), native(nullptr), items(10, 5)
{
}

UMenu::UMenu(const char* menuTitle, uint32 menuFlags, CmObject* menuIcon, const char* const* texts)
    : UMenu(menuTitle, menuFlags, menuIcon)
{
    // A null list adds nothing, and the first null entry ends the list.
    for (; texts && *texts; ++texts)
        addItem(*texts, 0, nullptr);
}

UMenu::UMenu(const UMenu& other)
    : UMenuItem(other), menuPart(this), popupPart(this), native(nullptr), items(10, 5)
{
    // The reference that comes with each clone passes to this menu, and insertItem makes this menu
    // the clone's parent.
    for (int32 i = 0; i < other.getItemCount(); ++i)
        if (CmObject* copy = other.getItemAt(i)->clone())
            insertItem(static_cast<UMenuItem*>(copy), -1);
}

UMenu::~UMenu()
{
    if (UApplication* app = UApplication::getInstance())
        app->removeMenu(this);
    // Must run while the items are still in the list, because it walks them to take down their
    // native parts as well.
    destroyNative();
    for (int32 i = 0; i < items.getCount(); ++i) {
        UMenuItem* item = getItemAt(i);
        // An item that someone else still holds outlives the menu and must not keep a pointer to
        // it. One that has meanwhile got another parent keeps that one.
        if (item->getParent() == this)
            item->setParent(nullptr);
        item->decRef();
    }
    items.removeAll();
}

//------------------------------------------------------------------------------------------------------------
// Items
//------------------------------------------------------------------------------------------------------------

UMenuItem* UMenu::insertItem(UMenuItem* item, int32 index)
{
    if (!item)
        return nullptr;
    // With 3 items, both -1 and 7 become 3, the place behind the last item.
    if (index < 0 || index > items.getCount())
        index = items.getCount();
    if (!items.insertAt(index, item))
        return nullptr;
    item->setParent(this);
    // The submenu's bit is set or cleared to match this menu, whatever it was before.
    if (item->getSubMenu())
        item->setFlag(kFixedMnemonic, (flags & kFixedMnemonic) != 0);
    // A new item can change the mnemonics of its neighbours, so the whole list is assigned again.
    // A hidden item stays out of the native menu until showItem enters it.
    if (native) {
        assignMenuMnemonics(items);
        if (!item->isHidden())
            showItem(item, true);
    }
    return item;
}

UCommandMenuItem* UMenu::insertNewItem(int32 index, const char* itemTitle, int32 tag, CmObject* target,
                                       CmObject* itemIcon, uint32 itemFlags)
{
    if (!itemTitle)
        return nullptr;
    UCommandMenuItem* item = new UCommandMenuItem(itemTitle, tag, target, itemIcon, itemFlags);
    insertItem(item, index);
    return item;
}

UCommandMenuItem* UMenu::addCommandItem(const char* category, const char* name, const char* itemTitle, int32 index,
                                        int32 tag, CmObject* itemIcon)
{
    GCommandManager* manager = GCommandManager::getInstance();
    GCommand* command = manager ? manager->addCommand(category, name, itemTitle) : nullptr;
    if (!itemTitle)
        itemTitle = command ? command->getTitle().text() : "";
    // A command that cannot be switched off wins over its active state: it gives kNeverHidden even
    // while inactive. Without a command no flag is set.
    uint32 itemFlags = 0;
    if (command && !command->canDeactivate())
        itemFlags = kNeverHidden;
    else if (command && !command->isActive())
        itemFlags = kHidden;
    // The item holds the command, so that one the manager removes meanwhile is never freed under it.
    UCommandMenuItem* item = new UCommandMenuItem(itemTitle, tag, nullptr, itemIcon, itemFlags);
    // The constructor never takes ownership of a target, so it was given null. The reference added
    // here passes to the item through setTarget, and the item releases it later.
    if (command) {
        command->incRef();
        item->setTarget(command, true);
    }
    // Several key bindings may exist, but the item shows only the first. A command implies a
    // manager, so the call through manager needs no test of its own.
    CmArray bindings(0, 4);
    if (command && manager->getKeyCommands(category, name, bindings)) {
        item->setKey(menuKeyOf(static_cast<GKeyCommand*>(bindings.at(0))->getKey()));
    }
    insertItem(item, index);
    return item;
}

bool UMenu::removeItem(UMenuItem* item)
{
    // Null and items of other menus give -1 and are left untouched, yet the answer is still true.
    const int32 index = item ? items.findIdentical(item) : -1;
    if (index < 0)
        return true;
    // The native entry goes first: its position is worked out from the list, which must still
    // contain the item.
    if (native && item->isEntered() && native->removeItem(item, getNativeMenuPosition(items, item)))
        item->setFlag(kRealized, false);
    item->destroyNative();
    items.removeAt(index);
    // An item that lives on elsewhere no longer names this menu as its parent.
    if (item->getParent() == this)
        item->setParent(nullptr);
    // This comes last because it may free the item.
    item->decRef();
    return true;
}

bool UMenu::removeAllItems()
{
    // removeItem drops an item it finds in the list even if the native removal fails, so the count
    // falls with each round and the loop ends.
    while (getItemCount() > 0)
        removeItem(getItemAt(0));
    return true;
}

//------------------------------------------------------------------------------------------------------------
// Searches and leaf numbers
//------------------------------------------------------------------------------------------------------------

UMenuItem* UMenu::findItemByTag(int32 tag) const
{
    // Two passes make an own item win over a nested one: if tag 5 occurs in the first submenu and
    // again in the last own item, the own item is found.
    for (int32 i = 0; i < getItemCount(); ++i) {
        UMenuItem* item = getItemAt(i);
        if (item->getTag() == tag && !item->isSeparator())
            return item;
    }
    for (int32 i = 0; i < getItemCount(); ++i)
        if (UMenu* sub = getItemAt(i)->getSubMenu())
            if (UMenuItem* found = sub->findItemByTag(tag))
                return found;
    return nullptr;
}

UMenuItem* UMenu::findSubMenuByName(const char* text) const
{
    // A null text ends the loop before its first round, so nothing is found. Submenus are compared
    // by their own name but not searched.
    for (int32 i = 0; text && i < getItemCount(); ++i)
        if (getItemAt(i)->getName().compare(text, kCaseInsensitive) == 0)
            return getItemAt(i);
    return nullptr;
}

UMenuItem* UMenu::findItemByTitle(const char* text) const
{
    for (int32 i = 0; text && i < getItemCount(); ++i)
        if (getItemAt(i)->getTitle().compare(text) == 0)
            return getItemAt(i);
    return nullptr;
}

int32 UMenu::getLeafCount() const
{
    int32 count = 0;
    for (int32 i = 0; i < getItemCount(); ++i) {
        UMenu* sub = getItemAt(i)->getSubMenu();
        // A submenu adds its leaves but not itself. The items A, [B, C], D give 1 + 2 + 1 = 4, and
        // an empty submenu adds 0.
        count += sub ? sub->getLeafCount() : 1;
    }
    return count;
}

int32 UMenu::getVisibleLeafCount() const
{
    int32 count = 0;
    for (int32 i = 0; i < getItemCount(); ++i) {
        UMenuItem* item = getItemAt(i);
        // The hidden flag of a submenu itself is not looked at; only its leaves decide. cleanUp
        // relies on this number to find submenus with nothing left to show.
        if (UMenu* sub = item->getSubMenu())
            count += sub->getVisibleLeafCount();
        else if (!item->isHidden())
            ++count;
    }
    return count;
}

// count is shared by the whole recursion and holds the number of leaves already passed. For A, [B,
// C], D and index 2, A raises it to 1, B to 2, and C is the match. When a submenu fails, its
// leaves stay counted and the walk goes on behind it.
UMenuItem* UMenu::findLeaf(int32 index, int32& count) const
{
    for (int32 i = 0; i < getItemCount(); ++i) {
        UMenuItem* item = getItemAt(i);
        if (UMenu* sub = item->getSubMenu()) {
            if (UMenuItem* found = sub->findLeaf(index, count))
                return found;
        } else if (count == index) {
            return item;
        } else {
            ++count;
        }
    }
    return nullptr;
}

UMenuItem* UMenu::getItemByFlatIndex(int32 index) const
{
    int32 count = 0;
    return index < 0 ? nullptr : findLeaf(index, count);
}

// The reverse of findLeaf, and it must walk in the same order for the numbers to agree. On success
// count is the leaf's number: in A, [B, C], D, item D is reached with 3. A submenu passed as the
// wanted item is never compared, so it is not found.
bool UMenu::findLeafNumber(const UMenuItem* wanted, int32& count) const
{
    for (int32 i = 0; i < getItemCount(); ++i) {
        UMenuItem* item = getItemAt(i);
        if (UMenu* sub = item->getSubMenu()) {
            if (sub->findLeafNumber(wanted, count))
                return true;
        } else if (item == wanted) {
            return true;
        } else {
            ++count;
        }
    }
    return false;
}

int32 UMenu::getFlatIndex(const UMenuItem* item) const
{
    int32 count = 0;
    return item && findLeafNumber(item, count) ? count : -1;
}

int32 UMenu::getTotalCount() const
{
    // Submenus count as items here, unlike in getLeafCount: A, [B, C], D gives 3 + 2 = 5.
    int32 count = getItemCount();
    for (int32 i = 0; i < getItemCount(); ++i)
        if (UMenu* sub = getItemAt(i)->getSubMenu())
            count += sub->getTotalCount();
    return count;
}

UMenuItem* UMenu::findItemById(int32 itemId) const
{
    for (int32 i = 0; i < getItemCount(); ++i) {
        UMenuItem* item = getItemAt(i);
        // The item is tested before its submenu, and the submenu before the next item, so the
        // first match in display order wins; findItemByTag searches in another order.
        if (item->getId() == itemId)
            return item;
        if (UMenu* sub = item->getSubMenu())
            if (UMenuItem* found = sub->findItemById(itemId))
                return found;
    }
    return nullptr;
}

UMenuItem* UMenu::findItemForCommand(int32 code, int32 itemId) const
{
    for (int32 i = 0; i < getItemCount(); ++i) {
        UMenuItem* item = getItemAt(i);
        // Skipping a hidden submenu leaves out everything below it, even items that are not hidden
        // themselves.
        if (item->isHidden())
            continue;
        if (UMenu* sub = item->getSubMenu()) {
            if (UMenuItem* found = sub->findItemForCommand(code, itemId))
                return found;
        } else if (code == 0 && item->getId() == itemId) {
            // Any other code matches nothing in the whole tree.
            return item;
        }
    }
    return nullptr;
}

bool UMenu::executeKey(const UKeyCode& key)
{
    for (int32 i = 0; i < getItemCount(); ++i) {
        UMenuItem* item = getItemAt(i);
        UKeyCode own;
        // An item is tested before its own submenu, so the first match from the top takes the key.
        // The walk stops right after select, whose target may have changed the menu, and the
        // answer is true whatever select returned.
        if (item->getKey(own) && sameKey(own, key)) {
            item->select();
            return true;
        }
        if (UMenu* sub = item->getSubMenu())
            if (sub->executeKey(key))
                return true;
    }
    return false;
}

//------------------------------------------------------------------------------------------------------------
// Update and clean-up
//------------------------------------------------------------------------------------------------------------

bool UMenu::canSelect()
{
    if (flags & kFixedState)
        return isEnabled();
    // Keeps this menu alive if a target releases it while answering.
    CmRef<UMenu> held(this);
    // The targets asked may refresh this menu: its items are asked from a held copy, and one that left
    // the menu meanwhile is passed over.
    std::vector<CmRef<UMenuItem>> asked;
    for (int32 i = 0; i < getItemCount(); ++i)
        asked.push_back(CmRef<UMenuItem>(getItemAt(i)));
    for (const CmRef<UMenuItem>& item : asked) {
        if (item->getParentMenu() != this)
            continue;
        // A submenu settles its own enabled state in its canSelect, so a negative answer is
        // applied only to plain items.
        if (item->canSelect())
            item->setEnabled(true);
        else if (!item->getSubMenu())
            item->setEnabled(false);
    }
    // A menu directly in a menu bar keeps its state even when empty; elsewhere an empty menu is
    // disabled. The count is read after the targets have answered, so it includes what they
    // changed.
    if (!parent || !parent->isTypeOf("UMenuBar"))
        setEnabled(getItemCount() > 0);
    return isEnabled();
}

bool UMenu::cleanUp()
{
    if (flags & kNoCleanUp)
        return false;
    for (int32 i = 0; i < getItemCount(); ++i) {
        UMenu* sub = getItemAt(i)->getSubMenu();
        if (sub && !(sub->getFlags() & kNoCleanUp)) {
            // The submenu is cleaned before its leaves are counted. Its stray separators are
            // hidden by then, so one left with nothing but separators counts 0 and is hidden too.
            sub->cleanUp();
            if (sub->getVisibleLeafCount() == 0)
                sub->setHidden(true);
        }
    }
    // previous is the last item not hidden so far. In ~-~, A, ~-~, ~-~, B, ~-~ the first separator
    // is hidden because nothing precedes it, the one after A stays, and the next is hidden because
    // it follows a separator.
    UMenuItem* previous = nullptr;
    for (int32 i = 0; i < getItemCount(); ++i) {
        UMenuItem* item = getItemAt(i);
        if (item->isSeparator()) {
            const bool needed = previous && !previous->isSeparator();
            if (!item->isHidden() && !needed)
                item->setHidden(true);
            else if (item->isHidden() && needed)
                item->setHidden(false);
        }
        if (!item->isHidden())
            previous = item;
    }
    // Only the end of the walk shows that nothing visible follows. In the example above, the
    // separator after B is hidden here.
    if (previous && previous->isSeparator())
        previous->setHidden(true);
    return true;
}

//------------------------------------------------------------------------------------------------------------
// Native menu
//------------------------------------------------------------------------------------------------------------

void UMenu::createNative()
{
    if (native)
        return;
    assignMenuMnemonics(items);
    // If no native menu can be made, native stays null and the menu counts as unrealized, so a
    // later call tries again.
    native = UNativeMenu::create(false);
    if (!native)
        return;
    for (int32 i = 0; i < getItemCount(); ++i) {
        UMenuItem* item = getItemAt(i);
        if (item->isHidden())
            continue;
        // A submenu must have its own native menu before it is entered in this one; for a command
        // item the call does nothing.
        item->createNative();
        if (native->insertItem(item, getNativeMenuPosition(items, item), nullptr))
            item->setFlag(kRealized, true);
    }
}

void UMenu::destroyNative()
{
    if (!native)
        return;
    // Submenus take down their native menus the same way before this one is deleted. Clearing
    // kRealized leaves no item marked as entered in a menu that is gone.
    for (int32 i = 0; i < getItemCount(); ++i) {
        UMenuItem* item = getItemAt(i);
        item->destroyNative();
        item->setFlag(kRealized, false);
    }
    delete native;
    native = nullptr;
}

void UMenu::showItem(UMenuItem* item, bool show)
{
    // Nothing happens without a native menu or when the item is already in the wanted state, so
    // repeated calls do not enter it twice.
    if (!native || !item || item->isEntered() == show)
        return;
    if (show) {
        assignMenuMnemonics(items);
        item->createNative();
        if (native->insertItem(item, getNativeMenuPosition(items, item), nullptr))
            item->setFlag(kRealized, true);
        return;
    }
    // If the native removal fails, the item keeps its flag and its native part, as it is still
    // entered.
    if (native->removeItem(item, getNativeMenuPosition(items, item))) {
        item->setFlag(kRealized, false);
        item->destroyNative();
    }
}

//------------------------------------------------------------------------------------------------------------
// Popup
//------------------------------------------------------------------------------------------------------------

int32 UMenu::popup(const UPoint& where, int32 checkIndex, int32* outTag, int32 defaultTag, UMenuItem** outItem)
{
    if (getItemCount() == 0)
        return -1;
    // An index outside the list yields no item, and nothing is checked.
    if (checkIndex != -1)
        if (UMenuItem* item = getItemAt(checkIndex))
            item->setChecked(true);
    CmRef<UMenu> held(this);
    // Only a native menu built for this popup is taken down at the end; one that existed before
    // stays.
    const bool realizedHere = !native;
    createNative();
    if (defaultTag != kNoDefaultTag) {
        if (UMenuItem* item = findItemByTag(defaultTag)) {
            // Climbs from the item to the top. For an item X in submenu S of this menu, X becomes
            // the default of S, then S the default of this menu. Menus without a native part are
            // passed over.
            for (UMenu* menu = item->getParentMenu(); menu; item = menu, menu = menu->getParentMenu())
                if (menu->getNative())
                    menu->getNative()->setDefaultItem(item, getNativeMenuPosition(menu->getItems(), item));
        }
    }
    UMenuItem* chosen = native ? native->track(this, where) : nullptr;
    int32 answer = -1;
    if (chosen) {
        // The chosen item may be removed from its menu by its own command, so it is held until the
        // end of the block.
        CmRef<UMenuItem> keep(chosen);
        if (UController* ui = UController::getInstance())
            ui->updateModifiersFromMessage();
        // outTag and outItem are written only after a choice; otherwise they keep what the caller
        // put there.
        if (outTag)
            *outTag = chosen->getTag();
        // Taken before select, which may rearrange the menu and so change the number or lose the
        // item.
        answer = getFlatIndex(chosen);
        if (outItem)
            *outItem = chosen;
        else
            chosen->select();
    }
    if (realizedHere)
        destroyNative();
    return answer;
}

//------------------------------------------------------------------------------------------------------------
// The menu and popup interfaces
//------------------------------------------------------------------------------------------------------------

tresult CM_COMCALL UMenu::queryInterface(const FUIDBytes iidBytes, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    FInterface* part = nullptr;
    if (FUID::equal(iidBytes, menuIid.bytes()))
        part = &menuPart;
    else if (FUID::equal(iidBytes, popupIid.bytes()))
        part = &popupPart;
    if (!part)
        return UMenuItem::queryInterface(iidBytes, obj);
    // Both parts share this menu's count, so the reference added here is the one the caller later
    // releases through the part.
    addRef();
    *obj = part;
    return kResultOk;
}

UMenu* UMenu::fromInterface(FInterface* unknown) { return cmCastInterface<UMenu>(unknown); }

FInterface* UMenu::createHostInstance() { return (new UMenu(nullptr, 0, nullptr))->getMenuInterface(); }

tresult CM_COMCALL UMenu::MenuPart::insertItem(UMenuItemInterface* itemInterface, int32 index)
{
    // A null item is a request for a separator at the index, not an error.
    if (!itemInterface) {
        owner->insertNewItem(index, UCommandMenuItem::kSeparatorTitle, 0, nullptr);
        return kResultOk;
    }
    // An interface that leads to no item of this program's own kind is refused, since the list
    // stores UMenuItem objects.
    UMenuItem* item = UMenuItem::fromInterface(itemInterface);
    if (!item)
        return kInvalidArgument;
    owner->insertItem(item, index);
    return kResultOk;
}

UMenuItemInterface* CM_COMCALL UMenu::MenuPart::addCommandItem(const char* category, const char* name, int32 index)
{
    // The null title makes the item take the command's title.
    return interfaceOf(owner->addCommandItem(category, name, nullptr, index, 0, nullptr));
}

tresult CM_COMCALL UMenu::MenuPart::removeItem(UMenuItemInterface* itemInterface)
{
    UMenuItem* item = UMenuItem::fromInterface(itemInterface);
    if (!item)
        return kInvalidArgument;
    // The result does not tell whether the item was in this menu, because UMenu::removeItem
    // answers true either way.
    owner->removeItem(item);
    return kResultOk;
}

tresult CM_COMCALL UMenu::MenuPart::removeAllItems()
{
    owner->removeAllItems();
    return kResultOk;
}

UMenuItemInterface* CM_COMCALL UMenu::MenuPart::findItemByTag(int32 tag) { return interfaceOf(owner->findItemByTag(tag)); }

UMenuItemInterface* CM_COMCALL UMenu::MenuPart::getItemAt(int32 index) { return interfaceOf(owner->getItemAt(index)); }

UMenuItemInterface* CM_COMCALL UMenu::MenuPart::getItemByFlatIndex(int32 index)
{
    return interfaceOf(owner->getItemByFlatIndex(index));
}

int32 CM_COMCALL UMenu::MenuPart::getFlatIndex(UMenuItemInterface* itemInterface)
{
    UMenuItem* item = UMenuItem::fromInterface(itemInterface);
    return item ? owner->getFlatIndex(item) : -1;
}

tresult CM_COMCALL UMenu::PopupPart::popup(int32 x, int32 y, int32 checkIndex, int32* outTag, int32 defaultTag)
{
    // The null outItem means the chosen item is selected before the call returns. Leaf number 0 is
    // a choice as well, hence >= 0; only -1 becomes kResultFalse.
    return owner->popup(UPoint(x, y), checkIndex, outTag, defaultTag, nullptr) >= 0 ? kResultOk : kResultFalse;
}
