// A thread that sleeps until it is woken, for work handed over from another thread (the Drex driver
// object's processing thread). Plain class; the derived class supplies `run`.
#pragma once

#include "core/CmTypes.h"

class EventThread
{
public:
    EventThread();
    virtual ~EventThread();                   // stops the thread when it runs

    // Creates both events and the thread; false when the thread could not be created.
    virtual bool startThread();
    // Tells the thread to end, wakes it and waits until it has ended; then closes the handles.
    virtual void stopThread();
    virtual bool isRunning();
    virtual void wake();
    virtual bool waitForWake();               // answers whether the thread should go on running
    virtual void signalDone();
    virtual void waitForDone();
    virtual void hook();
    virtual void lock();
    virtual void unlock();
    virtual void sleep(int32 milliseconds);
    virtual void run() = 0;

    // Exit code of the thread's system thread.
    static constexpr uint32 kExitCode = 777;

protected:
    volatile uint8 running;
    void* wakeEvent;
    void* doneEvent;
    void* threadHandle;
    alignas(4) uint8 section[24];  // CRITICAL_SECTION, exists while the thread runs

private:
    static unsigned long __attribute__((stdcall)) entry(void* object);
    void closeHandles();
};
