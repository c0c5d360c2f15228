// A studio device: a device node that owns a list of input ports (receiving into the device) and a list of
// output ports (emitting from it), may group its channel nodes under a child "Channels", can be opened and
// closed, and can be connected to a port through PDevicePortConnector. Main thread only.
#pragma once

#include "core/FInterface.h"
#include "core/containers/CmArray.h"
#include "studio/devices/PDeviceNode.h"

class PPort;
class UBitmap;

// Connects a device to a port, for components: the device's first input for a source port, else its first
// output.
class PDevicePortConnector : public FInterface
{
public:
    // Null disconnects every port of the device. 0x80070057 for an object that is not a port or a port of
    // another type, 0x80004005 when the device has no port on that side.
    virtual tresult CM_COMCALL connectPort(FInterface* port) = 0;
    virtual bool CM_COMCALL isConnectedTo(FInterface* port) = 0;

    static const FUID iid;

protected:
    ~PDevicePortConnector() {}
};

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

    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    PDevice* getDevice() override { return this; }
    // Command 100 runs the class action "Setup" registered for the device's class or a base class (its
    // answer; 0 without one); other commands answer 0.
    int32 executeCommand(int32 command) override;
    // Forgets the channels node when it is the one removed.
    bool removeChild(FNode* node) override;

    // Slots after those of PDeviceNode.
    // activate on every output port, then every input port; true.
    virtual bool open();
    // deactivate on every output port, then every input port; true.
    virtual bool close();
    virtual bool restart();
    // The nodes under "Channels" (made on the first add); 0, null and -1 without it.
    virtual int32 countChannels() const;
    virtual PDeviceNode* getChannel(int32 index) const;
    virtual int32 indexOfChannel(PDeviceNode* channel) const;
    virtual bool addChannel(PDeviceNode* channel) { return insertChannel(channel, -1); }
    virtual bool insertChannel(PDeviceNode* channel, int32 index);
    virtual bool removeChannel(PDeviceNode* channel);
    virtual bool removeChannelAt(int32 index);
    // Null when a device name is given and is not this device's name.
    virtual PPort* findPort(const char* deviceName, const char* portName, bool input);
    virtual void disconnectAllPorts();
    // The device's icon; none here.
    virtual UBitmap* getIcon() { return nullptr; }
    virtual void saveSettings() {}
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
    // The first input for a source port, else the first output; null for an object that is no port.
    PPort* connectorSide(FInterface* port, PPort** given);

    class ConnectorPart : public PDevicePortConnector
    {
    public:
        explicit ConnectorPart(PDevice* owner) : device(owner) {}
        tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
        uint32 CM_COMCALL addRef() override;
        uint32 CM_COMCALL release() override;
        tresult CM_COMCALL connectPort(FInterface* port) override;
        bool CM_COMCALL isConnectedTo(FInterface* port) override;

    private:
        PDevice* device;
    };

    ConnectorPart connector;
    PDeviceNode* channels;
    CmArray inputs;
    CmArray outputs;
};
