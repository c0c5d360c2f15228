#include "studio/devices/PDevice.h"

#include "core/CmClassRecord.h"
#include "studio/ports/PPort.h"
#include "studio/ports/PPortRegistry.h"

CM_REGISTER_CLASS(PDevice, 0);

namespace studio_device {

// Closes a socket before its connections go, so that no driver thread delivers through a port that is
// released.
void unplug(PPort* port)
{
    port->deactivate();
    port->disconnectAll();
    if (port->getFlags() & PPort::kPortIsRegistered)
        PPortRegistry::instance()->removePort(port);
}

} // namespace studio_device

PDevice::PDevice(const char* name, const char* title) : PDeviceNode(name, title, nullptr), inputs(0, 5), outputs(0, 5)
{
    inputs.setOwnership(CmContainer::kOwnsElements);
    outputs.setOwnership(CmContainer::kOwnsElements);
}

PDevice::PDevice(const PDevice& other) : PDeviceNode(other), inputs(0, 5), outputs(0, 5)
{
    inputs.setOwnership(CmContainer::kOwnsElements);
    outputs.setOwnership(CmContainer::kOwnsElements);
    for (int32 i = 0; i < other.inputs.getCount(); ++i) {
        other.inputs.at(i)->incRef();
        inputs.add(other.inputs.at(i));
    }
    for (int32 i = 0; i < other.outputs.getCount(); ++i) {
        other.outputs.at(i)->incRef();
        outputs.add(other.outputs.at(i));
    }
}

PDevice::~PDevice()
{
    for (int32 i = 0; i < inputs.getCount(); ++i)
        studio_device::unplug(static_cast<PPort*>(inputs.at(i)));
    for (int32 i = 0; i < outputs.getCount(); ++i)
        studio_device::unplug(static_cast<PPort*>(outputs.at(i)));
    inputs.removeAll();
    outputs.removeAll();
}

bool PDevice::open()
{
    for (int32 i = 0; i < outputs.getCount(); ++i)
        static_cast<PPort*>(outputs.at(i))->activate();
    for (int32 i = 0; i < inputs.getCount(); ++i)
        static_cast<PPort*>(inputs.at(i))->activate();
    return true;
}

bool PDevice::close()
{
    for (int32 i = 0; i < outputs.getCount(); ++i)
        static_cast<PPort*>(outputs.at(i))->deactivate();
    for (int32 i = 0; i < inputs.getCount(); ++i)
        static_cast<PPort*>(inputs.at(i))->deactivate();
    return true;
}

bool PDevice::restart()
{
    close();
    open();
    onOpened();
    return true;
}

PPort* PDevice::findPort(const char* deviceName, const char* portName, bool input)
{
    if (deviceName && getName() != deviceName)
        return nullptr;
    return input ? findInput(portName) : findOutput(portName);
}

void PDevice::disconnectAllPorts()
{
    for (int32 i = 0; i < inputs.getCount(); ++i)
        static_cast<PPort*>(inputs.at(i))->disconnectAll();
    for (int32 i = 0; i < outputs.getCount(); ++i)
        static_cast<PPort*>(outputs.at(i))->disconnectAll();
}

bool PDevice::addInput(PPort* port, bool registerPort)
{
    if (!port)
        return false;
    inputs.add(port);
    if (registerPort)
        PPortRegistry::instance()->addPort(port);
    return true;
}

bool PDevice::addOutput(PPort* port, bool registerPort)
{
    if (!port)
        return false;
    outputs.add(port);
    if (registerPort)
        PPortRegistry::instance()->addPort(port);
    return true;
}

bool PDevice::removeInput(PPort* port) { return removeFrom(inputs, port); }

bool PDevice::removeOutput(PPort* port) { return removeFrom(outputs, port); }

bool PDevice::removeFrom(CmArray& list, PPort* port)
{
    const int32 index = list.findIdentical(port);
    if (!port || index < 0)
        return false;
    studio_device::unplug(port);
    list.removeAt(index);
    return true;
}

int32 PDevice::countOf(const CmArray& list, const char* type)
{
    if (!type)
        return list.getCount();
    int32 n = 0;
    for (int32 i = 0; i < list.getCount(); ++i)
        if (static_cast<PPort*>(list.at(i))->isType(type))
            ++n;
    return n;
}

PPort* PDevice::portAt(const CmArray& list, int32 index, const char* type)
{
    if (index < 0)
        return nullptr;
    if (!type)
        return index < list.getCount() ? static_cast<PPort*>(list.at(index)) : nullptr;
    for (int32 i = 0; i < list.getCount(); ++i) {
        PPort* port = static_cast<PPort*>(list.at(i));
        if (port->isType(type) && index-- == 0)
            return port;
    }
    return nullptr;
}

PPort* PDevice::findIn(const CmArray& list, const char* portName)
{
    for (int32 i = 0; i < list.getCount(); ++i) {
        PPort* port = static_cast<PPort*>(list.at(i));
        if (port->getName() == (portName ? portName : ""))
            return port;
    }
    return nullptr;
}
