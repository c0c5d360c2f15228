/*
 * Lets a control value stand for a command by keeping the command as its target, set without
 * ownership and cast back on request.
 */
#include "ui/controls/GCommandValue.h"

#include "app/commands/GCommand.h"
#include "app/commands/GCommandManager.h"
#include "core/CmClassRecord.h"

CM_REGISTER_CLASS(GCommandValue, 1);

GCommandValue::GCommandValue(GCommand* command)
{
    if (command)
        setTarget(command, 0, false);
}

GCommandValue::GCommandValue(const char* category, const char* name)
{
    GCommandManager* manager = GCommandManager::getInstance();
    // No manager or no match leaves the value without a target.
    if (GCommand* command = manager ? manager->findCommand(category, name) : nullptr)
        setTarget(command, 0, false);
}

GCommand* GCommandValue::getCommand() const { return cmCast<GCommand>(getTarget()); }
