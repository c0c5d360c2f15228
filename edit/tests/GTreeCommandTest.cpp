// Tree commands run through an action processor: insert, remove and move entries with undo and redo,
// macros that undo as one step in reverse order, edits of informer-filled entries that the history does
// not keep, the references the commands hold on entries that are out of the tree, and the "TestAffected"
// question.
#include "app/commands/GAction.h"
#include "app/commands/GActionProcessor.h"
#include "app/commands/GActionProcessorBase.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "core/GModel.h"
#include "core/containers/CmLinkedList.h"
#include "edit/trees/GTree.h"
#include "edit/trees/GTreeCommand.h"
#include "edit/trees/GTreeEntry.h"
#include "edit/trees/GTreeInformer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

typedef std::vector<std::string> Names;

// root: a (a1, a2), b
struct CommandTree
{
    // Members are initialised from top to bottom, so the tree has to come first for the entries
    // below. The processor comes last and is therefore destroyed first, taking its history with it
    // while the tree still exists.
    CmRef<GTree> tree = CmRef<GTree>::adopt(new GTree("root", nullptr, 0));
    GTreeEntry* root = tree->getRoot();
    GTreeEntry* a = tree->addNamedEntry(root, "a", -1);
    GTreeEntry* a1 = tree->addNamedEntry(a, "a1", -1);
    GTreeEntry* a2 = tree->addNamedEntry(a, "a2", -1);
    GTreeEntry* b = tree->addNamedEntry(root, "b", -1);
    GActionProcessor processor;

    // Lists the names of the direct children in sibling order. An entry with a data object goes by
    // that model's name, others by their own; the cast relies on these tests using GModel for all
    // data.
    static Names below(GTreeEntry* entry)
    {
        Names names;
        for (GTreeEntry* e = entry->getFirstSubEntry(); e; e = e->nextSibling())
            names.push_back(e->getDataObject() ? static_cast<GModel*>(e->getDataObject())->getName() : e->getName());
        return names;
    }
    // Runs the command through the processor and gives up the caller's reference.
    void perform(GTreeCommand* command, const char* description = "Edit")
    {
        // After the release a command lives on only through the history or another holder. A test
        // that looks at its command afterwards must take a CmRef before calling this.
        command->perform(description, &processor);
        command->release();
    }
};

// A command that only logs what it is asked to do.
class LoggingCommand : public GTreeCommand
{
    CM_CLASS_UNREGISTERED(LoggingCommand, GTreeCommand)
public:
    // The log is borrowed and has to outlive the command. Passing false for undoable clears the
    // flags, which makes it a command that can run but not be undone.
    LoggingCommand(Names* log, const char* name, bool undoable = true) : GTreeCommand(nullptr, nullptr), log(log), name(name)
    {
        if (!undoable)
            flags = 0;
    }
    bool execute() override { return note("execute"); }
    bool undo() override { return note("undo"); }
    bool isAffected(CmObject*) override { return false; }

    Names* log;
    std::string name;

private:
    // Reports success every time, so a macro never stops or drops a command because of a failure
    // here.
    bool note(const char* what)
    {
        log->push_back(std::string(what) + " " + name);
        return true;
    }
};

// Fills "folder" with the models "x", "y", "z" and agrees to remove them from its model.
class FillingInformer : public GTreeInformer
{
    CM_CLASS_UNREGISTERED(FillingInformer, GTreeInformer)
public:
    explicit FillingInformer(GTree* tree) : GTreeInformer(tree, 0) {}
    ~FillingInformer() {}

    Names removed;
    bool allowRemove = true;

