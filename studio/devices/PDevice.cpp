/*
 * Keeps a device's input and output ports through their life: added, optionally registered,
 * opened, connected, closed, unplugged and released. The two port lists own a reference to what
 * they hold, and one set of static helpers serves both. Channel nodes hang below a single child
 * node that is made on demand and remembered in a pointer. Components reach the device through an
 * embedded connector part that shares the device's reference count and picks the port facing the
 * one it is given.
 */
#include "studio/devices/PDevice.h"

#include "core/CmClassRecord.h"
#include "platform/components/FComponentRegistry.h"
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

CM_DEFINE_IID(PDevicePortConnector, 0x52F474D9, 0xA7284CA5, 0xA9CC0C30, 0x7B17127A);

PDevice::PDevice(const char* name, const char* title)
    : PDeviceNode(name, title, nullptr), connector(this), channels(nullptr), inputs(0, 5), outputs(0, 5)
{
    inputs.setOwnership(CmContainer::kOwnsElements);
    outputs.setOwnership(CmContainer::kOwnsElements);
}

// The copy has no channels node of its own: the node belongs to the device whose child it is.
PDevice::PDevice(const PDevice& other)
    : PDeviceNode(other), connector(this), channels(nullptr), inputs(0, 5), outputs(0, 5)
{
    inputs.setOwnership(CmContainer::kOwnsElements);
    outputs.setOwnership(CmContainer::kOwnsElements);
    // The list owns what it holds, so the port needs a reference of its own here: a port held once
    // by the original counts 2 after the copy, and both destructors can give theirs up.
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
    // The base class's removeChild is named on purpose: the one of this class would set `channels`
    // to null first, and the release after it would have no node left to act on.
    if (channels && countChildren() > 0 && PDeviceNode::removeChild(channels))
        channels->release();
    channels = nullptr;
    inputs.removeAll();
    outputs.removeAll();
}

tresult CM_COMCALL PDevice::queryInterface(const FUIDBytes iid, void** obj)
{
    CM_QUERY_INTERFACE(iid, obj, PDevicePortConnector, &connector)
    return PDeviceNode::queryInterface(iid, obj);
}

int32 PDevice::executeCommand(int32 command)
{
    // Commands that child nodes pass up through PDeviceNode::executeCommand end here; a command
    // other than 100 does not travel on to the device's own parent.
    return command == 100 ? FComponentRegistry::runClassAction(this, 0, "Setup", 0) : 0;
}

bool PDevice::removeChild(FNode* node)
{
    // With the pointer cleared, the next insertChannel makes a fresh group node instead of adding
    // to the removed one.
    if (node && node == channels)
        channels = nullptr;
    return PDeviceNode::removeChild(node);
}

int32 PDevice::countChannels() const
{
    // A device without children counts as having no channels, whatever the pointer holds; the
    // other channel queries test the same pair.
    return channels && countChildren() > 0 ? channels->countChildren() : 0;
}

PDeviceNode* PDevice::getChannel(int32 index) const
{
    return channels && countChildren() > 0 ? cmCast<PDeviceNode>(channels->getChild(index)) : nullptr;
}

int32 PDevice::indexOfChannel(PDeviceNode* channel) const
{
    return channels && countChildren() > 0 ? channels->indexOfChild(channel) : -1;
}

bool PDevice::insertChannel(PDeviceNode* channel, int32 index)
{
    if (!channel)
        return false;
    if (!channels) {
        PDeviceNode* made = new PDeviceNode("Channels", nullptr, this);
        // The pointer is set only once the node has been accepted as a child; a refused node is
        // released here and the next call tries again.
        if (!addChild(made)) {
            made->release();
            return false;
        }
        channels = made;
    }
    return channels->insertChild(channel, index);
}

bool PDevice::removeChannel(PDeviceNode* channel)
{
    if (!channels || countChildren() == 0)
        return false;
    return channels->removeChild(channel);
}

bool PDevice::removeChannelAt(int32 index)
{
    PDeviceNode* channel = getChannel(index);
    return channel && removeChannel(channel);
}

// `given` is filled as soon as the object proves to be a port, even if the device has no port on
// that side. connectPort needs both answers to tell a wrong argument from a missing port.
PPort* PDevice::connectorSide(FInterface* port, PPort** given)
{
    void* object = nullptr;
    if (!port || port->queryInterface(CmObject::iid.bytes(), &object) != kResultOk)
        return nullptr;
    PPort* other = cmCast<PPort>(static_cast<CmObject*>(object));
    if (!other)
        return nullptr;
    *given = other;
    return other->isSource() ? getInput(0) : getOutput(0);
}

tresult CM_COMCALL PDevice::ConnectorPart::queryInterface(const FUIDBytes iid, void** obj)
{
    return device->queryInterface(iid, obj);
}

uint32 CM_COMCALL PDevice::ConnectorPart::addRef() { return device->addRef(); }

uint32 CM_COMCALL PDevice::ConnectorPart::release() { return device->release(); }

tresult CM_COMCALL PDevice::ConnectorPart::connectPort(FInterface* port)
{
    if (!port) {
        device->disconnectAllPorts();
        return kResultOk;
    }
    PPort* given = nullptr;
    PPort* own = device->connectorSide(port, &given);
    if (!given)
        return kInvalidArgument;
    if (!own)
        return kResultFailed;
    // The checks come before disconnectAll, so a refused port leaves the present connections as
    // they were. An accepted one replaces them all: the device's port ends up connected to the
    // given port alone.
    if (!own->isType(given->getType()))
        return kInvalidArgument;
    own->disconnectAll();
    own->connect(given);
    return kResultOk;
}

bool CM_COMCALL PDevice::ConnectorPart::isConnectedTo(FInterface* port)
{
    PPort* given = nullptr;
    PPort* own = device->connectorSide(port, &given);
    // Looks only at the first port of the matching side, the same one that connectPort uses; a
    // connection held by a second input answers false. Null gives false too.
    return own && own->isConnectedTo(given);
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
    // Goes through the virtual close and open, so overrides take part. onOpened is called here and
    // not by open, so a plain open does not trigger it.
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
    // The ports stay in their lists and in the registry, unlike after removeInput or removeOutput.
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
    // The list entry may hold the last reference, so the port is unplugged while it still exists.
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
        // The index counts down only on ports of the wanted type. With types A, B, A and index 1
        // for type A, the first port takes it to 0, the second is passed over without counting,
        // and the third is returned.
        if (port->isType(type) && index-- == 0)
            return port;
    }
    return nullptr;
}

PPort* PDevice::findIn(const CmArray& list, const char* portName)
{
    for (int32 i = 0; i < list.getCount(); ++i) {
        PPort* port = static_cast<PPort*>(list.at(i));
        // A null name looks for a port with an empty name; of several ports with the same name the
        // first in the list is found.
        if (port->getName() == (portName ? portName : ""))
            return port;
    }
    return nullptr;
}
