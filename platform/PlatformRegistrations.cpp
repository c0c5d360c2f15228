// Start-up registrations of files and components: the native path that the host offers to components.
#include "platform/UAlertService.h"
#include "platform/components/FHostClassRegistry.h"
#include "platform/files/FNPath.h"
#include "platform/files/FPathInterface.h"
#include "platform/startup/FFrameworkStartup.h"

namespace platformregistrations_detail {

FInterface* nativePathGetter() { return FNPath::createHostInstance(); }

const FHostClassRegistrar nativePathRegistrar([] {
    registerHostClass(FPathInterface::iid.bytes(), &nativePathGetter);
    registerHostClass(FPathInterface::iid2.bytes(), &nativePathGetter);
});

} // namespace platformregistrations_detail

// The alert service queues its host class beside its own code; referring to it keeps that code linked.
bool platformRegistrationsLinked()
{
    static void (*volatile alertRegistration)() = &UAlertService::registerHostClass;
    return alertRegistration != nullptr;
}
