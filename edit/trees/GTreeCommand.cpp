/*
 * Runs changes to a tree as commands that can be undone: inserting, removing or moving one entry,
 * and a macro that treats a list of commands as one step. A command is wrapped in an action that
 * names it as executor; the action goes to a processor, and the resulting messages reach
 * handleMessage, which calls execute, undo or redo and records the state. Each command keeps what
 * its reversal needs, such as the inserted entry or the old parent and position. Changes below a
 * parent filled by the informer cost the command its undoable flag unless it was told to keep it.
 * The macro calls its commands directly and joins neighbouring plain inserts into one batch.
 */
#include "edit/trees/GTreeCommand.h"

#include "app/commands/GAction.h"
#include "app/commands/GActionProcessorBase.h"
#include "core/CmClassRecord.h"
#include "core/FMessage.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmIDLinkedList.h"
#include "core/containers/CmIterator.h"
#include "edit/trees/GTree.h"
#include "edit/trees/GTreeEntry.h"
#include "edit/trees/GTreeInformer.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

CM_REGISTER_CLASS_NOFACTORY(GTreeCommand, 0);
CM_REGISTER_CLASS(GTreeInsertCommand, 0);
CM_REGISTER_CLASS(GTreeRemoveCommand, 0);
CM_REGISTER_CLASS(GTreeMoveCommand, 0);
CM_REGISTER_CLASS(GTreeMacroCommand, 0);

namespace {

// The entry stands in its parent's list (a removed entry still names the parent it came from).
bool isListed(GTreeEntry* entry)
{
    // The parent pointer alone proves nothing, so the parent's own list is asked too; an entry
    // without a parent, such as the root, counts as not listed.
    GTreeEntry* parent = entry->getParentEntry();
    return parent && parent->holdsSubEntry(entry);
}

} // namespace

//--- GTreeCommand

GTreeCommand::GTreeCommand(GTree* tree, GActionProcessorBase* processor)
    : tree(tree), state(kNotRun), flags(kUndoable), processor(processor)
{
}

GTreeCommand::GTreeCommand(const GTreeCommand& other)
    : CmObject(other), tree(other.tree), state(other.state), flags(other.flags), processor(other.processor)
{
}

GTreeCommand::~GTreeCommand() {}

// Ties the given action, or a new one, to this command as its object and executor. A new action
// comes back with a reference that the caller must take over, as perform does.
GAction* GTreeCommand::makeAction(const char* description, GAction* action)
{
    if (!action)
        action = new GAction("Edit", "Command");
    addRef(); // the action's reference
    action->setObject("TreeCommand", this, true);
    action->setDescription(description);
    action->setExecutor(this);
    return action;
}

// A given processor is remembered, so later calls that pass none use it again. The default
// processor is looked up on each call and not stored.
GActionProcessorBase* GTreeCommand::resolveProcessor(GActionProcessorBase* given)
{
    if (given)
        processor = given;
    return processor ? processor : GActionProcessorBase::getDefaultProcessor();
}

bool GTreeCommand::perform(const char* description, GActionProcessorBase* given)
{
    GActionProcessorBase* runner = resolveProcessor(given);
    if (!runner)
        return false;
    // Declared before the action and therefore destroyed after it, so the command outlives the
    // action's release of its reference.
    CmRef<GTreeCommand> self(this);
    auto action = CmRef<GAction>::adopt(makeAction(description, nullptr));
    return runner->execute(action);
}

bool GTreeCommand::performWith(GAction* action, const char* description, GActionProcessorBase* given)
{
    if (!action)
        return perform(description, given);
    // The processor is resolved before the action is touched, so without one the caller's action
    // stays unchanged.
    GActionProcessorBase* runner = resolveProcessor(given);
    if (!runner)
        return false;
    CmRef<GTreeCommand> self(this);
    makeAction(description, action);
    return runner->execute(action);
}

