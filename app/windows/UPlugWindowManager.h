// The host object through which an outside component registers its window factories with the window
// manager: a component gets a new one from the host class registry by IPlugWindowManager's identifier.
// The interface comes first, so that the object's address is the interface's; the framework object
// with the reference count follows.
#pragma once

#include "app/windows/UPlugWindowInterfaces.h"
#include "core/CmObject.h"
#include "core/FUID.h"

class UPlugWindowFactory;

class UPlugWindowManager : public IPlugWindowManager, public CmObject
{
    CM_CLASS_UNREGISTERED(UPlugWindowManager, CmObject)
public:
    UPlugWindowManager() {}

    static const FUID iid;
    // The host class getter: a new object's interface (the caller has the initial reference).
    static FInterface* createHostInstance();
    // Registers the host class; start-up queues it.
    static void registerHostClass();

    // The host class identifier: the interface; everything else of CmObject.
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    uint32 CM_COMCALL addRef() override { return CmObject::addRef(); }
    uint32 CM_COMCALL release() override { return CmObject::release(); }

    tresult CM_COMCALL registerWindowFactory(IPlugWindowFactory* factory) override;
    tresult CM_COMCALL unregisterWindowFactory(IPlugWindowFactory* factory) override;

    // The first component factory registered with the ID, or null.
    static UPlugWindowFactory* findPlugFactory(const char* id);

private:
    UPlugWindowManager(const UPlugWindowManager& other) : IPlugWindowManager(), CmObject(other) {}
    UPlugWindowManager& operator=(const UPlugWindowManager&) = delete;
};