    // Returns false for models other than "folder", so just that one entry has children to fill
    // in. Each call makes new models.
    bool fillSubEntries(CmObject* object, CmContainer& list, uint8*) override
    {
        if (static_cast<GModel*>(object)->getName() != std::string("folder"))
            return false;
        for (const char* name : {"x", "y", "z"})
            list.add(new GModel(name));
        return true;
    }
    bool hasSubEntries(CmObject* object, GTreeEntry*) override
    {
        return static_cast<GModel*>(object)->getName() == std::string("folder");
    }
    // A refusal returns before anything is noted, so the list of removed names holds agreed
    // removals alone.
    bool removeObjects(CmContainer& objects, CmObject*) override
    {
        if (!allowRemove)
            return false;
        for (int32 i = 0; i < objects.getCount(); ++i)
            removed.push_back(static_cast<GModel*>(objects.at(i))->getName());
        return true;
    }
};

// The action carries its command under this key; the cast gives null if something else is stored
// there.
GTreeCommand* treeCommandOf(GAction* action) { return cmCast<GTreeCommand>(action->getObject("TreeCommand")); }

} // namespace

TEST(GTreeCommand, MoveSwapsTheEntryBetweenItsParentsOnEveryUndoAndRedo)
{
    CommandTree t;
    auto move = new GTreeMoveCommand(t.tree, t.a1, t.b, false);
    // perform gives up the creation reference, so this one keeps the command available for the
    // checks on target and state.
    CmRef<GTreeMoveCommand> held(move);
    t.perform(move, "Move");
    EXPECT_EQ(Names({"a2"}), CommandTree::below(t.a));
    EXPECT_EQ(Names({"a1"}), CommandTree::below(t.b));
    // After a move the target names the old parent. Undo and redo are thus the same step, a move
    // to the current target followed by a swap.
    EXPECT_EQ(t.a, move->getTarget());
    ASSERT_TRUE(t.processor.getUndoAction());
    EXPECT_STREQ("Move", t.processor.getUndoAction()->getDescription().text());

    for (int round = 0; round < 3; ++round) {
        t.processor.undo();
        // The entry comes back at the end, not in its old place: a1 was first and now follows a2.
        EXPECT_EQ(Names({"a2", "a1"}), CommandTree::below(t.a));
        EXPECT_FALSE(t.b->hasSubEntries());
        EXPECT_EQ(t.b, move->getTarget());
        EXPECT_EQ(GTreeCommand::kUndone, move->getState());
        t.processor.redo();
        EXPECT_EQ(Names({"a1"}), CommandTree::below(t.b));
        EXPECT_EQ(t.a, move->getTarget());
        EXPECT_EQ(GTreeCommand::kDone, move->getState());
    }
}

TEST(GTreeCommand, AMoveThatLeavesItsParentEmptyClosesIt)
{
    CommandTree t;
    // The flags are set beforehand so that the test can see them go when the last child leaves.
    t.tree->setExpanded(t.b, true);
    t.tree->setOpen(t.b, true);
    auto onlyChild = t.tree->addNamedEntry(t.b, "b1", -1);
    t.perform(new GTreeMoveCommand(t.tree, onlyChild, t.a, false));
    EXPECT_FALSE(t.b->isExpanded());
    EXPECT_FALSE(t.b->hasFlag(GTreeEntry::kOpen));
    EXPECT_EQ(Names({"a1", "a2", "b1"}), CommandTree::below(t.a));
}

TEST(GTreeCommand, AFailedMoveKeepsItsTargetAndUndoesNothing)
{
    CommandTree t;
    // Into its own subtree: refused.
    auto move = new GTreeMoveCommand(t.tree, t.a, t.a1, false);
    CmRef<GTreeMoveCommand> held(move);
    t.perform(move);
    // A refused move does not swap its target. Had it done so, the undo below would try to move
    // "a" to some recorded parent although it never left its place.
    EXPECT_EQ(t.a1, move->getTarget());
    t.processor.undo();
    EXPECT_EQ(Names({"a", "b"}), CommandTree::below(t.root));
    EXPECT_EQ(Names({"a1", "a2"}), CommandTree::below(t.a));
}

