#include "app/commands/GCommandCategory.h"

#include "app/commands/GCommand.h"
#include "core/CmClassRecord.h"
#include "core/CmTranslation.h"

CM_REGISTER_CLASS(GCommandCategory, 1);

GCommandCategory::GCommandCategory() { commands.setOwnership(CmContainer::kOwnsElements); }

GCommandCategory::GCommandCategory(const char* categoryName) : name(categoryName ? categoryName : "")
{
    const char* translated = CmTranslation::translate(name.text());
    title = translated ? translated : "";
    commands.setOwnership(CmContainer::kOwnsElements);
}

GCommandCategory::~GCommandCategory() { commands.removeAll(); }

void GCommandCategory::addCommand(GCommand* command)
{
    if (command)
        commands.append(command);
}

GCommand* GCommandCategory::getCommandAt(int32 index) const { return static_cast<GCommand*>(commands.at(index)); }

GCommand* GCommandCategory::findCommand(const char* commandName) const
{
    for (CmLinkedListIterator it(&commands); !it.done(); it.next()) {
        GCommand* command = static_cast<GCommand*>(it.current());
        if (command->getName() == (commandName ? commandName : ""))
            return command;
    }
    return nullptr;
}

bool GCommandCategory::removeCommand(GCommand* command) { return commands.removeObject(command); }
