// The base of the devices that stand for a MIDI driver interface: their hardware inputs are source ports
// (PMidiInSocket) of the device and their hardware outputs input ports (PMidiOutSocket). With
// "useSystemTimestamp" on, inputs stamp events with their arrival time instead of the driver's time stamp.
// Opening applies, once, the port names and flags that older versions kept in the device's settings group.
#pragma once

#include "studio/devices/PDevice.h"

class PDeviceNode;
class PMidiPortNode;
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

    // The device's operation; then a port node with its sixteen channel nodes becomes the device's child.
    bool addInput(PPort* port, bool registerPort) override;
    bool addOutput(PPort* port, bool registerPort) override;
    // False, leaving the port, when the port has no node here; otherwise the node goes, then the port.
    bool removeInput(PPort* port) override;
    bool removeOutput(PPort* port) override;
    // The port's node, or for a channel from 0 to 15 that node's channel node; null when none.
    PDeviceNode* findPortNode(const PPort* port, int32 channel = -1) const;

    // "useSystemTimestamp" gives the value; the node's names otherwise.
    CmObject* getObjectByName(const char* name) override;
    // Read on the drivers' threads.
    bool getUseSystemTimestamp() const;
    void setUseSystemTimestamp(bool on);

private:
    void applyLegacyPortSettings();
    void addPortNode(PPort* port);
    // Removes the port's node; false when there is none or it stays.
    bool removePortNode(PPort* port);

    UValue* useSystemTimestamp;
};