TEST(GTreeCommand, InsertRemoveAndRedoKeepTheTreeAndTheReferencesRight)
{
    CommandTree t;
    auto data = CmRef<GModel>::adopt(new GModel("model"));
    auto insert = new GTreeInsertCommand(t.tree, t.b, data, "", false);
    CmRef<GTreeInsertCommand> held(insert);
    EXPECT_EQ(GTreeCommand::kNotRun, insert->getState());
    t.perform(insert, "Insert");

    CmRef<GTreeEntry> entry(insert->getInsertedEntry());
    ASSERT_TRUE(entry);
    EXPECT_EQ(t.b, entry->getParentEntry());
    EXPECT_TRUE(t.b->isExpanded());
    EXPECT_EQ(3, entry->getRefCount()); // the parent's list, the command, the test

    t.processor.undo();
    EXPECT_FALSE(t.b->hasSubEntries());
    // The parent's list has let go, which leaves the command and the test. Without the command's
    // reference the entry could not come back on redo.
    EXPECT_EQ(2, entry->getRefCount()); // out of the tree: the command holds it
    t.processor.redo();
    EXPECT_EQ(Names({"model"}), CommandTree::below(t.b));
    t.processor.undo();

    // Dropping the history and the command lets the entry go exactly once.
    held = nullptr;
    // The command is dropped in its undone state, when it alone holds the entry besides the test,
    // so exactly one release is due.
    t.processor.clear();
    EXPECT_EQ(1, entry->getRefCount());

    // A done insert command leaves its entry to the tree.
    auto second = new GTreeInsertCommand(t.tree, t.a, nullptr, "new folder", false);
    t.perform(second);
    CmRef<GTreeEntry> named(t.a->getLastSubEntry());
    EXPECT_STREQ("new folder", named->getName());
    t.processor.clear();
    // Here the command is dropped while done: the parent's list and the test remain. A command
    // that released the entry as its own would take it away from the tree.
    EXPECT_EQ(2, named->getRefCount());
    EXPECT_EQ(Names({"a1", "a2", "new folder"}), CommandTree::below(t.a));
}

TEST(GTreeCommand, InsertsIntoAnAdoptingTreeWithoutLosingTheCallersObject)
{
    // With kAdoptData the tree releases the data of its entries. The insert command must therefore
    // take a reference for the tree, or the caller's model would be released along with the entry.
    auto tree = CmRef<GTree>::adopt(new GTree("root", nullptr, GTree::kAdoptData));
    auto data = CmRef<GModel>::adopt(new GModel("model"));
    {
        GActionProcessor processor;
        auto insert = CmRef<GTreeInsertCommand>::adopt(new GTreeInsertCommand(tree, tree->getRoot(), data, "", false));
        insert->perform("Insert", &processor);
        ASSERT_EQ(data.get(), tree->getRoot()->getFirstSubEntry()->getDataObject());
        processor.undo();
    }
    EXPECT_FALSE(tree->getRoot()->hasSubEntries());
    // Command, history and entry are gone by now, and just the caller's reference is left.
    EXPECT_EQ(1, data->getRefCount());
}

TEST(GTreeCommand, InsertsAGivenEntryOnceAndRefusesOneAlreadyInTheTree)
{
    CommandTree t;
    auto fresh = CmRef<GTreeEntry>::adopt(new GTreeEntry(t.tree, "fresh", nullptr, nullptr));
    t.perform(new GTreeInsertCommand(t.tree, t.b, fresh, "", false));
    EXPECT_EQ(Names({"fresh"}), CommandTree::below(t.b));
    t.processor.undo();
    // Redo puts the same entry in again, so a list with "fresh" twice would mean that undo or redo
    // miscounted.
    t.processor.redo();
    EXPECT_EQ(Names({"fresh"}), CommandTree::below(t.b));

    // a1 already has a parent. Inserting it a second time would put one entry into two lists, so
    // the command has to leave both parents as they are.
    t.perform(new GTreeInsertCommand(t.tree, t.b, t.a1, "", false));
    EXPECT_EQ(Names({"fresh"}), CommandTree::below(t.b));
    EXPECT_EQ(Names({"a1", "a2"}), CommandTree::below(t.a));
}

