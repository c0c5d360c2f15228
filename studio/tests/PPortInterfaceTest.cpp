// Ports and the port registry as components reach them: the port interface, the registry interface and
// the registry's host class.
#include "core/CmStringHolder.h"
#include "platform/components/FHostClassRegistry.h"
#include "studio/devices/PDevice.h"
#include "studio/ports/PPort.h"
#include "studio/ports/PPortInterface.h"
#include "studio/ports/PPortRegistry.h"

#include <gtest/gtest.h>

namespace {

// Fixes type and role to "midi" and "system", so the isType and hasRole answers below are known in
// advance.
class InterfaceTestPort : public PMultiOutput
{
    CM_CLASS_UNREGISTERED (InterfaceTestPort, PMultiOutput)
public:
    InterfaceTestPort(CmObject* owner, const char* name, bool input) : PMultiOutput(owner, name)
    {
        // Direction lives in a flag, not in the class: with it set, even a PMultiOutput counts as
        // an input and can be the partner of a source port.
        if (input)
            flags |= kPortIsInput;
    }
    const char* getType() const override { return "midi"; }
    const char* getRole() const override { return "system"; }
};

// Asks the port for its interface by id. A successful query adds a reference, so the caller has to
// release once for each call.
PPortInterface* portInterfaceOf(PPort* port)
{
    void* part = nullptr;
    EXPECT_EQ(kResultOk, port->queryInterface(PPortInterface::iid.bytes(), &part));
    return static_cast<PPortInterface*>(part);
}

TEST(PPortInterface, ThePortAnswersThroughItsInterface)
{
    PDevice* device = new PDevice("IfaceDevice", nullptr);
    InterfaceTestPort* port = new InterfaceTestPort(device, "Keys", false);
    InterfaceTestPort* partner = new InterfaceTestPort(nullptr, "sink", true);
    device->addOutput(port, true);
    PPortInterface* face = portInterfaceOf(port);
    CmStringHolder* text = new CmStringHolder();
    // A source port's id starts with "I". The "O" prefix appears further down, where makePortID
    // gets false as its last argument.
    EXPECT_TRUE(face->getPortID(text));
    EXPECT_STREQ("I|IfaceDevice|Keys", text->getString().getText());
    EXPECT_FALSE(face->getPortID(nullptr));
    EXPECT_TRUE(face->isType("midi"));
    EXPECT_FALSE(face->isType(nullptr));
    EXPECT_TRUE(face->hasRole("system"));
    EXPECT_TRUE(face->isSource());
    EXPECT_STREQ("Keys", face->getName());
    EXPECT_STREQ("IfaceDevice", face->getDeviceName());
    EXPECT_TRUE(face->setUserName("Piano"));
    EXPECT_STREQ("Piano", face->getDisplayName());
    face->setVisible(false);
    EXPECT_FALSE(port->isVisible());
    EXPECT_FALSE(face->isConnected());
    port->connect(partner);
    EXPECT_TRUE(face->isConnected());
    EXPECT_EQ(nullptr, portInterfaceOf(partner)->getDeviceName());
    partner->release();  // the query's reference
    face->release();

    // The registry through its host class.
    PPortRegistryInterface* registry =
        static_cast<PPortRegistryInterface*>(getHostClassInstance(PPortRegistryInterface::iid.bytes()));
    // The host class may not be available to the test program; the registry's own interface then
    // takes its place.
    if (!registry)
        registry = PPortRegistry::instance()->getInterface();
    // Compared with the registry's own count rather than a fixed number, since other ports may be
    // registered too.
    EXPECT_EQ(PPortRegistry::instance()->getPortCount(), registry->getPortCount());
    EXPECT_EQ(port->getInterface(), registry->findPortByID("I|IfaceDevice|Keys"));
    EXPECT_EQ(nullptr, registry->findPortByID("I|IfaceDevice|None"));
    EXPECT_EQ(nullptr, registry->getPort(-1));
    EXPECT_EQ(kResultOk, registry->makePortID(text, "Dev", "Port", false));
    EXPECT_STREQ("O|Dev|Port", text->getString().getText());
    // An empty device name still answers kResultOk but empties the text, which held "O|Dev|Port"
    // from the call before.
    EXPECT_EQ(kResultOk, registry->makePortID(text, "", "Port", false));
    EXPECT_STREQ("", text->getString().getText());
    EXPECT_EQ(kInvalidArgument, registry->makePortID(nullptr, "Dev", "Port", true));

    EXPECT_EQ(kInvalidArgument, registry->unregisterPort(nullptr));
    // A device is not a port interface, so it is refused just like null.
    EXPECT_EQ(kInvalidArgument, registry->unregisterPort(device));
    EXPECT_EQ(kResultOk, registry->unregisterPort(port->getInterface()));
    // Unregistering also cuts the connection to the partner and clears the registered flag, so a
    // second call finds nothing to do and answers kResultFalse.
    EXPECT_EQ(0, port->getConnectionCount());
    EXPECT_FALSE(port->getFlags() & PPort::kPortIsRegistered);
    EXPECT_EQ(kResultFalse, registry->unregisterPort(port->getInterface()));

    text->release();
    // This gives up the reference from construction; the query's went earlier. The port itself
    // gets no release here because it was handed to the device.
    partner->release();
    device->release();
}

} // namespace
