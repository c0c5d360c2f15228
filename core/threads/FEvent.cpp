/*
 * Wraps a Windows event handle; once the handle is null, signalling does nothing and waits answer
 * false at once.
 */
#include "core/threads/FEvent.h"

#include <windows.h>

FEvent::FEvent(const char* name) : handle(CreateEventA(nullptr, FALSE, FALSE, name)) {}

FEvent::~FEvent() { close(); }

void FEvent::close()
{
    if (handle) {
        CloseHandle(handle);
        handle = nullptr;
    }
}

void FEvent::set()
{
    if (handle)
        SetEvent(handle);
}

void FEvent::reset()
{
    if (handle)
        ResetEvent(handle);
}

void FEvent::pulse()
{
    if (handle)
        PulseEvent(handle);
}

bool FEvent::wait() { return waitFor(INFINITE); }

bool FEvent::waitFor(uint32 milliseconds)
{
    // A successful wait also resets the event, so one set lets one waiter through.
    return handle && WaitForSingleObject(handle, milliseconds) == WAIT_OBJECT_0;
}
