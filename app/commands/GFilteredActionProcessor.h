// A view on another processor's history that sees, undoes and redoes only the actions its filter
// accepts, wherever they sit in the target's stacks. Everything else goes to the target; the target's
// change signals are passed on (except the one its own move caused).
//
// Main thread only.
#pragma once

#include "app/commands/GActionProcessorBase.h"

#include <functional>

class GActionProcessor;

class GFilteredActionProcessor : public GActionProcessorBase
{
    CM_CLASS(GFilteredActionProcessor, GActionProcessorBase)
public:
    typedef std::function<bool(GAction*)> Filter;

    GFilteredActionProcessor();
    // Holds the target and hears its signals; the filter is the processor's own.
    GFilteredActionProcessor(GActionProcessor* target, Filter filter);
    GFilteredActionProcessor(const GFilteredActionProcessor&) = delete;
    GFilteredActionProcessor& operator=(const GFilteredActionProcessor&) = delete;
    ~GFilteredActionProcessor();

    // The newest accepted action of the target's undo (redo) stack.
    GAction* getUndoAction() override;
    GAction* getRedoAction() override;
    void undo() override;
    void redo() override;
    void addAction(GAction* action) override;
    void setEnabled(bool enable, bool notify) override;
    void clear() override;
    bool removeActions(CmObject* executor) override;
    bool removeAction(GAction* action) override;
    GAction* findAction(GActionFilter& filter) override;
    GAction* findActionEntry(GActionFilter& filter) override;
    void beginGroup(bool begin) override;
    bool isGrouping() override;

    // The target's signals, passed on.
    void update(CmObject* subject, int32 changeCode) override;

    GActionProcessor* getTarget() const { return target; }

private:
    // The first action of the stack from the top that the filter accepts.
    GAction* firstAccepted(bool undoSide) const;
    // Moves the accepted action from one side of the target to the other, undoing or redoing it.
    void move(bool undoing);

    GActionProcessor* target; // counted
    Filter filter;
    bool skipNextSignal;
};
