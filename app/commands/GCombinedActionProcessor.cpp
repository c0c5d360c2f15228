/*
 * Presents several action processors as one history. The members keep their own stacks; undoOrder
 * and redoOrder only record whose action comes next across all of them. addProcessor registers
 * this object as a dependant of each member, and update turns the members' change codes into
 * steps. undo and redo ask nextOf for the member and call it, and that member's signal then moves
 * the step from one order to the other. New actions go to the current processor, or to the default
 * one when none is set.
 */
#include "app/commands/GCombinedActionProcessor.h"

#include "app/commands/GAction.h"
#include "app/commands/GActionProcessor.h"
#include "app/commands/GMacroCommand.h"
#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/containers/CmIterator.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <unordered_set>
#include <vector>

CM_REGISTER_CLASS(GCombinedActionProcessor, 1);

GCombinedActionProcessor::GCombinedActionProcessor() : current(nullptr)
{
    members.setOwnership(CmContainer::kSharesElements);
}

GCombinedActionProcessor::~GCombinedActionProcessor()
{
    // The dependencies end first, so that no member signals to an object that is being taken
    // apart.
    forEachMember([this](GActionProcessorBase* member) { member->removeDependent(this); });
    undoOrder.clear();
    redoOrder.clear();
    members.removeAll();
}

template <class F> void GCombinedActionProcessor::forEachMember(F visit) const
{
    // The visits run over a copy of the list, so a visit that changes the membership does not
    // disturb the loop. The copy holds no references.
    std::vector<GActionProcessorBase*> listed;
    listed.reserve(size_t(members.getCount()));
    const std::unique_ptr<CmIterator> it(members.list().newIterator());
    while (!it->done())
        listed.push_back(static_cast<GActionProcessorBase*>(it->next()));
    for (GActionProcessorBase* member : listed)
        visit(member);
}

void GCombinedActionProcessor::addProcessor(GActionProcessorBase* processor)
{
    // A member listed twice would get every call twice; beginGroup(true), for example, would raise
    // its depth by 2.
    if (!processor || members.containsIdentical(processor))
        return;
    processor->addDependent(this);
    members.append(processor);
}

void GCombinedActionProcessor::addAction(GAction* action)
{
    GMacroCommand::nameReceivingProcessor(current);
    // No step is recorded here. It comes with the kActionAdded signal, and only if the receiving
    // processor is a member.
    if (current)
        current->addAction(action);
    else if (GActionProcessorBase* fallback = getDefaultProcessor())
        fallback->addAction(action);
}

GActionProcessorBase* GCombinedActionProcessor::nextOf(Order& order, bool undoSide)
{
    while (!order.empty()) {
        const Step& step = order.back();
        GAction* next = undoSide ? step.member->getUndoAction() : step.member->getRedoAction();
        // The step holds a reference, so no newer action can take over the address while the step
        // exists, and comparing pointers is enough. With the order A1, B1, A2 and member A already
        // back at A1, step A2 is dropped and B1 is tried next.
        if (next && next == step.action.get())
            return step.member;
        order.pop_back(); // the step's action is no longer the member's next on this side
    }
    return nullptr;
}

void GCombinedActionProcessor::removeStepsOf(Order& order, GActionProcessorBase* member)
{
    order.erase(std::remove_if(order.begin(), order.end(), [member](const Step& step) { return step.member == member; }),
                order.end());
}

bool GCombinedActionProcessor::takeStep(Order& order, GActionProcessorBase* member, GAction* action)
{
    for (auto step = order.rbegin(); step != order.rend(); ++step) {
        if (step->member == member && step->action.get() == action) {
            // base() of a reverse iterator points one element further on, hence the std::next: for
            // the last of three steps it gives index 2, the step itself. The erase invalidates the
            // iterators, so the loop ends with it.
            order.erase(std::next(step).base());
            return true;
        }
    }
    return false;
}

