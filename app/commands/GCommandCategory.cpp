/*
 * Keeps each command in two places, an owning array that fixes the order and a name index that
 * serves the lookups. Adding, removing and renaming change both together. The index is addressed
 * by the command's current name, so a listed command has to be renamed through `renameCommand`,
 * not by its own setter.
 */
#include "app/commands/GCommandCategory.h"

#include "app/commands/GCommand.h"
#include "core/CmClassRecord.h"
#include "core/CmTranslation.h"

CM_REGISTER_CLASS(GCommandCategory, 1);

GCommandCategory::GCommandCategory() : commands(0, 10) { commands.setOwnership(CmContainer::kOwnsElements); }

GCommandCategory::GCommandCategory(const char* categoryName) : name(categoryName ? categoryName : "")
{
    const char* translated = CmTranslation::translate(name.text());
    title = translated ? translated : "";
    commands.setOwnership(CmContainer::kOwnsElements);
}

GCommandCategory::~GCommandCategory() { commands.removeAll(); }

void GCommandCategory::addCommand(GCommand* command)
{
    if (command && commands.add(command))
        byName.append(command->getName().text(), command);
}

GCommand* GCommandCategory::getCommandAt(int32 index) const { return static_cast<GCommand*>(commands.at(index)); }

GCommand* GCommandCategory::findCommand(const char* commandName) const
{
    if (const CmNameIndex::Entries* named = byName.find(commandName))
        for (CmObject* object : *named) {
            GCommand* command = static_cast<GCommand*>(object);
            // The command's own name decides, not the index key; the first match in index order
            // wins.
            if (command->getName() == (commandName ? commandName : ""))
                return command;
        }
    return nullptr;
}

bool GCommandCategory::removeCommand(GCommand* command)
{
    // The index goes first, because it needs the command's name and the array may release the last
    // reference.
    return command && byName.remove(command->getName().text(), command) && commands.remove(command);
}

void GCommandCategory::renameCommand(GCommand* command, const char* newName)
{
    if (!command || !byName.remove(command->getName().text(), command))
        return;
    command->setName(newName);
    // Among the commands of the new name by their places in the category.
    const int32 place = commands.findIdentical(command);
    // With commands of the new name at places 0, 2 and 5, one renamed at place 3 goes in before
    // the one at 5.
    byName.insert(command->getName().text(), command,
                  [&](CmObject* other) { return commands.findIdentical(other) > place; });
}
