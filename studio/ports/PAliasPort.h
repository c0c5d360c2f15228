// A port that stands in for a described port that is missing: other ports connect to it as to any multi
// port, its display name tells that the port is missing, and the real port takes over its connections when
// it is registered. An alias that has lost its last connection asks the registry to remove it.
#pragma once

#include "studio/ports/PPort.h"

class PPortDescriptor;

class PAliasPort : public PPort
{
    CM_CLASS_UNREGISTERED (PAliasPort, PPort)
public:
    // Holds a reference to the descriptor; named after the port name part of its ID, a source when the ID
    // is a source port ID, always a multi port.
    explicit PAliasPort(PPortDescriptor* descriptor);
    // Shares the descriptor.
    PAliasPort(const PAliasPort& other);
    ~PAliasPort();

    // The descriptor's type (the empty text when it has none).
    const char* getType() const override;
    const char* getRole() const override { return "alias"; }
    // The descriptor's ID when it is valid, else formed from its device and port name parts.
    bool getPortID(CmCString& out) const override;
    // The device part of the descriptor's ID.
    bool getDeviceName(CmCString& out) const override;
    // The descriptor's system name when it has one, else the name.
    const CmCString& getSystemName() const override;
    // "Missing: " before the port's display name.
    void getDisplayName(CmCString& out) const override;
    // Posts the registry's alias check when no connection is left.
    bool removeConnection(PPort* other) override;

    PPortDescriptor* getDescriptor() const { return descriptor; }

private:
    PPortDescriptor* descriptor;
};
