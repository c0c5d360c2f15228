#include "app/commands/GMacroCommand.h"

#include "app/commands/GAction.h"
#include "app/commands/GCommandManager.h"
#include "core/CmClassRecord.h"
#include "ui/platform/UController.h"
#include "ui/platform/UDesktop.h"

#include <vector>

CM_REGISTER_CLASS(GMacroCommand, 1);

namespace {

// Counted; set only while the outermost macro runs.
GAction* gCollectingAction = nullptr;

} // namespace

GMacroCommand::GMacroCommand() : GCommand("Macro", "", static_cast<const char*>(nullptr)) {}

GMacroCommand::GMacroCommand(const char* name, const UKeyCode& key) : GCommand("Macro", name, key) {}

GMacroCommand::GMacroCommand(const char* name, const char* title) : GCommand("Macro", name, title) {}

GMacroCommand::GMacroCommand(const GMacroCommand& other) : GCommand(other) {}

GMacroCommand::~GMacroCommand() { steps.removeAll(); }

GAction* GMacroCommand::getCollectingAction() { return gCollectingAction; }

GCommand* GMacroCommand::getStepAt(int32 index) const { return static_cast<GCommand*>(steps.at(index)); }

GCommand* GMacroCommand::addStep(const char* category, const char* name, const char* title)
{
    GCommandManager* manager = GCommandManager::getInstance();
    GCommand* command = manager ? manager->addCommand(category, name, title) : nullptr;
    if (command)
        steps.append(command);
    return command;
}

bool GMacroCommand::removeStep(const char* category, const char* name)
{
    GCommandManager* manager = GCommandManager::getInstance();
    GCommand* command = manager ? manager->findCommand(category, name) : nullptr;
    return command && removeCommand(command);
}

void GMacroCommand::appendCommand(GCommand* command)
{
    if (command)
        steps.append(command);
}

void GMacroCommand::insertCommandAt(int32 index, GCommand* command)
{
    if (command)
        steps.insertAt(index, command);
}

bool GMacroCommand::removeCommand(GCommand* command)
{
    bool removed = false;
    while (command && steps.removeObject(command))
        removed = true;
    return removed;
}

bool GMacroCommand::removeCommandAt(int32 index) { return steps.removeAt(index); }

bool GMacroCommand::canExecute(FMessage*)
{
    GCommand* first = getStepAt(0);
    return first && first->canExecute(nullptr);
}

int32 GMacroCommand::execute(int32 packedKey)
{
    UDesktop* desktop = UDesktop::getInstance();
    if ((desktop && desktop->getTopModalWindow()) || steps.isEmpty())
        return 0;
    const bool ownsCollection = gCollectingAction == nullptr;
    if (ownsCollection) {
        gCollectingAction = new GAction(getCategory().text(), getName().text());
        gCollectingAction->setDescription(getTitle().isEmpty() ? getName().text() : getTitle().text());
    }

    UController* controller = UController::getInstance();
    const bool wasBusy = controller && controller->isWaitCursor();
    if (controller)
        controller->setWaitCursor(true);
    // A step may change the macro (or remove commands from it): the run goes over the steps as they were,
    // skipping those that have left meanwhile.
    std::vector<GCommand*> run;
    for (CmLinkedListIterator it(&steps); !it.done(); it.next())
        run.push_back(static_cast<GCommand*>(it.current()));
    int32 result = 0;
    for (size_t i = 0; i < run.size(); ++i) {
        if (!steps.containsIdentical(run[i]))
            continue;
        result = run[i]->execute(packedKey);
        if (result == -1)
            break;
        if (controller && i + 1 < run.size())
            controller->idle(false);
    }
    if (controller)
        controller->setWaitCursor(wasBusy);

    if (ownsCollection) {
        GAction* collected = gCollectingAction;
        gCollectingAction = nullptr;
        if (collected->countSubActions(false) > 0) {
            result = 1;
            collected->setUndoable(true);
        }
        collected->release();
    }
    return result;
}
