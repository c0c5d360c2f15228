// The undo history: an undo stack and a redo stack of undoable actions (newest on top). A change that
// follows the previous one within 800 ms is offered to the previous action's executor ("UniteActions")
// and disappears into it when the executor absorbs it. The history keeps at most the process-wide limit
// of actions (-1 unlimited, 0 none). While a macro collects, new actions join the collection instead.
//
// Main thread only.
#pragma once

#include "app/commands/GActionProcessorBase.h"
#include "core/containers/CmStack.h"

class GActionProcessor : public GActionProcessorBase
{
    CM_CLASS(GActionProcessor, GActionProcessorBase)
public:
    // Quick changes closer than this are offered for merging.
    enum : uint32 { kMergeInterval = 800 };

    GActionProcessor();
    // The base fields and the stacks (sharing the actions).
    GActionProcessor(const GActionProcessor& other);
    ~GActionProcessor();

    void addAction(GAction* action) override;
    void undo() override;
    void redo() override;
    // Empties both stacks and signals kHistoryCleared; nothing is posted.
    void clear() override;
    bool removeActions(CmObject* executor) override;
    bool removeAction(GAction* action) override;
    GAction* findAction(GActionFilter& filter) override;
    GAction* findActionEntry(GActionFilter& filter) override;
    GAction* getUndoAction() override;
    GAction* getRedoAction() override;

    // The stacks, for reading (the newest on top).
    const CmStack& getUndoStack() const { return undoStack; }
    const CmStack& getRedoStack() const { return redoStack; }

    // Takes the action out of either stack without releasing it (the caller gets the stack's reference);
    // false when it is in neither.
    bool takeAction(GAction* action);
    // Puts an action on top of a stack; the stack takes over the caller's reference.
    void pushUndo(GAction* action);
    void pushRedo(GAction* action);

    // Runs the edit history dialog over the stacks; nothing while both are empty.
    void showHistory();

    // The process-wide history limit: -1 (the default) unlimited.
    static int32 getHistoryLimit();
    static void setHistoryLimit(int32 limit);

protected:
    // Milliseconds of the system's tick count.
    virtual uint32 currentTicks() const;

private:
    // Removes from the stack every entry that uses the executor; true when any went.
    static bool removeUsing(CmStack& stack, CmObject* executor);
    // Removes the action (or the entry that held it below, when no executor stays in it).
    static bool removeFrom(CmStack& stack, GAction* action);
    void historyChanged(int32 code);

    CmStack undoStack;
    CmStack redoStack;
    uint32 lastAddTicks;
};