TEST(GTreeCommand, RemoveAndUndoPutTheEntryBackOnlyWhenItWasTakenOut)
{
    CommandTree t;
    CmRef<GTreeEntry> a2(t.a2);
    t.perform(new GTreeRemoveCommand(t.tree, t.a2, false));
    EXPECT_EQ(Names({"a1"}), CommandTree::below(t.a));
    EXPECT_EQ(2, a2->getRefCount()); // the command and the test
    t.processor.undo();
    EXPECT_EQ(Names({"a1", "a2"}), CommandTree::below(t.a));
    t.processor.redo();
    EXPECT_EQ(Names({"a1"}), CommandTree::below(t.a));
    t.processor.undo();

    // The first entry goes back to its place; the root cannot be removed.
    t.perform(new GTreeRemoveCommand(t.tree, t.root, false));
    // The two commands run one after the other: removing the root takes nothing out, removing a1
    // does.
    t.perform(new GTreeRemoveCommand(t.tree, t.a1, false));
    EXPECT_EQ(Names({"a2"}), CommandTree::below(t.a));
    t.processor.undo();
    // The first undo brings a1 back. This one has to change nothing, since no entry was taken out
    // by the attempt on the root.
    t.processor.undo();
    // Unlike an undone move, an undone removal restores the position: a1 stands before a2 again.
    EXPECT_EQ(Names({"a1", "a2"}), CommandTree::below(t.a));
    EXPECT_EQ(t.a, t.tree->getRoot()->getFirstSubEntry());
}

TEST(GTreeCommand, UndoOfARemovalTheInformerRefusedAddsNothing)
{
    auto tree = CmRef<GTree>::adopt(new GTree("root", nullptr, GTree::kAdoptData));
    auto informer = CmRef<FillingInformer>::adopt(new FillingInformer(tree));
    GTreeEntry* folder = tree->addObject(tree->getRoot(), new GModel("folder"), nullptr, -1);
    ASSERT_TRUE(tree->setExpanded(folder, true));
    // Switched off after the folder was filled, so x, y and z are there but cannot be removed.
    informer->allowRemove = false;

    GActionProcessor processor;
    // Passing true keeps the command in the history although the informer filled the entry.
    // Without that there would be no undo step to test.
    auto remove = CmRef<GTreeRemoveCommand>::adopt(new GTreeRemoveCommand(tree, folder->getFirstSubEntry(), true));
    remove->perform("Delete", &processor);
    ASSERT_TRUE(processor.getUndoAction());
    processor.undo();
    // Redo asks the informer again and is refused again, so the undo that follows must not add x
    // either. A wrong undo would show a fourth child.
    processor.redo();
    processor.undo();
    EXPECT_EQ(Names({"x", "y", "z"}), CommandTree::below(folder));
    EXPECT_EQ(3, folder->countSubEntries(false));
}

TEST(GTreeCommand, AMacroUndoesInReverseOrderAndRedoesInOrder)
{
    Names log;
    GActionProcessor processor;
    auto macro = CmRef<GTreeMacroCommand>::adopt(new GTreeMacroCommand(nullptr));
    for (const char* name : {"1", "2", "3"})
        macro->getCommands().add(new LoggingCommand(&log, name));
    // The fourth command cannot be undone. It runs with the others and is then dropped from the
    // macro, so 3 commands remain and redo does not run it again.
    macro->getCommands().add(new LoggingCommand(&log, "spent", false));
    macro->perform("Three", &processor);
    EXPECT_EQ(3, macro->getCommands().getCount());
    processor.undo();
    processor.redo();
    EXPECT_EQ(Names({"execute 1", "execute 2", "execute 3", "execute spent", "undo 3", "undo 2", "undo 1",
                     "execute 1", "execute 2", "execute 3"}),
              log);
}

