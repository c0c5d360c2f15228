// A command of the category "Macro" whose firing fires a list of registered commands in order. The steps
// are plain references: the command manager drops a removed command from every macro that lists it.
// While the outermost macro runs, a collecting action is open for the undoable changes of its steps.
#pragma once

#include "app/commands/GCommand.h"
#include "core/containers/CmLinkedList.h"

class GAction;

class GMacroCommand : public GCommand
{
    CM_CLASS(GMacroCommand, GCommand)
public:
    GMacroCommand();
    GMacroCommand(const char* name, const UKeyCode& key);
    GMacroCommand(const char* name, const char* title);
    // The texts, keys and flags; the steps stay with the original.
    GMacroCommand(const GMacroCommand& other);
    ~GMacroCommand();

    // Runs the steps with the key in order until one fails (-1), with an idle pass between steps; 0 while
    // a modal dialog runs or without steps. The last step's answer, or 1 when undoable changes were
    // collected.
    int32 execute(int32 packedKey) override;
    // It has steps and its first step can run.
    bool canExecute(FMessage* message) override;

    // The registered command of the pair (registered first when missing), appended; null when the
    // manager refuses it.
    GCommand* addStep(const char* category, const char* name, const char* title = nullptr);
    // Removes the registered command of the pair from the steps.
    bool removeStep(const char* category, const char* name);
    void appendCommand(GCommand* command);
    void insertCommandAt(int32 index, GCommand* command);
    // Every occurrence of the command; false when it was not a step.
    bool removeCommand(GCommand* command);
    bool removeCommandAt(int32 index);
    int32 getStepCount() const { return steps.getCount(); }
    GCommand* getStepAt(int32 index) const;

    // The action that collects the undoable changes while a macro runs, or null.
    static GAction* getCollectingAction();

private:
    CmLinkedList steps;
};
