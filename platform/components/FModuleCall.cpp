/*
 * Runs component calls under the guard, with showCrashMessage as the fault handler, and counts the
 * faulted ones separately for each thread.
 */
#include "platform/components/FModuleCall.h"

#include "platform/crashlog/FCrashLog.h"

namespace {

thread_local uint32 moduleCallFaults = 0;

} // namespace

uint32 FModuleCall::countFaults() { return moduleCallFaults; }

bool FModuleCall::runFunction(CmGuardedFunction function, void* context)
{
    if (cmGuardedCall(function, context, &showCrashMessage))
        return true;
    ++moduleCallFaults;
    return false;
}
