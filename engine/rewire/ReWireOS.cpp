/*
 * Wraps Win32 events, waits and the timer period so that callers deal in void* handles, bools and
 * small integers. The one piece of state is the last timer result, which pairs a restore with an
 * earlier set.
 */
#include "engine/rewire/ReWireOS.h"

#include <windows.h>
#include <mmsystem.h>

namespace rwos_detail {
// timeBeginPeriod answers 0 on success, so -1 means there is no period to end.
int32 timerResult = -1;
}

bool rwOpenEvent(const char* name, void*& handle)
{
    handle = OpenEventA(EVENT_ALL_ACCESS, FALSE, name);
    return handle != nullptr;
}

void rwCloseHandle(void*& handle)
{
    if (handle)
        CloseHandle((HANDLE)handle);
    handle = nullptr;
}

bool rwSetEvent(void* handle) { return handle && SetEvent((HANDLE)handle) == TRUE; }

bool rwWaitFor(void* handle, uint32 milliseconds)
{
    // A timeout answers false just as a failed wait does.
    return handle && WaitForSingleObject((HANDLE)handle, milliseconds) == WAIT_OBJECT_0;
}

void* rwCreateLocalEvent() { return CreateEventA(nullptr, TRUE, FALSE, nullptr); }

int32 rwWaitForEither(void* first, void* second)
{
    if (!first || !second)
        return -1;
    HANDLE handles[2] = {(HANDLE)first, (HANDLE)second};
    const DWORD result = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
    return result == WAIT_OBJECT_0 ? 0 : (result == WAIT_OBJECT_0 + 1 ? 1 : -1);
}

int32 rwAtomicExchange(volatile int32& cell, int32 value) { return __atomic_exchange_n(&cell, value, __ATOMIC_SEQ_CST); }

void rwSleep(uint32 milliseconds) { Sleep(milliseconds); }

void setSystemTimerResolution() { rwos_detail::timerResult = (int32)timeBeginPeriod(1); }

void restoreSystemTimerResolution()
{
    if (rwos_detail::timerResult == 0)
        timeEndPeriod(1);
    // Forgetting the result keeps a second restore from ending the period twice.
    rwos_detail::timerResult = -1;
}