int32 GTreeCommand::handleMessage(FMessage& message)
{
    CmRef<GTreeCommand> self(this); // the action may let go of the command while it runs
    if (message.isNamed("Execute")) {
        execute();
        // Asked after execute, because running the command may clear its undoable flag through
        // checkFilled.
        if (isUndoable())
            if (GAction* action = cmCast<GAction>(message.getObject("Action")))
                action->setUndoable(true);
        state = kDone;
        return 1;
    }
    if (message.isNamed("Undo")) {
        undo();
        state = kUndone;
        return 1;
    }
    if (message.isNamed("Redo")) {
        redo();
        state = kDone;
        return 1;
    }
    if (message.isNamed("TestAffected"))
        return isAffected(message.getObject("Object")) ? 1 : 0;
    return 0;
}

// Call this before the tree is changed, with the parent whose list is about to change. Nothing
// here sets the cleared flag again, so it stays off for later runs and for copies of the command.
void GTreeCommand::checkFilled(GTreeEntry* parent)
{
    if (parent && parent->isFilled() && !(flags & kKeepUndoable))
        flags &= uint16(~kUndoable);
}

// Clears the folder flag when the informer reports no sub-entries for the data object under this
// parent. It does not set the flag, and an entry without data, or a tree without an informer, is
// left as it is.
void GTreeCommand::updateFolderBit(GTreeEntry* entry, GTreeEntry* parent)
{
    GTreeInformer* informer = tree ? tree->getInformer() : nullptr;
    if (informer && entry->getDataObject() && !informer->hasSubEntries(entry->getDataObject(), parent))
        entry->setFlag(GTreeEntry::kFolder, false);
}

// Puts an entry that was taken out back below the parent. It refuses a null parent or entry and
// one that is already listed, so repeating it does not link an entry twice.
bool GTreeCommand::addBack(GTreeEntry* parent, GTreeEntry* entry, int32 index)
{
    if (!parent || !entry || isListed(entry))
        return false;
    updateFolderBit(entry, parent);
    // The remembered index may no longer fit. With two sub-entries left, index 2 is still used but
    // index 3 becomes -1, which gives no position; a sorted parent ignores the index as well.
    if (parent->isSorted() || !parent->getSubEntries() || index > parent->getSubEntries()->getCount())
        index = -1;
    entry->addRef(); // the parent's list takes it
    if (!parent->addSubEntry(tree, entry, index)) {
        // The list did not take the entry, so the reference added for it is given back.
        entry->release();
        return false;
    }
    return true;
}

void GTreeCommand::treeChanged()
{
    if (tree)
        tree->deferSignal(1);
}

bool GTreeCommand::names(GTreeEntry* entry, CmObject* object)
{
    // The null checks keep an entry without a data object from matching a null object.
    return entry && object && (object == entry || object == entry->getDataObject());
}

//--- GTreeInsertCommand

GTreeInsertCommand::GTreeInsertCommand() : GTreeCommand(nullptr, nullptr) {}

// A null name is stored as an empty one, which execute turns back into null when it creates the
// entry.
GTreeInsertCommand::GTreeInsertCommand(GTree* tree, GTreeEntry* parent, CmObject* object, const char* name,
                                       bool keepUndoable)
    : GTreeCommand(tree, nullptr), parent(parent), object(object), name(name ? name : "")
{
    if (keepUndoable)
        flags |= kKeepUndoable;
}

GTreeInsertCommand::GTreeInsertCommand(const GTreeInsertCommand& other)
    : GTreeCommand(other), parent(other.parent), inserted(other.inserted), object(other.object), name(other.name)
{
}

GTreeInsertCommand::~GTreeInsertCommand() {}

