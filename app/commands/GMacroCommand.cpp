#include "app/commands/GMacroCommand.h"

#include "app/commands/GAction.h"
#include "app/commands/GActionProcessorBase.h"
#include "app/commands/GCommandManager.h"
#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDesktop.h"

#include <set>
#include <vector>

CM_REGISTER_CLASS(GMacroCommand, 1);

namespace {

// Counted; set only while the outermost macro runs.
GAction* gCollectingAction = nullptr;
// Not counted; named by the first processor that receives an action while the collection is open.
GActionProcessorBase* gReceivingProcessor = nullptr;
// The macro runs (and availability questions) now in progress, innermost last.
int32 gRunDepth = 0;
int32 gQuestionDepth = 0;

// Counts one level of nesting while it lives.
struct MacroNesting
{
    explicit MacroNesting(int32& depth) : depth(depth) { ++depth; }
    ~MacroNesting() { --depth; }
    int32& depth;
};

} // namespace

GMacroCommand::GMacroCommand() : GCommand("Macro", "", static_cast<const char*>(nullptr)) {}

GMacroCommand::GMacroCommand(const char* name, const UKeyCode& key) : GCommand("Macro", name, key) {}

GMacroCommand::GMacroCommand(const char* name, const char* title) : GCommand("Macro", name, title) {}

GMacroCommand::GMacroCommand(const GMacroCommand& other) : GCommand(other) {}

GMacroCommand::~GMacroCommand() { steps.removeAll(); }

GAction* GMacroCommand::getCollectingAction() { return gCollectingAction; }

GActionProcessorBase* GMacroCommand::getReceivingProcessor() { return gReceivingProcessor; }

void GMacroCommand::nameReceivingProcessor(GActionProcessorBase* processor)
{
    if (gCollectingAction && !gReceivingProcessor)
        gReceivingProcessor = processor;
}

void GMacroCommand::forgetReceivingProcessor(GActionProcessorBase* processor)
{
    if (processor && gReceivingProcessor == processor)
        gReceivingProcessor = nullptr;
}

bool GMacroCommand::reaches(const GCommand* command) const
{
    // Depth first over the macros among the steps, each visited once.
    std::set<const GMacroCommand*> visited;
    std::vector<const GMacroCommand*> pending(1, this);
    while (!pending.empty()) {
        const GMacroCommand* macro = pending.back();
        pending.pop_back();
        if (!visited.insert(macro).second)
            continue;
        for (CmLinkedListIterator it(&macro->steps); !it.done(); it.next()) {
            GCommand* step = static_cast<GCommand*>(it.current());
            if (step == command)
                return true;
            if (GMacroCommand* inner = cmCast<GMacroCommand>(step))
                pending.push_back(inner);
        }
    }
    return false;
}

bool GMacroCommand::wouldCloseCircle(GCommand* command) const
{
    if (command == this)
        return true;
    GMacroCommand* macro = cmCast<GMacroCommand>(command);
    return macro && macro->reaches(this);
}

GCommand* GMacroCommand::getStepAt(int32 index) const { return static_cast<GCommand*>(steps.at(index)); }

GCommand* GMacroCommand::addStep(const char* category, const char* name, const char* title)
{
    GCommandManager* manager = GCommandManager::getInstance();
    GCommand* command = manager ? manager->addCommand(category, name, title) : nullptr;
    return appendCommand(command) ? command : nullptr;
}

bool GMacroCommand::removeStep(const char* category, const char* name)
{
    GCommandManager* manager = GCommandManager::getInstance();
    GCommand* command = manager ? manager->findCommand(category, name) : nullptr;
    return command && removeCommand(command);
}

bool GMacroCommand::appendCommand(GCommand* command)
{
    return command && !wouldCloseCircle(command) && steps.append(command);
}

bool GMacroCommand::insertCommandAt(int32 index, GCommand* command)
{
    return command && !wouldCloseCircle(command) && steps.insertAt(index, command);
}

bool GMacroCommand::removeCommand(GCommand* command)
{
    bool removed = false;
    while (command && steps.removeObject(command))
        removed = true;
    return removed;
}

bool GMacroCommand::removeCommandAt(int32 index) { return steps.removeAt(index); }

void GMacroCommand::retire()
{
    GCommand::retire();
    steps.removeAll();
}

bool GMacroCommand::canExecute(FMessage*)
{
    if (isRetired())
        return false;
    GCommand* first = getStepAt(0);
    if (!first || gQuestionDepth >= kMaxNesting)
        return false;
    MacroNesting nesting(gQuestionDepth);
    return first->canExecute(nullptr);
}

int32 GMacroCommand::execute(int32 packedKey)
{
    UDesktop* desktop = UDesktop::getInstance();
    if ((desktop && desktop->getTopModalWindow()) || steps.isEmpty())
        return 0;
    // A run that nests too deep (a circle through something other than the steps) fails.
    if (gRunDepth >= kMaxNesting)
        return -1;
    MacroNesting nesting(gRunDepth);
    CmRef<GMacroCommand> self(this);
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
        GActionProcessorBase* receiver = gReceivingProcessor;
        gCollectingAction = nullptr;
        gReceivingProcessor = nullptr;
        if (collected->countSubActions(false) > 0) {
            result = 1;
            collected->setUndoable(true);
            if (receiver)
                receiver->addAction(collected);
        }
        collected->release();
    }
    return result;
}
