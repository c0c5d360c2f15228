// Start-up registrations of the object model: the allocator that the host offers to components, and the
// component-facing dependency registry, which its start-up hook offers and its shut-down hook destroys.
#include "core/FPlugDependencies.h"
#include "core/threads/FAllocator.h"
#include "platform/components/FHostClassRegistry.h"
#include "platform/startup/FFrameworkStartup.h"
#include "platform/startup/FInitializer.h"
#include "platform/startup/FTerminator.h"

namespace coreregistrations_detail {

FInterface* allocatorGetter() { return getAllocatorInterface(); }

void registerAllocator() { registerHostClass(FAllocatorInterface::iid.bytes(), &allocatorGetter); }

const FHostClassRegistrar allocatorRegistrar(&registerAllocator);

// A component that asks the host for the registry's identifier gets the registry, made on first use.
bool initializePlugDependencies()
{
    return registerHostClass(FPlugDependenciesInterface::iid.bytes(), &FPlugDependencies::hostGetter);
}

bool terminatePlugDependencies()
{
    FPlugDependencies::terminate();
    return true;
}

FInitializer plugDependenciesInitializer(&initializePlugDependencies, "FPlugDependencies");
FTerminator plugDependenciesTerminator(&terminatePlugDependencies, "FPlugDependencies");

} // namespace coreregistrations_detail

bool coreRegistrationsLinked() { return true; }
