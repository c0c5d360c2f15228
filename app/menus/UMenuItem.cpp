/*
 * Holds the state of a menu item and carries changes to the native menu that shows it. Most
 * setters drop a change that a flag forbids or that alters nothing, store the value and call
 * update, which finds the native side through the parent, either a UMenu or a UMenuBar. Hiding
 * takes another way, since the native entry itself has to come or go. ItemPart offers the same
 * item to components and works through the owner's methods.
 */
#include "app/menus/UMenuItem.h"

#include "app/menus/UCommandMenuItem.h"
#include "app/menus/UMenu.h"
#include "app/menus/UMenuBar.h"
#include "app/menus/UNativeMenu.h"
#include "app/menus/UPluginMenuTarget.h"
#include "core/CmMenuItemIds.h"
#include "core/CmString.h"
#include "core/CmTranslation.h"
#include "core/FIDSet.h"

const FUID UMenuItem::itemIid(UMenuItemInterface::iidWords[0], UMenuItemInterface::iidWords[1],
                              UMenuItemInterface::iidWords[2], UMenuItemInterface::iidWords[3]);

// kEnabled is added whatever flags are passed in. The parent is still null when setTitle runs, so
// its update reaches no native menu.
UMenuItem::UMenuItem(const char* itemTitle, uint32 itemFlags, CmObject* itemIcon)
    : itemPart(this), mnemonic(0), flags(itemFlags | kEnabled), id(CmMenuItemIds::get().allocateId()), parent(nullptr), icon(itemIcon)
{
    if (icon)
        icon->incRef();
    setTitle(itemTitle);
}

// The copy draws an id of its own because each destructor releases one; a shared id would be
// released twice. It is in no menu yet, so the realized flag is dropped and the parent is null.
// The icon is shared and gets one more reference.
UMenuItem::UMenuItem(const UMenuItem& other)
    : CmObject(other), itemPart(this), title(other.title), name(other.name), mnemonic(other.mnemonic),
      flags(other.flags & ~uint32(kRealized)), id(CmMenuItemIds::get().allocateId()), parent(nullptr), icon(other.icon)
{
    if (icon)
        icon->incRef();
}

UMenuItem::~UMenuItem()
{
    if (icon)
        icon->decRef();
    CmMenuItemIds::get().releaseId(id);
}

void UMenuItem::setTitle(const char* text)
{
    if (!text)
        text = "";
    if (title.compare(text) == 0)
        return;
    title = text;
    // The cut leaves room for the dots and stays one below the limit. With a limit of 100, a title
    // of 120 characters keeps 96 and ends up 99 long.
    if (title.length() > kMaxTitleLength) {
        title.resize(kMaxTitleLength - 4);
        title.append("...");
    }
    update(kTitleChanged);
}

void UMenuItem::setMnemonic(uint16 character)
{
    // assignMnemonic comes through here as well, so a fixed mnemonic withstands automatic
    // assignment too.
    if ((flags & kFixedMnemonic) || character == mnemonic)
        return;
    mnemonic = character;
    update(kMnemonicChanged);
}

void UMenuItem::assignMnemonic(uint16 character)
{
    setMnemonic(character);
}

void UMenuItem::setEnabled(bool enable)
{
    // The flag blocks disabling only; enabling still goes through.
    if ((flags & kStaysEnabled) && !enable)
        return;
    if (isEnabled() == enable)
        return;
    setFlag(kEnabled, enable);
    update(kEnabledChanged);
}

void UMenuItem::setHidden(bool hide)
{
    if ((flags & kNeverHidden) || isHidden() == hide)
        return;
    // The flag is stored even without a parent, so that a menu hidden beforehand is left out when
    // it is added to a realized bar.
    setFlag(kHidden, hide);
    const bool shown = !hide;
    // Nothing native is left to do when the item is already entered or absent as wanted.
    if (!parent || isEntered() == shown)
        return;
    if (UMenu* menu = getParentMenu()) {
        if (menu->isRealized())
            menu->showItem(this, shown);
    } else if (parent->isTypeOf("UMenuBar")) {
        UMenuBar* bar = static_cast<UMenuBar*>(parent);
        // A bar takes only menus, so an item without a submenu changes nothing there.
        if (bar->isRealized() && getSubMenu())
            bar->showMenu(getSubMenu(), shown);
    }
}

UMenu* UMenuItem::getParentMenu() const
{
    return parent && parent->isTypeOf("UMenu") ? static_cast<UMenu*>(parent) : nullptr;
}

int32 UMenuItem::getIndex() const
{
    UMenu* menu = getParentMenu();
    return menu ? menu->indexOf(this) : -1;
}

