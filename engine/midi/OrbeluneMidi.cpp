#include "engine/midi/OrbeluneMidi.h"

#include "core/CmCString.h"
#include "core/FMessage.h"
#include "engine/audio/OrbeluneSettings.h"
#include "engine/plugin/ZolInterface.h"
#include "studio/devices/PStudio.h"
#include "studio/events/PMidiEvent.h"
#include "studio/midi/PMidiInput.h"
#include "studio/midi/PMmeMidiDevice.h"
#include "studio/ports/PPortFilter.h"
#include "studio/ports/PPortRegistry.h"

#include <cstring>

namespace orbelune_midi {
OrbeluneMidi* glue = nullptr;
} // namespace orbelune_midi

const char* const OrbeluneMidi::kSettingsSection = "OrbeluneMidi";
const char* const OrbeluneMidi::kPortKey = "MIDI Port";

OrbeluneMidi::OrbeluneMidi() : events(0, 10), lock("FLock"), input(nullptr)
{
    events.setOwnership(CmContainer::kOwnsElements);
    input = new PMidiInput(this, "OrbeluneMidiIn", "midi", this, 0);
    clearNotes();
}

OrbeluneMidi::~OrbeluneMidi()
{
    // No port may go on delivering to a glue that is gone.
    if (input) {
        input->disconnectAll();
        input->release();
        input = nullptr;
    }
    events.removeAll();
    if (orbelune_midi::glue == this)
        orbelune_midi::glue = nullptr;
}

OrbeluneMidi* OrbeluneMidi::getInstance() { return orbelune_midi::glue; }

void OrbeluneMidi::setInstance(OrbeluneMidi* glue) { orbelune_midi::glue = glue; }

void OrbeluneMidi::connect()
{
    createMidiDevices();
    if (PStudio* studio = PStudio::getCurrent())
        studio->open();
    OrbeluneSettings* settings = OrbeluneSettings::getInstance();
    const char* stored = settings ? settings->getString(kSettingsSection, kPortKey) : nullptr;
    if (!stored || !input)
        return;
    const CmCString wanted(stored);
    CmArray ports(0, 10);
    ports.setOwnership(CmContainer::kReferOnly);
    PPortFilter filter(0, "midi");
    PPortRegistry::instance()->findPorts(filter, ports);
    for (int32 i = 0; i < ports.getCount(); ++i) {
        PPort* port = static_cast<PPort*>(ports.at(i));
        if (port->getName() == wanted) {
            input->connect(port);
            break;
        }
    }
    ports.removeAll();
}

void OrbeluneMidi::disconnect()
{
    if (input) {
        OrbeluneSettings* settings = OrbeluneSettings::getInstance();
        if (input->getConnectionCount() == 0) {
            if (settings)
                settings->setString(kSettingsSection, kPortKey, "");
        } else {
            for (int32 i = 0; i < input->getConnectionCount(); ++i)
                if (settings)
                    settings->setString(kSettingsSection, kPortKey, input->getConnection(i)->getName().text());
        }
        input->disconnectAll();
        input->release();
        input = nullptr;
    }
    if (PStudio* studio = PStudio::getCurrent())
        studio->close();
}

void OrbeluneMidi::resetMidi()
{
    if (!input)
        return;
    FMessage message("Reset MIDI");
    input->handleMessage(message);
}

void OrbeluneMidi::receive(uint32, PEvent* event)
{
    if (event && (event->getFlags() & PEvent::kMidiEvent))
        receiveEvent(nullptr, static_cast<PMidiEvent*>(event));
}

void OrbeluneMidi::clearNotes() { memset(noteTable, 0, sizeof(noteTable)); }

void OrbeluneMidi::receiveEvent(CmObject*, PMidiEvent* event)
{
    if (!event)
        return;
    PMidiEvent* copy = new PMidiEvent(*event);
    if (!copy)
        return;
    const double time = copy->getTime();
    lock.lock();
    int32 count = events.getCount();
    int32 index = 0;
    while (index < count && static_cast<PMidiEvent*>(events.at(index))->getTime() <= time)
        ++index;
    // A full list keeps the earliest events, as a block would take them.
    if (count >= kMaxQueuedEvents) {
        if (index >= count) {
            lock.unlock();
            copy->release();
            return;
        }
        events.removeAt(count - 1);
    }
    const bool inserted = events.insertAt(index, copy);
    lock.unlock();
    if (!inserted)
        copy->release();
}

int32 OrbeluneMidi::drainEvents(ZolEventBlock* block, int32 maximum)
{
    if (!block)
        return 0;
    int32 count = 0;
    if (events.getCount() == 0) {
        block->count = 0;
        return 0;
    }
    lock.lock();
    const int32 queued = events.getCount();
    for (int32 i = 0; i < queued && count < maximum; ++i) {
        const PMidiEvent* e = static_cast<const PMidiEvent*>(events.at(i));
        const uint8 type = e->getCommand();
        const uint8 channel = e->getChannel();
        const uint8 key = (uint8)(e->getData1() & 0x7F);
        int32& sounding = noteTable[channel][key];
        if (type == 0x90) {
            if (sounding > 0) {
                if (e->getData2() != 0) {
                    ZolMidiEvent* off = block->events[count++];
                    off->status = (uint8)(0x80 | channel);
                    off->data1 = key;
                    off->data2 = 0;
                    off->frameOffset = 0;
                    if (count >= maximum)
                        break;
                } else {
                    sounding = 0;
                }
            } else {
                sounding += 1;
            }
        } else if (type == 0x80) {
            sounding = 0;
        }
        ZolMidiEvent* out = block->events[count++];
        out->status = (uint8)(type | channel);
        out->data1 = e->getData1();
        out->data2 = e->getData2();
        out->frameOffset = 0;
    }
    events.removeAll();
    lock.unlock();
    block->count = count;
    return count;
}
