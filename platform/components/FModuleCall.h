// Calls into the code of a component module (its entry, its factory, its instances and services). Such
// code lies outside the program and may fault: every call runs under the guard, and a fault is told as
// the program tells every fault it survives (the crash report, which names the faulting module, and the
// apology box) and fails the call. A C++ exception passes unchanged.
#pragma once

#include "core/CmTypes.h"
#include "core/threads/CmGuard.h"

#include <type_traits>

class FModuleCall
{
public:
    // Runs the call; false when it faulted.
    template <class F> static bool run(F&& call)
    {
        typedef typename std::remove_reference<F>::type Callable;
        return runFunction([](void* p) { (*static_cast<Callable*>(p))(); },
                           const_cast<void*>(static_cast<const void*>(&call)));
    }
    // How many calls have faulted on this thread so far: a caller that makes several calls through
    // others compares the count before and after.
    static uint32 countFaults();

private:
    static bool runFunction(CmGuardedFunction function, void* context);
};
