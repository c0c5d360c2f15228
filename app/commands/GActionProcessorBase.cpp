/*
 * Holds what the action processors have in common: the enabled flag, the group depth, the default
 * processor of the process and the posting of menu updates. execute runs an action and passes it
 * to the virtual addAction. The history operations are empty here, so a derived class supplies the
 * storage. getCurrentProcessor prefers the application's processor and falls back to the default
 * one.
 */
#include "app/commands/GActionProcessorBase.h"

#include "app/UApplication.h"
#include "app/commands/GAction.h"
#include "app/commands/GMacroCommand.h"
#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/FDependencies.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"

CM_REGISTER_CLASS(GActionProcessorBase, 1);

namespace {

GActionProcessorBase* gDefaultProcessor = nullptr;

} // namespace

GActionProcessorBase::GActionProcessorBase() : flags(kEnabled), groupDepth(0) {}

GActionProcessorBase::GActionProcessorBase(const GActionProcessorBase& other)
    : CmObject(other), flags(other.flags), groupDepth(other.groupDepth)
{
}

GActionProcessorBase::~GActionProcessorBase()
{
    // Messages and deferred work still waiting for this object would otherwise reach it after its
    // destruction. Either service may be absent, so each is tested first.
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(this);
    if (FDependencies* dependencies = FDependencies::instance())
        dependencies->cancelDeferred(this);
    GMacroCommand::forgetReceivingProcessor(this);
    if (gDefaultProcessor == this) {
        gDefaultProcessor = nullptr;
        return;
    }
    if (UApplication* application = UApplication::getInstance())
        if (application->getActionProcessor() == this)
            application->setActionProcessor(nullptr);
}

GActionProcessorBase* GActionProcessorBase::getDefaultProcessor() { return gDefaultProcessor; }

void GActionProcessorBase::setDefaultProcessor(GActionProcessorBase* processor) { gDefaultProcessor = processor; }

GActionProcessorBase* GActionProcessorBase::getCurrentProcessor()
{
    if (UApplication* application = UApplication::getInstance())
        if (GActionProcessorBase* current = application->getActionProcessor())
            return current;
    return gDefaultProcessor;
}

void GActionProcessorBase::postUpdateEditMenus()
{
    UApplication* application = UApplication::getInstance();
    FMessenger* messenger = FMessenger::instance();
    if (application && messenger)
        messenger->post(application, new FMessage("UpdateEditMenus"), true);
}

bool GActionProcessorBase::execute(GAction* action)
{
    if (!action)
        return false;
    // Both references last to the end of the call, because execute may cause others to let go of
    // the processor or the action while addAction still needs them.
    CmRef<GActionProcessorBase> self(this);
    CmRef<GAction> held(action);
    action->execute();
    addAction(action);
    return true;
}

void GActionProcessorBase::addAction(GAction*) {}

void GActionProcessorBase::undo() {}

void GActionProcessorBase::redo() {}

void GActionProcessorBase::clear() {}

bool GActionProcessorBase::removeActions(CmObject*) { return false; }

bool GActionProcessorBase::removeAction(GAction*) { return false; }

GAction* GActionProcessorBase::findAction(GActionFilter&) { return nullptr; }

GAction* GActionProcessorBase::findActionEntry(GActionFilter&) { return nullptr; }

GAction* GActionProcessorBase::getUndoAction() { return nullptr; }

GAction* GActionProcessorBase::getRedoAction() { return nullptr; }

void GActionProcessorBase::beginGroup(bool begin)
{
    // Two nested groups take the depth through 1, 2, 1 and 0, and only the first and last step
    // post. Calls must come in pairs: an extra end leaves -1, and the next begin then only reaches
    // 0, which does not count as grouping.
    groupDepth += begin ? 1 : -1;
    if ((begin && groupDepth == 1) || (!begin && groupDepth == 0))
        postUpdateEditMenus();
}

bool GActionProcessorBase::isGrouping() { return groupDepth > 0; }

void GActionProcessorBase::setEnabled(bool enable, bool notify)
{
    if (isEnabled() == enable)
        return;
    if (!enable) {
        flags &= ~uint32(kEnabled);
        return;
    }
    // The flag is set before the post and the signal, so a dependant that asks isEnabled in
    // response gets true.
    flags |= kEnabled;
    if (notify)
        postUpdateEditMenus();
    signal(kHistoryChanged);
}
