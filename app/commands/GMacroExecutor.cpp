/*
 * Runs a group of executors as one unit and keeps them in a list that owns them. Members are added
 * with addExecutor before execute runs them, or go through executeMember once the state is kDone.
 * Both ways drop a member that is not undoable after it ran, so undo can walk the list backwards
 * and redo forwards. The loops go over a copied vector of pointers, so that a change to the list
 * does not upset the walk.
 */
#include "app/commands/GMacroExecutor.h"

#include "app/commands/GAction.h"
#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/containers/CmIterator.h"

#include <memory>
#include <vector>

CM_REGISTER_CLASS(GMacroExecutor, 1);

namespace {

// The members in order, as they are now.
std::vector<GExecutor*> membersOf(const CmDLinkedList& list)
{
    std::vector<GExecutor*> members;
    std::unique_ptr<CmIterator> it(list.newIterator());
    for (; !it->done(); it->next())
        members.push_back(static_cast<GExecutor*>(it->current()));
    return members;
}

const int kMaxDescribed = 10;

} // namespace

GMacroExecutor::GMacroExecutor()
{
    flags = kUndoable | 1;
    members.setOwnership(CmContainer::kOwnsElements);
}

GMacroExecutor::GMacroExecutor(GAction* action) : GMacroExecutor()
{
    GExecutor* first = action ? cmCast<GExecutor>(action->getObject("Executor")) : nullptr;
    if (!first || first->getState() != kDone) {
        state = kNotDone;
        return;
    }
    state = kDone;
    // Only the kUndoable bit follows the first member: a macro around an executor that cannot be
    // undone must not offer undo itself.
    flags = int16((flags & ~kUndoable) | (first->getFlags() & kUndoable));
    // The list takes over a reference on append, so one is added for it here, separate from the
    // action's own.
    first->incRef();
    members.append(first);
    incRef();
    action->setObject("Executor", this, true);
    action->setExecutor(this);
}

GMacroExecutor::~GMacroExecutor() { members.removeAll(); }

bool GMacroExecutor::getDescription(CmCString& text)
{
    bool described = false;
    int count = 0;
    CmCString joined;
    for (GExecutor* member : membersOf(members)) {
        CmCString part;
        if (!member->getDescription(part))
            continue;
        // Tested only after a member has described itself, so silent members use up no place. With
        // twelve describing members the eleventh adds "..." straight after the tenth text and ends
        // the loop; with exactly ten no dots appear.
        if (count == kMaxDescribed) {
            joined.append("...");
            break;
        }
        if (count > 0)
            joined.append(", ");
        joined.append(part);
        ++count;
        described = true;
    }
    if (described)
        text = joined;
    return described;
}

bool GMacroExecutor::isOfType(const char* className)
{
    if (isTypeOf(className))
        return true;
    for (GExecutor* member : membersOf(members))
        if (member->isOfType(className))
            return true;
    return false;
}

void GMacroExecutor::execute()
{
    // A member's execute may release this macro; the reference keeps it alive until the loop is
    // finished.
    CmRef<GMacroExecutor> self(this);
    std::vector<GExecutor*> order = membersOf(members);
    std::vector<GExecutor*> done;
    for (GExecutor* member : order) {
        CmRef<GExecutor> held(member);
        member->execute();
        member->setState(kDone);
        if (member->hasFailed()) {
            // The failing member is not in done and is not undone. If the third of three undoable
            // members fails, the second is undone, then the first, and removeAll lets go of all
            // three.
            for (auto back = done.rbegin(); back != done.rend(); ++back) {
                (*back)->undo();
                (*back)->setState(kUndone);
            }
            flags = int16((flags & ~kUndoable) | kFailed);
            members.removeAll();
            return;
        }
        if (member->isUndoable())
            done.push_back(member);
        else
            members.removeObject(member);
    }
    // A macro left without members, or empty from the start, has nothing to take back and gives up
    // kUndoable.
    if (members.isEmpty())
        flags = int16(flags & ~kUndoable);
}

void GMacroExecutor::undo()
{
    std::vector<GExecutor*> order = membersOf(members);
    for (auto member = order.rbegin(); member != order.rend(); ++member) {
        (*member)->undo();
        (*member)->setState(kUndone);
    }
}

void GMacroExecutor::redo()
{
    for (GExecutor* member : membersOf(members)) {
        member->redo();
        member->setState(kDone);
    }
}

bool GMacroExecutor::unite(GExecutor* later)
{
    GMacroExecutor* other = cmCast<GMacroExecutor>(later);
    if (!other || other->members.getCount() != members.getCount())
        return false;
    std::vector<GExecutor*> mine = membersOf(members);
    std::vector<GExecutor*> theirs = membersOf(other->members);
    for (size_t i = 0; i < mine.size(); ++i)
        if (!mine[i]->isClass(theirs[i]->getClassName()) || !mine[i]->unite(theirs[i]))
            return false;
    return true;
}

void GMacroExecutor::setState(int16 value)
{
    state = value;
    for (GExecutor* member : membersOf(members))
        member->setState(value);
}

void GMacroExecutor::addExecutor(GExecutor* executor)
{
    if (executor)
        members.append(executor);
}

bool GMacroExecutor::executeMember(GExecutor* executor)
{
    if (!executor || state != kDone)
        return false;
    executor->execute();
    executor->setState(kDone);
    // The caller's reference passes to the list, or is released when the member is not kept, so
    // after true the caller may use the executor only through another reference.
    if (executor->isUndoable())
        members.append(executor);
    else
        executor->decRef();
    return true;
}

bool GMacroExecutor::removeMember(GExecutor* executor)
{
    for (GExecutor* member : membersOf(members)) {
        if (member == executor)
            return members.removeObject(member);
        if (GMacroExecutor* inner = cmCast<GMacroExecutor>(member))
            if (inner->removeMember(executor))
                return true;
    }
    return false;
}

bool GMacroExecutor::containsMember(GExecutor* executor) const
{
    for (GExecutor* member : membersOf(members)) {
        if (member == executor)
            return true;
        if (GMacroExecutor* inner = cmCast<GMacroExecutor>(member))
            if (inner->containsMember(executor))
                return true;
    }
    return false;
}
