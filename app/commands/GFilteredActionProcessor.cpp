/*
 * Offers a filtered undo and redo over a history that stays in the target. Each query searches the
 * target's stacks afresh, and move takes the accepted action out of one stack, undoes or redoes it
 * and pushes it on the other. The processor is also a dependent of its target: update relays the
 * target's signals, and skipNextSignal links it with move so that one change is not announced
 * twice.
 */
#include "app/commands/GFilteredActionProcessor.h"

#include "app/commands/GAction.h"
#include "app/commands/GActionProcessor.h"
#include "app/commands/GMacroCommand.h"
#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/containers/CmIterator.h"
#include "core/containers/CmStack.h"

CM_REGISTER_CLASS(GFilteredActionProcessor, 1);

GFilteredActionProcessor::GFilteredActionProcessor() : target(nullptr), skipNextSignal(false) {}

GFilteredActionProcessor::GFilteredActionProcessor(GActionProcessor* processor, Filter accept)
    : target(processor), filter(std::move(accept)), skipNextSignal(false)
{
    if (target) {
        target->incRef();
        target->addDependent(this);
    }
}

GFilteredActionProcessor::~GFilteredActionProcessor()
{
    // The dependency ends before the reference is given up, so a target that lives on keeps no
    // pointer to this processor.
    if (target) {
        target->removeDependent(this);
        target->decRef();
        target = nullptr;
    }
}

GAction* GFilteredActionProcessor::firstAccepted(bool undoSide) const
{
    // Without a target or a filter nothing is accepted, so undo and redo do nothing.
    if (!target || !filter)
        return nullptr;
    const CmStack& stack = undoSide ? target->getUndoStack() : target->getRedoStack();
    for (CmLinkedListIterator it(&stack); !it.done(); it.next()) {
        GAction* action = static_cast<GAction*>(it.current());
        if (filter(action))
            return action;
    }
    return nullptr;
}

GAction* GFilteredActionProcessor::getUndoAction() { return firstAccepted(true); }

GAction* GFilteredActionProcessor::getRedoAction() { return firstAccepted(false); }

void GFilteredActionProcessor::move(bool undoing)
{
    // While a group is open on the target, no action is moved.
    if (isGrouping())
        return;
    GAction* action = firstAccepted(undoing);
    if (!action)
        return;
    // Undoing and signalling run other code that may release either processor, so both are held to
    // the end.
    CmRef<GFilteredActionProcessor> self(this);
    CmRef<GActionProcessor> held(target);
    // With C above B on the undo stack and only B accepted, undo takes B out from under C and
    // leaves C where it is.
    if (!target->takeAction(action))
        return;
    if (undoing) {
        action->undo();
        target->pushRedo(action);
    } else {
        action->redo();
        target->pushUndo(action);
    }
    postUpdateEditMenus();
    // The target's signal comes back through update. The flag makes update drop it, and the direct
    // signal below tells this processor's own dependents.
    skipNextSignal = true;
    const int32 code = undoing ? kActionUndone : kActionRedone;
    target->signal(code);
    signal(code);
}

void GFilteredActionProcessor::undo() { move(true); }

void GFilteredActionProcessor::redo() { move(false); }

void GFilteredActionProcessor::addAction(GAction* action)
{
    if (!target)
        return;
    // Names the target, not this view, as the receiver of a running macro's collected action. A
    // receiver already named stays.
    GMacroCommand::nameReceivingProcessor(target);
    target->addAction(action);
    postUpdateEditMenus();
}

void GFilteredActionProcessor::setEnabled(bool enable, bool notify)
{
    if (target)
        target->setEnabled(enable, notify);
    GActionProcessorBase::setEnabled(enable, notify);
}

void GFilteredActionProcessor::clear()
{
    // The filter plays no part here: rejected actions are cleared too.
    if (target)
        target->clear();
}

bool GFilteredActionProcessor::removeActions(CmObject* executor)
{
    return target && target->removeActions(executor);
}

bool GFilteredActionProcessor::removeAction(GAction* action) { return target && target->removeAction(action); }

GAction* GFilteredActionProcessor::findAction(GActionFilter& accept)
{
    // Only the caller's filter is applied, so the result may be an action this processor would not
    // undo.
    return target ? target->findAction(accept) : nullptr;
}

GAction* GFilteredActionProcessor::findActionEntry(GActionFilter& accept)
{
    return target ? target->findActionEntry(accept) : nullptr;
}

void GFilteredActionProcessor::beginGroup(bool begin)
{
    if (target)
        target->beginGroup(begin);
}

bool GFilteredActionProcessor::isGrouping() { return target && target->isGrouping(); }

void GFilteredActionProcessor::update(CmObject* subject, int32 changeCode)
{
    if (!target || subject != target)
        return;
    // The flag is used up before the other tests, so a disabled processor does not keep it for a
    // later, unrelated signal.
    if (skipNextSignal) {
        skipNextSignal = false;
        return;
    }
    if (changeCode == -1 || !isEnabled())
        return;
    postUpdateEditMenus();
    signal(changeCode);
}
