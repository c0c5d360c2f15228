// A hardware MIDI output of an interface device: an input port of role "system" that opens its driver port
// only while it is active and connected. Events to be sent at once go out at once; timed ones wait in the
// schedule, in time order, until the interface's timing thread calls processDue. A note on with a time
// gets its note off scheduled at its end.
#pragma once

#include "core/threads/FLock.h"
#include "studio/events/PEventQueue.h"
#include "studio/midi/PMidiInput.h"
#include "studio/midi/PMidiSocket.h"

class PMidiOutSocket : public PMidiSocket<PMidiInput>
{
    CM_CLASS (PMidiOutSocket, PMidiSocket<PMidiInput>)
public:
    // Answered by processDue when nothing waits: thirty days.
    static constexpr double kNothingDue = 2592000.0;

    PMidiOutSocket() : PMidiOutSocket(nullptr, nullptr) {}
    PMidiOutSocket(CmObject* device, const char* name);
    // A closed, inactive socket with the other's port state and an empty schedule.
    PMidiOutSocket(const PMidiOutSocket& other);
    // Releases the scheduled events.
    ~PMidiOutSocket();

    // When inactive: forgets the last sent time, then as every socket.
    bool activate() override;
    // Takes a MIDI event from a connected port on the sender's thread: false for other events.
    bool receive(PEvent* event) override;
    // Sends the pending note offs of that source (all sources for null) at once and drops its events.
    void forwardThroughDevice(CmObject* source) override;

    bool open() override { return true; }
    bool close() override { return true; }

    // Slots after those of PMidiSocket.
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

    int32 getScheduledCount() const { return scheduled.getCount(); }
    double getLastSentTime() const { return lastSentTime; }

protected:
    // With scheduleLock held: every scheduled note off goes out now with the time; with dropUnstarted the
    // note off of a note that is still scheduled is dropped instead (its status becomes FE).
    void sendScheduledNoteOffs(double time, bool dropUnstarted);
    // With scheduleLock held: the events of the source (all for null) leave the schedule; note offs are
    // sent now with the time.
    void takeScheduledOf(CmObject* source, double noteOffTime);

    FLock scheduleLock;
    PEventQueue scheduled;
    double lastSentTime;
};
