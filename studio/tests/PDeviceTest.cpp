// The device base: channels under "Channels", port lookups by type and name, and the port connector.
#include "platform/components/FComponentRegistry.h"
#include "studio/devices/PDevice.h"
#include "studio/ports/PPort.h"
#include "studio/ports/PPortRegistry.h"

#include <gtest/gtest.h>

namespace {

// Drives a device built on its own, with no parent, through its public calls; each test makes its
// device and releases it at the end. DeviceTestPort stands in for real ports, with type text and
// direction chosen by the test, and connectorOf fetches the part of the device that the connection
// test works on. The last test also writes to the class-action table of FComponentRegistry, which
// outlives the device, so it takes out again what it registers.
class DeviceTestPort : public PMultiOutput
{
    CM_CLASS_UNREGISTERED (DeviceTestPort, PMultiOutput)
public:
    DeviceTestPort(const char* name, const char* t, bool input) : PMultiOutput(nullptr, name), type(t)
    {
        // The base class is an output port, so the flag is what makes the same class serve as an
        // input.
        if (input)
            flags |= kPortIsInput;
    }
    const char* getType() const override { return type; }
    // Kept as a bare pointer: the text must outlive the port, which the literals in the tests do.
    const char* type;
};

PDevicePortConnector* connectorOf(PDevice* device)
{
    void* part = nullptr;
    // EXPECT, since an ASSERT cannot leave a function that returns a value. The caller owns the
    // reference it gets and releases it.
    EXPECT_EQ(kResultOk, device->queryInterface(PDevicePortConnector::iid.bytes(), &part));
    return static_cast<PDevicePortConnector*>(part);
}

TEST(PDevice, ChannelsLiveUnderTheirOwnChildNode)
{
    PDevice* device = new PDevice("Mixer", nullptr);
    EXPECT_EQ(0, device->countChannels());
    EXPECT_EQ(nullptr, device->getChannel(0));
    EXPECT_EQ(-1, device->indexOfChannel(nullptr));
    PDeviceNode* one = new PDeviceNode("One", nullptr, nullptr);
    PDeviceNode* two = new PDeviceNode("Two", nullptr, nullptr);
    EXPECT_TRUE(device->addChannel(two));
    // Two was added first and One goes in front of it, so Two moves from index 0 to 1.
    EXPECT_TRUE(device->insertChannel(one, 0));
    ASSERT_EQ(1, device->countChildren());
    EXPECT_STREQ("Channels", device->getChild(0)->getName().text());
    EXPECT_EQ(2, device->countChannels());
    EXPECT_EQ(one, device->getChannel(0));
    EXPECT_EQ(1, device->indexOfChannel(two));
    EXPECT_TRUE(device->removeChannelAt(0));
    // Removing hands the device's reference back to the caller, who has to release it.
    one->release();
    EXPECT_FALSE(device->removeChannelAt(5));
    EXPECT_EQ(1, device->countChannels());

    // Removing the channels node: no channels until the next add makes a new node.
    FNode* node = device->getChild(0);
    EXPECT_TRUE(device->removeChild(node));
    EXPECT_EQ(0, device->countChannels());
    node->release();
    PDeviceNode* three = new PDeviceNode("Three", nullptr, nullptr);
    EXPECT_TRUE(device->addChannel(three));
    EXPECT_EQ(1, device->countChannels());
    device->release();
}

TEST(PDevice, PortsByTypeAndNameAndTheirRegistration)
{
    PDevice* device = new PDevice("Rack", nullptr);
    DeviceTestPort* audio = new DeviceTestPort("a", "audio", true);
    DeviceTestPort* midi1 = new DeviceTestPort("m1", "midi", true);
    DeviceTestPort* midi2 = new DeviceTestPort("m2", "midi", true);
    // The second argument asks for registration in PPortRegistry; midi1 alone gets it, which the
    // two removals below tell apart.
    device->addInput(audio, false);
    device->addInput(midi1, true);
    device->addInput(midi2, false);
    EXPECT_EQ(3, device->countInputs());
    EXPECT_EQ(2, device->countInputs("midi"));
    // With a type given, the index counts ports of that type alone: midi1 is 0 and midi2 is 1,
    // although audio was added before both.
    EXPECT_EQ(midi2, device->getInput(1, "midi"));
    EXPECT_EQ(nullptr, device->getInput(2, "midi"));
    // A null device name leaves the port name to decide; a wrong device name or the output side
    // makes the same port name fail.
    EXPECT_EQ(midi1, device->findPort(nullptr, "m1", true));
    EXPECT_EQ(nullptr, device->findPort("Other", "m1", true));
    EXPECT_EQ(nullptr, device->findPort("Rack", "m1", false));
    // The registry is shared by the whole process, so the test compares counts instead of
    // expecting a fixed number.
    const int32 registered = PPortRegistry::instance()->getPortCount();
    EXPECT_TRUE(device->removeInput(midi2));  // never registered: the registry is untouched
    EXPECT_EQ(registered, PPortRegistry::instance()->getPortCount());
    EXPECT_TRUE(device->removeInput(midi1));
    EXPECT_EQ(registered - 1, PPortRegistry::instance()->getPortCount());
    EXPECT_TRUE(device->open());
    EXPECT_TRUE(device->restart());
    EXPECT_TRUE(device->close());
    device->release();
}

TEST(PDevice, ThePortConnectorConnectsTheFirstPortOfTheMatchingSide)
{
    PDevice* empty = new PDevice("Empty", nullptr);
    DeviceTestPort* source = new DeviceTestPort("source", "midi", false);
    DeviceTestPort* audioSource = new DeviceTestPort("audio", "audio", false);
    PDevicePortConnector* emptyConnector = connectorOf(empty);
    EXPECT_EQ(kResultOk, emptyConnector->connectPort(nullptr));
    // source is an output, so an input is looked for, and this device has none.
    EXPECT_EQ(kResultFailed, emptyConnector->connectPort(source));
    EXPECT_EQ(kInvalidArgument, emptyConnector->connectPort(empty));  // not a port
    emptyConnector->release();

    PDevice* device = new PDevice("Synth", nullptr);
    DeviceTestPort* in = new DeviceTestPort("in", "midi", true);
    device->addInput(in, false);
    PDevicePortConnector* connector = connectorOf(device);
    // The first input is "midi" and the offered port "audio": refused, and no connection may be
    // left behind.
    EXPECT_EQ(kInvalidArgument, connector->connectPort(audioSource));
    EXPECT_EQ(0, in->getConnectionCount());
    EXPECT_EQ(kResultOk, connector->connectPort(source));
    EXPECT_TRUE(in->isConnectedTo(source));
    EXPECT_TRUE(connector->isConnectedTo(source));
    EXPECT_FALSE(connector->isConnectedTo(nullptr));
    EXPECT_EQ(kResultOk, connector->connectPort(nullptr));
    EXPECT_FALSE(in->isConnectedTo(source));
    connector->release();

    device->release();
    empty->release();
    source->release();
    audioSource->release();
}

TEST(PDevice, SetupCommandRunsTheNearestSetupAction)
{
    PDevice* device = new PDevice("Setup Test", nullptr);
    EXPECT_EQ(0, device->executeCommand(100));
    FClassAction nodeSetup = [](CmObject*, int32) -> int32 { return 7; };
    // A 5 proves that the action was handed a PDevice and argument 0.
    FClassAction deviceSetup = [](CmObject* object, int32 argument) -> int32 {
        return cmCast<PDevice>(object) && argument == 0 ? 5 : -1;
    };
    FComponentRegistry::registerClassAction("PDeviceNode", "Setup", nodeSetup);
    EXPECT_EQ(7, device->executeCommand(100));
    FComponentRegistry::registerClassAction("PDevice", "Setup", deviceSetup);
    EXPECT_EQ(5, device->executeCommand(100));
    EXPECT_EQ(0, device->executeCommand(101));
    // The last argument reaches past the nearest action: 0 gives the device's 5, 1 gives the 7
    // behind it, and with 2 nothing is left.
    EXPECT_EQ(7, FComponentRegistry::runClassAction(device, 0, "Setup", 1));
    EXPECT_EQ(0, FComponentRegistry::runClassAction(device, 0, "Setup", 2));
    EXPECT_EQ(0, FComponentRegistry::runClassAction(device, 0, "setup", 0));
    EXPECT_TRUE(FComponentRegistry::unregisterClassAction("PDevice", "Setup", deviceSetup));
    EXPECT_TRUE(FComponentRegistry::unregisterClassAction("PDeviceNode", "Setup", nodeSetup));
    EXPECT_FALSE(FComponentRegistry::unregisterClassAction("PDeviceNode", "Setup", nodeSetup));
    EXPECT_EQ(0, device->executeCommand(100));

    // A node's command goes up to its device.
    PDeviceNode* node = new PDeviceNode("child", nullptr, device);
    device->addChild(node);
    FComponentRegistry::registerClassAction("PDevice", "Setup", deviceSetup);
    // The 5 shows that the action received the device and not the child node, for which the cast
    // would fail and give -1.
    EXPECT_EQ(5, node->executeCommand(100));
    FComponentRegistry::unregisterClassAction("PDevice", "Setup", deviceSetup);
    device->release();
}

} // namespace