void GCombinedActionProcessor::dropRemovedSteps(GActionProcessorBase* member)
{
    // One walk over the member's history (entries and their sub-actions), then one over each order.
    struct Collect : GActionFilter
    {
        bool matches(GAction* candidate) override
        {
            // Answering false each time keeps the member's search from stopping early, so kept
            // gathers every action the search offers. The search result itself is of no use.
            kept.insert(candidate);
            return false;
        }
        std::unordered_set<GAction*> kept;
    } history;
    member->findActionEntry(history);
    auto removed = [member, &history](const Step& step) {
        return step.member == member && history.kept.count(step.action.get()) == 0;
    };
    undoOrder.erase(std::remove_if(undoOrder.begin(), undoOrder.end(), removed), undoOrder.end());
    redoOrder.erase(std::remove_if(redoOrder.begin(), redoOrder.end(), removed), redoOrder.end());
}

void GCombinedActionProcessor::undo()
{
    // While the member is grouping, its undo does nothing and signals nothing, so the step stays
    // where it is.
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
    // Members that signal kHistoryCleared have already had their steps removed through update;
    // this also covers members whose clear signals nothing, as in the base class.
    undoOrder.clear();
    redoOrder.clear();
}

bool GCombinedActionProcessor::removeActions(CmObject* executor)
{
    bool removed = false;
    // Every member is asked, because several may hold actions of the same executor.
    forEachMember([&](GActionProcessorBase* member) { removed = member->removeActions(executor) || removed; });
    return removed;
}

bool GCombinedActionProcessor::removeAction(GAction* action)
{
    bool removed = false;
    // Here the search ends with the first member that removed the action, since removed stands
    // left of the ||.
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
    // The own groupDepth stays unchanged; isGrouping asks the members instead.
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
    // The members go first. Their signals on enabling arrive while the own flag is still off, so
    // update posts nothing for them.
    forEachMember([=](GActionProcessorBase* member) { member->setEnabled(enable, notify); });
    GActionProcessorBase::setEnabled(enable, notify);
}

void GCombinedActionProcessor::update(CmObject* subject, int32 changeCode)
{
    GActionProcessorBase* member = cmCast<GActionProcessorBase>(subject);
    if (!member || !members.containsIdentical(member))
        return;
    // Codes 1 and 1000 to 1003 pass, which leaves only kHistoryCleared for the default case below.
    if (changeCode != kHistoryChanged && (changeCode < kActionAdded || changeCode > kHistoryCleared))
        return;
    switch (changeCode) {
    case kHistoryChanged:
        // Actions were removed: their steps go, wherever they stand.
        dropRemovedSteps(member);
        break;
    case kActionAdded:
        // A new action in one member ends redo for all: after an undo in A and an addition in B,
        // A's redo stack still holds its action, but no step leads to it.
        redoOrder.clear();
        // The member's history limit may have let its oldest actions go: their steps go with them, so that
        // the order keeps no action the member released. Without a limit nothing is let go.
        if (GActionProcessor::getHistoryLimit() != -1)
            dropRemovedSteps(member);
        // An action that was not kept (a history limit of 0) or that joined one kept before adds no step.
        if (GAction* added = member->getUndoAction()) {
            const bool known = std::any_of(undoOrder.begin(), undoOrder.end(), [&](const Step& step) {
                return step.member == member && step.action.get() == added;
            });
            if (!known)
                undoOrder.push_back({member, CmRef<GAction>(added)});
        }
        break;
    case kActionUndone:
        // The member has moved the action before it signals, so its redo top is the action just
        // undone. From the undo order A1, B1, undoing B1 leaves A1 there and puts B1 on the redo
        // order.
        if (GAction* undone = member->getRedoAction()) {
            takeStep(undoOrder, member, undone);
            takeStep(redoOrder, member, undone);
            redoOrder.push_back({member, CmRef<GAction>(undone)});
        }
        break;
    case kActionRedone:
        if (GAction* redone = member->getUndoAction()) {
            // The action is taken out of both orders before it is added, so it never stands in
            // them twice for the same member.
            takeStep(redoOrder, member, redone);
            takeStep(undoOrder, member, redone);
            undoOrder.push_back({member, CmRef<GAction>(redone)});
        }
        break;
    default:
        removeStepsOf(undoOrder, member);
        removeStepsOf(redoOrder, member);
        break;
    }
    if (isEnabled())
        postUpdateEditMenus();
}
