/*
 * Drives the framework from registration to shut-down by running the hook lists around the load,
 * restore and save of the FDefaultPool store. A failing hook in initializeFramework drops the
 * remaining lists at once, whereas a failed startFramework leaves them for terminateFramework. The
 * singleton teardown flag is only stored here; none of the steps reads it.
 */
#include "platform/startup/FFrameworkStartup.h"

#include "persistence/settings/FDefaultPool.h"
#include "platform/components/FHostClassRegistry.h"
#include "platform/startup/FInitializer.h"
#include "platform/startup/FPostInitializer.h"
#include "platform/startup/FPreInitializer.h"
#include "platform/startup/FTerminator.h"

namespace fframeworkstartup_detail {

void disposeHookLists()
{
    disposePreInitializers();
    disposeInitializers();
    disposePostInitializers();
    disposeTerminators();
}

bool& singletonTeardown()
{
    static bool on = true;
    return on;
}

} // namespace fframeworkstartup_detail

bool initializeFramework()
{
    if (!coreRegistrationsLinked() || !persistenceRegistrationsLinked() || !platformRegistrationsLinked())
        return false;
    runHostClassRegistrations();
    if (!runPreInitializers()) {
        // runPreInitializers has already deleted its own list; this drops the later kinds, which
        // then never run.
        fframeworkstartup_detail::disposeHookLists();
        return false;
    }
    // Without a file (a first start) the defaults stay; a file that cannot be read is told by its reader.
    (void)FDefaultPool::instance()->load();
    if (!runInitializers()) {
        fframeworkstartup_detail::disposeHookLists();
        return false;
    }
    return true;
}

bool startFramework(bool (*applicationStartup)())
{
    if (!runPostInitializers())
        return false;
    if (applicationStartup && !applicationStartup())
        return false;
    return FDefaultPool::instance()->restoreAutoSavers();
}

bool exitFramework() { return FDefaultPool::instance()->save(true); }

void terminateFramework()
{
    // Must come before disposeHookLists, which would delete the terminators without running them.
    // If they have already run, their list is gone and this call does nothing.
    runTerminators();
    fframeworkstartup_detail::disposeHookLists();
    disposeHostClassRegistrars();
}

void setSingletonTeardown(bool on) { fframeworkstartup_detail::singletonTeardown() = on; }

bool isSingletonTeardownOn() { return fframeworkstartup_detail::singletonTeardown(); }
