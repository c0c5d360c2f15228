// Starts and stops the service components: the components of its categories (the first is "Service")
// are made through the component registry, initialised with their category's context (the host context
// unless one is given) and recorded while they run.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "core/FUID.h"

class CmArray;
class CmLinkedList;
class FComponentDescription;
class FComponentRegistry;
class FServiceInterface;

class FServiceCategory : public CmObject
{
    CM_CLASS_UNREGISTERED(FServiceCategory, CmObject)
public:
    FServiceCategory(const char* name, FInterface* context) : name(name), context(context) {}
    FServiceCategory(const FServiceCategory& other) : CmObject(other), name(other.name), context(other.context) {}

    CmCString name;
    FInterface* context;
};

// A started service: its interface and instance (one reference each) and its class identifier. Its
// destruction terminates the service when the interface is still held.
class FRunningService : public CmObject
{
    CM_CLASS_UNREGISTERED(FRunningService, CmObject)
public:
    FRunningService(FServiceInterface* service, CmObject* instance, const FUID& cid)
        : service(service), instance(instance), cid(cid)
    {
    }
    ~FRunningService();

    FServiceInterface* service;
    CmObject* instance;
    FUID cid;

private:
    FRunningService(const FRunningService&) = delete;
};

class FServiceManager : public CmObject
{
    CM_CLASS_UNREGISTERED(FServiceManager, CmObject)
public:
    // The components come from the registry (null: the process-wide one).
    explicit FServiceManager(FComponentRegistry* source = nullptr);
    ~FServiceManager();

    // A category of that name gets the context when one is given; a new one is appended with the context
    // or the host context.
    bool addCategory(const char* name, FInterface* context);
    // Makes, asks and initialises one service; false (nothing kept) when any step fails. A service that
    // faults in any step is marked unavailable, and its flag is saved.
    bool startService(FComponentDescription* description, FInterface* context);
    // Every available component of every category; one that fails is marked unavailable.
    void startAllServices();
    // False when a service of the identifier runs already or none of its categories starts it.
    bool startServiceById(const FUID& cid);
    // False when none runs or its terminate refuses or faults (it then keeps running).
    bool stopService(const FUID& cid);
    bool stopAllServices();
    FServiceInterface* getService(const FUID& cid) const;
    // Appends the description of every component of every category (not owned by the list).
    void collectServices(CmLinkedList& list) const;
    void saveAvailableFlags(const char* category) const;
    void saveAllAvailableFlags() const;

    int32 countRunning() const;
    FComponentRegistry* getRegistry() const { return registry; }

private:
    FServiceManager(const FServiceManager&) = delete;
    FRunningService* findRunning(const FUID& cid) const;
    bool launchService(FComponentDescription* description, FInterface* context);

    FComponentRegistry* registry;
    CmArray* categories;
    CmArray* running;
};

// The process-wide service manager, made on the first call.
FServiceManager* getServiceManager();
