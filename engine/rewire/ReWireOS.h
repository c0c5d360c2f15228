// Small operating-system wrappers of the ReWire bridge, and the system timer resolution.
#pragma once

#include "core/CmTypes.h"

// Opens a named event with full access, not inherited; true when a handle came back.
bool rwOpenEvent(const char* name, void*& handle);
// Closes a handle and zeroes it.
void rwCloseHandle(void*& handle);
bool rwSetEvent(void* handle);
// True when the object was signalled within the time (0xFFFFFFFF waits without limit).
bool rwWaitFor(void* handle, uint32 milliseconds);
// A manual-reset event of this process, not named, not signalled; null when none could be made.
void* rwCreateLocalEvent();
// Waits for either of two objects without limit: 0 or 1 for the one signalled (the first when both
// are), -1 when the wait failed (a missing handle among them).
int32 rwWaitForEither(void* first, void* second);
int32 rwAtomicExchange(volatile int32& cell, int32 value);
void rwSleep(uint32 milliseconds);

// timeBeginPeriod(1), keeping its result; the restore calls timeEndPeriod(1) only after a
// successful set.
void setSystemTimerResolution();
void restoreSystemTimerResolution();
