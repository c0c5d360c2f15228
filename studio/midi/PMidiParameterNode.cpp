/*
 * Builds the port and channel nodes of a MIDI interface's device tree. A port node creates its
 * sixteen channel nodes, which take their names from one shared table filled on first use and
 * emptied by the terminator. Channel nodes ask their parent port node which side they are on, and
 * a change of the port node is signalled to them first.
 */
#include "studio/midi/PMidiParameterNode.h"

#include "core/CmClassRecord.h"
#include "core/CmTranslation.h"
#include "platform/startup/FTerminator.h"
#include "studio/ports/PPort.h"

#include <cstdio>

// Without a factory, because the pure virtual isInputSide makes the class abstract.
CM_REGISTER_CLASS_NOFACTORY(PMidiParameterNode, 0);
CM_REGISTER_CLASS(PMidiPortNode, 0);
CM_REGISTER_CLASS(PMidiChannelNode, 0);

namespace midi_channel_names {

// The sixteen names, made on the first channel node; after they were freed nodes have no name.
struct Names
{
    bool made = false;
    CmCString* texts[16] = {};
};

Names& names()
{
    static Names shared;
    return shared;
}

const char* nameOf(int32 channel)
{
    Names& shared = names();
    if (!shared.made) {
        // Stays true after the names are freed, so a late node gets null instead of building the
        // table again.
        shared.made = true;
        for (int32 i = 0; i < 16; ++i) {
            char number[16];
            snprintf(number, sizeof(number), "%d", (int)(i + 1));
            shared.texts[i] = new CmCString(CmTranslation::translate("Channel "));
            shared.texts[i]->append(number);
        }
    }
    for (CmCString* text : shared.texts)
        if (!text)
            return nullptr;
    return shared.texts[channel]->text();
}

FTerminator terminator(&PMidiChannelNode::releaseChannelNames, "PMidiChannelNode");

} // namespace midi_channel_names

PMidiPortNode::PMidiPortNode(FNode* parent, PPort* port)
    : PMidiParameterNode(port ? port->getName().text() : nullptr, parent), port(port)
{
    for (int32 channel = 0; channel < 16; ++channel)
        addChild(new PMidiChannelNode(this, channel));
}

bool PMidiPortNode::isInputSide() const { return port && (port->getFlags() & PPort::kPortIsInput) != 0; }

void PMidiPortNode::changed()
{
    for (int32 i = 0; i < countChildren(); ++i)
        if (PMidiChannelNode* channel = cmCast<PMidiChannelNode>(getChild(i)))
            channel->signal(1);
    PMidiParameterNode::changed();
}

bool PMidiPortNode::refersTo(const PPort* other) const
{
    // Compares what identifies a port and not the pointer, so another port object with the same
    // name, owner and direction also matches.
    return port && other && port->getName() == other->getName() && port->getOwner() == other->getOwner() &&
           port->isSource() == other->isSource();
}

PMidiChannelNode::PMidiChannelNode(FNode* parent, int32 channelNumber)
    : PMidiParameterNode(midi_channel_names::nameOf(((channelNumber % 16) + 16) % 16), parent),
      channel(((channelNumber % 16) + 16) % 16)
{
}

bool PMidiChannelNode::isInputSide() const
{
    PMidiPortNode* portNode = cmCast<PMidiPortNode>(getParent());
    return portNode && portNode->isInputSide();
}

bool PMidiChannelNode::releaseChannelNames()
{
    // Taken by reference, so that the table's own entries become null and nameOf can tell that
    // they are gone.
    for (CmCString*& text : midi_channel_names::names().texts) {
        delete text;
        text = nullptr;
    }
    return true;
}
