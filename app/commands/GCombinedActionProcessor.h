// A processor made of member processors that undoes and redoes across them in the order in which their
// changes happened: it hears every member's history signals and keeps an order stack for each side.
// New actions go to the current member (or, without one, to the program's default processor).
//
// Main thread only.
#pragma once

#include "app/commands/GActionProcessorBase.h"
#include "core/containers/CmLinkedList.h"
#include "core/containers/CmStack.h"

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

    // The members' history signals (1000 to 1003, and 1 for removed actions) keep the order stacks.
    void update(CmObject* subject, int32 changeCode) override;

private:
    template <class F> void forEachMember(F visit) const;
    // The member on top of the order that has an action on its side; members without one leave the top.
    GActionProcessorBase* nextOf(CmStack& order, bool undoSide);

    CmLinkedList members; // each held while listed
    CmStack undoOrder;
    CmStack redoOrder;
    GActionProcessorBase* current;
};
