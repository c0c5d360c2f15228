/*
 * Passes the choice and the enabled check of a menu item as messages to a target object. Whether
 * the item owns a reference to that target is kept in the kOwnsTarget flag, which the
 * constructors, the destructor and setTarget must keep in step with the references really held.
 * canSelect and select both hold the item and the target while the message runs.
 */
#include "app/menus/UCommandMenuItem.h"

#include "core/CmRef.h"
#include "core/FMessage.h"
#include "platform/components/FHostClassRegistry.h"

namespace commanditem {

FHostClassRegistrar gHostClass([] { registerHostClass(UMenuItem::itemIid.bytes(), &UCommandMenuItem::createHostInstance); });

// "MenuSelect" or "MenuCanSelect" with the item and its tag, sent to the target.
int32 askTarget(const char* name, UCommandMenuItem* item, CmObject* target)
{
    FMessage message(name);
    message.setObject("MenuItem", item, false);
    message.setInt("Tag", item->getTag());
    return target->handleMessage(message);
}

} // namespace commanditem

using namespace commanditem;

UKeyCode menuKeyOf(const UKeyCode& key)
{
    UKeyCode shown = key;
    // 's' becomes 's' - 'a' + 'A' = 'S'; digits and other characters outside a to z stay as they
    // are.
    if (shown.character >= 'a' && shown.character <= 'z')
        shown.character = char(shown.character - 'a' + 'A');
    return shown;
}

// kOwnsTarget is masked out because no reference is taken here; with the flag set, the destructor
// would release one too many.
UCommandMenuItem::UCommandMenuItem(const char* itemTitle, int32 itemTag, CmObject* itemTarget, CmObject* itemIcon,
                                   uint32 itemFlags)
    : UMenuItem(itemTitle, itemFlags & ~uint32(kOwnsTarget), itemIcon), target(itemTarget), tag(itemTag)
{
}

UCommandMenuItem::UCommandMenuItem(const UCommandMenuItem& other)
    : UMenuItem(other), target(other.target), tag(other.tag), key(other.key)
{
    // An owning copy needs a reference of its own, since each owner's destructor releases one.
    if (target && (flags & kOwnsTarget))
        target->incRef();
}

UCommandMenuItem::~UCommandMenuItem()
{
    if (target && (flags & kOwnsTarget))
        target->decRef();
}

FInterface* UCommandMenuItem::createHostInstance()
{
    return (new UCommandMenuItem(nullptr, 0, nullptr, nullptr, 0))->getItemInterface();
}

bool UCommandMenuItem::isSeparator() const
{
    return title.compare(kSeparatorTitle) == 0;
}

void UCommandMenuItem::setChecked(bool check)
{
    if (isChecked() == check)
        return;
    setFlag(kChecked, check);
    update(kCheckedChanged);
}

bool UCommandMenuItem::setTarget(CmObject* newTarget, bool owned)
{
    // The old target is released under the old flag, before setFlag overwrites it.
    if (target && (flags & kOwnsTarget))
        target->decRef();
    target = newTarget;
    setFlag(kOwnsTarget, owned);
    return true;
}

void UCommandMenuItem::setKey(const UKeyCode& newKey)
{
    if (key.character == newKey.character && key.keyCode == newKey.keyCode && key.modifiers == newKey.modifiers)
        return;
    key = newKey;
    update(kKeyChanged);
}

bool UCommandMenuItem::getKey(UKeyCode& out) const
{
    if (key.isEmpty())
        return false;
    out = key;
    return true;
}

bool UCommandMenuItem::canSelect()
{
    if (flags & kFixedState)
        return isEnabled();
    if (!target)
        return false;
    // The target may refresh the menu and release this item, or release itself, while it answers.
    CmRef<UCommandMenuItem> self = cmHold(this);
    CmRef<CmObject> asked = cmHold(target);
    const int32 answer = askTarget("MenuCanSelect", this, asked);
    // An answer of 100 keeps the item's present state. Of the other answers only 1 makes it
    // selectable; 0 or 2 does not.
    if (answer == kCanSelectUnchanged)
        return isEnabled();
    return answer == 1;
}

bool UCommandMenuItem::select()
{
    if (!target)
        return true;
    CmRef<UCommandMenuItem> self = cmHold(this);
    CmRef<CmObject> receiver = cmHold(target);
    if (receiver)
        askTarget("MenuSelect", this, receiver);
    return true;
}
