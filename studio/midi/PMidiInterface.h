// The base of the devices that stand for a MIDI driver interface: their hardware inputs are source ports
// (PMidiInSocket) of the device and their hardware outputs input ports (PMidiOutSocket). With
// "useSystemTimestamp" on, inputs stamp events with their arrival time instead of the driver's time stamp.
// Opening applies, once, the port names and flags that older versions kept in the device's settings group.
#pragma once

#include "studio/devices/PDevice.h"

class PMidiInterface : public PDevice
{
    CM_CLASS (PMidiInterface, PDevice)
public:
    PMidiInterface() : PMidiInterface(nullptr) {}
    explicit PMidiInterface(const char* name) : PDevice(name, nullptr), useSystemTimestamp(false) {}
    PMidiInterface(const PMidiInterface& other) : PDevice(other), useSystemTimestamp(other.useSystemTimestamp) {}
    ~PMidiInterface() {}

    const char* getDeviceTypeName() const override { return "MIDI"; }
    // The base's open, then the legacy port settings: "In <port>"/"In Flags <port>" for the input ports,
    // "Out <port>"/"Out Flags <port>" for the output ports (flag 1 hides), each removed once read.
    bool open() override;
    // "ConnectMidiThru" and "DisconnectMidiThru" ("Input" an output socket, "Output" an input socket,
    // "SourceChannel", "DestinationChannel"): the input socket's answer; 0 for other ports.
    int32 handleMessage(FMessage& message) override;

    bool getUseSystemTimestamp() const { return useSystemTimestamp; }
    void setUseSystemTimestamp(bool on) { useSystemTimestamp = on; }

private:
    void applyLegacyPortSettings();

    volatile bool useSystemTimestamp;
};