bool GTreeInsertCommand::execute()
{
    if (!tree || !parent)
        return false;
    checkFilled(parent);
    GTreeEntry* entry = nullptr;
    // An object that is itself an entry is linked as it stands; anything else, including no
    // object, gets a new entry around it.
    if (object && object->isTypeOf("GTreeEntry")) {
        auto given = static_cast<GTreeEntry*>(object.get());
        // An entry already in a list cannot be linked a second time.
        if (given != parent && !isListed(given)) {
            given->addRef(); // the parent's list takes it
            if (tree->insertEntry(parent, given, -1))
                entry = given;
            else
                given->release();
        }
    } else {
        // An adopting tree takes over a reference: the entry gets one of its own, the command keeps its.
        if (object && (tree->getFlags() & (GTree::kAdoptData | GTree::kRetainData)) == GTree::kAdoptData)
            object->addRef();
        entry = parent->createSubEntry(tree, name.isEmpty() ? nullptr : name.text(), object, -1);
    }
    // Stored even when null, so after a failed insert undo and redo find no entry and return
    // false.
    inserted = entry;
    tree->setExpanded(parent, true);
    treeChanged();
    return entry != nullptr;
}

// Returns the command if it can be placed in a batch, else null. The class name is compared
// exactly, so a command registered under another name runs through its own execute. The checks
// also guarantee the tree, parent and object that executeAll uses without testing.
GTreeInsertCommand* GTreeInsertCommand::plainInsertOf(CmObject* command)
{
    if (!command || std::strcmp(command->getClassName(), "GTreeInsertCommand") != 0)
        return nullptr;
    auto insert = static_cast<GTreeInsertCommand*>(command);
    const bool plain = insert->tree && insert->parent && insert->object && !insert->object->isTypeOf("GTreeEntry") &&
                       insert->name.isEmpty();
    return plain ? insert : nullptr;
}

// Expects a run as built by plainInsertRun: all commands share one tree and parent, so the first
// one supplies both.
void GTreeInsertCommand::executeAll(const std::vector<GTreeInsertCommand*>& run)
{
    if (run.empty())
        return;
    GTree* tree = run.front()->tree;
    GTreeEntry* parent = run.front()->parent;
    CmArray objects(0, int32(run.size()));
    // The array only refers to the objects; references meant for the new entries are added
    // separately below.
    objects.setOwnership(CmContainer::kReferOnly);
    // True when the adopt flag is set without the retain flag. Flags 0x05 masked with 0x03 give
    // 0x01, so a reference is added; flags 0x03 stay 0x03, so none is.
    const bool adopting = (tree->getFlags() & (GTree::kAdoptData | GTree::kRetainData)) == GTree::kAdoptData;
    for (GTreeInsertCommand* command : run) {
        command->checkFilled(parent);
        if (adopting)
            command->object->addRef();
        objects.add(command->object);
    }
    std::vector<GTreeEntry*> made;
    parent->createSubEntries(tree, objects, &made);
    // New entries are matched to commands by position; a command beyond the end of the result gets
    // null and has nothing to undo.
    for (size_t i = 0; i < run.size(); ++i)
        run[i]->inserted = i < made.size() ? made[i] : nullptr;
    tree->setExpanded(parent, true);
    run.front()->treeChanged();
}

void GTreeInsertCommand::redoAll(const std::vector<GTreeInsertCommand*>& run)
{
    if (run.empty())
        return;
    GTreeEntry* parent = run.front()->parent;
    std::vector<GTreeEntry*> back;
    for (GTreeInsertCommand* command : run) {
        GTreeEntry* entry = command->inserted;
        // Skips commands whose insert failed, entries already in a list, and an entry already
        // collected in this batch, which would otherwise be linked twice.
        if (!entry || isListed(entry) || std::find(back.begin(), back.end(), entry) != back.end())
            continue;
        command->updateFolderBit(entry, parent);
        entry->addRef(); // the parent's list takes it
        back.push_back(entry);
    }
    // The returned entries were not taken by the list, so the references added for them above are
    // released.
    for (GTreeEntry* refused : parent->addSubEntries(run.front()->tree, back))
        if (refused)
            refused->release();
    run.front()->treeChanged();
}

bool GTreeInsertCommand::undo()
{
    if (!tree || !inserted || !isListed(inserted))
        return false;
    // The command keeps naming the removed entry, so redo puts back the same entry instead of
    // creating another.
    const bool removed = tree->removeEntry(inserted);
    treeChanged();
    return removed;
}