TEST(GTreeCommand, EditsOfEntriesTheInformerFilledAreNotKeptUnlessAsked)
{
    // The first field is what the commands are told, the second whether the edit is expected to
    // stay in the history.
    struct Case
    {
        bool keepUndoable;
        bool kept;
    };
    for (const Case& c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.keepUndoable);
        auto tree = CmRef<GTree>::adopt(new GTree("root", nullptr, GTree::kAdoptData));
        auto informer = CmRef<FillingInformer>::adopt(new FillingInformer(tree));
        GTreeEntry* folder = tree->addObject(tree->getRoot(), new GModel("folder"), nullptr, -1);
        ASSERT_TRUE(tree->setExpanded(folder, true));
        ASSERT_EQ(Names({"x", "y", "z"}), CommandTree::below(folder));

        GActionProcessor processor;
        auto macro = CmRef<GTreeMacroCommand>::adopt(new GTreeMacroCommand(tree));
        // All the commands are made before any of them runs, so the walk along the siblings does
        // not cross entries that are being removed.
        for (GTreeEntry* e = folder->getFirstSubEntry(); e; e = e->nextSibling())
            macro->getCommands().add(new GTreeRemoveCommand(tree, e, c.keepUndoable));
        macro->perform("Delete", &processor);

        EXPECT_FALSE(folder->hasSubEntries());
        // The informer is asked to remove the objects from its model in both cases; the difference
        // lies in the history alone.
        EXPECT_EQ(Names({"x", "y", "z"}), informer->removed);
        // When the edits are not kept, the macro loses all three commands, counts as not undoable
        // itself and leaves no step in the history.
        EXPECT_EQ(c.kept ? 3 : 0, macro->getCommands().getCount());
        EXPECT_EQ(c.kept, macro->isUndoable());
        EXPECT_EQ(c.kept, processor.getUndoAction() != nullptr);
        if (c.kept) {
            processor.undo();
            // Undo runs from the last command to the first, and the children still end up in their
            // original order.
            EXPECT_EQ(Names({"x", "y", "z"}), CommandTree::below(folder));
        }
    }
}

TEST(GTreeCommand, AnswersTheActionsMessages)
{
    CommandTree t;
    auto data = CmRef<GModel>::adopt(new GModel("model"));
    CmRef<GTreeEntry> entry(t.tree->addObject(t.b, data, nullptr, -1));
    // The entry is taken out before the questions are asked, so the command answers from what it
    // holds and not from the tree.
    auto remove = new GTreeRemoveCommand(t.tree, entry, false);
    CmRef<GTreeRemoveCommand> held(remove);
    t.perform(remove);

    struct Case
    {
        const char* message;
        CmObject* object;
        int32 answer;
    };
    // The command counts the removed entry and its data object as affected, but not the parent it
    // was removed from. Null and unknown messages get 0.
    for (const Case& c : {Case{"TestAffected", data, 1}, Case{"TestAffected", entry, 1},
                          Case{"TestAffected", t.b, 0}, Case{"TestAffected", nullptr, 0}, Case{"Other", data, 0}}) {
        FMessage message(c.message);
        message.setObject("Object", c.object, false);
        EXPECT_EQ(c.answer, remove->handleMessage(message)) << c.message;
    }

    // The action of the history holds the command and sends "Undo" to it.
    GAction* action = t.processor.getUndoAction();
    ASSERT_TRUE(action);
    // The command can be reached from its history step in two ways, as the stored object and as
    // the executor, and both must give the same one.
    EXPECT_EQ(remove, treeCommandOf(action));
    EXPECT_EQ(remove, action->getExecutor());
    EXPECT_STREQ("Edit", action->getCategory().text());
    EXPECT_STREQ("Command", action->getName().text());
    EXPECT_TRUE(action->isUndoable());
}

