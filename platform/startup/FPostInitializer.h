// Start-up work that runs as the first step of the application's start-up, when the message loop
// begins, in registration order.
#pragma once

#include "core/CmObject.h"
#include "platform/startup/FStartupHook.h"

class FPostInitializer : public CmObject
{
    CM_CLASS_UNREGISTERED(FPostInitializer, CmObject)
public:
    // Appends the hook to the post-initializer list.
    FPostInitializer(FHookFunction function, const char* name);
    // A copy is not registered.
    FPostInitializer(const FPostInitializer& other);
    ~FPostInitializer() {}

    FHookFunction getFunction() const { return function; }
    const char* getName() const { return name; }

private:
    FHookFunction function;
    const char* name;
};

// Runs the list until a hook answers false; deletes it; the last hook's answer (true without a list).
bool runPostInitializers();
void disposePostInitializers();
