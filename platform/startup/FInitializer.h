// Start-up work that runs after the settings store is loaded. A hook may name another initializer that
// must have run before it; hooks whose prerequisite cannot be met run anyway in a last, forced pass.
#pragma once

#include "core/CmObject.h"
#include "platform/startup/FStartupHook.h"

class FInitializer : public CmObject
{
    CM_CLASS(FInitializer, CmObject)
public:
    // A hook without function, not registered (the class factory's).
    FInitializer();
    // Appends the hook to the initializer list.
    FInitializer(FHookFunction function, const char* name, const char* prerequisite = nullptr);
    // A copy is not registered.
    FInitializer(const FInitializer& other);
    ~FInitializer() {}

    FHookFunction getFunction() const { return function; }
    const char* getName() const { return name; }
    const char* getPrerequisite() const { return prerequisite; }

private:
    const char* name;
    const char* prerequisite;
    FHookFunction function;
};

// Runs the initializers in passes, each hook after its prerequisite; the first false answer ends the
// run with false. Deletes the list and records that the initializers have run.
bool runInitializers();
void disposeInitializers();
// Whether runInitializers was called (terminators run only then).
bool haveInitializersRun();
// Forgets that the initializers have run, for a new start-up sequence.
void clearInitializersRun();
