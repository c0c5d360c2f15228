// The menu target of a component: an ordinary target of command items that passes "MenuSelect" and
// "MenuCanSelect" on to the component's target interface, which it keeps alive while it lives.
#pragma once

#include "app/menus/UMenuInterfaces.h"
#include "core/CmObject.h"

class UPluginMenuTarget : public CmObject
{
    CM_CLASS_UNREGISTERED(UPluginMenuTarget, CmObject)
public:
    // Takes a reference of its own on the target (null: a target that answers -1).
    explicit UPluginMenuTarget(UMenuTargetInterface* target);
    // A copy holds its own reference.
    UPluginMenuTarget(const UPluginMenuTarget& other);
    ~UPluginMenuTarget();

    // "MenuSelect": the component hears of the choice (1); "MenuCanSelect": its answer turned into the
    // menu item's (1 enabled, 100 unchanged, 0 disabled); -1 for either without a component target;
    // other messages 0.
    int32 handleMessage(FMessage& message) override;

    UMenuTargetInterface* getComponentTarget() const { return target; }

private:
    UPluginMenuTarget& operator=(const UPluginMenuTarget&) = delete;

    UMenuTargetInterface* target;
};
