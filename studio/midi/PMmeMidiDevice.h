// The studio device "Windows MIDI": one input socket per Windows MIDI input of the system, registered with
// the port registry (a port named exactly "Time Base" stays unregistered).
#pragma once

#include "studio/midi/PMidiInterface.h"

class PMmeMidiDevice : public PMidiInterface
{
    CM_CLASS (PMmeMidiDevice, PMidiInterface)
public:
    // Builds the sockets; reads "Use System Timestamp" of the settings group "Windows MIDI".
    PMmeMidiDevice();
    ~PMmeMidiDevice() {}

    // Writes "Use System Timestamp" (1 or 0) into the settings group "Windows MIDI".
    void saveSettings();

private:
    PMmeMidiDevice(const PMmeMidiDevice&) = delete;
};

// Adds the studio's MIDI interface devices (the Windows MIDI device, flags 0x82); false without a studio.
bool createMidiDevices();
