#include "engine/midi/OrbeluneMidi.h"

#include "core/CmCString.h"
#include "core/FUID.h"
#include "core/FMessage.h"
#include "core/containers/CmArray.h"
#include "engine/audio/OrbeluneSettings.h"
#include "engine/plugin/ZolInterface.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "studio/devices/PStudio.h"
#include "studio/events/PMidiEvent.h"
#include "studio/midi/PDirectMusicDevice.h"
#include "studio/midi/PMidiInput.h"
#include "studio/ports/PPortFilter.h"
#include "studio/ports/PPortRegistry.h"

#include <cstring>
#include <windows.h>

namespace orbelune_midi {

OrbeluneMidi* glue = nullptr;

typedef OrbeluneMidi::Queued Queued;

// Order of the queue: time, then arrival.
inline bool before(const Queued& a, const Queued& b)
{
    return a.time < b.time || (a.time == b.time && a.arrival < b.arrival);
}

// Moves heap[index] down to its place in the first `count` records (latest on top); answers the steps.
int32 siftDown(Queued* heap, int32 count, int32 index)
{
    const Queued moving = heap[index];
    int32 steps = 0;
    for (;;) {
        int32 child = 2 * index + 1;
        if (child >= count)
            break;
        if (child + 1 < count && before(heap[child], heap[child + 1]))
            ++child;
        if (!before(moving, heap[child]))
            break;
        heap[index] = heap[child];
        index = child;
        ++steps;
    }
    heap[index] = moving;
    return steps;
}

// The first `count` records of a heap in time order, in place.
void sortHeap(Queued* heap, int32 count)
{
    for (int32 end = count - 1; end > 0; --end) {
        const Queued latest = heap[0];
        heap[0] = heap[end];
        heap[end] = latest;
        siftDown(heap, end, 0);
    }
}

double seconds()
{
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart > 0 ? (double)now.QuadPart / (double)frequency.QuadPart : 0.0;
}

// The longest stored port name taken (longer ones name no port the system lists); an identifier is 32
// hexadecimal digits.
const int32 kMaxPortName = 1023;
const int32 kMaxPortUID = 32;

} // namespace orbelune_midi

const char* const OrbeluneMidi::kSettingsSection = "OrbeluneMidi";
const char* const OrbeluneMidi::kPortKey = "MIDI Port";
const char* const OrbeluneMidi::kPortUIDKey = "MIDI Port UID";

OrbeluneMidi::OrbeluneMidi()
    : lock("FLock"), filling(new Queued[kMaxQueuedEvents]), draining(new Queued[kMaxQueuedEvents]), queued(0),
      arrivals(0), input(nullptr), longestDrainWait(0.0), longestInsertSteps(0), keepsAbsentChoice(false)
{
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
    delete[] filling;
    delete[] draining;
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
    keepsAbsentChoice = false;
    FDefaultPool* settings = OrbeluneSettings::getStore();
    const char* stored = settings->readText(kSettingsSection, kPortKey, orbelune_midi::kMaxPortName);
    if (!stored || !input)
        return;
    const CmCString wanted(stored);
    FUID wantedUID;
    const char* storedUID = settings->readText(kSettingsSection, kPortUIDKey, orbelune_midi::kMaxPortUID);
    bool hasUID = storedUID && *storedUID;
    if (hasUID && !wantedUID.fromString(storedUID)) {
        // Not an identifier: the port is found by its name alone.
        if (FDefaults* group = settings->getDefaults(kSettingsSection, 0, false))
            group->refuse(kPortUIDKey);
        hasUID = false;
    }
    CmArray ports(0, 10);
    ports.setOwnership(CmContainer::kReferOnly);
    // Every MIDI source port: one the person hid is still theirs to play.
    PPortFilter filter(0, "midi");
    filter.visibilitySelector = 2;
    PPortRegistry::instance()->findPorts(filter, ports);
    PPort* chosen = nullptr;
    bool identified = false;
    for (int32 i = 0; i < ports.getCount(); ++i) {
        PPort* port = static_cast<PPort*>(ports.at(i));
        if (!(port->getName() == wanted))
            continue;
        FUID id;
        if (hasUID && port->getPortUID(id) && id == wantedUID) {
            chosen = port;
            identified = true;
            break;
        }
        if (!chosen)
            chosen = port;
    }
    ports.removeAll();
    if (chosen)
        input->connect(chosen);
    // A stored identifier that no port has names a port that is absent now (identifiers of same-named ports
    // depend on which of them are present): a port of the same name stands in for this run only.
    keepsAbsentChoice = !wanted.isEmpty() && (!chosen || (hasUID && !identified));
}

