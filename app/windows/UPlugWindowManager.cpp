#include "app/windows/UPlugWindowManager.h"

#include "app/windows/UPlugWindowFactory.h"
#include "app/windows/UWindowManager.h"
#include "core/CmRef.h"
#include "platform/components/FHostClassRegistry.h"

#include <cstring>
#include <new>

namespace {

FHostClassRegistrar gHostClass(&UPlugWindowManager::registerHostClass);

} // namespace

const FUID UPlugWindowManager::iid(IPlugWindowManager::iidWords[0], IPlugWindowManager::iidWords[1],
                                   IPlugWindowManager::iidWords[2], IPlugWindowManager::iidWords[3]);

FInterface* UPlugWindowManager::createHostInstance() { return static_cast<IPlugWindowManager*>(new UPlugWindowManager()); }

void UPlugWindowManager::registerHostClass() { ::registerHostClass(iid.bytes(), &createHostInstance); }

tresult CM_COMCALL UPlugWindowManager::queryInterface(const FUIDBytes iidBytes, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (FUID::equal(iidBytes, iid.bytes())) {
        addRef();
        *obj = static_cast<IPlugWindowManager*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iidBytes, obj);
}

tresult CM_COMCALL UPlugWindowManager::registerWindowFactory(IPlugWindowFactory* factory)
{
    // A factory without an ID could never be unregistered: the host would hold it for good.
    if (!factory || !factory->getFactoryId())
        return kInvalidArgument;
    // The new factory registers itself; its first reference stays for the component until it unregisters.
    new (std::nothrow) UPlugWindowFactory(factory);
    return kResultOk;
}

UPlugWindowFactory* UPlugWindowManager::findPlugFactory(const char* id)
{
    if (!id)
        return nullptr;
    UWindowManager* manager = UWindowManager::getInstance();
    for (int32 i = 0; i < manager->countFactories(); ++i) {
        UPlugWindowFactory* factory = cmCast<UPlugWindowFactory>(manager->getFactory(i));
        const char* own = factory ? factory->getFactoryId() : nullptr;
        if (own && std::strcmp(own, id) == 0)
            return factory;
    }
    return nullptr;
}

tresult CM_COMCALL UPlugWindowManager::unregisterWindowFactory(IPlugWindowFactory* factory)
{
    // Only a component factory has a registration reference to let go; the host's own factories stay.
    UPlugWindowFactory* found = factory ? findPlugFactory(factory->getFactoryId()) : nullptr;
    if (!found)
        return kResultFalse;
    CmRef<UPlugWindowFactory> hold(found);
    if (!UWindowManager::getInstance()->removeFactory(found))
        return kResultFalse;
    found->release();
    return kResultOk;
}
