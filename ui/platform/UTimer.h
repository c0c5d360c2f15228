// A program timer: a Win32 timer on the frame window whose id is the timer object's address. Made and
// removed by the UI controller; each expiry sends the target the message "Timer".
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

    CmObject* getTarget() const { return target; }
    int32 getArgument() const { return argument; }
    uint32 getInterval() const { return interval; }
    // The system's id of the running timer; 0 when stopped.
    uintptr_t getTimerId() const { return timerId; }

private:
    friend class UController;
    CmObject* target;
    int32 argument;
    uint32 interval;
    uintptr_t timerId;
};
