// Undoable edits of a tree: inserting, removing and moving entries, and a macro that groups several
// edits into one undo step. A command runs wrapped in an "Edit"/"Command" action of an action
// processor, which holds the command under the attribute "TreeCommand" and sends it "Execute", "Undo"
// and "Redo" as the history moves.
//
// An edit of entries that the informer filled (the parent carries the filled flag) is not undoable
// unless the command keeps it so: the informer rebuilds those entries from the data model it changed.
//
// Each command holds a reference to its tree and to every entry it names, so that the history can
// outlive the entries' places in the tree (and the tree's views) safely.
//
// Main thread only.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "core/CmRef.h"
#include "core/containers/CmLinkedList.h"

#include <vector>

class FMessage;
class GAction;
class GActionProcessorBase;
class GTree;
class GTreeEntry;

class GTreeCommand : public CmObject
{
    CM_CLASS(GTreeCommand, CmObject)
public:
    enum State : uint16 { kNotRun = 0, kDone = 1, kUndone = 2 };
    enum Flags : uint16 {
        kUndoable = 0x1,
        kKeepUndoable = 0x2 // stays undoable when it edits entries the informer filled
    };

    // No processor: the program's main action processor (at the time of perform).
    GTreeCommand(GTree* tree, GActionProcessorBase* processor);
    GTreeCommand(const GTreeCommand& other);
    ~GTreeCommand();

    virtual bool execute() = 0;
    virtual bool undo() = 0;
    virtual bool isAffected(CmObject* object) = 0;
    virtual bool redo() { return execute(); }

    // A new "Edit"/"Command" action when none is given (the caller then owns it); the action holds a
    // reference to this command under "TreeCommand", carries the description and sends its messages here.
    GAction* makeAction(const char* description, GAction* action);
    // Runs the command through the processor (a given one replaces the stored one); nothing without one.
    bool perform(const char* description, GActionProcessorBase* processor);
    // The same with the caller's action; the caller keeps its reference.
    bool performWith(GAction* action, const char* description, GActionProcessorBase* processor);

    // "Execute", "Undo", "Redo" and "TestAffected", each with the action under "Action".
    int32 handleMessage(FMessage& message) override;

    GTree* getTree() const { return tree; }
    uint16 getState() const { return state; }
    void setState(uint16 value) { state = value; }
    uint16 getFlags() const { return flags; }
    bool isUndoable() const { return (flags & kUndoable) != 0; }
    GActionProcessorBase* getProcessor() const { return processor; }

protected:
    // Clears the undoable flag (unless kept) when the parent's entries were filled by the informer.
    void checkFilled(GTreeEntry* parent);
    // The entry loses its folder bit when the informer says its data has no sub-entries below the parent.
    void updateFolderBit(GTreeEntry* entry, GTreeEntry* parent);
    // Puts the entry below the parent again (with a reference for the parent's list), at the index
    // when the parent is not sorted and has room for it, else where the parent places new entries.
    bool addBack(GTreeEntry* parent, GTreeEntry* entry, int32 index);
    void treeChanged();
    // The object is the entry or the entry's data object.
    static bool names(GTreeEntry* entry, CmObject* object);

    CmRef<GTree> tree;
    uint16 state;
    uint16 flags;
    GActionProcessorBase* processor; // not counted

private:
    GActionProcessorBase* resolveProcessor(GActionProcessorBase* given);
};

// Inserts a new entry for a data object (or a given entry as it is) below a parent.
class GTreeInsertCommand : public GTreeCommand
{
    CM_CLASS(GTreeInsertCommand, GTreeCommand)
public:
    GTreeInsertCommand();
    // object: a data object, or a GTreeEntry to insert; name: the new entry's own name ("" for none).
    GTreeInsertCommand(GTree* tree, GTreeEntry* parent, CmObject* object, const char* name, bool keepUndoable);
    GTreeInsertCommand(const GTreeInsertCommand& other);
    ~GTreeInsertCommand();

    bool execute() override;
    bool undo() override;
    bool redo() override;
    bool isAffected(CmObject* object) override;

    GTreeEntry* getParentEntry() const { return parent; }
    GTreeEntry* getInsertedEntry() const { return inserted; }
    CmObject* getObject() const { return object; }

    // The command as a plain insert of a data object without a name of its own, else null.
    static GTreeInsertCommand* plainInsertOf(CmObject* command);
    // Runs plain inserts into one parent as running them one after another does, the entries placed in
    // one pass.
    static void executeAll(const std::vector<GTreeInsertCommand*>& run);
    // Puts their entries back as redoing them one after another does, in one pass.
    static void redoAll(const std::vector<GTreeInsertCommand*>& run);

private:
    CmRef<GTreeEntry> parent;
    CmRef<GTreeEntry> inserted;
    CmRef<CmObject> object;
    CmCString name;
};

// Takes an entry out of the tree; undo puts it back at its place.
class GTreeRemoveCommand : public GTreeCommand
{
    CM_CLASS(GTreeRemoveCommand, GTreeCommand)
public:
    GTreeRemoveCommand();
    GTreeRemoveCommand(GTree* tree, GTreeEntry* entry, bool keepUndoable);
    GTreeRemoveCommand(const GTreeRemoveCommand& other);
    ~GTreeRemoveCommand();

    bool execute() override;
    bool undo() override;
    bool isAffected(CmObject* object) override;

    GTreeEntry* getEntry() const { return entry; }
    GTreeEntry* getParentEntry() const { return parent; }

private:
    CmRef<GTreeEntry> entry;
    CmRef<GTreeEntry> parent;
    int32 position; // among the parent's entries when last taken out
};

// Moves an entry below a target; every run swaps it between the two parents.
class GTreeMoveCommand : public GTreeCommand
{
    CM_CLASS(GTreeMoveCommand, GTreeCommand)
public:
    GTreeMoveCommand();
    GTreeMoveCommand(GTree* tree, GTreeEntry* entry, GTreeEntry* target, bool keepUndoable);
    GTreeMoveCommand(const GTreeMoveCommand& other);
    ~GTreeMoveCommand();

    bool execute() override;
    bool undo() override { return execute(); }
    bool redo() override { return execute(); }
    bool isAffected(CmObject* object) override;

    GTreeEntry* getEntry() const { return entry; }
    // The parent the next run moves the entry to.
    GTreeEntry* getTarget() const { return target; }

private:
    CmRef<GTreeEntry> entry;
    CmRef<GTreeEntry> target;
};

// Several commands as one step: run in order, undone in reverse order.
class GTreeMacroCommand : public GTreeCommand
{
    CM_CLASS(GTreeMacroCommand, GTreeCommand)
public:
    GTreeMacroCommand();
    explicit GTreeMacroCommand(GTree* tree);
    // Clones the commands.
    GTreeMacroCommand(const GTreeMacroCommand& other);
    ~GTreeMacroCommand();

    // Commands that are not undoable after running leave the macro; an empty macro is not undoable.
    bool execute() override;
    bool undo() override;
    bool redo() override;
    bool isAffected(CmObject* object) override;

    // Owns its commands: add hands over the caller's reference.
    CmLinkedList& getCommands() { return commands; }

private:
    // Runs (or, again, redoes) the commands in order, a run of plain inserts into one parent placed together.
    void runInOrder(bool again);

    CmLinkedList commands;
};
