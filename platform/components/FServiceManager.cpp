/*
 * Runs service components from creation to termination. A description from the registry is turned
 * into an instance, asked for the service interface and initialised; on success a running record
 * takes over both references, and on failure they are released again. Calls into a service go
 * through FModuleCall, so a fault there comes back as a failed call and is counted. The arrays own
 * their categories and records, which makes removing a record the way a service ends.
 */
#include "platform/components/FServiceManager.h"

#include "core/CmRef.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmLinkedList.h"
#include "persistence/settings/FDefaultPool.h"
#include "platform/components/FComponentRegistry.h"
#include "platform/components/FHostContext.h"
#include "platform/components/FModuleCall.h"
#include "platform/components/FServiceInterface.h"
#include "platform/startup/FStartupNotice.h"

CM_DEFINE_IID(FServiceInterface, FServiceInterface::iidWords[0], FServiceInterface::iidWords[1],
              FServiceInterface::iidWords[2], FServiceInterface::iidWords[3]);

namespace fservicemanager_detail {

// Dropping the last reference can run the component's own destruction code, so even a release is
// made as a guarded call.
void release(FInterface* object)
{
    if (object)
        FModuleCall::run([object] { object->release(); });
}

void saveAvailableFlag(const FComponentDescription* description)
{
    // The flag is filed by category and component name, so two components of one category with the
    // same name share one entry.
    CmCString group = FComponentRegistry::availableGroup(description->getCategory().getText());
    FDefaultPool::instance()->setInt(group.getText(), description->getName().getText(),
                                     description->isAvailable() ? 1 : 0);
}

} // namespace fservicemanager_detail

namespace fsmd = fservicemanager_detail;

// The field is cleared before the call, so the record no longer offers the service while it
// terminates. The answer is ignored, as the record goes in either case, and the interface is
// released before the instance it came from.
FRunningService::~FRunningService()
{
    if (service) {
        FServiceInterface* held = service;
        service = nullptr;
        FModuleCall::run([held] { held->terminate(); });
        fsmd::release(held);
    }
    fsmd::release(instance);
}

FServiceManager::FServiceManager(FComponentRegistry* source)
    : registry(source ? source : FComponentRegistry::instance()), categories(new CmArray()),
      running(new CmArray())
{
    categories->setOwnership(CmContainer::kOwnsElements);
    running->setOwnership(CmContainer::kOwnsElements);
    addCategory("Service", nullptr);
}

FServiceManager::~FServiceManager()
{
    // Releasing the running records first terminates their services while the categories still
    // exist.
    running->release();
    categories->release();
}

FServiceManager* getServiceManager()
{
    // The static is only a pointer, so leaving the process does not run the destructor; services
    // that must terminate need a call to `stopAllServices` before.
    static FServiceManager* manager = new FServiceManager();
    return manager;
}

bool FServiceManager::addCategory(const char* name, FInterface* context)
{
    for (int32 i = 0; i < categories->getCount(); ++i) {
        auto category = static_cast<FServiceCategory*>(categories->at(i));
        if (category->name.compare(name, kCaseDefault) == 0) {
            // A null context leaves the present one in place. The context is stored without a
            // reference, so it must outlive its use by the category.
            if (context)
                category->context = context;
            return true;
        }
    }
    return categories->add(new FServiceCategory(name, context ? context : FHostContext::instance()));
}

bool FServiceManager::startService(FComponentDescription* description, FInterface* context)
{
    if (!description)
        return false;
    // `launchService` answers false for a refusal and for a fault alike. The count tells them
    // apart: 2 before and 3 after means a fault, 2 and 2 a plain refusal, which leaves the
    // description untouched here.
    uint32 faults = FModuleCall::countFaults();
    if (launchService(description, context))
        return true;
    if (FModuleCall::countFaults() != faults) {
        // A service that faulted is switched off in the settings at once: its fault does not come back at
        // the next start.
        description->setAvailable(false);
        fsmd::saveAvailableFlag(description);
    }
    return false;
}

