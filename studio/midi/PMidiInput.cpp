/*
 * Passes events arriving at an input port to its listener, together with the context number given
 * at construction. A "Reset MIDI" message makes sendMidiReset generate events and feed them
 * through the same receive, so the listener gets them like incoming ones.
 */
#include "studio/midi/PMidiInput.h"

#include "core/CmClassRecord.h"
#include "core/FMessage.h"
#include "studio/events/PMidiEvent.h"
#include "studio/midi/PMidiListener.h"

CM_REGISTER_CLASS(PMidiInput, 0);

namespace midi_reset {

struct Row {
    uint8 command, data1, data2;
};

// In this order, per channel.
const Row kRows[] = {
    {0xB0, 1, 0},    // modulation wheel
    {0xB0, 2, 0},    // breath controller
    {0xB0, 64, 0},   // sustain pedal off
    {0xB0, 121, 0},  // reset all controllers
    {0xB0, 123, 0},  // all notes off
    {0xD0, 0, 127},  // channel pressure (as sent)
    {0xE0, 0, 64},   // pitch bend to the centre
};

} // namespace midi_reset

// Channels 1 to 16 select one; zero or anything outside selects all. Channel 3 with "Reduced"
// gives two events on channel index 2, while a full reset of all channels gives 16 times 7, or
// 112. The answer is 1 even without a target.
int32 sendMidiReset(FMessage& message, PPort* target)
{
    const int64 channel = message.getInt("Channel");
    const bool reduced = message.getInt("Reduced") != 0;
    int32 first = 0, last = 15;
    if (channel >= 1 && channel <= 16)
        first = last = (int32)channel - 1;
    for (int32 c = first; c <= last; ++c) {
        for (const midi_reset::Row& row : midi_reset::kRows) {
            // Keeps just the controller reset and all notes off.
            if (reduced && row.data1 != 121 && row.data1 != 123)
                continue;
            PMidiEvent* event = new PMidiEvent();
            if (!event)
                continue;
            event->setTime(-1.0);
            event->addFlags(PEvent::kGenerated);
            event->setChannel((uint8)c);
            event->setCommand(row.command);
            event->setData1(row.data1);
            event->setData2(row.data2);
            event->addFlags(PEvent::kGeneratedReset);
            if (target)
                target->receive(event);
            // Drops this function's own reference after the delivery.
            event->release();
        }
    }
    return 1;
}

PMidiInput::PMidiInput(CmObject* portOwner, const char* portName, const char* portRole, PMidiListener* portListener,
                       uint32 context)
    : PMultiInput(portOwner, portName), role(portRole), listener(portListener), listenerContext(context)
{
}

PMidiInput::PMidiInput(const PMidiInput& other)
    : PMultiInput(other), role(other.role), listener(other.listener), listenerContext(other.listenerContext)
{
}

bool PMidiInput::receive(PEvent* event)
{
    // Without a listener the event is dropped, yet the answer is still true.
    if (listener && event)
        listener->receive(listenerContext, event);
    return true;
}

int32 PMidiInput::handleMessage(FMessage& message)
{
    if (message.isNamed("Reset MIDI"))
        return sendMidiReset(message, this);
    // Messages other than the reset go to the owner, and to the base class only when there is
    // none.
    if (owner)
        return owner->handleMessage(message);
    return CmObject::handleMessage(message);
}
