/*
 * Passes alert requests made by components on to UAlert. A registrar built during static
 * initialisation takes the registration function, which files a getter under the alert identifier;
 * the service object itself is built on the first getInstance call, and later calls return the
 * same one.
 */
#include "platform/UAlertService.h"

#include "core/CmHostInterfaceIds.h"
#include "platform/UAlert.h"
#include "platform/components/FHostClassRegistry.h"

namespace {

FInterface* alertServiceGetter() { return UAlertService::getInstance(); }

FHostClassRegistrar alertServiceRegistrar(&UAlertService::registerHostClass);

} // namespace

void UAlertService::registerHostClass()
{
    ::registerHostClass(CmHostInterfaceIds::alert().bytes(), alertServiceGetter);
}

UAlertService* UAlertService::getInstance()
{
    static UAlertService service;
    return &service;
}

tresult CM_COMCALL UAlertService::queryInterface(const FUIDBytes iid, void** obj)
{
    if (!obj)
        return kNoInterface;
    // Both identifiers lead to the same pointer. No addRef is needed before handing it out, as the
    // object is static and its counts are fixed at 1.
    if (FUID::equal(iid, CmHostInterfaceIds::alert().bytes()) || FUID::equal(iid, FInterface::iid.bytes())) {
        *obj = static_cast<UAlertInterface*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

int32 CM_COMCALL UAlertService::showAlert(const char* message, const char* button1, const char* button2,
                                          const char* button3)
{
    return UAlert::show(message, button1, button2, button3, nullptr);
}

int32 CM_COMCALL UAlertService::askAlert(const char* message, const char* button1, const char* button2,
                                         const char* button3, bool* option)
{
    return UAlert::ask(message, button1, button2, button3, option);
}