bool GTreeInsertCommand::redo()
{
    if (!inserted)
        return false;
    const bool added = addBack(parent, inserted, -1);
    treeChanged();
    return added;
}

bool GTreeInsertCommand::isAffected(CmObject* candidate)
{
    // The parent counts too, as does the object passed in, even if no entry was made for it.
    return candidate && (names(inserted, candidate) || candidate == object.get() || names(parent, candidate));
}

//--- GTreeRemoveCommand

GTreeRemoveCommand::GTreeRemoveCommand() : GTreeCommand(nullptr, nullptr), position(-1) {}

GTreeRemoveCommand::GTreeRemoveCommand(GTree* tree, GTreeEntry* entry, bool keepUndoable)
    : GTreeCommand(tree, nullptr), entry(entry), position(-1)
{
    if (keepUndoable)
        flags |= kKeepUndoable;
}

GTreeRemoveCommand::GTreeRemoveCommand(const GTreeRemoveCommand& other)
    : GTreeCommand(other), entry(other.entry), parent(other.parent), position(other.position)
{
}

GTreeRemoveCommand::~GTreeRemoveCommand() {}

bool GTreeRemoveCommand::execute()
{
    if (!tree || !entry)
        return false;
    GTreeEntry* from = entry->getParentEntry();
    if (!from || !isListed(entry))
        return false; // the root, or an entry that is not in the tree
    // Parent and position are recorded before the removal, because the sibling links walked here
    // change with it. For the third sub-entry the loop passes two siblings and leaves position 2,
    // the index undo hands to addBack.
    parent = from;
    position = 0;
    for (GTreeEntry* e = from->getFirstSubEntry(); e && e != entry; e = e->nextSibling())
        ++position;
    checkFilled(parent);
    if (!tree->removeEntry(entry))
        return false;
    treeChanged();
    return true;
}

bool GTreeRemoveCommand::undo()
{
    if (!entry || !addBack(parent, entry, position))
        return false;
    treeChanged();
    return true;
}

bool GTreeRemoveCommand::isAffected(CmObject* object) { return names(entry, object); }

//--- GTreeMoveCommand

GTreeMoveCommand::GTreeMoveCommand() : GTreeCommand(nullptr, nullptr) {}

GTreeMoveCommand::GTreeMoveCommand(GTree* tree, GTreeEntry* entry, GTreeEntry* target, bool keepUndoable)
    : GTreeCommand(tree, nullptr), entry(entry), target(target)
{
    if (keepUndoable)
        flags |= kKeepUndoable;
}

GTreeMoveCommand::GTreeMoveCommand(const GTreeMoveCommand& other)
    : GTreeCommand(other), entry(other.entry), target(other.target)
{
}

GTreeMoveCommand::~GTreeMoveCommand() {}

bool GTreeMoveCommand::execute()
{
    if (!tree || !entry || !target)
        return false;
    // The old parent is read and held before the move, since moving the entry changes its parent.
    CmRef<GTreeEntry> from(entry->getParentEntry());
    if (!from)
        return false;
    checkFilled(from);
    if (!tree->moveEntry(entry, target))
        return false; // the target stays: the next run tries the same move
    // The old parent becomes the next target, so running the command again reverses it: moving
    // from A to B leaves A as target, and the next run moves back to A and leaves B.
    target = from;
    // A parent that lost its last sub-entry should not stay marked as expanded or open.
    if (!from->hasSubEntries()) {
        from->setFlag(GTreeEntry::kExpanded, false);
        from->setFlag(GTreeEntry::kOpen, false);
    }
    treeChanged();
    return true;
}

// After a move the target is the old parent, so that is the one matched here, not the place the
// entry went to.
bool GTreeMoveCommand::isAffected(CmObject* object) { return names(entry, object) || names(target, object); }

//--- GTreeMacroCommand

GTreeMacroCommand::GTreeMacroCommand() : GTreeCommand(nullptr, nullptr)
{
    commands.setOwnership(CmContainer::kOwnsElements);
}

