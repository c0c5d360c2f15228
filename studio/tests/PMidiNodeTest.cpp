// MIDI port and channel nodes: a MIDI interface keeps one port node per port, with sixteen channel
// nodes each, and finds them by port and channel.
#include "studio/midi/PMidiInterface.h"
#include "studio/midi/PMidiParameterNode.h"
#include "studio/ports/PPort.h"
#include "studio/tests/support/NodeTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One class serves for both directions: it derives from PMultiOutput, and the input flag alone
// turns it into an input. The device nodes read that flag to tell their side, and the type "midi"
// marks it as a MIDI port.
class NodeTestPort : public PMultiOutput
{
    CM_CLASS_UNREGISTERED (NodeTestPort, PMultiOutput)
public:
    NodeTestPort(CmObject* owner, const char* name, bool input) : PMultiOutput(owner, name)
    {
        if (input)
            flags |= kPortIsInput;
    }
    const char* getType() const override { return "midi"; }
};

TEST(PMidiNodes, EveryPortHasANodeWithSixteenChannels)
{
    PMidiInterface* device = new PMidiInterface("MIDI");
    NodeTestPort* in = new NodeTestPort(device, "Keys In", true);
    NodeTestPort* out = new NodeTestPort(device, "Synth Out", false);
    EXPECT_TRUE(device->addInput(in, false));
    EXPECT_TRUE(device->addOutput(out, false));
    // Each added port brings one child node, in the order of adding, so the index into cases below
    // is also the child index.
    ASSERT_EQ(2, device->countChildren());
    const struct
    {
        NodeTestPort* port;
        bool inputSide;
    } cases[] = {{in, true}, {out, false}};
    for (int32 i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // cmCast gives null for a node of another class, so the assertion after it checks the type
        // as well as the presence.
        PMidiPortNode* node = cmCast<PMidiPortNode>(device->getChild(i));
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(cases[i].port, node->getPort());
        EXPECT_STREQ(cases[i].port->getName().text(), node->getName().text());
        EXPECT_EQ(cases[i].inputSide, node->isInputSide());
        EXPECT_EQ(device, node->getDevice());
        ASSERT_EQ(16, node->countChildren());
        for (int32 c = 0; c < 16; ++c) {
            PMidiChannelNode* channel = cmCast<PMidiChannelNode>(node->getChild(c));
            ASSERT_NE(nullptr, channel);
            EXPECT_EQ(c, channel->getChannel());
            // Channels count from 0 and their names from 1: channel 0 is "Channel 1" and channel
            // 15 is "Channel 16".
            EXPECT_EQ("Channel " + std::to_string(c + 1), channel->getName().text());
            EXPECT_EQ(cases[i].inputSide, channel->isInputSide());
            EXPECT_EQ(device, channel->getDevice());
        }
        EXPECT_TRUE(node->isTypeOf("PMidiParameterNode"));
        EXPECT_TRUE(node->isTypeOf("PDeviceNode"));
    }
    device->release();
}

TEST(PMidiNodes, PortNodesAreFoundByPortAndChannel)
{
    PMidiInterface* device = new PMidiInterface("MIDI");
    NodeTestPort* in = new NodeTestPort(device, "Keys", true);
    NodeTestPort* out = new NodeTestPort(device, "Keys", false);
    device->addInput(in, false);
    device->addOutput(out, false);
    PDeviceNode* inNode = device->findPortNode(in);
    // A channel of -1 asks for the port's own node, as the call without a channel does.
    PDeviceNode* outNode = device->findPortNode(out, -1);
    ASSERT_NE(nullptr, inNode);
    ASSERT_NE(nullptr, outNode);
    EXPECT_NE(inNode, outNode); // same name, other direction

    // Channels 0 to 15 select the matching child. 16 is out of range and falls back to the port's
    // node instead of giving null.
    EXPECT_EQ(inNode->getChild(15), device->findPortNode(in, 15));
    EXPECT_EQ(inNode->getChild(0), device->findPortNode(in, 0));
    EXPECT_EQ(inNode, device->findPortNode(in, 16));

    // Another port object of the same name, owner and direction finds the node; another owner does not.
    NodeTestPort twin(device, "Keys", true);
    // The stranger differs from the input port only in its owner, so the owner must be part of the
    // comparison.
    NodeTestPort stranger(nullptr, "Keys", true);
    EXPECT_EQ(inNode, device->findPortNode(&twin));
    EXPECT_EQ(nullptr, device->findPortNode(&stranger));
    EXPECT_EQ(nullptr, device->findPortNode(nullptr));
    device->release();
}

