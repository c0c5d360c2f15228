/*
 * Forwards the two menu messages of a command item to a component's interface, holding one counted
 * reference per object, and turns the component's answer into a message result.
 */
#include "app/menus/UPluginMenuTarget.h"

#include "app/menus/UCommandMenuItem.h"
#include "app/menus/UMenuItem.h"
#include "core/FMessage.h"

UPluginMenuTarget::UPluginMenuTarget(UMenuTargetInterface* componentTarget) : target(componentTarget)
{
    if (target)
        target->addRef();
}

UPluginMenuTarget::UPluginMenuTarget(const UPluginMenuTarget& other) : CmObject(other), target(other.target)
{
    if (target)
        target->addRef();
}

UPluginMenuTarget::~UPluginMenuTarget()
{
    if (target)
        target->release();
}

int32 UPluginMenuTarget::handleMessage(FMessage& message)
{
    const bool selected = message.isNamed("MenuSelect");
    if (!selected && !message.isNamed("MenuCanSelect"))
        return 0;
    if (!target)
        return -1;
    // Without an item a choice still answers 1, though the component is not called; the question
    // answers 0.
    UMenuItem* item = cmCast<UMenuItem>(message.getObject("MenuItem"));
    if (selected) {
        if (item)
            target->itemSelected(item->getItemInterface());
        return 1;
    }
    if (!item)
        return 0;
    const tresult answer = target->canSelectItem(item->getItemInterface());
    if (answer == kResultOk)
        return 1;
    // A component that does not implement the question leaves the item's state alone; other
    // failures disable it.
    return answer == kNotImplemented ? UCommandMenuItem::kCanSelectUnchanged : 0;
}
