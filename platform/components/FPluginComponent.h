// The description of a class offered by a component module; instances come from the module's factory.
#pragma once

#include "platform/components/FComponentDescription.h"
#include "platform/components/FPluginFactoryInterface.h"

class FModule;

class FPluginComponent : public FComponentDescription
{
    CM_CLASS_UNREGISTERED(FPluginComponent, FComponentDescription)
public:
    // Fills the description from the class record; the module is not owned. A path text names the class's
    // own file (else the module's file serves).
    FPluginComponent(FModule* module, const FClassInfo& info, const char* pathText = nullptr);
    // Shares the module; the copy owns a path copy of its own.
    FPluginComponent(const FPluginComponent& other);
    ~FPluginComponent();

    // The class vendor, else the module's; URL and e-mail are the module's unless the class has a vendor.
    CmCString getVendor() const override;
    CmCString getUrl() const override;
    CmCString getEmail() const override;
    CmCString getModuleName() const override;
    const FNPath* getModulePath() const override;

    // A new instance for the registry: the first host object an applying adapter makes of the wrapped
    // instance, else (no adapter applies) the wrapper itself; null on failure.
    CmObject* createInstance(CmObject* context) override;
    // The raw instance (wrap false) or a CmDelegatingUnknown around it (wrap true); null on failure.
    virtual FInterface* createInstance(bool wrap);

    FModule* getModule() const { return module; }
    const CmCString& getClassVendor() const { return classVendor; }

private:
    FModule* module;
    FNPath* path;
    CmCString classVendor;
};
