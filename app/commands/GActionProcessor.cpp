/*
 * Keeps undoable actions in two stacks and moves them between the two as they are undone and
 * redone. addAction is the way in: it hands an action to the collecting macro, lets an executor
 * merge it into the previous one, or pushes it and empties the redo stack. Each stack entry
 * carries one reference, which travels with the action on pop and push. Adding, undoing, redoing
 * and clearing are signalled to dependants by code, and menu updates are posted only while the
 * processor is enabled. The history limit is one value shared by all processors.
 */
#include "app/commands/GActionProcessor.h"

#include "app/commands/GAction.h"
#include "app/commands/GMacroCommand.h"
#include "app/history/GActionStackDialog.h"
#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/FMessage.h"

#include <windows.h>

#include <vector>

CM_REGISTER_CLASS(GActionProcessor, 1);

namespace {

int32 gHistoryLimit = -1;

// The entries of a stack from the top.
std::vector<GAction*> entriesOf(const CmStack& stack)
{
    // The list is a snapshot of plain pointers without references: a caller may remove an entry
    // while looping, but must not use that entry afterwards.
    std::vector<GAction*> entries;
    for (CmLinkedListIterator it(&stack); !it.done(); it.next())
        entries.push_back(static_cast<GAction*>(it.current()));
    return entries;
}

} // namespace

GActionProcessor::GActionProcessor() : lastAddTicks(0)
{
    undoStack.setOwnership(CmContainer::kOwnsElements);
    redoStack.setOwnership(CmContainer::kOwnsElements);
}

GActionProcessor::GActionProcessor(const GActionProcessor& other) : GActionProcessorBase(other), lastAddTicks(0)
{
    undoStack.setOwnership(CmContainer::kOwnsElements);
    redoStack.setOwnership(CmContainer::kOwnsElements);
    // From the bottom up, so that the copy's tops are the original's.
    for (const CmStack* from : {&other.undoStack, &other.redoStack}) {
        CmStack& to = from == &other.undoStack ? undoStack : redoStack;
        std::vector<GAction*> entries = entriesOf(*from);
        for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
            (*entry)->incRef();
            // push takes over a reference while the original stack keeps its own, so each shared
            // action needs the incRef first.
            to.push(*entry);
        }
    }
}

GActionProcessor::~GActionProcessor()
{
    undoStack.removeAll();
    redoStack.removeAll();
}

void GActionProcessor::showHistory()
{
    if (undoStack.isEmpty() && redoStack.isEmpty())
        return;
    // The dialog works with plain pointers to this object's stacks, so the processor has to live
    // until runModal returns.
    CmRef<GActionProcessor> held(this);
    auto dialog = CmRef<GActionStackDialog>::adopt(new GActionStackDialog(this, &undoStack, &redoStack));
    dialog->runModal();
}

int32 GActionProcessor::getHistoryLimit() { return gHistoryLimit; }

// A lower limit trims nothing by itself; the stack shrinks at the next addAction that pushes.
// Values below -1 count as -1.
void GActionProcessor::setHistoryLimit(int32 limit) { gHistoryLimit = limit < -1 ? -1 : limit; }

uint32 GActionProcessor::currentTicks() const { return GetTickCount(); }

void GActionProcessor::historyChanged(int32 code)
{
    // Only the menu update depends on the enabled flag. The signal goes out in either case,
    // because dependants such as a combined processor follow the history by it.
    if (isEnabled())
        postUpdateEditMenus();
    signal(code);
}

void GActionProcessor::addAction(GAction* action)
{
    if (!action || !action->isUndoable())
        return;
    // This is a reference of the processor's own. detach passes it on to a stack or macro, and
    // every other way out releases it, so the caller's reference is never used up.
    CmRef<GAction> held(action);

    // While a macro collects, the stacks and lastAddTicks stay as they are and nothing is
    // signalled.
    if (GAction* collecting = GMacroCommand::getCollectingAction()) {
        collecting->addSubAction(held.detach());
        GMacroCommand::nameReceivingProcessor(this);
        return;
    }

    const uint32 now = currentTicks();
    GAction* previous = getUndoAction();
    // The unsigned subtraction stays right when the tick count wraps: a last add at 0xFFFFFF00 and
    // now at 0x00000100 give 0x200, or 512 ms, which is below 800. Actions with sub-actions are
    // not offered for merging.
    if (previous && now - lastAddTicks < kMergeInterval && action->getExecutor() &&
        action->countSubActions(false) == 0) {
        FMessage unite("UniteActions");
        unite.setObject("Action", action, false);
        unite.setObject("PrevAction", previous, false);
        if (action->getExecutor()->handleMessage(unite) == 1) {
            // The interval starts again with each absorbed change, so changes at 0, 700 and 1400
            // ms can all merge into one.
            lastAddTicks = now;
            return;
        }
    }

    lastAddTicks = now;
    redoStack.removeAll();
    // Room is made before the push, so the count ends at the limit: with limit 3 and 5 entries,
    // three go, two stay and the push makes three. Limit 0 empties the stack, and held then
    // releases the new action.
    if (gHistoryLimit != -1)
        while (!undoStack.isEmpty() && undoStack.getCount() >= gHistoryLimit)
            if (CmObject* oldest = undoStack.removeBottom())
                oldest->decRef();
    if (gHistoryLimit != 0)
        undoStack.push(held.detach());
    historyChanged(kActionAdded);
}

