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
    if (FUID::equal(iid, CmHostInterfaceIds::alert().bytes()) || FUID::equal(iid, FInterface::iid.bytes())) {
        *obj = static_cast<UAlertInterface*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

tresult CM_COMCALL UAlertService::show(const char* message, const char*, const char*, const char*)
{
    UAlert::show(message);
    return kResultOk;
}

int32 CM_COMCALL UAlertService::ask(const char* message, const char* button1, const char* button2, const char* button3,
                                    int32 option)
{
    return UAlert::ask(message, button1, button2, button3, option);
}