GTreeMacroCommand::GTreeMacroCommand(GTree* tree) : GTreeCommand(tree, nullptr)
{
    commands.setOwnership(CmContainer::kOwnsElements);
}

GTreeMacroCommand::GTreeMacroCommand(const GTreeMacroCommand& other) : GTreeCommand(other), commands(other.commands)
{
}

GTreeMacroCommand::~GTreeMacroCommand() {}

namespace {

// The list's commands in order; the list may change while they run.
std::vector<CmRef<GTreeCommand>> commandsOf(const CmLinkedList& list)
{
    std::vector<CmRef<GTreeCommand>> out;
    for (CmLinkedListIterator it(&list); !it.done(); it.next())
        if (auto command = cmCast<GTreeCommand>(it.current()))
            out.emplace_back(command);
    return out;
}

// The plain inserts into one parent that follow one another from `from` on; they are placed together.
std::vector<GTreeInsertCommand*> plainInsertRun(const std::vector<CmRef<GTreeCommand>>& order, size_t from)
{
    // Stays empty when the command at the start is not a plain insert. Inserts into P, P and Q,
    // taken from the first, give a run of two, because the third has another parent.
    std::vector<GTreeInsertCommand*> run;
    GTreeInsertCommand* first = GTreeInsertCommand::plainInsertOf(order[from]);
    for (size_t j = from; first && j < order.size(); ++j) {
        GTreeInsertCommand* next = GTreeInsertCommand::plainInsertOf(order[j]);
        if (!next || next->getTree() != first->getTree() || next->getParentEntry() != first->getParentEntry())
            break;
        run.push_back(next);
    }
    return run;
}

} // namespace

// Runs the commands front to back, as a redo when again is true. It works on a snapshot that holds
// references, so the commands stay alive even if the list changes meanwhile.
void GTreeMacroCommand::runInOrder(bool again)
{
    const auto order = commandsOf(commands);
    // Ran and not undoable: they leave the list together afterwards, in one walk.
    std::unordered_set<const CmObject*> finished;
    for (size_t i = 0; i < order.size();) {
        const std::vector<GTreeInsertCommand*> run = plainInsertRun(order, i);
        if (run.size() > 1) {
            if (again)
                GTreeInsertCommand::redoAll(run);
            else
                GTreeInsertCommand::executeAll(run);
        } else if (again) {
            order[i]->redo();
        } else {
            order[i]->execute();
        }
        // An empty run still stands for one command, so the index moves on. For two inserts into P
        // followed by a removal, the first pass covers two commands and the second covers one.
        const size_t ran = std::max<size_t>(run.size(), 1);
        for (size_t j = i; j < i + ran; ++j) {
            // The state is set here because these commands are called directly and not through
            // handleMessage.
            order[j]->setState(kDone);
            if (!again && !order[j]->isUndoable())
                finished.insert(order[j].get());
        }
        i += ran;
    }
    if (!finished.empty())
        commands.removeWhere([&finished](CmObject* command) { return finished.count(command) > 0; });
}

bool GTreeMacroCommand::execute()
{
    runInOrder(false);
    // With no command left there is nothing to take back, so the macro gives up its own undoable
    // flag; otherwise undo covers just the commands that remain.
    if (commands.isEmpty())
        flags &= uint16(~kUndoable);
    return true;
}

bool GTreeMacroCommand::undo()
{
    auto order = commandsOf(commands);
    // Undone last to first, because a later command may build on an earlier one, such as an insert
    // below an entry that was itself just inserted.
    for (auto command = order.rbegin(); command != order.rend(); ++command) {
        (*command)->undo();
        (*command)->setState(kUndone);
    }
    return true;
}

bool GTreeMacroCommand::redo()
{
    // Repeats the remaining commands in their first order; none are dropped from the list on this
    // path.
    runInOrder(true);
    return true;
}

bool GTreeMacroCommand::isAffected(CmObject* object)
{
    for (auto& command : commandsOf(commands))
        if (command->isAffected(object))
            return true;
    return false;
}
