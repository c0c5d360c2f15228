// The interfaces through which components reach ports and the port registry. Texts go back through a text
// receiver: an interface whose fourth operation takes a zero-terminated text (FStringHolderInterface).
#pragma once

#include "core/FInterface.h"

class FStringHolderInterface;

class PPortInterface : public FInterface
{
public:
    // The port ID into the receiver; false for a null receiver or a port without an ID (then the empty
    // text goes to the receiver).
    virtual bool CM_COMCALL getPortID(FStringHolderInterface* receiver) = 0;
    virtual bool CM_COMCALL isType(const char* type) = 0;
    virtual bool CM_COMCALL hasRole(const char* role) = 0;
    virtual bool CM_COMCALL isSource() = 0;
    // The system name.
    virtual const char* CM_COMCALL getName() = 0;
    // Null without a device.
    virtual const char* CM_COMCALL getDeviceName() = 0;
    virtual const char* CM_COMCALL getDisplayName() = 0;
    virtual bool CM_COMCALL setUserName(const char* text) = 0;
    virtual bool CM_COMCALL isVisible() = 0;
    virtual void CM_COMCALL setVisible(bool visible) = 0;
    virtual bool CM_COMCALL isConnected() = 0;

    static const FUID iid;

protected:
    ~PPortInterface() {}
};

class PPortRegistryInterface : public FInterface
{
public:
    virtual int32 CM_COMCALL getPortCount() = 0;
    // Null outside 0..count-1.
    virtual PPortInterface* CM_COMCALL getPort(int32 index) = 0;
    virtual PPortInterface* CM_COMCALL findPortByID(const char* id) = 0;
    // Disconnects and unregisters the port: 0 done, 1 not registered, 0x80070057 not a port.
    virtual tresult CM_COMCALL unregisterPort(FInterface* port) = 0;
    // The port ID (the empty text when there is none) into the receiver; 0x80070057 without one.
    virtual tresult CM_COMCALL makePortID(FStringHolderInterface* receiver, const char* deviceName,
                                          const char* portName, bool source) = 0;

    static const FUID iid;

protected:
    ~PPortRegistryInterface() {}
};
