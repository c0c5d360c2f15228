/*
 * Carries a change out, takes it back or makes it again in answer to its action's messages, and
 * notes the outcome in the state. An edit enters by run or runIn, where executing the action
 * brings the change about, or by record or recordIn when the change is already made. Both ways
 * attach the executor to the action before a processor sees it.
 */
#include "app/commands/GExecutor.h"

#include "app/commands/GAction.h"
#include "app/commands/GActionProcessorBase.h"
#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/FMessage.h"

CM_REGISTER_CLASS_NOFACTORY(GExecutor, 1);

namespace {

// The given processor wins over the current one. The result can still be null, so callers test it.
GActionProcessorBase* processorOr(GActionProcessorBase* processor)
{
    return processor ? processor : GActionProcessorBase::getCurrentProcessor();
}

} // namespace

GExecutor::GExecutor() : state(kNotDone), flags(0) {}

GExecutor::GExecutor(const GExecutor& other) : CmObject(other), state(other.state), flags(other.flags) {}

bool GExecutor::getDescription(CmCString&) { return false; }

bool GExecutor::isOfType(const char* className) { return isTypeOf(className); }

void GExecutor::redo() { execute(); }

bool GExecutor::unite(GExecutor*) { return false; }

int32 GExecutor::handleMessage(FMessage& message)
{
    GAction* action = cmCast<GAction>(message.getObject("Action"));
    if (message.isNamed("Execute")) {
        // This reference keeps the executor alive until the state is written, even if the change
        // drops the action that holds it.
        CmRef<GExecutor> self(this);
        execute();
        // The flag is read after execute, so an execute that sets kUndoable itself still makes the
        // action undoable.
        if ((flags & kUndoable) && action)
            action->setUndoable(true);
        setState(kDone);
        return 1;
    }
    if (message.isNamed("Undo")) {
        CmRef<GExecutor> self(this);
        undo();
        setState(kUndone);
        return 1;
    }
    if (message.isNamed("Redo")) {
        CmRef<GExecutor> self(this);
        redo();
        setState(kDone);
        return 1;
    }
    if (message.isNamed("UniteActions")) {
        GAction* previous = cmCast<GAction>(message.getObject("PrevAction"));
        // The earlier executor does the absorbing and receives this one as the later change.
        GExecutor* earlier = previous ? cmCast<GExecutor>(previous->getObject("Executor")) : nullptr;
        return earlier && earlier->isClass(getClassName()) && earlier->unite(this) ? 1 : 0;
    }
    if (message.isNamed("Get Action Description")) {
        CmString* text = cmCast<CmString>(message.getObject("String"));
        if (!text)
            return -1;
        // A missing description answers -1, because 0 stands for a message that was not handled.
        return getDescription(*text) ? 1 : -1;
    }
    return 0;
}

void GExecutor::performExecute()
{
    setState(kNotDone);
    execute();
    setState(kDone);
}

bool GExecutor::performUndo()
{
    // After one undo the state is kUndone, so a second call returns false and undo does not run
    // twice.
    if (state != kDone)
        return false;
    undo();
    setState(kUndone);
    return true;
}

void GExecutor::attachTo(GAction* action, const char* description)
{
    if (!action)
        return;
    // This is the reference that the counted attribute "Executor" keeps. It is taken after the
    // null test, so a missing action leaves the count unchanged.
    incRef();
    action->setObject("Executor", this, true);
    action->setDescription(description);
    action->setExecutor(this);
}

void GExecutor::runIn(GAction* action, const char* description, GActionProcessorBase* processor)
{
    if (!action)
        return;
    CmRef<GExecutor> self(this);
    attachTo(action, description);
    if (GActionProcessorBase* target = processorOr(processor))
        target->execute(action);
    else
        action->execute();
}

void GExecutor::run(const char* description, GActionProcessorBase* processor)
{
    auto action = CmRef<GAction>::adopt(new GAction("Edit", "Command"));
    runIn(action.get(), description, processor);
}

void GExecutor::record(const char* description, GActionProcessorBase* processor)
{
    auto action = CmRef<GAction>::adopt(new GAction("Edit", "Command"));
    recordIn(action.get(), description, processor);
}

void GExecutor::recordIn(GAction* action, const char* description, GActionProcessorBase* processor)
{
    if (!action)
        return;
    attachTo(action, description);
    // Nothing is executed here, so the "Execute" branch that would mark the action never runs. The
    // mark is set directly, whatever kUndoable says.
    action->setUndoable(true);
    setState(kDone);
    if (GActionProcessorBase* target = processorOr(processor))
        target->addAction(action);
}
