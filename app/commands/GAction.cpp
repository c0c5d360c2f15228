/*
 * Implements a command as a tree: each action passes execute, undo and redo to its sub-actions
 * first and then tells its own executor by message. execute() also prunes the tree, so a later
 * undo() or redo() meets only sub-actions that reported themselves undoable. Searching, counting,
 * removing and describing walk the same tree recursively. The tree owns its sub-actions, while
 * executors are plain pointers that must outlive their use here.
 */
#include "app/commands/GAction.h"

#include "app/commands/GCommandManager.h"
#include "core/CmClassRecord.h"
#include "core/CmString.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "core/containers/CmContainer.h"
#include "persistence/attributes/FAttributeValue.h"

#include <vector>

CM_REGISTER_CLASS(GAction, 1);

namespace {

inline GAction* actionAt(CmLinkedListIterator& it) { return static_cast<GAction*>(it.current()); }

} // namespace

// An owning list gives up its reference when an element is removed, so the removals below may
// destroy the sub-action.
GAction::GAction() : undoable(false), executor(nullptr) { subActions.setOwnership(CmContainer::kOwnsElements); }

GAction::GAction(const char* category, const char* name)
    : undoable(false), executor(nullptr), category(category ? category : ""), name(name ? name : "")
{
    subActions.setOwnership(CmContainer::kOwnsElements);
}

// The copy starts as a single action that is not undoable and has no executor, whatever the source
// has been through.
GAction::GAction(const GAction& other)
    : CmObject(other), undoable(false), executor(nullptr), description(other.description), category(other.category),
      name(other.name), attributes(other.attributes)
{
    subActions.setOwnership(CmContainer::kOwnsElements);
}

GAction::~GAction() { subActions.removeAll(); }

void GAction::addSubAction(GAction* action)
{
    if (action)
        subActions.append(action);
}

int64 GAction::getInt(const char* attribute) const
{
    int64 value = 0;
    return attributes.getInt(attribute, value) ? value : 0;
}

void GAction::setInt(const char* attribute, int64 value) { attributes.setInt(attribute, value); }

double GAction::getFloat(const char* attribute) const
{
    double value = 0.0;
    return attributes.getFloat(attribute, value) ? value : 0.0;
}

void GAction::setFloat(const char* attribute, double value) { attributes.setFloat(attribute, value); }

const char* GAction::getString(const char* attribute) const
{
    FStringIDAttribute* entry = attributes.find(attribute);
    return entry ? entry->getString() : nullptr;
}

void GAction::setObject(const char* attribute, CmObject* object, bool owned)
{
    attributes.setObject(attribute, object, owned ? 1 : 0);
}

CmObject* GAction::getObject(const char* attribute) const { return attributes.getObject(attribute, "CmObject"); }

void GAction::setPointer(const char* attribute, void* pointer) { attributes.setPointer(attribute, pointer); }

void* GAction::getPointer(const char* attribute) const
{
    FStringIDAttribute* entry = attributes.find(attribute);
    return entry ? entry->getPointer() : nullptr;
}

void GAction::removeAttribute(const char* attribute) { attributes.remove(attribute); }

void GAction::clearAttributes() { attributes.removeAll(); }

GAction* GAction::duplicate() const { return new GAction(*this); }

int32 GAction::tellExecutor(const char* messageName, CmString* text)
{
    if (!executor)
        return 0;
    FMessage message(messageName);
    // Passed without ownership, since the message lives only for this call and must not release
    // the action or the text when it goes.
    message.setObject("Action", this, false);
    if (text)
        message.setObject("String", text, false);
    return executor->handleMessage(message);
}

bool GAction::execute()
{
    // Collected first and removed after the loop, because removing an element would disturb the
    // iterator standing on it. With sub-actions A, B and C of which B stays not undoable, A and C
    // remain for undo().
    std::vector<GAction*> spent;
    for (CmLinkedListIterator it(&subActions); !it.done(); it.next()) {
        GAction* sub = actionAt(it);
        sub->execute();
        if (!sub->isUndoable())
            spent.push_back(sub);
    }
    for (GAction* sub : spent)
        subActions.removeObject(sub);
    tellExecutor("Execute");
    // Sets the flag but never clears it: an executor may have marked the action undoable during
    // "Execute" even though no sub-actions are left.
    if (!subActions.isEmpty())
        undoable = true;
    return true;
}

