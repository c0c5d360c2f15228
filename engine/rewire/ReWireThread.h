// The render thread of the ReWire slave: waits for the mixer's start signals and renders blocks.
#pragma once

#include "core/CmTypes.h"

class ReWireSlave;

class ReWireThread
{
public:
    explicit ReWireThread(ReWireSlave* slave);
    ~ReWireThread();
    ReWireThread(const ReWireThread&) = delete;
    ReWireThread& operator=(const ReWireThread&) = delete;

    // Starts the thread with the given priority index (0 to 5; 4 is above normal).
    bool start(int32 priorityIndex);
    // Waits for the end of the thread; false when it did not end in time.
    bool waitForEnd(uint32 milliseconds);
    void terminate();
    bool isRunning() const;

    const char* getName() const { return "ReWireThread"; }

    // Raises the whole process to the high priority class.
    static void setHighPriorityClass();

private:
    ReWireSlave* slave;
    void* handle;

    static unsigned long __stdcall threadMain(void* self);
};
