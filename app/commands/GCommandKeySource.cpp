/*
 * Looks up commands and their bindings in the command manager, which is asked for afresh on each
 * call. `executeKeyCommand` gets the key to fire with from `findKey`.
 */
#include "app/commands/GCommandKeySource.h"

#include "app/commands/GCommand.h"
#include "app/commands/GCommandManager.h"
#include "app/commands/GKeyCommand.h"
#include "core/CmRef.h"
#include "core/containers/CmLinkedList.h"
#include "ui/platform/input/UKeyCode.h"

bool GCommandKeySource::findKey(const char* category, const char* name, UKeyCode& out)
{
    GCommandManager* manager = GCommandManager::getInstance();
    if (!manager || !category || !name)
        return false;
    CmLinkedList bindings;  // refers only
    if (!manager->getKeyCommands(category, name, bindings))
        return false;
    CmObject* first = bindings.getFirst();
    const bool found = first && first->isTypeOf("GKeyCommand");
    // Written only on success; otherwise the caller's key keeps its value.
    if (found)
        out = static_cast<GKeyCommand*>(first)->getKey();
    bindings.removeAll();
    return found;
}

bool GCommandKeySource::executeKeyCommand(const char* category, const char* name)
{
    GCommandManager* manager = GCommandManager::getInstance();
    GCommand* command = manager && category && name ? manager->findCommand(category, name) : nullptr;
    if (!command)
        return false;
    // Held because running the command may remove it from the manager.
    CmRef<GCommand> held(command);
    UKeyCode key;
    // An unbound command fires with 0, as from a menu. Results of 0 and below both come back as
    // false.
    const int32 packed = findKey(category, name, key) ? int32(key.pack()) : 0;
    return command->execute(packed) > 0;
}
