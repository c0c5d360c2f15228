#include "core/containers/CmLinkedList.h"
#include "platform/components/FHostContext.h"
#include "platform/components/FServiceInterface.h"
#include "platform/components/FServiceManager.h"
#include "platform/crashlog/tests/FTestFaults.h"
#include "platform/tests/ModuleFaultSupport.h"
#include "platform/tests/StandinModuleSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string serviceState()
{
    char text[32] = {};
    GetEnvironmentVariableA(STANDIN_SERVICE_STATE, text, sizeof text);
    return text;
}

// The stand-in service of the components folder, started and stopped by the manager.
TEST(FServiceManager, StartsAndStopsModuleServices)
{
    FComponentRegistry* registry = FComponentRegistry::instance();
    ASSERT_EQ(registry->countComponents("Service"), 2);
    FUID service = standintest::id(kStandinServiceWords);
    FUID refusing = standintest::id(kStandinRefusingServiceWords);
    SetEnvironmentVariableA(STANDIN_SERVICE_STATE, "");
    {
        FServiceManager manager;
        EXPECT_TRUE(manager.startServiceById(service));
        EXPECT_EQ(serviceState(), "initialized");
        EXPECT_NE(manager.getService(service), nullptr);
        EXPECT_FALSE(manager.startServiceById(service)); // already running: no second instance
        EXPECT_EQ(manager.countRunning(), 1);
        EXPECT_FALSE(manager.startServiceById(refusing)); // its initialize fails: nothing kept
        EXPECT_EQ(manager.getService(refusing), nullptr);
        EXPECT_FALSE(manager.stopService(refusing)); // not running
        EXPECT_TRUE(manager.stopService(service));
        EXPECT_EQ(serviceState(), "terminated");
        EXPECT_EQ(manager.getService(service), nullptr);
        EXPECT_FALSE(manager.startServiceById(standintest::id(kStandinToolAWords))); // no service category
    }
    {
        // All available services; one that fails is switched off, and the flags are saved.
        SetEnvironmentVariableA(STANDIN_SERVICE_STATE, "");
        FServiceManager manager;
        manager.startAllServices();
        EXPECT_EQ(manager.countRunning(), 1);
        EXPECT_FALSE(registry->isAvailable(refusing));
        EXPECT_TRUE(registry->isAvailable(service));
        manager.saveAllAvailableFlags();
        int32 flag = -1;
        EXPECT_TRUE(FDefaultPool::instance()->getInt("Components\\Category Service\\Available", "Refusing Service", &flag));
        EXPECT_EQ(flag, 0);
        CmLinkedList all;
        manager.collectServices(all);
        EXPECT_EQ(all.getCount(), 2);
        // The manager's end terminates what runs.
    }
    EXPECT_EQ(serviceState(), "terminated");
    registry->findComponentById(refusing)->setAvailable(true);
    FDefaultPool::instance()->removeDefaults("Components\\Category Service\\Available", 0);
}

TEST(FServiceManager, CategoriesAndTheirContexts)
{
    FServiceManager manager;
    FHostContext::instance();
    EXPECT_TRUE(manager.addCategory("Standin Tool", nullptr));
    CmLinkedList all;
    manager.collectServices(all);
    EXPECT_EQ(all.getCount(), 2 + 4); // "Service" first, then the tools
    // A tool is no service: the registry makes it, but it does not answer the service interface.
    EXPECT_FALSE(manager.startServiceById(standintest::id(kStandinToolAWords)));
    EXPECT_EQ(manager.countRunning(), 0);
    // An existing category keeps its context when none is given.
    EXPECT_TRUE(manager.addCategory("Service", nullptr));
    EXPECT_TRUE(manager.startServiceById(standintest::id(kStandinServiceWords)));
    EXPECT_TRUE(manager.stopAllServices());
    EXPECT_EQ(manager.countRunning(), 0);
    EXPECT_EQ(getServiceManager(), getServiceManager());
}

// A service whose module faults while it is made or initialised is not recorded, and its available flag
// is cleared and saved at once, so that the next start does not run into the fault again. The program
// goes on and tells the fault (the crash report names the module).
TEST(FServiceManager, ServiceThatFaultsIsSwitchedOffAndSaved)
{
    struct Case
    {
        const char* call;
        bool all; // started with the other services, else by its identifier
    } cases[] = {{"createInstance", false}, {"initialize", false}, {"initialize", true}};
    const char* flagGroup = "Components\\Category Service\\Available";
    FUID service = standintest::id(kStandinFaultServiceWords);
    for (const Case& c : cases) {
        modulefault::Fixture fault;
        FDefaultPool::instance()->removeDefaults(flagGroup, 0);
        FComponentRegistry run;
        ASSERT_TRUE(run.addModuleFile(cmNew<FNPath>(modulefault::modulePath().c_str(), FPath::kFile)));
        ASSERT_TRUE(run.isAvailable(service));
        run.countComponents(STANDIN_SERVICE_CATEGORY); // the scan of the components folder, done before
        modulefault::boxes() = 0;
        FServiceManager manager(&run);
        fault.faultIn(c.call);
        if (c.all)
            manager.startAllServices();
        else
            EXPECT_FALSE(manager.startServiceById(service)) << c.call;
        EXPECT_EQ(manager.getService(service), nullptr) << c.call;
        EXPECT_FALSE(run.isAvailable(service)) << c.call;
        int32 flag = -1;
        EXPECT_TRUE(FDefaultPool::instance()->getInt(flagGroup, "Faulting Service", &flag)) << c.call;
        EXPECT_EQ(flag, 0) << c.call;
        EXPECT_EQ(modulefault::boxes(), 1) << c.call;
        // The report tells the bad write in the module, with the call stack.
        std::string reports = fault.reports();
        EXPECT_TRUE(testfaults::reportsAccessFault(reports)) << c.call << "\n" << reports;
        EXPECT_NE(testfaults::faultAddressLine(reports).find("StandinFaultAt.dll"), std::string::npos)
            << c.call << "\n" << reports;
        EXPECT_NE(reports.find("\r\nCall stack:\r\n"), std::string::npos) << c.call << "\n" << reports;

        // Without the fault it starts again once switched on.
        fault.faultIn("");
        run.findComponentById(service)->setAvailable(true);
        EXPECT_TRUE(manager.startServiceById(service)) << c.call;
        EXPECT_TRUE(manager.stopAllServices());
    }
    FDefaultPool::instance()->removeDefaults(flagGroup, 0);
}

// A fault in terminate keeps the service running, as a refusal does; the program goes on.
TEST(FServiceManager, FaultInTerminateKeepsTheServiceRunning)
{
    modulefault::Fixture fault;
    FUID service = standintest::id(kStandinFaultServiceWords);
    FComponentRegistry run;
    ASSERT_TRUE(run.addModuleFile(cmNew<FNPath>(modulefault::modulePath().c_str(), FPath::kFile)));
    {
        FServiceManager manager(&run);
        ASSERT_TRUE(manager.startServiceById(service));
        fault.faultIn("terminate");
        EXPECT_FALSE(manager.stopService(service));
        EXPECT_NE(manager.getService(service), nullptr);
        EXPECT_EQ(modulefault::boxes(), 1);
        // The manager's end terminates it again, under the guard as well.
    }
    EXPECT_EQ(modulefault::boxes(), 2);
    EXPECT_TRUE(run.isAvailable(service));
}

} // namespace