TEST(GTreeCommand, RunsThroughTheMainProcessorOrTheCallersAction)
{
    CommandTree t;
    // Without any processor nothing runs.
    auto command = CmRef<GTreeRemoveCommand>::adopt(new GTreeRemoveCommand(t.tree, t.b, false));
    // The attempt fails without changing the state, which is why the same command can be run again
    // below.
    EXPECT_FALSE(command->perform("Delete", nullptr));
    EXPECT_EQ(GTreeCommand::kNotRun, command->getState());

    // The program's main processor stands in for a missing one.
    GActionProcessorBase::setDefaultProcessor(&t.processor);
    EXPECT_TRUE(command->perform("Delete", nullptr));
    // The default is global, and this processor dies with the test, so it must not stay set for
    // later tests.
    GActionProcessorBase::setDefaultProcessor(nullptr);
    EXPECT_EQ(Names({"a"}), CommandTree::below(t.root));
    ASSERT_TRUE(t.processor.getUndoAction());

    // The caller's action carries the command; the caller keeps its reference.
    auto action = CmRef<GAction>::adopt(new GAction("Edit", "Delete"));
    auto move = CmRef<GTreeMoveCommand>::adopt(new GTreeMoveCommand(t.tree, t.a2, t.root, false));
    EXPECT_TRUE(move->performWith(action, "Move", &t.processor));
    EXPECT_EQ(&t.processor, move->getProcessor());
    // The history holds the very action that was passed in and not a new one, with its description
    // replaced by the one given to performWith.
    EXPECT_EQ(action.get(), t.processor.getUndoAction());
    EXPECT_STREQ("Move", action->getDescription().text());
    EXPECT_EQ(Names({"a", "a2"}), CommandTree::below(t.root));
}

// The tree's owner and the local command reference both end with the inner block. The undo after
// it can work only because the command in the history keeps the tree alive.
TEST(GTreeCommand, TheHistoryOutlivesTheTreesOwner)
{
    GActionProcessor processor;
    CmRef<GTreeEntry> a1;
    {
        CommandTree t;
        // Held from outside, so the entry can be examined after the undo without going through the
        // vanished fixture.
        a1 = t.a1;
        auto remove = CmRef<GTreeRemoveCommand>::adopt(new GTreeRemoveCommand(t.tree, t.a1, false));
        remove->perform("Delete", &processor);
    }
    processor.undo();
    ASSERT_TRUE(a1->getParentEntry());
    EXPECT_STREQ("a", a1->getParentEntry()->getName());
    processor.clear();
}

TEST(GTreeCommand, CopiesShareTheEntriesTheyHold)
{
    CommandTree t;
    CmRef<GTreeEntry> a1(t.a1);
    auto remove = CmRef<GTreeRemoveCommand>::adopt(new GTreeRemoveCommand(t.tree, t.a1, false));
    remove->perform("Delete", &t.processor);
    t.processor.clear();
    // The history is empty, so the command and the test are the holders.
    EXPECT_EQ(2, a1->getRefCount());

    // The clone takes over state and parent and adds a reference of its own to the entry. If it
    // merely copied the pointer, dropping both commands would release a1 twice and the final count
    // of 1 would not hold.
    auto copy = CmRef<GTreeRemoveCommand>::adopt(static_cast<GTreeRemoveCommand*>(remove->clone()));
    EXPECT_EQ(GTreeCommand::kDone, copy->getState());
    EXPECT_EQ(t.a, copy->getParentEntry());
    remove = nullptr;
    copy = nullptr;
    EXPECT_EQ(1, a1->getRefCount());

    Names log;
    GTreeMacroCommand macro(nullptr);
    macro.getCommands().add(new LoggingCommand(&log, "1"));
    auto macroCopy = CmRef<GTreeMacroCommand>::adopt(static_cast<GTreeMacroCommand*>(macro.clone()));
    ASSERT_EQ(1, macroCopy->getCommands().getCount());
    // A macro copies differently: it clones its commands, so running or dropping those of the copy
    // leaves the original's list alone.
    EXPECT_NE(macro.getCommands().getFirst(), macroCopy->getCommands().getFirst());
}
