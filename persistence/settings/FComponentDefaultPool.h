// A private settings pool for one component: made anew for every request through the host class
// registry, it loads settings files of the component's own, offers their groups through FDefaultsInterface
// and saves them back through FDefaultsFileInterface. Unlike the process-wide pool it counts references
// through every entry point; the last release destroys it with its groups.
#pragma once

#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaultsFileInterface.h"

class FComponentDefaultPool : public FDefaultPool, public FDefaultsFileInterface
{
    CM_CLASS_UNREGISTERED(FComponentDefaultPool, FDefaultPool)
public:
    FComponentDefaultPool() {}
    FComponentDefaultPool(const FComponentDefaultPool& other) : FDefaultPool(other), FDefaultsFileInterface() {}
    ~FComponentDefaultPool() {}

    // FDefaultsFileInterface for its identifier, otherwise as the settings pool.
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    uint32 CM_COMCALL addRef() override { return uint32(incRef()); }
    uint32 CM_COMCALL release() override { return uint32(decRef()); }

    using FDefaultPool::load;
    using FDefaultPool::save;
    // The settings file of that name and root object into the pool, and back. Neither looks at whether the
    // pool was restored, runs callbacks or hands out auto-save state.
    [[nodiscard]] bool CM_COMCALL load(const char* fileName, const char* rootName) override;
    [[nodiscard]] bool CM_COMCALL save(const char* fileName, const char* rootName) override;

    // The getters of the host class registry: the process-wide pool's interface, and a new component
    // pool's file interface (the requester holds its one reference).
    static FInterface* getProcessPoolInterface();
    static FInterface* createHostInstance();
};