bool FServiceManager::launchService(FComponentDescription* description, FInterface* context)
{
    // From here on each early return must give back what was gained so far: first the instance
    // alone, then also the interface that the query answered.
    CmObject* instance = description->createInstance(nullptr);
    if (!instance)
        return false;
    void* found = nullptr;
    tresult answer = kNoInterface;
    if (!FModuleCall::run([&] { answer = instance->queryInterface(FServiceInterface::iid.bytes(), &found); }) ||
        answer != kResultOk || !found) {
        fsmd::release(instance);
        return false;
    }
    auto service = static_cast<FServiceInterface*>(found);
    FStartupNotice::show(description->getName().getText());
    answer = kResultFailed;
    // After a fault in `initialize` the service's state is unknown, so it is not asked to
    // terminate; only the two references are released.
    if (!FModuleCall::run([&] { answer = service->initialize(context); })) {
        fsmd::release(service);
        fsmd::release(instance);
        return false;
    }
    // Both references pass to the record, so nothing is released on this path.
    if (answer == kResultOk)
        return running->add(new FRunningService(service, instance, description->getClassId()));
    // A service that refused may have set up part of its work, so it still gets its `terminate`
    // before the references go.
    FModuleCall::run([service] { service->terminate(); });
    fsmd::release(service);
    fsmd::release(instance);
    return false;
}

void FServiceManager::startAllServices()
{
    for (int32 c = 0; c < categories->getCount(); ++c) {
        auto category = static_cast<FServiceCategory*>(categories->at(c));
        int32 n = registry->countComponents(category->name.getText());
        for (int32 i = 0; i < n; ++i) {
            FComponentDescription* description = registry->findComponent(category->name.getText(), i);
            // The mark is made in memory only; unless the service faulted, the settings change
            // first when the flags are saved. A later run of this method skips the component.
            if (description && description->isAvailable() && !startService(description, category->context))
                description->setAvailable(false);
        }
    }
}

FRunningService* FServiceManager::findRunning(const FUID& cid) const
{
    for (int32 i = 0; i < running->getCount(); ++i) {
        auto record = static_cast<FRunningService*>(running->at(i));
        if (record->cid == cid)
            return record;
    }
    return nullptr;
}

bool FServiceManager::startServiceById(const FUID& cid)
{
    // This test keeps a class from having two records, since the other methods find a service by
    // its class identifier alone.
    if (findRunning(cid))
        return false;
    FComponentDescription* description = registry->findComponentById(cid);
    if (!description)
        return false;
    for (int32 c = 0; c < categories->getCount(); ++c) {
        auto category = static_cast<FServiceCategory*>(categories->at(c));
        // A component whose category was never added is not started. Availability is not consulted
        // here, so a component that `startAllServices` would skip can still be started by its
        // identifier.
        if (category->name.compare(description->getCategory(), kCaseDefault) == 0 &&
            startService(description, category->context))
            return true;
    }
    return false;
}

bool FServiceManager::stopService(const FUID& cid)
{
    FRunningService* record = findRunning(cid);
    if (!record)
        return false;
    FServiceInterface* held = record->service;
    tresult answer = kResultFailed;
    // The record is untouched up to this point, so a service that refuses stays findable and can
    // be stopped again later.
    if (!FModuleCall::run([&] { answer = held->terminate(); }) || answer != kResultOk)
        return false;
    // With the field cleared, the record's destructor skips its own `terminate` and releases just
    // the instance; otherwise the service would be terminated twice.
    record->service = nullptr;
    fsmd::release(held);
    running->remove(record);
    return true;
}

bool FServiceManager::stopAllServices()
{
    // Each record's destructor terminates its service. Refusals and faults do not show in the
    // result, unlike in `stopService`.
    running->removeAll();
    return true;
}

FServiceInterface* FServiceManager::getService(const FUID& cid) const
{
    FRunningService* record = findRunning(cid);
    // No reference is added for the caller, so the pointer is good only while the service runs,
    // unless the caller adds one.
    return record ? record->service : nullptr;
}

int32 FServiceManager::countRunning() const { return running->getCount(); }

void FServiceManager::collectServices(CmLinkedList& list) const
{
    for (int32 c = 0; c < categories->getCount(); ++c) {
        auto category = static_cast<FServiceCategory*>(categories->at(c));
        int32 n = registry->countComponents(category->name.getText());
        // Unavailable components are listed too, in category order and then in registry order.
        for (int32 i = 0; i < n; ++i)
            if (FComponentDescription* description = registry->findComponent(category->name.getText(), i))
                list.append(description);
    }
}

void FServiceManager::saveAvailableFlags(const char* category) const
{
    int32 n = registry->countComponents(category);
    for (int32 i = 0; i < n; ++i)
        if (FComponentDescription* description = registry->findComponent(category, i))
            fsmd::saveAvailableFlag(description);
}

void FServiceManager::saveAllAvailableFlags() const
{
    for (int32 c = 0; c < categories->getCount(); ++c)
        saveAvailableFlags(static_cast<FServiceCategory*>(categories->at(c))->name.getText());
}
