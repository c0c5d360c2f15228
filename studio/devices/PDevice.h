// A studio device: a device node that owns a list of input ports (receiving into the device) and a list of
// output ports (emitting from it), and can be opened and closed. Ports change on the main thread only.
#pragma once

#include "core/containers/CmArray.h"
#include "studio/devices/PDeviceNode.h"

class PPort;

class PDevice : public PDeviceNode
{
    CM_CLASS (PDevice, PDeviceNode)
public:
    PDevice() : PDevice(nullptr, nullptr) {}
    PDevice(const char* name, const char* title);
    // The node part and both port lists (the copies retain the ports).
    PDevice(const PDevice& other);
    // Disconnects every port, unregisters the registered ones, then releases them.
    ~PDevice();

    PDevice* getDevice() override { return this; }

    // Slots after those of PDeviceNode.
    // activate on every output port, then every input port; true.
    virtual bool open();
    // deactivate on every output port, then every input port; true.
    virtual bool close();
    virtual bool restart();
    // Null when a device name is given and is not this device's name.
    virtual PPort* findPort(const char* deviceName, const char* portName, bool input);
    virtual void disconnectAllPorts();
    virtual const char* getDeviceTypeName() const { return nullptr; }
    // The device takes over the caller's reference; with `registerPort` the port registry knows the port.
    virtual bool addInput(PPort* port, bool registerPort);
    virtual bool removeInput(PPort* port);
    virtual bool addOutput(PPort* port, bool registerPort);
    virtual bool removeOutput(PPort* port);

    // With a type, only the ports of that type count.
    int32 countInputs(const char* type = nullptr) const { return countOf(inputs, type); }
    PPort* getInput(int32 index, const char* type = nullptr) const { return portAt(inputs, index, type); }
    // By port name in the default case mode.
    PPort* findInput(const char* portName) const { return findIn(inputs, portName); }
    int32 countOutputs(const char* type = nullptr) const { return countOf(outputs, type); }
    PPort* getOutput(int32 index, const char* type = nullptr) const { return portAt(outputs, index, type); }
    PPort* findOutput(const char* portName) const { return findIn(outputs, portName); }

private:
    static int32 countOf(const CmArray& list, const char* type);
    static PPort* portAt(const CmArray& list, int32 index, const char* type);
    static PPort* findIn(const CmArray& list, const char* portName);
    bool removeFrom(CmArray& list, PPort* port);

    CmArray inputs;
    CmArray outputs;
};