bool GAction::undo()
{
    // The iterator is only used forwards, so the order is copied and walked from the back. After A
    // and then C were executed, C is undone before A, as C may build on A's change.
    std::vector<GAction*> order;
    for (CmLinkedListIterator it(&subActions); !it.done(); it.next())
        order.push_back(actionAt(it));
    for (auto sub = order.rbegin(); sub != order.rend(); ++sub)
        (*sub)->undo();
    tellExecutor("Undo");
    return true;
}

bool GAction::redo()
{
    for (CmLinkedListIterator it(&subActions); !it.done(); it.next())
        actionAt(it)->redo();
    tellExecutor("Redo");
    return true;
}

bool GAction::hasExecutor() const
{
    if (executor)
        return true;
    for (CmLinkedListIterator it(&subActions); !it.done(); it.next())
        if (actionAt(it)->hasExecutor())
            return true;
    return false;
}

// Compares identity only. A null object therefore matches any action in the subtree that has no
// executor.
bool GAction::usesExecutor(const CmObject* object) const
{
    if (executor == object)
        return true;
    for (CmLinkedListIterator it(&subActions); !it.done(); it.next())
        if (actionAt(it)->usesExecutor(object))
            return true;
    return false;
}

bool GAction::removeSubAction(GAction* action)
{
    if (subActions.isEmpty() || !action)
        return false;
    // A direct child is removed without pruning; the parent action is left for the caller one
    // level up to judge.
    if (subActions.containsIdentical(action))
        return subActions.removeObject(action);
    for (CmLinkedListIterator it(&subActions); !it.done(); it.next()) {
        GAction* sub = actionAt(it);
        if (sub->removeSubAction(action)) {
            // Pruning works upwards as the recursion returns. If a group without an executor held
            // only the removed action, the group goes too, and then its own parent is tested the
            // same way. Returning straight afterwards keeps the iterator from being used on the
            // changed list.
            if (!sub->hasExecutor())
                subActions.removeObject(sub);
            return true;
        }
    }
    return false;
}

bool GAction::collectSubActions(CmContainer& out) const
{
    for (CmLinkedListIterator it(&subActions); !it.done(); it.next()) {
        GAction* sub = actionAt(it);
        // No reference is taken for the container, so it should not be one that releases its
        // elements.
        out.add(sub);
        sub->collectSubActions(out);
    }
    return true;
}

// With two sub-actions, one of which has three of its own, the count is 2, or 5 when deep.
int32 GAction::countSubActions(bool deep) const
{
    int32 count = subActions.getCount();
    if (deep)
        for (CmLinkedListIterator it(&subActions); !it.done(); it.next())
            count += actionAt(it)->countSubActions(true);
    return count;
}

GAction* GAction::findSubAction(GActionFilter& filter) const
{
    for (CmLinkedListIterator it(&subActions); !it.done(); it.next()) {
        GAction* sub = actionAt(it);
        // Testing the sub-action before its descendants gives the pre-order; this action itself is
        // never offered to the filter.
        if (filter.matches(sub))
            return sub;
        if (GAction* found = sub->findSubAction(filter))
            return found;
    }
    return nullptr;
}

bool GAction::queryDescription(CmString& text)
{
    bool described = tellExecutor("Get Action Description", &text) == 1;
    // Goes on after a positive answer, because each sub-action may add its own part to the text.
    for (CmLinkedListIterator it(&subActions); !it.done(); it.next())
        if (actionAt(it)->queryDescription(text))
            described = true;
    return described;
}

int32 GAction::dispatch(const char* messageName)
{
    FMessage message(messageName);
    message.setObject("Action", this, false);
    return dispatchCommandMessage(message);
}

int32 GAction::interpret()
{
    if (FMessenger* messenger = FMessenger::instance()) {
        // suspendDelivery() returns the previous state, so switching it on and putting the old
        // value back serves as a query and leaves the messenger as it was.
        bool wasSuspended = messenger->suspendDelivery(true);
        messenger->suspendDelivery(wasSuspended);
        if (wasSuspended)
            return -1;
    }
    return dispatch("Interpret");
}

// Both a refusal (0) and a failure (below 0) read as false. Unlike interpret(), this asks even
// while delivery is suspended.
bool GAction::canInterpret() { return dispatch("CanInterpret") > 0; }
