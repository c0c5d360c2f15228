// A command of the category "Macro" whose firing fires a list of registered commands in order. The steps
// are plain references: the command manager drops a removed command from every macro that lists it.
// While the outermost macro runs, a collecting action is open for the undoable changes of its steps; the
// first action processor that receives an action meanwhile is named to receive the collection, which
// enters its history as one step when the run ends.
//
// A macro never lists itself, directly or through other macros: a step that would close a circle is
// refused, and runs nest at most kMaxNesting deep. A step that would let a run of any macro fire more than
// GMacroRunBound::kMaxFiredCommands commands is refused too, and a run stops there. A macro fired from
// the idle pass between two steps is a run of its own, with its own collection.
#pragma once

#include "app/commands/GCommand.h"
#include "core/containers/CmArray.h"

#include <vector>

class GAction;
class GActionProcessorBase;

class GMacroCommand : public GCommand
{
    CM_CLASS(GMacroCommand, GCommand)
public:
    // The deepest nesting of macro runs (and of the availability question through first steps).
    enum : int32 { kMaxNesting = 16 };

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
    // A removed macro also lets its steps go.
    void retire() override;

    // The registered command of the pair (registered first when missing), appended; null when the
    // manager refuses it or it would close a circle of macros.
    GCommand* addStep(const char* category, const char* name, const char* title = nullptr);
    // Removes the registered command of the pair from the steps.
    bool removeStep(const char* category, const char* name);
    // False, and nothing added, for null or a command that would close a circle of macros or let a run
    // fire more than the bound.
    bool appendCommand(GCommand* command);
    bool insertCommandAt(int32 index, GCommand* command);
    // The same without the bound, for a restore that checked the bound of the whole set it restores.
    bool appendCheckedCommand(GCommand* command);
    // One stored step of a restore: the macro and the registered command it names.
    struct RestoredStep
    {
        GMacroCommand* macro;
        GCommand* command;
    };
    // Appends the steps in order, each kept or left out as appendCheckedCommand would at its turn, in work
    // that grows with the steps and the macros they reach. A step inside a circle of the stored macros (only
    // damaged or hand-made files make one) is left out once the work for such checks is spent.
    static void appendRestoredSteps(const std::vector<RestoredStep>& restored);
    // With the command as one more step, no run of a registered macro or of this one fires more than the
    // bound.
    bool keepsRunBound(GCommand* added) const;
    // The command is this macro, or a macro that lists this one (at any depth), so that it cannot
    // become a step.
    bool wouldCloseCircle(GCommand* command) const;
    // The steps list the command, directly or through macros among them.
    bool reaches(const GCommand* command) const;
    // Every occurrence of the command; false when it was not a step.
    bool removeCommand(GCommand* command);
    bool removeCommandAt(int32 index);
    void removeAllSteps() { steps.removeAll(); }
    int32 getStepCount() const { return steps.getCount(); }
    GCommand* getStepAt(int32 index) const;

    // The action that collects the undoable changes of the run whose step fires now, or null.
    static GAction* getCollectingAction();
    // The processor that gets the collection when the run ends (not counted), or null.
    static GActionProcessorBase* getReceivingProcessor();
    // Names the processor while a collection is open and none is named yet.
    static void nameReceivingProcessor(GActionProcessorBase* processor);
    // A processor that goes stops being the receiving processor.
    static void forgetReceivingProcessor(GActionProcessorBase* processor);

private:
    CmArray steps;
};