void OrbeluneMidi::disconnect()
{
    if (input) {
        FDefaultPool* settings = OrbeluneSettings::getStore();
        if (keepsAbsentChoice) {
            // The stored choice stays as the person made it.
        } else if (input->getConnectionCount() == 0) {
            settings->setString(kSettingsSection, kPortKey, "");
            settings->setString(kSettingsSection, kPortUIDKey, "");
        } else {
            for (int32 i = 0; i < input->getConnectionCount(); ++i) {
                PPort* port = input->getConnection(i);
                FUID id;
                char text[33] = "";
                if (port->getPortUID(id) && id.isValid())
                    id.toString(text);
                settings->setString(kSettingsSection, kPortKey, port->getName().text());
                settings->setString(kSettingsSection, kPortUIDKey, text);
            }
        }
        input->disconnectAll();
        input->release();
        input = nullptr;
    }
    if (PStudio* studio = PStudio::getCurrent())
        studio->close();
}

bool OrbeluneMidi::selectPort(PPort* port)
{
    if (!input)
        return false;
    keepsAbsentChoice = false;
    input->disconnectAll();
    return !port || input->connect(port);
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
    Queued copy = {event->getTime(), 0, event->getStatus(), event->getData1(), event->getData2()};
    lock.lock();
    const int32 steps = insert(copy);
    if (steps > longestInsertSteps)
        longestInsertSteps = steps;
    lock.unlock();
}

// Under the lock: the event joins the filling heap after every event of the same or an earlier time. A
// full heap keeps the earliest events, as a block would take them: an event at or after all of them is
// dropped, an earlier one takes the place of the latest. Answers the heap steps taken.
int32 OrbeluneMidi::insert(const Queued& event)
{
    using orbelune_midi::before;
    Queued copy = event;
    copy.arrival = arrivals++;
    int32 count = queued;
    if (count >= kMaxQueuedEvents) {
        if (!before(copy, filling[0]))
            return 0;
        filling[0] = copy;
        return orbelune_midi::siftDown(filling, count, 0);
    }
    int32 index = count;
    int32 steps = 0;
    while (index > 0) {
        const int32 parent = (index - 1) / 2;
        if (!before(filling[parent], copy))
            break;
        filling[index] = filling[parent];
        index = parent;
        ++steps;
    }
    filling[index] = copy;
    queued = count + 1;
    return steps;
}

int32 OrbeluneMidi::drainEvents(ZolEventBlock* block, int32 maximum)
{
    if (!block)
        return 0;
    int32 count = 0;
    if (queued == 0) {
        block->count = 0;
        return 0;
    }
    const double asked = orbelune_midi::seconds();
    lock.lock();
    const double waited = orbelune_midi::seconds() - asked;
    Queued* taken = filling;
    filling = draining;
    draining = taken;
    const int32 queuedEvents = queued;
    queued = 0;
    arrivals = 0;
    lock.unlock();
    if (waited > longestDrainWait)
        longestDrainWait = waited;

    orbelune_midi::sortHeap(taken, queuedEvents);
    for (int32 i = 0; i < queuedEvents && count < maximum; ++i) {
        const Queued& e = taken[i];
        const uint8 type = e.status < 0xF0 ? (uint8)(e.status & 0xF0) : e.status;
        const uint8 channel = (uint8)(e.status & 0x0F);
        const uint8 key = (uint8)(e.data1 & 0x7F);
        int32& sounding = noteTable[channel][key];
        if (type == 0x90) {
            if (sounding > 0) {
                if (e.data2 != 0) {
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
        out->data1 = e.data1;
        out->data2 = e.data2;
        out->frameOffset = 0;
    }
    block->count = count;
    return count;
}
