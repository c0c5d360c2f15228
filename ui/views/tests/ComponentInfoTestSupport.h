// Components for the tests of the component lists and the component information table: a registry of
// their own that never scans by itself, the stand-in module "StandinTools" of the folder "Components"
// beside the test program, and built-in services whose start and stop the tests decide.
#pragma once

#include "core/CmRef.h"
#include "persistence/settings/FDefaultPool.h"
#include "platform/components/FComponentRegistry.h"
#include "platform/components/FServiceInterface.h"
#include "platform/files/FFolderLocations.h"
#include "platform/files/FNPath.h"
#include "standins/components/StandinComponents.h"

#include <string>

namespace componentinfo_test {

inline std::string programFolder()
{
    CmCString program;
    FFolderLocations::getFolder(FFolderLocations::kProgramFolder, program);
    return program.getText();
}

inline std::string componentsFolder() { return programFolder() + "\\Components"; }

inline CmRef<FNPath> modulePath(const char* relative)
{
    return cmNew<FNPath>((componentsFolder() + "\\" + relative).c_str(), FPath::kFile);
}

// Holds what the test adds and nothing else: the scan beside the program counts as done.
class OwnRegistry : public FComponentRegistry
{
public:
    OwnRegistry() { scanned = true; }
};

// What the built-in services do when the manager starts or stops them.
struct ServiceControl
{
    bool refuseTerminate = false;
    int32 alive = 0;
};

inline ServiceControl& control()
{
    static ServiceControl shared;
    return shared;
}

// A built-in service: "Failing" cannot be initialised; every other one can, and stops unless the control
// refuses.
class TestService : public CmObject, public FServiceInterface
{
    CM_CLASS_UNREGISTERED(TestService, CmObject)
public:
    explicit TestService(bool failing) : failing(failing) { ++control().alive; }
    ~TestService() { --control().alive; }

    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override
    {
        CM_QUERY_INTERFACE(iid, obj, FServiceInterface, this)
        return CmObject::queryInterface(iid, obj);
    }
    uint32 CM_COMCALL addRef() override { return CmObject::addRef(); }
    uint32 CM_COMCALL release() override { return CmObject::release(); }
    tresult CM_COMCALL initialize(FInterface*) override { return failing ? kResultFailed : kResultOk; }
    tresult CM_COMCALL terminate() override { return control().refuseTerminate ? kResultFailed : kResultOk; }

private:
    TestService(const TestService&) = delete;
    bool failing;
};

// A built-in service description with links and a version of its own.
class TestServiceDescription : public FComponentDescription
{
    CM_CLASS_UNREGISTERED(TestServiceDescription, FComponentDescription)
public:
    TestServiceDescription(const char* name, const FUID& cid, const char* url, const char* email, const char* versionText)
        : FComponentDescription("Info Test", name, 1, &make, &cid), url(url), email(email)
    {
        version = versionText;
    }
    CmCString getVendor() const override { return "Info Maker"; }
    CmCString getUrl() const override { return url; }
    CmCString getEmail() const override { return email; }

private:
    static CmObject* make(CmObject*, FComponentDescription* description)
    {
        return new TestService(description->getName().compare("Failing") == 0);
    }
    CmCString url;
    CmCString email;
};

// The registry of the run: the stand-in tools module (two services in "Service") and the built-in
// services "Failing" and "Steady" in "Info Test". It lives to exit with its descriptions.
inline FComponentRegistry& registry()
{
    static FComponentRegistry* run = nullptr;
    if (!run) {
        FDefaultPool::instance()->removeDefaults(FComponentRegistry::availableGroup("Service").getText(), 0);
        FDefaultPool::instance()->removeDefaults(FComponentRegistry::availableGroup("Info Test").getText(), 0);
        run = new OwnRegistry();
        run->addModuleFile(modulePath("StandinTools.dll"));
        run->registerComponent(new TestServiceDescription("Steady", FUID(0x1F0A0001, 0x2B3C4D5E, 0x6F708192, 0xA3B4C5D6),
                                                          "http://steady.invalid/home", "mailto:steady@info.invalid", "2.0"));
        run->registerComponent(new TestServiceDescription("Failing", FUID(0x1F0A0002, 0x2B3C4D5E, 0x6F708192, 0xA3B4C5D6),
                                                          "file:///C:/Windows/system32/calc.exe", "nobody", ""));
    }
    return *run;
}

} // namespace componentinfo_test
