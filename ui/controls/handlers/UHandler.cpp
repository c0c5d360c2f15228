/*
 * Routes handler calls either to one target or to a list of handlers asked in turn. The forwarder
 * counts no references itself: retain and releaseRef go to its target. Except for asObject, the
 * list's queries go through eachHandler; the function passed in stores the answer and says whether
 * it ends the walk. The list starts with one reference for its creator, and the releaseRef that
 * brings the count to 0 deletes it.
 */
#include "ui/controls/handlers/UHandler.h"

#include "core/CmHeldCopy.h"

// The target must stay the same between a retain and its releaseRef, since each goes to whatever
// target is set at that moment.
void UHandlerForwarder::retain()
{
    if (target)
        target->retain();
}

void UHandlerForwarder::releaseRef()
{
    if (target)
        target->releaseRef();
}

CmObject* UHandlerForwarder::asObject() { return target ? target->asObject() : nullptr; }

int32 UHandlerForwarder::handleMessage(FMessage& message) { return target ? target->handleMessage(message) : 0; }

CmObject* UHandlerForwarder::getObjectByName(const char* name)
{
    return target ? target->getObjectByName(name) : nullptr;
}

bool UHandlerForwarder::testCondition(const char* name) { return target && target->testCondition(name); }

UHandler* UHandlerForwarder::getSubHandler(const char* name) { return target ? target->getSubHandler(name) : nullptr; }

UView* UHandlerForwarder::createView(UIElement* element, UIDescription* description)
{
    return target ? target->createView(element, description) : nullptr;
}

UView* UHandlerForwarder::viewCreated(UView* view, UIElement* element)
{
    // Without a target the given view comes back, because here that view, not null, means that
    // nothing was replaced.
    return target ? target->viewCreated(view, element) : view;
}

void UHandlerForwarder::templateBuilt(UView* view, UIElement* element)
{
    if (target)
        target->templateBuilt(view, element);
}

UStateStore* UHandlerForwarder::getStateArchiver() { return target ? target->getStateArchiver() : nullptr; }

UHandlerList::UHandlerList(UHandler* first, bool owns) : refCount(1), ownsHandlers(owns)
{
    // Runs after ownsHandlers is set, because addHandler reads it to decide whether to retain.
    addHandler(first);
}

UHandlerList::~UHandlerList()
{
    // One release per entry: a handler added twice was retained twice.
    if (ownsHandlers)
        for (UHandler* handler : handlers)
            handler->releaseRef();
    handlers.clear();
}

void UHandlerList::addHandler(UHandler* handler)
{
    if (!handler)
        return;
    handlers.add(handler);
    if (ownsHandlers)
        handler->retain();
}

void UHandlerList::removeHandler(UHandler* handler)
{
    // remove tells whether an occurrence was taken out, so a reference is given back only for an
    // entry that was there.
    if (!handler || !handlers.remove(handler))
        return;
    if (ownsHandlers)
        handler->releaseRef();
}

void UHandlerList::releaseRef()
{
    if (--refCount <= 0)
        delete this;
}

// Each pass asks the handlers the list had when it began that it still has, each held while it is asked:
// a handler that takes itself or another out of the list leaves the others asked.
template <class F> bool UHandlerList::eachHandler(F ask)
{
    const CmStillListed<UHandler> listed(handlers);
    // Keeps the list's count above 0 during the loop, so a handler that gives back another
    // reference on the list does not delete it in the middle of the walk.
    UHandlerHold self(this);
    for (int32 i = 0; i < listed.count(); ++i) {
        UHandler* handler = listed.at(i);
        if (!listed.stands(handler))
            continue;
        // Taken even when the list does not own its handlers, so the handler's reference lasts
        // until its answer is in.
        UHandlerHold held(handler);
        if (ask(handler))
            return true;
    }
    return false;
}

CmObject* UHandlerList::asObject()
{
    // Only the first entry is asked, even if it has no object and a later one has.
    UHandler* first = handlers.at(0);
    return first ? first->asObject() : nullptr;
}

int32 UHandlerList::handleMessage(FMessage& message)
{
    int32 answer = 0;
    // Answers of 0, 2 and 1 in turn give 2, and the third handler is not asked. If every handler
    // answers 0, so does the list.
    eachHandler([&](UHandler* handler) { return (answer = handler->handleMessage(message)) != 0; });
    return answer;
}

CmObject* UHandlerList::getObjectByName(const char* name)
{
    CmObject* found = nullptr;
    eachHandler([&](UHandler* handler) { return (found = handler->getObjectByName(name)) != nullptr; });
    return found;
}

bool UHandlerList::testCondition(const char* name)
{
    return eachHandler([&](UHandler* handler) { return handler->testCondition(name); });
}

UHandler* UHandlerList::getSubHandler(const char* name)
{
    UHandler* found = nullptr;
    eachHandler([&](UHandler* handler) { return (found = handler->getSubHandler(name)) != nullptr; });
    return found;
}

UView* UHandlerList::createView(UIElement* element, UIDescription* description)
{
    UView* made = nullptr;
    eachHandler([&](UHandler* handler) { return (made = handler->createView(element, description)) != nullptr; });
    return made;
}

UView* UHandlerList::viewCreated(UView* view, UIElement* element)
{
    UView* answer = view;
    // Each handler is given the original view, so replacements do not chain. A null answer also
    // differs from a non-null view and ends the walk.
    eachHandler([&](UHandler* handler) { return (answer = handler->viewCreated(view, element)) != view; });
    return answer;
}

void UHandlerList::templateBuilt(UView* view, UIElement* element)
{
    eachHandler([&](UHandler* handler) {
        handler->templateBuilt(view, element);
        // False keeps the walk going to the last handler.
        return false;
    });
}

UStateStore* UHandlerList::getStateArchiver()
{
    UStateStore* store = nullptr;
    eachHandler([&](UHandler* handler) { return (store = handler->getStateArchiver()) != nullptr; });
    return store;
}
