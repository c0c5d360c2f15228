// The base of an undoable change: the object that carries the change out, takes it back, makes it again
// and names it. It answers its action's messages ("Execute", "Undo", "Redo", "UniteActions",
// "Get Action Description") through virtual operations and keeps the state and flags the history needs.
// An edit derives from it with its own execute and undo, then runs or records itself through an action
// processor.
//
// Main thread only.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"

class GAction;
class GActionProcessorBase;

class GExecutor : public CmObject
{
    CM_CLASS(GExecutor, CmObject)
public:
    enum State : int16 { kNotDone = 0, kDone = 1, kUndone = 2 };
    enum Flags : int16 {
        kUndoable = 2, // the change can be taken back: its action becomes undoable
        kFailed = 4    // the execution did not succeed
    };

    GExecutor();
    GExecutor(const GExecutor& other);
    ~GExecutor() {}

    // Writes a text that names the change; false when it has none.
    virtual bool getDescription(CmCString& text);
    // The executor is (or, for a macro executor, holds one) of that class.
    virtual bool isOfType(const char* className);
    virtual void execute() = 0;
    virtual void undo() = 0;
    virtual void redo();
    // Absorbs a later change of the same kind; false when it cannot.
    virtual bool unite(GExecutor* later);
    virtual void setState(int16 value) { state = value; }

    // The action's messages; 0 for any other.
    int32 handleMessage(FMessage& message) override;

    int16 getState() const { return state; }
    int16 getFlags() const { return flags; }
    void setFlags(int16 value) { flags = value; }
    bool isUndoable() const { return (flags & kUndoable) != 0; }
    bool hasFailed() const { return (flags & kFailed) != 0; }

    // State 0, execute, state 1.
    void performExecute();
    // Only when carried out: undo, state 2, true.
    bool performUndo();

    // The executor becomes the action's executor and its counted attribute "Executor"; the action takes
    // the description.
    void attachTo(GAction* action, const char* description);
    // attachTo, then the processor executes the action (which carries the change out) and keeps it.
    // Without a processor the application's current one serves; without any the change is carried out
    // and kept nowhere.
    void runIn(GAction* action, const char* description, GActionProcessorBase* processor);
    // runIn with a new "Edit"/"Command" action.
    void run(const char* description, GActionProcessorBase* processor);
    // For a change already made: a new "Edit"/"Command" action (or the given one), attached, undoable,
    // state 1, added to the processor's history.
    void record(const char* description, GActionProcessorBase* processor);
    void recordIn(GAction* action, const char* description, GActionProcessorBase* processor);

protected:
    int16 state;
    int16 flags;
};
