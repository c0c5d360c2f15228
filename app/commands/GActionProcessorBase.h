// The interface of the action processors that carry out undoable actions and keep their history: the
// enabled flag, the group depth (while grouping, undo and redo do nothing), the change codes signalled to
// dependants, and the process-wide values the family shares (the program's default processor and the
// history limit). Every operation of the history does nothing here; GActionProcessor keeps the real one.
//
// Main thread only.
#pragma once

#include "core/CmObject.h"

class GAction;
class GActionFilter;

class GActionProcessorBase : public CmObject
{
    CM_CLASS(GActionProcessorBase, CmObject)
public:
    enum Flags : uint32 { kEnabled = 1 };
    // Codes signalled to dependants after a change of the history.
    enum ChangeCode : int32 {
        kHistoryChanged = 1, // actions were removed, or the processor was enabled
        kActionAdded = 1000,
        kActionUndone = 1001,
        kActionRedone = 1002,
        kHistoryCleared = 1003
    };

    GActionProcessorBase();
    // The flags and the group depth.
    GActionProcessorBase(const GActionProcessorBase& other);
    // Withdraws the messages still posted to it; the application stops using it and a macro forgets it
    // as its receiving processor.
    ~GActionProcessorBase();

    // Runs the action's execute, then addAction with it. The caller keeps its reference.
    bool execute(GAction* action);
    // Takes a reference of its own when it keeps the action.
    virtual void addAction(GAction* action);
    virtual void undo();
    virtual void redo();
    virtual void clear();
    // Removes every history entry that uses the object as executor.
    virtual bool removeActions(CmObject* executor);
    virtual bool removeAction(GAction* action);
    // The first matching action or sub-action.
    virtual GAction* findAction(GActionFilter& filter);
    // The history entry that matches or holds a match.
    virtual GAction* findActionEntry(GActionFilter& filter);
    // What undo and redo would take back or make again; null when nothing.
    virtual GAction* getUndoAction();
    virtual GAction* getRedoAction();
    // Nests a group (true) or ends one (false); "UpdateEditMenus" is posted when the outermost group
    // begins or ends.
    virtual void beginGroup(bool begin);
    virtual bool isGrouping();
    // Enabling posts "UpdateEditMenus" when notify is set and signals kHistoryChanged; disabling only
    // clears the flag. Only an enabled processor posts after history changes.
    virtual void setEnabled(bool enable, bool notify);

    bool isEnabled() const { return (flags & kEnabled) != 0; }
    int32 getGroupDepth() const { return groupDepth; }

    // Posts "UpdateEditMenus" to the application (at most one waits at a time).
    static void postUpdateEditMenus();

    // The program's default processor: the application's, for the whole run (null without one).
    static GActionProcessorBase* getDefaultProcessor();
    static void setDefaultProcessor(GActionProcessorBase* processor);
    // The processor the application currently uses, else the default one.
    static GActionProcessorBase* getCurrentProcessor();

protected:
    uint32 flags;
    int32 groupDepth;
};
