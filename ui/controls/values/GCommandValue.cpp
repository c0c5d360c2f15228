/*
 * Both constructors pass a command, given or looked up by category and name, to one helper that
 * makes it the held target, which the getter casts back.
 */
#include "ui/controls/values/GCommandValue.h"

#include "app/commands/GCommand.h"
#include "app/commands/GCommandManager.h"
#include "core/CmClassRecord.h"

CM_REGISTER_CLASS(GCommandValue, 1);

GCommandValue::GCommandValue(GCommand* command) { holdCommand(command); }

GCommandValue::GCommandValue(const char* category, const char* name)
{
    GCommandManager* manager = GCommandManager::getInstance();
    // No manager and no match both give null, which leaves the target unset.
    holdCommand(manager ? manager->findCommand(category, name) : nullptr);
}

void GCommandValue::holdCommand(GCommand* command)
{
    if (!command)
        return;
    command->incRef();
    setTarget(command, 0, true);
}

GCommand* GCommandValue::getCommand() const { return cmCast<GCommand>(getTarget()); }
