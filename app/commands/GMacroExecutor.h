// An executor made of member executors: carried out in order, taken back in reverse. A member that fails
// takes back the members carried out before it and leaves the macro empty and failed; members that need
// no undo are dropped after execution.
//
// Main thread only.
#pragma once

#include "app/commands/GExecutor.h"
#include "core/containers/CmDLinkedList.h"

class GMacroExecutor : public GExecutor
{
    CM_CLASS(GMacroExecutor, GExecutor)
public:
    // Empty, flags kUndoable | 1.
    GMacroExecutor();
    // For an action whose executor is carried out: that executor becomes the first member and this one
    // takes its place as the action's executor. Otherwise empty in state 0.
    explicit GMacroExecutor(GAction* action);
    GMacroExecutor(const GMacroExecutor&) = delete;
    GMacroExecutor& operator=(const GMacroExecutor&) = delete;
    ~GMacroExecutor();

    // The describing members' texts joined by ", " (ten at most, then "...").
    bool getDescription(CmCString& text) override;
    bool isOfType(const char* className) override;
    void execute() override;
    void undo() override;
    void redo() override;
    // Pairwise over the members: same count, same classes, each pair united.
    bool unite(GExecutor* later) override;
    // Its own state and every member's.
    void setState(int16 value) override;

    // Appends; the list takes over the caller's reference.
    void addExecutor(GExecutor* executor);
    // While this macro is carried out: runs the executor at once (state 1) and keeps it as a member when it
    // is undoable. Takes over the caller's reference (true) or leaves it (false, not carried out).
    bool executeMember(GExecutor* executor);
    // Searches the members and, recursively, the macro executors among them.
    bool removeMember(GExecutor* executor);
    bool containsMember(GExecutor* executor) const;
    int32 getMemberCount() const { return members.getCount(); }
    GExecutor* getMemberAt(int32 index) const { return static_cast<GExecutor*>(members.at(index)); }

private:
    CmDLinkedList members; // owning
};
