// The framework's start-up and shut-down steps, in the order the application object takes them:
//   initializeFramework   when the application is built and initialised: the host class registrations,
//                         the pre-initializers, the settings store's load, the initializers;
//   startFramework        when the message loop begins: the post-initializers, the application's own
//                         start-up, then the settings store hands out its saved state (from then on it
//                         may be written);
//   exitFramework         when the application is destroyed: the auto-savers run and the store is written;
//   terminateFramework    last: the terminators (when the UI controller has not run them yet), and the
//                         hook lists and the host class queue are let go.
#pragma once

#include "core/CmTypes.h"

// False when a pre-initializer or an initializer failed; the hook lists are then let go and start-up is to
// be abandoned. A missing settings file is no failure: the store stays empty.
bool initializeFramework();
// Runs the application's start-up (may be null) between the post-initializers and the restore of the
// settings store; false when a post-initializer or the application's start-up failed (the store is then
// not restored, and so never written).
bool startFramework(bool (*applicationStartup)());
// The settings store's save with its auto-savers; false when it was not written.
bool exitFramework();
void terminateFramework();

// Whether the application object's destruction tears the process-wide singletons down (the class
// registry, the messengers, the skin manager, the hook lists): on by default, as the program's exit. A
// process that outlives several application objects (a test program) switches it off and keeps them.
void setSingletonTeardown(bool on);
bool isSingletonTeardownOn();

// Each subsystem's registrations file defines one of these; initializeFramework refers to them, so that
// the linker keeps the static registrations of those files in every program that starts the framework.
bool coreRegistrationsLinked();
bool persistenceRegistrationsLinked();
bool platformRegistrationsLinked();
