// A MIDI sink port: hands every event it receives to its listener, answers "Reset MIDI" by sending itself
// the reset controllers, and passes other messages to its owner.
#pragma once

#include "studio/ports/PPort.h"

class PMidiListener;

class PMidiInput : public PMultiInput
{
    CM_CLASS (PMidiInput, PMultiInput)
public:
    PMidiInput() : PMidiInput(nullptr, nullptr, nullptr, nullptr, 0) {}
    PMidiInput(CmObject* owner, const char* name, const char* role, PMidiListener* listener, uint32 context);
    PMidiInput(const PMidiInput& other);
    ~PMidiInput() {}

    const char* getType() const override { return "midi"; }
    const char* getRole() const override { return role; }
    // The listener's receive with the context, on the caller's thread; true.
    bool receive(PEvent* event) override;
    int32 handleMessage(FMessage& message) override;

    PMidiListener* getListener() const { return listener; }

private:
    const char* role;
    PMidiListener* listener;
    uint32 listenerContext;
};

// The MIDI reset of "Reset MIDI" ("Channel" 1-16 for one channel, 0 or absent for all; "Reduced" not 0
// for only controllers 121 and 123): each event goes to the target's receive, at once (time -1.0).
int32 sendMidiReset(FMessage& message, PPort* target);
