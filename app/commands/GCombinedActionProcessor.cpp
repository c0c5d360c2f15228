#include "app/commands/GCombinedActionProcessor.h"

#include "app/commands/GAction.h"
#include "app/commands/GMacroCommand.h"
#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/containers/CmIterator.h"

#include <vector>

CM_REGISTER_CLASS(GCombinedActionProcessor, 1);

GCombinedActionProcessor::GCombinedActionProcessor() : current(nullptr)
{
    members.setOwnership(CmContainer::kSharesElements);
}

GCombinedActionProcessor::~GCombinedActionProcessor()
{
    forEachMember([this](GActionProcessorBase* member) { member->removeDependent(this); });
    undoOrder.removeAll();
    redoOrder.removeAll();
    members.removeAll();
}

template <class F> void GCombinedActionProcessor::forEachMember(F visit) const
{
    std::vector<GActionProcessorBase*> listed;
    for (CmLinkedListIterator it(&members); !it.done(); it.next())
        listed.push_back(static_cast<GActionProcessorBase*>(it.current()));
    for (GActionProcessorBase* member : listed)
        visit(member);
}

void GCombinedActionProcessor::addProcessor(GActionProcessorBase* processor)
{
    if (!processor || members.containsIdentical(processor))
        return;
    processor->addDependent(this);
    members.append(processor);
}

void GCombinedActionProcessor::addAction(GAction* action)
{
    GMacroCommand::nameReceivingProcessor(current);
    if (current)
        current->addAction(action);
    else if (GActionProcessorBase* fallback = getDefaultProcessor())
        fallback->addAction(action);
}

GActionProcessorBase* GCombinedActionProcessor::nextOf(CmStack& order, bool undoSide)
{
    // A member whose actions were removed meanwhile has nothing to give: its place goes.
    while (GActionProcessorBase* next = static_cast<GActionProcessorBase*>(order.top())) {
        if (undoSide ? next->getUndoAction() : next->getRedoAction())
            return next;
        order.pop();
    }
    return nullptr;
}

void GCombinedActionProcessor::undo()
{
    if (GActionProcessorBase* next = nextOf(undoOrder, true)) {
        CmRef<GActionProcessorBase> held(next);
        next->undo();
    }
}

void GCombinedActionProcessor::redo()
{
    if (GActionProcessorBase* next = nextOf(redoOrder, false)) {
        CmRef<GActionProcessorBase> held(next);
        next->redo();
    }
}

GAction* GCombinedActionProcessor::getUndoAction()
{
    GActionProcessorBase* next = nextOf(undoOrder, true);
    return next ? next->getUndoAction() : nullptr;
}

GAction* GCombinedActionProcessor::getRedoAction()
{
    GActionProcessorBase* next = nextOf(redoOrder, false);
    return next ? next->getRedoAction() : nullptr;
}

void GCombinedActionProcessor::clear()
{
    forEachMember([](GActionProcessorBase* member) { member->clear(); });
    undoOrder.removeAll();
    redoOrder.removeAll();
}

bool GCombinedActionProcessor::removeActions(CmObject* executor)
{
    bool removed = false;
    forEachMember([&](GActionProcessorBase* member) { removed = member->removeActions(executor) || removed; });
    return removed;
}

bool GCombinedActionProcessor::removeAction(GAction* action)
{
    bool removed = false;
    forEachMember([&](GActionProcessorBase* member) { removed = removed || member->removeAction(action); });
    return removed;
}

GAction* GCombinedActionProcessor::findAction(GActionFilter& filter)
{
    GAction* found = nullptr;
    forEachMember([&](GActionProcessorBase* member) {
        if (!found)
            found = member->findAction(filter);
    });
    return found;
}

GAction* GCombinedActionProcessor::findActionEntry(GActionFilter& filter)
{
    GAction* found = nullptr;
    forEachMember([&](GActionProcessorBase* member) {
        if (!found)
            found = member->findActionEntry(filter);
    });
    return found;
}

void GCombinedActionProcessor::beginGroup(bool begin)
{
    forEachMember([begin](GActionProcessorBase* member) { member->beginGroup(begin); });
}

bool GCombinedActionProcessor::isGrouping()
{
    bool grouping = false;
    forEachMember([&](GActionProcessorBase* member) { grouping = grouping || member->isGrouping(); });
    return grouping;
}

void GCombinedActionProcessor::setEnabled(bool enable, bool notify)
{
    forEachMember([=](GActionProcessorBase* member) { member->setEnabled(enable, notify); });
    GActionProcessorBase::setEnabled(enable, notify);
}

void GCombinedActionProcessor::update(CmObject* subject, int32 changeCode)
{
    GActionProcessorBase* member = cmCast<GActionProcessorBase>(subject);
    if (!member || !members.containsIdentical(member))
        return;
    if (changeCode == kHistoryChanged) {
        // Actions were removed: a member left without an action on a side leaves that side's order.
        if (!member->getUndoAction())
            while (undoOrder.removeObject(member)) {
            }
        if (!member->getRedoAction())
            while (redoOrder.removeObject(member)) {
            }
        if (isEnabled())
            postUpdateEditMenus();
        return;
    }
    if (changeCode < kActionAdded || changeCode > kHistoryCleared)
        return;
    switch (changeCode) {
    case kActionAdded:
        redoOrder.removeAll();
        undoOrder.push(member);
        break;
    case kActionUndone:
        redoOrder.push(member);
        undoOrder.removeObject(member);
        break;
    case kActionRedone:
        undoOrder.push(member);
        redoOrder.removeObject(member);
        break;
    default:
        while (undoOrder.removeObject(member)) {
        }
        while (redoOrder.removeObject(member)) {
        }
        break;
    }
    if (isEnabled())
        postUpdateEditMenus();
}
