// Puts an object on the UI controller's idle list and takes it off again, remembering which it did, so
// that asking for the state it already has does nothing.
#pragma once

#include "core/CmTypes.h"

class CmObject;

class UIdleSwitch
{
public:
    // The receiver is borrowed; it gets "Idle" messages while the switch is on.
    explicit UIdleSwitch(CmObject* receiver) : receiver(receiver), on(false) {}
    // Takes the receiver off the list, so that the list never holds a receiver that is gone.
    ~UIdleSwitch();

    void enableIdle(bool wanted);
    bool isIdleEnabled() const { return on; }

private:
    UIdleSwitch(const UIdleSwitch&) = delete;
    UIdleSwitch& operator=(const UIdleSwitch&) = delete;

    CmObject* receiver;
    bool on;
};
