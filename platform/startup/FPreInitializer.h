// Start-up work that runs first, before the settings store is loaded, in ascending order of a numeric
// key (equal keys in registration order). Static hooks register themselves when they are constructed.
#pragma once

#include "core/CmObject.h"
#include "platform/startup/FStartupHook.h"

class FPreInitializer : public CmObject
{
    CM_CLASS_UNREGISTERED(FPreInitializer, CmObject)
public:
    // Inserts the hook into the pre-initializer list by its key.
    FPreInitializer(FHookFunction function, const char* name, int32 order);
    // A copy is not registered.
    FPreInitializer(const FPreInitializer& other);
    ~FPreInitializer() {}

    // By order key against another pre-initializer (smaller first); else CmObject's comparison.
    int32 compare(const CmObject* other) const override;

    FHookFunction getFunction() const { return function; }
    const char* getName() const { return name; }
    int32 getOrder() const { return order; }

private:
    FHookFunction function;
    const char* name;
    int32 order;
};

// Runs the list until a hook answers false; deletes it; the last hook's answer (true without a list).
bool runPreInitializers();
// Deletes the list without running it.
void disposePreInitializers();
