#include "engine/midi/OrbeluneMidi.h"

#include "engine/midi/PMidiEvent.h"
#include "engine/plugin/ZolInterface.h"

#include <cstring>

namespace orbelune_midi {
OrbeluneMidi* glue = nullptr;
} // namespace orbelune_midi

OrbeluneMidi::OrbeluneMidi() : events(0, 10), lock("FLock")
{
    events.setOwnership(CmContainer::kOwnsElements);
    clearNotes();
}

OrbeluneMidi::~OrbeluneMidi()
{
    events.removeAll();
    if (orbelune_midi::glue == this)
        orbelune_midi::glue = nullptr;
}

OrbeluneMidi* OrbeluneMidi::getInstance() { return orbelune_midi::glue; }

void OrbeluneMidi::setInstance(OrbeluneMidi* glue) { orbelune_midi::glue = glue; }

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
