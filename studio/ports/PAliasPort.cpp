/*
 * Keeps the identity and connections of an absent port: the constructor takes name, user name and
 * direction from a descriptor it holds by reference count, and the getters for ID and system name
 * fall back to the port's own name where the descriptor has nothing to give. Losing the last
 * connection triggers a registry check.
 */
#include "studio/ports/PAliasPort.h"

#include "studio/ports/PPortDescriptor.h"
#include "studio/ports/PPortRegistry.h"

PAliasPort::PAliasPort(PPortDescriptor* portDescriptor) : PPort(), descriptor(portDescriptor)
{
    if (descriptor) {
        descriptor->incRef();
        getPortIDName(descriptor->id, name);
        userName = descriptor->userName;
    }
    // Without kPortIsInput the port counts as a source, so a null descriptor or an invalid ID
    // gives an input.
    flags = descriptor && isSourcePortID(descriptor->id) ? kPortIsMulti : (kPortIsInput | kPortIsMulti);
}

PAliasPort::PAliasPort(const PAliasPort& other) : PPort(other), descriptor(other.descriptor)
{
    if (descriptor)
        descriptor->incRef();
}

PAliasPort::~PAliasPort()
{
    if (descriptor)
        descriptor->decRef();
}

const char* PAliasPort::getType() const { return descriptor ? descriptor->type.text() : ""; }

bool PAliasPort::getPortID(CmCString& out) const
{
    if (descriptor && isValidPortID(descriptor->id)) {
        out = descriptor->id;
        return true;
    }
    CmCString device;
    getDeviceName(device);
    return makePortID(out, device.text(), getName().text(), isSource());
}

bool PAliasPort::getDeviceName(CmCString& out) const
{
    return descriptor && getPortIDDevice(descriptor->id, out) && out.text()[0] != 0;
}

const CmCString& PAliasPort::getSystemName() const
{
    return descriptor && descriptor->systemName.text()[0] ? descriptor->systemName : name;
}

void PAliasPort::getDisplayName(CmCString& out) const
{
    CmCString shown;
    PPort::getDisplayName(shown);
    out = "Missing: ";
    out.append(shown);
}

bool PAliasPort::removeConnection(PPort* other)
{
    const bool removed = PPort::removeConnection(other);
    // Posted rather than removed here, because disconnectAll goes on using this port after the
    // call returns.
    if (getConnectionCount() == 0)
        PPortRegistry::instance()->postAliasCheck(this);
    return removed;
}