void GActionProcessor::undo()
{
    if (isGrouping() || undoStack.isEmpty())
        return;
    CmRef<GActionProcessor> self(this);
    GAction* action = static_cast<GAction*>(undoStack.pop());
    action->undo();
    // Between pop and push the action is in neither stack and the local pointer carries its
    // reference. The push comes before the signal, so that dependants find the action through
    // getRedoAction.
    redoStack.push(action);
    historyChanged(kActionUndone);
}

void GActionProcessor::redo()
{
    if (isGrouping() || redoStack.isEmpty())
        return;
    CmRef<GActionProcessor> self(this);
    GAction* action = static_cast<GAction*>(redoStack.pop());
    action->redo();
    // The push is direct because addAction would empty the rest of the redo stack.
    undoStack.push(action);
    historyChanged(kActionRedone);
}

void GActionProcessor::clear()
{
    undoStack.removeAll();
    redoStack.removeAll();
    signal(kHistoryCleared);
}

bool GActionProcessor::removeUsing(CmStack& stack, CmObject* executor)
{
    return stack.removeWhere([executor](CmObject* entry) { return static_cast<GAction*>(entry)->usesExecutor(executor); }) > 0;
}

bool GActionProcessor::removeActions(CmObject* executor)
{
    bool removed = removeUsing(undoStack, executor);
    // The call stands left of the ||, so the redo stack is searched even when the undo stack
    // already lost entries.
    removed = removeUsing(redoStack, executor) || removed;
    if (removed && isEnabled()) {
        postUpdateEditMenus();
        signal(kHistoryChanged);
    }
    return true;
}

bool GActionProcessor::removeFrom(CmStack& stack, GAction* action)
{
    // Each removal is followed by a return, so the loop never goes on to a pointer that may have
    // been released.
    for (GAction* entry : entriesOf(stack)) {
        if (entry == action)
            return stack.removeObject(entry);
        if (entry->removeSubAction(action)) {
            if (!entry->hasExecutor())
                stack.removeObject(entry);
            return true;
        }
    }
    return false;
}

bool GActionProcessor::removeAction(GAction* action)
{
    if (!action)
        return false;
    // A hit in the collecting macro returns without a signal, since neither stack has changed.
    if (GAction* collecting = GMacroCommand::getCollectingAction())
        if (collecting->removeSubAction(action))
            return true;
    const bool removed = removeFrom(undoStack, action) || removeFrom(redoStack, action);
    if (removed && isEnabled()) {
        postUpdateEditMenus();
        signal(kHistoryChanged);
    }
    return removed;
}

GAction* GActionProcessor::findAction(GActionFilter& filter)
{
    if (GAction* collecting = GMacroCommand::getCollectingAction())
        if (GAction* found = collecting->findSubAction(filter))
            return found;
    for (const CmStack* stack : {&undoStack, &redoStack})
        for (GAction* entry : entriesOf(*stack)) {
            if (filter.matches(entry))
                return entry;
            if (GAction* found = entry->findSubAction(filter))
                return found;
        }
    return nullptr;
}

GAction* GActionProcessor::findActionEntry(GActionFilter& filter)
{
    for (const CmStack* stack : {&undoStack, &redoStack})
        for (GAction* entry : entriesOf(*stack))
            if (filter.matches(entry) || entry->findSubAction(filter))
                return entry;
    return nullptr;
}

GAction* GActionProcessor::getUndoAction() { return static_cast<GAction*>(undoStack.top()); }

GAction* GActionProcessor::getRedoAction() { return static_cast<GAction*>(redoStack.top()); }

void GActionProcessor::pushUndo(GAction* action) { undoStack.push(action); }

void GActionProcessor::pushRedo(GAction* action) { redoStack.push(action); }

bool GActionProcessor::takeAction(GAction* action)
{
    for (CmStack* stack : {&undoStack, &redoStack})
        if (action && stack->containsIdentical(action)) {
            // removeObject gives up the stack's reference; the incRef before it keeps the action
            // alive and becomes the caller's.
            action->incRef();
            stack->removeObject(action);
            return true;
        }
    return false;
}
