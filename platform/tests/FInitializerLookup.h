// Finds a registered start-up initializer by its name, so that a test can check that a subsystem's hook
// exists and run it by hand.
#pragma once

#include "core/containers/CmLinkedList.h"
#include "platform/startup/FInitializer.h"
#include "platform/startup/FStartupLists.h"

#include <cstring>

namespace fstartup_test {

// The first initializer of that name still waiting to run, or null.
inline FInitializer* findInitializer(const char* name)
{
    CmLinkedList* hooks = fstartup_detail::listOf(fstartup_detail::kInitializers, false);
    if (!hooks || !name)
        return nullptr;
    CmLinkedListIterator it(hooks);
    while (!it.done()) {
        FInitializer* hook = cmCast<FInitializer>(it.next());
        if (hook && hook->getName() && std::strcmp(hook->getName(), name) == 0)
            return hook;
    }
    return nullptr;
}

} // namespace fstartup_test
