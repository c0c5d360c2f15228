// The MIDI glue between the studio library's MIDI input and the plug-in: every event the input delivers
// (on the MIDI threads) is copied into a list ordered by time under a lock; once per audio block the list
// is drained into the plug-in's event block, with a note-off before a repeated note-on of a key that still
// sounds.
#pragma once

#include "core/CmObject.h"
#include "core/containers/CmArray.h"
#include "core/threads/FLock.h"

class PMidiEvent;
struct ZolEventBlock;

// What a MIDI input calls for every event it delivers, on the delivering thread.
class OrbeluneMidiReceiver
{
public:
    virtual void receiveEvent(CmObject* source, PMidiEvent* event) = 0;

protected:
    ~OrbeluneMidiReceiver() {}
};

class OrbeluneMidi : public CmObject, public OrbeluneMidiReceiver
{
    CM_CLASS_UNREGISTERED (OrbeluneMidi, CmObject)
public:
    // Events kept between two blocks; later ones are dropped until a block drains the list.
    static constexpr int32 kMaxQueuedEvents = 4096;

    OrbeluneMidi();
    ~OrbeluneMidi();

    // The application's glue, null when there is none (the application sets it; not owned here).
    static OrbeluneMidi* getInstance();
    static void setInstance(OrbeluneMidi* glue);

    // Forgets which notes sound (at start and stop of processing, while no block runs).
    void clearNotes();
    // Copies the event into the list, after every event of the same or an earlier time.
    void receiveEvent(CmObject* source, PMidiEvent* event) override;
    // Writes the queued events in time order into the block (at most `maximum`, the rest is dropped) and
    // empties the list; answers the number written (also the block's count).
    int32 drainEvents(ZolEventBlock* block, int32 maximum);

    int32 getQueuedCount() const { return events.getCount(); }
    int32 getSoundingCount(int32 channel, int32 key) const { return noteTable[channel & 0x0F][key & 0x7F]; }

private:
    CmArray events;
    FLock lock;
    int32 noteTable[16][128];
};