bool UMenuItem::getPath(CmString& out)
{
    // The chain from the item up to the bar, named from the bar down.
    CmCString path;
    UMenuItem* item = this;
    CmObject* holder = this;
    // The path grows from the front. Copy in the menu Edit gives "/Copy", then "/Edit/Copy", and
    // at last "/MainMenu/Edit/Copy".
    while (holder && holder->isTypeOf("UMenuItem")) {
        item = static_cast<UMenuItem*>(holder);
        // An empty name is filled in for good: the translation key of the title if there is one,
        // else the title. Later title changes then leave the path as it is.
        if (item->name.isEmpty()) {
            const char* key = CmTranslation::findKey(item->title.text());
            item->name = key ? key : item->title.text();
        }
        path.insert(0, item->name);
        path.insert(0, '/');
        holder = item->parent;
    }
    path.insert(0, "/MainMenu");
    out.assign(path);
    // The path is written out in any case; true tells that the chain really ends at a bar, false
    // that the item hangs loose or under some other parent.
    return holder && holder->isTypeOf("UMenuBar");
}

void UMenuItem::checkExclusive()
{
    UMenu* menu = getParentMenu();
    if (!menu)
        return;
    // Clears every item of the menu, this one included, so exactly this one is set afterwards.
    for (int32 i = 0; i < menu->getItemCount(); ++i)
        menu->getItemAt(i)->setChecked(false);
    setChecked(true);
}

bool UMenuItem::update(int32 code)
{
    // With no native entry there is nothing to bring up to date, which counts as success. False
    // can come only from the native menu's updateItem.
    if (!isEntered() || !parent)
        return true;
    if (UMenu* menu = getParentMenu())
        return !menu->getNative() || menu->getNative()->updateItem(this, code);
    if (parent->isTypeOf("UMenuBar")) {
        UMenuBar* bar = static_cast<UMenuBar*>(parent);
        if (!bar->getNative())
            return true;
        const bool done = bar->getNative()->updateItem(this, code);
        // A bar is on screen all the time, so a change must be drawn at once; the branch for menus
        // above needs no such call.
        bar->getNative()->redraw(bar->getWindow());
        return done;
    }
    return true;
}

//------------------------------------------------------------------------------------------------------------
// The item interface
//------------------------------------------------------------------------------------------------------------

tresult CM_COMCALL UMenuItem::queryInterface(const FUIDBytes iidBytes, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (FUID::equal(iidBytes, itemIid.bytes())) {
        // The part shares the item's count, so the reference for the caller goes to the item
        // itself.
        addRef();
        *obj = static_cast<UMenuItemInterface*>(&itemPart);
        return kResultOk;
    }
    return CmObject::queryInterface(iidBytes, obj);
}

UMenuItem* UMenuItem::fromInterface(FInterface* unknown) { return cmCastInterface<UMenuItem>(unknown); }

int32 CM_COMCALL UMenuItem::ItemPart::getKind()
{
    // The submenu test comes first, so an item with a submenu is 1 whatever isSeparator says.
    if (owner->getSubMenu())
        return 1;
    return owner->isSeparator() ? 2 : 0;
}

UMenuInterface* CM_COMCALL UMenuItem::ItemPart::getParentMenu()
{
    UMenu* menu = owner->getParentMenu();
    return menu ? menu->getMenuInterface() : nullptr;
}

int32 CM_COMCALL UMenuItem::ItemPart::getState()
{
    return (owner->isEnabled() ? 1 : 0) | (owner->isChecked() ? 2 : 0);
}

tresult CM_COMCALL UMenuItem::ItemPart::setState(int32 state)
{
    // State 2 means disabled and checked; bits above these two are ignored. An item that must stay
    // enabled refuses the disabling, yet the answer is still kResultOk.
    const bool enable = (state & 1) != 0;
    if (enable != owner->isEnabled())
        owner->setEnabled(enable);
    const bool check = (state & 2) != 0;
    if (check != owner->isChecked())
        owner->setChecked(check);
    return kResultOk;
}

void CM_COMCALL UMenuItem::ItemPart::setTag(int32 tag)
{
    if (UCommandMenuItem* item = cmCast<UCommandMenuItem>(owner))
        item->setTag(tag);
}

tresult CM_COMCALL UMenuItem::ItemPart::setTarget(UMenuTargetInterface* target)
{
    if (!target) {
        owner->setTarget(nullptr, false);
        return kResultOk;
    }
    UPluginMenuTarget* wrapper = new UPluginMenuTarget(target);
    // When the item accepts the wrapper, its first reference is left with the item; when it
    // refuses, that reference is dropped here so the wrapper does not leak. The caller gets
    // kResultOk either way.
    if (!owner->setTarget(wrapper, true))
        wrapper->decRef(); // no command item: it takes no target
    return kResultOk;
}

UMenuTargetInterface* CM_COMCALL UMenuItem::ItemPart::getTarget()
{
    // Only a target set through this interface is wrapped this way. Any other kind of target held
    // by the item is not shown to components and gives null.
    UPluginMenuTarget* wrapper = cmCast<UPluginMenuTarget>(owner->getTarget());
    return wrapper ? wrapper->getComponentTarget() : nullptr;
}
