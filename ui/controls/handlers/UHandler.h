// The interface through which views, the UI description builder and components reach the controller
// behind a window, dialog or panel: named objects (values), named sub-controllers, named conditions,
// custom views and named messages. Not a CmObject: no record, name or reference count of its own.
// The forwarder passes every operation to one other handler; the handler list asks several in turn.
#pragma once

#include "core/CmListed.h"
#include "core/CmTypes.h"

class CmObject;
class FAttributes;
class FMessage;
class UIDescription;
class UIElement;
class UView;

// Writes a controller's state into the attributes its window stores, and reads it back from them.
class UStateStore
{
public:
    virtual bool storeState(FAttributes& attributes) = 0;
    virtual bool restoreState(FAttributes& attributes) = 0;

protected:
    ~UStateStore() {}
};

class UHandler
{
public:
    virtual ~UHandler() {}
    // Adds or gives back a reference on the object behind the handler; nothing here.
    virtual void retain() {}
    virtual void releaseRef() {}
    // The object behind the handler; null here.
    virtual CmObject* asObject() { return nullptr; }
    // 0: not handled.
    virtual int32 handleMessage(FMessage&) { return 0; }
    // The object (as a rule a value) known under the name; null when none.
    virtual CmObject* getObjectByName(const char* name) = 0;
    virtual bool testCondition(const char*) { return false; }
    virtual UHandler* getSubHandler(const char*) { return nullptr; }
    // A view for an element of a custom kind; null lets the builder make it.
    virtual UView* createView(UIElement*, UIDescription*) { return nullptr; }
    // The view that takes the place of the one built for the element.
    virtual UView* viewCreated(UView* view, UIElement*) { return view; }
    // Every view that the skin builder made from a template, with the template's element; nothing here.
    virtual void templateBuilt(UView*, UIElement*) {}
    // What keeps the controller's state with its window's attributes; null: the controller keeps none.
    virtual UStateStore* getStateArchiver() { return nullptr; }
};

// Holds a handler (one retain) for a scope: a walk that asks a handler keeps it while it is asked.
class UHandlerHold
{
public:
    explicit UHandlerHold(UHandler* handler) : held(handler)
    {
        if (held)
            held->retain();
    }
    ~UHandlerHold()
    {
        if (held)
            held->releaseRef();
    }
    UHandlerHold(const UHandlerHold&) = delete;
    UHandlerHold& operator=(const UHandlerHold&) = delete;

private:
    UHandler* held;
};

// Passes every operation to its target (not reference-counted); the defaults without one.
class UHandlerForwarder : public UHandler
{
public:
    explicit UHandlerForwarder(UHandler* target = nullptr) : target(target) {}
    ~UHandlerForwarder() {}

    void setTarget(UHandler* handler) { target = handler; }
    UHandler* getTarget() const { return target; }

    void retain() override;
    void releaseRef() override;
    CmObject* asObject() override;
    int32 handleMessage(FMessage& message) override;
    CmObject* getObjectByName(const char* name) override;
    bool testCondition(const char* name) override;
    UHandler* getSubHandler(const char* name) override;
    UView* createView(UIElement* element, UIDescription* description) override;
    UView* viewCreated(UView* view, UIElement* element) override;
    void templateBuilt(UView* view, UIElement* element) override;
    UStateStore* getStateArchiver() override;

private:
    UHandler* target;
};

// A reference-counted list of handlers asked in the order they were added; an owning list holds one
// reference (retain) per entry.
class UHandlerList : public UHandler
{
public:
    explicit UHandlerList(UHandler* first = nullptr, bool ownsHandlers = false);
    ~UHandlerList();

    // Null does nothing; the same handler may stand more than once.
    void addHandler(UHandler* handler);
    // One occurrence; nothing when absent.
    void removeHandler(UHandler* handler);
    int32 countHandlers() const { return handlers.count(); }

    // The list's own count; the list destroys itself at 0.
    void retain() override { ++refCount; }
    void releaseRef() override;
    CmObject* asObject() override;
    // The first answer other than 0.
    int32 handleMessage(FMessage& message) override;
    CmObject* getObjectByName(const char* name) override;
    bool testCondition(const char* name) override;
    UHandler* getSubHandler(const char* name) override;
    UView* createView(UIElement* element, UIDescription* description) override;
    // The first answer that differs from the view given.
    UView* viewCreated(UView* view, UIElement* element) override;
    // Every handler is told.
    void templateBuilt(UView* view, UIElement* element) override;
    // The first handler's that has one.
    UStateStore* getStateArchiver() override;

    int32 getRefCount() const { return refCount; }

private:
    UHandlerList(const UHandlerList&) = delete;
    UHandlerList& operator=(const UHandlerList&) = delete;
    // Asks each handler in turn until ask answers true; answers whether one did.
    template <class F> bool eachHandler(F ask);

    int32 refCount;
    bool ownsHandlers;
    CmListed<UHandler> handlers;
};
