// Shut-down work, run in registration order when the UI controller is destroyed, and only when the
// initializers ran; a terminator cannot stop the shut-down.
#pragma once

#include "core/CmObject.h"
#include "platform/startup/FStartupHook.h"

class FTerminator : public CmObject
{
    CM_CLASS(FTerminator, CmObject)
public:
    // A hook without function, not registered (the class factory's).
    FTerminator();
    // Appends the hook to the terminator list.
    FTerminator(FHookFunction function, const char* name);
    // A copy is not registered.
    FTerminator(const FTerminator& other);
    ~FTerminator() {}

    FHookFunction getFunction() const { return function; }
    const char* getName() const { return name; }

private:
    const char* name;
    FHookFunction function;
};

// Without a list: true. After runInitializers: every terminator whatever the answers, the last answer;
// before: none runs and the answer is false. The list is deleted in both cases.
bool runTerminators();
void disposeTerminators();