TEST(PMidiNodes, RemovingAPortTakesItsNodeFirst)
{
    PMidiInterface* device = new PMidiInterface("MIDI");
    NodeTestPort* in = new NodeTestPort(device, "A", true);
    NodeTestPort* out = new NodeTestPort(device, "B", false);
    device->addInput(in, false);
    device->addOutput(out, false);

    // A port that has no node here stays where it is.
    NodeTestPort* foreign = new NodeTestPort(nullptr, "A", true);
    // The foreign port has the name and direction of a port that is here, but no owner. Removal
    // must refuse it and leave the real port's node alone.
    EXPECT_FALSE(device->removeInput(foreign));
    // This port was never taken in by the device, so the test releases it itself.
    foreign->release();

    EXPECT_TRUE(device->removeInput(in));
    EXPECT_EQ(0, device->countInputs());
    ASSERT_EQ(1, device->countChildren());
    // Checking the remaining node's port shows that the input's node went and not just any node.
    EXPECT_EQ(out, cmCast<PMidiPortNode>(device->getChild(0))->getPort());
    EXPECT_TRUE(device->removeOutput(out));
    EXPECT_EQ(0, device->countChildren());
    EXPECT_EQ(0, device->countOutputs());
    device->release();
}

TEST(PMidiNodes, ChannelNodesStandAlone)
{
    PDeviceNode* plain = new PDeviceNode("plain", nullptr, nullptr);
    // The channel number wraps at sixteen: 17 becomes 1, and the name therefore reads "Channel 2".
    PMidiChannelNode* channel = new PMidiChannelNode(plain, 17);
    plain->addChild(channel);
    EXPECT_EQ(1, channel->getChannel());
    EXPECT_STREQ("Channel 2", channel->getName().text());
    // The side comes from the parent, and a plain device node has none, so the answer is false.
    EXPECT_FALSE(channel->isInputSide());
    plain->release();

    PMidiPortNode* portless = new PMidiPortNode();
    EXPECT_FALSE(portless->isInputSide());
    EXPECT_EQ(0, portless->countChildren());
    // A node without a port does not match a null port, so a search for null cannot end at such a
    // node.
    EXPECT_FALSE(portless->refersTo(nullptr));
    portless->release();
}

TEST(PMidiNodes, APortNodeChangeReachesItsChannels)
{
    NodeTestPort* port = new NodeTestPort(nullptr, "P", true);
    // The node makes its sixteen channels as soon as it is given a port. No device is needed for
    // that.
    PMidiPortNode* node = new PMidiPortNode(nullptr, port);
    // One counter for each channel shows by index which channel was left out or told twice; a
    // shared total could hide both.
    ChangeCounter counters[16];
    for (int32 i = 0; i < 16; ++i)
        node->getChild(i)->addDependent(&counters[i]);
    // The signal reaches the channels during this call: the counts are read right after it, with
    // no delivery of deferred messages in between.
    node->changed();
    for (int32 i = 0; i < 16; ++i) {
        EXPECT_EQ(1, counters[i].changes) << i;
        // The counters live on the stack, so each is detached while it still exists and before the
        // node is released.
        node->getChild(i)->removeDependent(&counters[i]);
    }
    // The node refers to the port, so it is released first.
    node->release();
    port->release();
}

} // namespace
