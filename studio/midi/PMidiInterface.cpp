/*
 * Keeps a MIDI interface device's tree of port nodes in step with its ports, carries over stored
 * port settings and routes MIDI thru requests. Adding a port runs the base operation first and
 * then hangs a node under the device; removing takes the node away first. findPortNode is the
 * lookup behind removal and channel access. Opening reads the settings group named after the
 * device, applies what it finds to the ports present at that moment and deletes those entries.
 */
#include "studio/midi/PMidiInterface.h"

#include "core/CmClassRecord.h"
#include "core/FMessage.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "persistence/xml/FXmlParser.h"
#include "studio/midi/PMidiInSocket.h"
#include "studio/midi/PMidiOutSocket.h"
#include "studio/midi/PMidiParameterNode.h"
#include "ui/controls/values/UValue.h"

#include <cstdint>
#include <cstring>

CM_REGISTER_CLASS(PMidiInterface, 0);

namespace midi_interface {

void applyTo(FDefaults* group, PPort* port, const char* nameKey, const char* flagsKey)
{
    // The key is the prefix plus the port's name: "In " and a port named "Keys" give "In Keys".
    // Without an entry the port keeps its present name.
    CmCString key(nameKey);
    key.append(port->getName());
    if (const char* stored = group->readText(key.text(), FXmlParser::kMaxValueLength)) {
        port->setUserName(stored);
        // Removed once applied, so the next open does not overwrite a name given later.
        group->remove(key.text());
    }
    CmCString flags(flagsKey);
    flags.append(port->getName());
    int32 value = 0;
    if (group->readInt(flags.text(), INT32_MIN, INT32_MAX, value)) {
        // Only bit 0 counts: 0 and 2 show the port, 1 and 3 hide it.
        port->setVisible((value & 1) == 0);
        group->remove(flags.text());
    }
}

} // namespace midi_interface

PMidiInterface::PMidiInterface(const char* name) : PDevice(name, nullptr), useSystemTimestamp(new UValue()) {}

// The value is cloned, so switching the option on one device leaves its copy alone.
PMidiInterface::PMidiInterface(const PMidiInterface& other)
    : PDevice(other), useSystemTimestamp(static_cast<UValue*>(other.useSystemTimestamp->clone()))
{
}

PMidiInterface::~PMidiInterface() { useSystemTimestamp->release(); }

bool PMidiInterface::addInput(PPort* port, bool registerPort)
{
    if (!PDevice::addInput(port, registerPort))
        return false;
    addPortNode(port);
    return true;
}

bool PMidiInterface::addOutput(PPort* port, bool registerPort)
{
    if (!PDevice::addOutput(port, registerPort))
        return false;
    addPortNode(port);
    return true;
}

// The node goes first, while the port still has the name and owner that refersTo compares. Without
// a node the && stops before the base is called, and the port stays.
bool PMidiInterface::removeInput(PPort* port) { return removePortNode(port) && PDevice::removeInput(port); }

bool PMidiInterface::removeOutput(PPort* port) { return removePortNode(port) && PDevice::removeOutput(port); }

void PMidiInterface::addPortNode(PPort* port)
{
    PMidiPortNode* node = new PMidiPortNode(this, port);
    // A refused node has no other holder, so the reference from new is given back here.
    if (!addChild(node))
        node->release();
}

bool PMidiInterface::removePortNode(PPort* port)
{
    PDeviceNode* node = findPortNode(port);
    if (!node || !removeChild(node))
        return false;
    node->release();
    return true;
}

PDeviceNode* PMidiInterface::findPortNode(const PPort* port, int32 channel) const
{
    for (int32 i = 0; i < countChildren(); ++i) {
        PMidiPortNode* node = cmCast<PMidiPortNode>(getChild(i));
        if (!node || !node->refersTo(port))
            continue;
        // A channel outside 0 to 15, such as the default -1, asks for the port node itself;
        // channel 3 gives the node named for channel 4.
        if (channel < 0 || channel > 15)
            return node;
        for (int32 j = 0; j < node->countChildren(); ++j) {
            PMidiChannelNode* channelNode = cmCast<PMidiChannelNode>(node->getChild(j));
            if (channelNode && channelNode->getChannel() == channel)
                return channelNode;
        }
        return nullptr;
    }
    return nullptr;
}

CmObject* PMidiInterface::getObjectByName(const char* name)
{
    if (name && strcmp(name, "useSystemTimestamp") == 0)
        return useSystemTimestamp;
    return PDevice::getObjectByName(name);
}

bool PMidiInterface::getUseSystemTimestamp() const { return useSystemTimestamp->getValue() != 0; }

void PMidiInterface::setUseSystemTimestamp(bool on) { useSystemTimestamp->setValue(on ? 1 : 0); }

bool PMidiInterface::open()
{
    PDevice::open();
    applyLegacyPortSettings();
    return true;
}

void PMidiInterface::applyLegacyPortSettings()
{
    FDefaultPool* pool = FDefaultPool::instance();
    FDefaults* group = pool ? pool->getDefaults(getName().text(), 0, false) : nullptr;
    if (!group)
        return;
    for (int32 i = 0; i < countInputs(); ++i)
        midi_interface::applyTo(group, getInput(i), "In ", "In Flags ");
    for (int32 i = 0; i < countOutputs(); ++i)
        midi_interface::applyTo(group, getOutput(i), "Out ", "Out Flags ");
}

int32 PMidiInterface::handleMessage(FMessage& message)
{
    const bool connect = message.isNamed("ConnectMidiThru");
    if (!connect && !message.isNamed("DisconnectMidiThru"))
        return PDevice::handleMessage(message);
    // "Input" must be a hardware output, because that is a port which takes events in. An object
    // of another class casts to null and ends in 0.
    PMidiOutSocket* output = cmCast<PMidiOutSocket>(message.getObject("Input"));
    PMidiInSocket* input = cmCast<PMidiInSocket>(message.getObject("Output"));
    if (!output || !input)
        return 0;
    const int32 source = (int32)message.getInt("SourceChannel");
    const int32 destination = (int32)message.getInt("DestinationChannel");
    const bool done = connect ? input->connectThru(output, source, destination)
                              : input->disconnectThru(output, source, destination);
    return done ? 1 : 0;
}
