// The MIDI glue between the studio library's MIDI input and the plug-in. It owns the MIDI input
// "OrbeluneMidiIn", connects it to the MIDI port stored in the settings, and copies every event the input
// delivers (on the MIDI threads) into a bounded queue ordered by time; once per audio block the queue is
// drained into the plug-in's event block, with a note-off before a repeated note-on of a key that still
// sounds.
//
// The audio thread neither allocates nor waits long: the queue is two fixed heaps of event records made
// with the glue. Under the lock a MIDI thread only adds one record to the filling heap (O(log n)), and the
// audio thread only exchanges the filling heap for its empty one (O(1)); it orders its block afterwards,
// without the lock.
#pragma once

#include "core/CmObject.h"
#include "core/threads/FLock.h"
#include "studio/midi/PMidiListener.h"

class PMidiEvent;
class PMidiInput;
class PPort;
struct ZolEventBlock;

class OrbeluneMidi : public CmObject, public PMidiListener
{
    CM_CLASS_UNREGISTERED (OrbeluneMidi, CmObject)
public:
    // Events kept between two blocks; later ones are dropped until a block drains the list.
    static constexpr int32 kMaxQueuedEvents = 4096;

    // Settings section and keys of the port the input connects to: its name and, where the device keeps
    // one, its persistent identifier (32 hex digits; empty when none).
    static const char* const kSettingsSection;  // "OrbeluneMidi"
    static const char* const kPortKey;          // "MIDI Port"
    static const char* const kPortUIDKey;       // "MIDI Port UID"

    // The list, the lock and the input "OrbeluneMidiIn" (port type "midi"), whose events come here.
    OrbeluneMidi();
    // Releases the list's copies; an input that was not disconnected is disconnected and released.
    ~OrbeluneMidi();

    // The application's glue, null when there is none (the application sets it; not owned here).
    static OrbeluneMidi* getInstance();
    static void setInstance(OrbeluneMidi* glue);

    // Adds the studio's MIDI devices, opens the studio, and connects the input to the "midi" port (hidden
    // ones too) whose name is the stored "MIDI Port": of several ports of that name the one whose identifier
    // is the stored "MIDI Port UID", else the first. With no such setting or port the input stays
    // unconnected. A stored choice whose port is absent (no port of its name, or none with its stored
    // identifier, where the first of the name stands in for this run) is kept for a later run.
    void connect();
    // Stores the connected port's name and identifier (the last one when several); without a connection
    // the empty texts. A kept choice of an absent port stays stored as it is unless somebody chose since.
    // Disconnects and releases the input, and closes the studio.
    void disconnect();
    // The user's choice of port (null: none): the input leaves every port and connects to this one; a
    // kept choice of an absent port is given up. False when the input cannot connect to it.
    bool selectPort(PPort* port);
    // The stored choice names a port that was absent at connect (a port of its name may stand in) and
    // nobody chose since.
    bool isKeepingAbsentChoice() const { return keepsAbsentChoice; }
    // Sends "Reset MIDI" to the input: the reset controllers of every channel arrive in the list.
    void resetMidi();
    // The input, null after disconnect.
    PMidiInput* getInput() const { return input; }

    // Forgets which notes sound (at start and stop of processing, while no block runs).
    void clearNotes();
    // Copies the event into the list, after every event of the same or an earlier time.
    void receiveEvent(CmObject* source, PMidiEvent* event);
    // The input's delivery: MIDI events go to receiveEvent.
    void receive(uint32 context, PEvent* event) override;
    // Writes the queued events in time order into the block (at most `maximum`, the rest is dropped) and
    // empties the list; answers the number written (also the block's count).
    int32 drainEvents(ZolEventBlock* block, int32 maximum);

    int32 getQueuedCount() const { return queued; }
    int32 getSoundingCount(int32 channel, int32 key) const { return noteTable[channel & 0x0F][key & 0x7F]; }

    // What the lock costs, kept since construction: the longest wait of drainEvents for the lock in
    // seconds, and the most heap steps one insertion took under the lock (at most 12 for 4096 events).
    double getLongestDrainWait() const { return longestDrainWait; }
    int32 getLongestInsertSteps() const { return longestInsertSteps; }

    // One queued event: its time, its arrival number (equal times keep arrival order) and its bytes.
    struct Queued {
        double time;
        uint32 arrival;
        uint8 status, data1, data2;
    };

private:
    int32 insert(const Queued& event);

    FLock lock;
    Queued* filling;             // heap with the latest event on top, filled by the MIDI threads
    Queued* draining;            // the audio thread's, empty between blocks
    volatile int32 queued;       // events in the filling heap
    uint32 arrivals;             // arrival numbers given since the last drain
    int32 noteTable[16][128];
    PMidiInput* input;
    double longestDrainWait;
    int32 longestInsertSteps;
    bool keepsAbsentChoice;
};
