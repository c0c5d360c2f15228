// The nodes that stand for a MIDI interface's ports and their channels in the device tree: every port of
// the device has a port node, and every port node sixteen channel nodes, one per MIDI channel.
#pragma once

#include "studio/devices/PDeviceNode.h"

class PPort;

class PMidiParameterNode : public PDeviceNode
{
    CM_CLASS (PMidiParameterNode, PDeviceNode)
public:
    PMidiParameterNode(const char* name, FNode* parent) : PDeviceNode(name, nullptr, parent) {}
    PMidiParameterNode(const PMidiParameterNode& other) : PDeviceNode(other) {}
    ~PMidiParameterNode() {}

    // Slot after those of PDeviceNode: whether the node stands on the device's input side.
    virtual bool isInputSide() const = 0;
};

class PMidiPortNode : public PMidiParameterNode
{
    CM_CLASS (PMidiPortNode, PMidiParameterNode)
public:
    // No port and no channel nodes.
    PMidiPortNode() : PMidiParameterNode(nullptr, nullptr), port(nullptr) {}
    // Named after the port, with the channel nodes 0 to 15. The port stays the device's.
    PMidiPortNode(FNode* parent, PPort* port);
    // The node part and the port; no channel nodes.
    PMidiPortNode(const PMidiPortNode& other) : PMidiParameterNode(other), port(other.port) {}
    ~PMidiPortNode() {}

    // The port is an input port.
    bool isInputSide() const override;
    // Code 1 on every channel node, then the node's own change.
    void changed() override;

    // The same name, owner and direction as the node's port.
    bool refersTo(const PPort* other) const;
    PPort* getPort() const { return port; }

private:
    PPort* port;
};

class PMidiChannelNode : public PMidiParameterNode
{
    CM_CLASS (PMidiChannelNode, PMidiParameterNode)
public:
    PMidiChannelNode() : PMidiChannelNode(nullptr, 0) {}
    // Named "Channel <n>" (translated), n counted from 1; the channel is taken modulo 16.
    PMidiChannelNode(FNode* parent, int32 channel);
    PMidiChannelNode(const PMidiChannelNode& other) : PMidiParameterNode(other), channel(other.channel) {}
    ~PMidiChannelNode() {}

    // The port node's answer; false under any other parent.
    bool isInputSide() const override;
    int32 getChannel() const { return channel; }

    // Frees the shared channel names (the terminator "PMidiChannelNode").
    static bool releaseChannelNames();

private:
    int32 channel;
};
