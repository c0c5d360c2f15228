/*
 * Counts threads in with an interlocked counter: the one that completes the number sets the event
 * the others wait on, and the last one out resets it.
 */
#include "core/threads/FRendezvous.h"

#include <windows.h>

FRendezvous::FRendezvous(int32 n) : parties(n), arrived(0), event(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

FRendezvous::~FRendezvous() { close(); }

void FRendezvous::close()
{
    if (event) {
        CloseHandle(event);
        event = nullptr;
    }
}

void FRendezvous::arrive()
{
    long before = InterlockedIncrement(&arrived) - 1;
    if (before != parties - 1)
        WaitForSingleObject(event, INFINITE);
    else
        SetEvent(event);
    if (InterlockedDecrement(&arrived) + 1 == 1)
        ResetEvent(event);
}
