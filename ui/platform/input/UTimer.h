// A program timer: a Win32 timer on the frame window whose id is the timer object's address. Made and
// removed by the UI controller; each expiry sends the target the message "Timer" with the timer as its
// object "Timer", by which the target tells its timers apart and reads the argument.
#pragma once

#include "core/CmObject.h"

class UTimer : public CmObject
{
    CM_CLASS_UNREGISTERED(UTimer, CmObject)
public:
    UTimer(CmObject* target, int32 argument, uint32 interval)
        : target(target), argument(argument), interval(interval), timerId(0)
    {
    }
    // Copies target, argument, interval and the running timer's id.
    UTimer(const UTimer& other) = default;

    CmObject* getTarget() const { return target; }
    int32 getArgument() const { return argument; }
    uint32 getInterval() const { return interval; }
    // The system's id of the running timer; 0 when stopped.
    uintptr_t getTimerId() const { return timerId; }
    bool isActive() const { return timerId != 0; }
    // Asks the UI controller to stop and release the timer: the caller must not use it afterwards.
    void stop();

private:
    friend class UController;
    CmObject* target;
    int32 argument;
    uint32 interval;
    uintptr_t timerId;
};
