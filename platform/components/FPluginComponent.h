// The description of a class offered by a component module; instances come from the module's factory.
#pragma once

#include "platform/components/FComponentDescription.h"
#include "platform/components/FPluginFactoryInterface.h"

class FModule;

class FPluginComponent : public FComponentDescription
{
    CM_CLASS_UNREGISTERED(FPluginComponent, FComponentDescription)
public:
    // Fills the description from the class record; the module is not owned.
    FPluginComponent(FModule* module, const FClassInfo& info);
    ~FPluginComponent() {}

    // The wrapped instance (a CmDelegatingUnknown that counts in the module's use count).
    CmObject* createInstance(CmObject* context) override;
    // The raw instance (wrap false) or a CmDelegatingUnknown around it (wrap true); null on failure.
    virtual FInterface* createInstance(bool wrap);

    FModule* getModule() const { return module; }

private:
    FPluginComponent(const FPluginComponent&) = delete;

    FModule* module;
    CmCString classVendor;
};
