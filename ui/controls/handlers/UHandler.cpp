#include "ui/controls/handlers/UHandler.h"

#include <memory>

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
    addHandler(first);
}

UHandlerList::~UHandlerList()
{
    if (ownsHandlers) {
        std::unique_ptr<CmTIterator<UHandler*>> it(handlers.createIterator());
        while (!it->done())
            if (UHandler* handler = *it->next())
                handler->releaseRef();
    }
    handlers.removeAll();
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

// Each pass walks the list with an iterator of its own, released on every way out.
#define UHANDLERLIST_EACH(handler)                                                                           \
    std::unique_ptr<CmTIterator<UHandler*>> it(handlers.createIterator());                                      \
    while (!it->done())                                                                                      \
        if (UHandler* handler = *it->next())

CmObject* UHandlerList::asObject()
{
    UHandler** first = handlers.at(0);
    return (first && *first) ? (*first)->asObject() : nullptr;
}

int32 UHandlerList::handleMessage(FMessage& message)
{
    UHANDLERLIST_EACH(handler)
    {
        if (const int32 answer = handler->handleMessage(message))
            return answer;
    }
    return 0;
}

CmObject* UHandlerList::getObjectByName(const char* name)
{
    UHANDLERLIST_EACH(handler)
    {
        if (CmObject* found = handler->getObjectByName(name))
            return found;
    }
    return nullptr;
}

bool UHandlerList::testCondition(const char* name)
{
    UHANDLERLIST_EACH(handler)
    {
        if (handler->testCondition(name))
            return true;
    }
    return false;
}

UHandler* UHandlerList::getSubHandler(const char* name)
{
    UHANDLERLIST_EACH(handler)
    {
        if (UHandler* found = handler->getSubHandler(name))
            return found;
    }
    return nullptr;
}

UView* UHandlerList::createView(UIElement* element, UIDescription* description)
{
    UHANDLERLIST_EACH(handler)
    {
        if (UView* made = handler->createView(element, description))
            return made;
    }
    return nullptr;
}

UView* UHandlerList::viewCreated(UView* view, UIElement* element)
{
    UHANDLERLIST_EACH(handler)
    {
        UView* answer = handler->viewCreated(view, element);
        if (answer != view)
            return answer;
    }
    return view;
}

void UHandlerList::templateBuilt(UView* view, UIElement* element)
{
    UHANDLERLIST_EACH(handler) { handler->templateBuilt(view, element); }
}

UStateStore* UHandlerList::getStateArchiver()
{
    UHANDLERLIST_EACH(handler)
    {
        if (UStateStore* store = handler->getStateArchiver())
            return store;
    }
    return nullptr;
}

#undef UHANDLERLIST_EACH
