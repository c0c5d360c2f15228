// The base of the devices that stand for a MIDI driver interface: their hardware inputs are source ports
// (PMidiInSocket) of the device. With "useSystemTimestamp" on, inputs stamp events with their arrival
// time instead of the driver's time stamp.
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

    bool getUseSystemTimestamp() const { return useSystemTimestamp; }
    void setUseSystemTimestamp(bool on) { useSystemTimestamp = on; }

private:
    volatile bool useSystemTimestamp;
};
