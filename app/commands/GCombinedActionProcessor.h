// A processor made of member processors that undoes and redoes across them in the order in which their
// changes happened: it hears every member's history signals and keeps an order for each side, each step
// naming the member and the action it stands for.
// New actions go to the current member (or, without one, to the program's default processor).
//
// Main thread only.
#pragma once

#include "app/commands/GAction.h"
#include "app/commands/GActionProcessorBase.h"
#include "core/CmRef.h"
#include "core/containers/CmIndexedList.h"

#include <vector>

class GCombinedActionProcessor : public GActionProcessorBase
{
    CM_CLASS(GCombinedActionProcessor, GActionProcessorBase)
public:
    GCombinedActionProcessor();
    GCombinedActionProcessor(const GCombinedActionProcessor&) = delete;
    GCombinedActionProcessor& operator=(const GCombinedActionProcessor&) = delete;
    ~GCombinedActionProcessor();

    // Holds the member and hears its signals.
    void addProcessor(GActionProcessorBase* processor);
    // The member that receives new actions (not counted; a member).
    void setCurrentProcessor(GActionProcessorBase* processor) { current = processor; }
    GActionProcessorBase* getCurrentProcessor() const { return current; }
    int32 getProcessorCount() const { return members.getCount(); }

    void addAction(GAction* action) override;
    // The member whose step comes next in the order.
    void undo() override;
    void redo() override;
    GAction* getUndoAction() override;
    GAction* getRedoAction() override;
    void clear() override;
    bool removeActions(CmObject* executor) override;
    bool removeAction(GAction* action) override;
    GAction* findAction(GActionFilter& filter) override;
    GAction* findActionEntry(GActionFilter& filter) override;
    void beginGroup(bool begin) override;
    bool isGrouping() override;
    void setEnabled(bool enable, bool notify) override;

    // The members' history signals (1000 to 1003, and 1 for removed actions) keep the orders.
    void update(CmObject* subject, int32 changeCode) override;

private:
    // One step of the order: the member and the action of its history that the step stands for (held, so
    // that its identity stays its own while the step is listed).
    struct Step
    {
        GActionProcessorBase* member;
        CmRef<GAction> action;
    };
    using Order = std::vector<Step>;

    template <class F> void forEachMember(F visit) const;
    // The member whose action on that side is the action of the newest step of the order; steps whose
    // actions left the member's history meanwhile (removed, dropped by the history limit) leave the order
    // first, so that the order and the members' histories stay one truth.
    GActionProcessorBase* nextOf(Order& order, bool undoSide);
    // Drops the member's steps whose actions are no longer in its history.
    void dropRemovedSteps(GActionProcessorBase* member);
    static void removeStepsOf(Order& order, GActionProcessorBase* member);
    // Takes the member's step of that action out of the order; false when it has none.
    static bool takeStep(Order& order, GActionProcessorBase* member, GAction* action);

    CmIndexedList members; // each held while listed; found without a walk
    Order undoOrder;      // the newest step last
    Order redoOrder;
    GActionProcessorBase* current;
};
