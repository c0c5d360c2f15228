/*
 * Collects hooks in the order of their construction and runs them through the shared runInOrder,
 * which stops at the first false answer. The run uses up the list, so calling it again without new
 * hooks answers true and does nothing.
 */
#include "platform/startup/FPostInitializer.h"

#include "core/containers/CmLinkedList.h"
#include "platform/startup/FStartupLists.h"

FPostInitializer::FPostInitializer(FHookFunction function, const char* name) : function(function), name(name)
{
    fstartup_detail::listOf(fstartup_detail::kPostInitializers, true)->append(this);
}

FPostInitializer::FPostInitializer(const FPostInitializer& other)
: CmObject(other), function(other.function), name(other.name)
{
}

bool runPostInitializers()
{
    return fstartup_detail::runInOrder(fstartup_detail::kPostInitializers, [](CmObject* hook) {
        FHookFunction f = static_cast<FPostInitializer*>(hook)->getFunction();
        // A hook without function counts as a success and lets the run go on.
        return f ? f() : true;
    });
}

void disposePostInitializers() { fstartup_detail::disposeList(fstartup_detail::kPostInitializers); }
