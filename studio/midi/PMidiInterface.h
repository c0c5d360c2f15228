// The base of the devices that stand for a MIDI driver interface: their hardware inputs are source ports
// (PMidiInSocket) of the device and their hardware outputs input ports (PMidiOutSocket). With
// "useSystemTimestamp" on, inputs stamp events with their arrival time instead of the driver's time stamp.
// Opening applies, once, the port names and flags that older versions kept in the device's settings group.
#pragma once

#include "studio/devices/PDevice.h"

class UValue;

class PMidiInterface : public PDevice
{
    CM_CLASS (PMidiInterface, PDevice)
public:
    PMidiInterface() : PMidiInterface(nullptr) {}
    // "useSystemTimestamp" is an on/off value, off.
    explicit PMidiInterface(const char* name);
    PMidiInterface(const PMidiInterface& other);
    ~PMidiInterface();

    const char* getDeviceTypeName() const override { return "MIDI"; }
    // The base's open, then the legacy port settings: "In <port>"/"In Flags <port>" for the input ports,
    // "Out <port>"/"Out Flags <port>" for the output ports (flag 1 hides), each removed once read.
    bool open() override;
    // "ConnectMidiThru" and "DisconnectMidiThru" ("Input" an output socket, "Output" an input socket,
    // "SourceChannel", "DestinationChannel"): the input socket's answer; 0 for other ports.
    int32 handleMessage(FMessage& message) override;

    // "useSystemTimestamp" gives the value; null for other names.
    CmObject* getObjectByName(const char* name) const;
    // Read on the drivers' threads.
    bool getUseSystemTimestamp() const;
    void setUseSystemTimestamp(bool on);

private:
    void applyLegacyPortSettings();

    UValue* useSystemTimestamp;
};
