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

// Appends an entry; an identifier registered twice is found by its first entry.
bool registerHostClass(const void* iid16, FHostClassGetter getter);
// The getter's answer for the first entry of the identifier; null when there is none.
FInterface* getHostClassInstance(const void* iid16);
// The create-instance offered to components: 0 with the instance, 1 (and null) when nothing was found.
int32 hostCreateInstance(const void* iid16, void** obj);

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
