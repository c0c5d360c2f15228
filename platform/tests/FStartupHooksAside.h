// Sets the process's start-up hook lists aside for the length of a scope, so that a test can run an
// application's start-up (which runs and deletes the lists) with hooks of its own or none, and the hooks
// of the test program stay registered for the tests after it. Whether the initializers have run is
// restored too, so that no terminator runs because of the scope.
#pragma once

#include "core/containers/CmLinkedList.h"
#include "platform/startup/FInitializer.h"
#include "platform/startup/FStartupLists.h"

namespace fstartup_test {

class StartupHooksAside
{
public:
    StartupHooksAside() : initializersRun(haveInitializersRun())
    {
        for (int32 kind = 0; kind < fstartup_detail::kHookKinds; ++kind)
            saved[kind] = fstartup_detail::exchangeList(fstartup_detail::HookKind(kind), nullptr);
    }
    ~StartupHooksAside()
    {
        for (int32 kind = 0; kind < fstartup_detail::kHookKinds; ++kind)
            delete fstartup_detail::exchangeList(fstartup_detail::HookKind(kind), saved[kind]);
        if (!initializersRun)
            clearInitializersRun();
    }
    StartupHooksAside(const StartupHooksAside&) = delete;
    StartupHooksAside& operator=(const StartupHooksAside&) = delete;

private:
    CmLinkedList* saved[fstartup_detail::kHookKinds];
    bool initializersRun;
};

} // namespace fstartup_test
