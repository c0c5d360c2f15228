// A hardware MIDI output of an interface device: an input port of role "system" that opens its driver port
// only while it is active and connected. Events to be sent at once go out at once; timed ones wait in the
// schedule, in time order, until the interface's timing thread calls processDue. A note on with a time
// gets its note off scheduled at its end.
#pragma once

#include "core/threads/FLock.h"
#include "studio/events/PEventQueue.h"
#include "studio/midi/PMidiInput.h"

class PMidiOutSocket : public PMidiInput
{
    CM_CLASS (PMidiOutSocket, PMidiInput)
public:
    // Answered by processDue when nothing waits: thirty days.
    static constexpr double kNothingDue = 2592000.0;

    PMidiOutSocket() : PMidiOutSocket(nullptr, nullptr) {}
    PMidiOutSocket(CmObject* device, const char* name);
    // A closed, inactive socket with the other's port state and an empty schedule.
    PMidiOutSocket(const PMidiOutSocket& other);
    // Releases the scheduled events.
    ~PMidiOutSocket();

    // When inactive: opens when connected, forgets the last sent time, marks it active.
    bool activate() override;
    // When active: closes when open; marks it inactive.
    bool deactivate() override;
    // The connection, then open when connected, closed and active.
    bool addConnection(PPort* other) override;
    // The connection, then close when none is left and open.
    bool removeConnection(PPort* other) override;
    // Takes a MIDI event from a connected port on the sender's thread: false for other events.
    bool receive(PEvent* event) override;
    // Sends the pending note offs of that source (all sources for null) at once and drops its events.
    void forwardThroughDevice(CmObject* source) override;

    // Slots after those of PMidiInput.
    virtual bool open() { return true; }
    virtual bool close() { return true; }
    // An event of time below 0 goes out now (then flush); else a clone waits in the schedule.
    virtual void schedule(PEvent* event);
    virtual void sendNow(PEvent* /*event*/) {}
    // After each batch of sends.
    virtual void flush() {}
    // Sends the events due before `now`; answers the last sent time, or kNothingDue when nothing waits.
    virtual double processDue(double now);
    // Sends the pending note offs at once (note offs of notes that have not started are dropped) and
    // empties the schedule.
    virtual void flushNotes();
    virtual bool isIdle() const { return true; }

    bool isOpen() const { return opened; }
    bool isActive() const { return active; }
    int32 getScheduledCount() const { return scheduled.getCount(); }
    double getLastSentTime() const { return lastSentTime; }

protected:
    // With scheduleLock held: every scheduled note off goes out now with the time; with dropUnstarted the
    // note off of a note that is still scheduled is dropped instead (its status becomes FE).
    void sendScheduledNoteOffs(double time, bool dropUnstarted);
    // With scheduleLock held: the events of the source (all for null) leave the schedule; note offs are
    // sent now with the time.
    void takeScheduledOf(CmObject* source, double noteOffTime);

    volatile bool opened;
    bool active;
    FLock scheduleLock;
    PEventQueue scheduled;
    double lastSentTime;
};
