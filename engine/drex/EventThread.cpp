/*
 * Runs a derived class's `run` on its own Windows thread, with one event to hand work over and
 * another to report it done. `run` has to return once waitForWake answers false, because
 * stopThread waits for the thread without a time limit. lock and unlock are valid only between a
 * successful startThread and stopThread.
 */
#include "engine/drex/EventThread.h"

#include <windows.h>

static_assert(sizeof(CRITICAL_SECTION) <= 24, "EventThread critical section storage");

EventThread::EventThread() : running(0), wakeEvent(nullptr), doneEvent(nullptr), threadHandle(nullptr)
{
}

EventThread::~EventThread()
{
    if (running)
        EventThread::stopThread();
}

unsigned long __attribute__((stdcall)) EventThread::entry(void* object)
{
    static_cast<EventThread*>(object)->run();
    return kExitCode;
}

bool EventThread::startThread()
{
    if (running)
        return true;
    // Auto-reset: a wake sent before the thread waits is kept, but several collapse into one.
    wakeEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    doneEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    InitializeCriticalSection((CRITICAL_SECTION*)section);
    // Set before the thread exists, or its first waitForWake could answer false.
    running = 1;
    DWORD id = 0;
    threadHandle = wakeEvent && doneEvent ? CreateThread(nullptr, 0, &EventThread::entry, this, 0, &id) : nullptr;
    if (!threadHandle) {
        running = 0;
        closeHandles();
        return false;
    }
    return true;
}

void EventThread::stopThread()
{
    if (!running)
        return;
    // Cleared before the wake-up, so that the woken thread reads 0.
    running = 0;
    SetEvent(wakeEvent);
    // The thread may be inside a block that uses buffers the caller frees next: wait for its end.
    WaitForSingleObject(threadHandle, INFINITE);
    closeHandles();
}

void EventThread::closeHandles()
{
    if (threadHandle)
        CloseHandle(threadHandle);
    if (wakeEvent)
        CloseHandle(wakeEvent);
    if (doneEvent)
        CloseHandle(doneEvent);
    threadHandle = wakeEvent = doneEvent = nullptr;
    DeleteCriticalSection((CRITICAL_SECTION*)section);
}

bool EventThread::isRunning() { return running != 0; }

void EventThread::wake()
{
    if (wakeEvent)
        SetEvent(wakeEvent);
}

bool EventThread::waitForWake()
{
    if (wakeEvent)
        WaitForSingleObject(wakeEvent, INFINITE);
    return running != 0;
}

void EventThread::signalDone()
{
    if (doneEvent)
        SetEvent(doneEvent);
}

void EventThread::waitForDone()
{
    if (doneEvent)
        WaitForSingleObject(doneEvent, INFINITE);
}

void EventThread::hook() {}

void EventThread::lock() { EnterCriticalSection((CRITICAL_SECTION*)section); }

void EventThread::unlock() { LeaveCriticalSection((CRITICAL_SECTION*)section); }

// Without the clamp, -1 would become 0xFFFFFFFF in the cast, which is INFINITE.
void EventThread::sleep(int32 milliseconds) { Sleep((DWORD)(milliseconds < 0 ? 0 : milliseconds)); }
