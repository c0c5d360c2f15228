// The host class registry: the process-wide table through which an outside component obtains a host
// object by a 16-byte identifier. Classes queue their registrations with static FHostClassRegistrar
// objects; the queue runs once (runHostClassRegistrations, when the application object is built), and
// from then on hostCreateInstance answers.
#pragma once

#include "core/CmObject.h"
#include "core/FUID.h"

// Answers an interface pointer for a component (a new object or a singleton's interface), or null.
typedef FInterface* (*FHostClassGetter)();
// Makes one or more registrations.
typedef void (*FHostClassRegistration)();
// Wraps a framework object into the interface a component receives for it (a new reference), or null.
typedef FInterface* (*FHostWrapperFunction)(CmObject* object);

class FHostClassEntry : public CmObject
{
    CM_CLASS_UNREGISTERED(FHostClassEntry, CmObject)
public:
    FHostClassEntry(const void* iid16, FHostClassGetter getter) : identifier(iid16), getter(getter) {}
    FHostClassEntry(const FHostClassEntry& other)
        : CmObject(other), identifier(other.identifier), getter(other.getter)
    {
    }

    // Equal identifiers (all 16 bytes).
    bool isEqual(const CmObject* other) const override;
    bool matches(const void* iid16) const { return FUID::equal(identifier.bytes(), iid16); }

    const FUID& getIdentifier() const { return identifier; }
    FHostClassGetter getGetter() const { return getter; }

private:
    FUID identifier;
    FHostClassGetter getter;
};

// A wrapper for the objects of one framework class (and of its subclasses without a nearer wrapper).
class FWrapperEntry : public CmObject
{
    CM_CLASS_UNREGISTERED(FWrapperEntry, CmObject)
public:
    // The class name is not copied: it names a class for the life of the process.
    FWrapperEntry(const char* className, FHostWrapperFunction wrapper) : className(className), wrapper(wrapper) {}
    FWrapperEntry(const FWrapperEntry& other) : CmObject(other), className(other.className), wrapper(other.wrapper)
    {
    }

    const char* getWrappedClassName() const { return className; }
    FHostWrapperFunction getWrapper() const { return wrapper; }

private:
    const char* className;
    FHostWrapperFunction wrapper;
};

// Appends an entry; an identifier registered twice is found by its first entry.
bool registerHostClass(const void* iid16, FHostClassGetter getter);
// The getter's answer for the first entry of the identifier; null when there is none.
FInterface* getHostClassInstance(const void* iid16);
// The create-instance offered to components: 0 with the instance, 1 (and null) when nothing was found.
int32 hostCreateInstance(const void* iid16, void** obj);

// Appends a wrapper entry for the class of that name.
bool registerHostWrapper(const char* className, FHostWrapperFunction wrapper);
// The object wrapped by the first wrapper registered for its own class, else for the nearest parent class
// that has one (by exact class name); null when none applies.
FInterface* createHostWrapper(CmObject* object);

// Queues a registration function; static objects of this class fill the queue before the entry runs.
class FHostClassRegistrar
{
public:
    explicit FHostClassRegistrar(FHostClassRegistration registration);
};

// Calls every queued function once, in queue order, then deletes the queue.
void runHostClassRegistrations();
// Deletes the queue when it still exists.
void disposeHostClassRegistrars();
