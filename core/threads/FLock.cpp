/*
 * Maps each operation onto a critical section built in the object's own bytes.
 */
#include "core/threads/FLock.h"

#include <windows.h>

static_assert(sizeof(CRITICAL_SECTION) == 24, "FLock's storage holds one critical section");

FLock::FLock(const char*) { InitializeCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(section)); }
FLock::~FLock() { DeleteCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(section)); }
// The owning thread may enter again without blocking, but owes one unlock for each lock.
void FLock::lock() { EnterCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(section)); }
void FLock::unlock() { LeaveCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(section)); }
bool FLock::tryLock() { return TryEnterCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(section)) != 0; }
