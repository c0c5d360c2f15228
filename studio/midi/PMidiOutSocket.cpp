/*
 * Sends MIDI events to a hardware port, either at once or when their time comes. receive takes
 * events from connected ports and hands them to schedule, which sends those with a negative time
 * and queues a clone of the others; processDue later sends what is due. These paths change the
 * queue under scheduleLock, and the last sent time also dates the note offs that flushNotes and
 * forwardThroughDevice send early. sendNow and flush do nothing here, so a subclass supplies the
 * output.
 */
#include "studio/midi/PMidiOutSocket.h"

#include "core/CmClassRecord.h"
#include "studio/events/PMidiEvent.h"

CM_REGISTER_CLASS(PMidiOutSocket, 0);

PMidiOutSocket::PMidiOutSocket(CmObject* device, const char* name)
    : PMidiSocket(device, name, "system", nullptr, 0), scheduleLock("FLock"), lastSentTime(0.0)
{
    flags |= kPortNoPassThrough;
}

PMidiOutSocket::PMidiOutSocket(const PMidiOutSocket& other)
    : PMidiSocket(other), scheduleLock("FLock"), lastSentTime(0.0)
{
}

PMidiOutSocket::~PMidiOutSocket() { scheduled.removeAll(); }

bool PMidiOutSocket::activate()
{
    // Activating a socket that is already active must keep the time, since early note offs are
    // dated from it.
    if (!active)
        lastSentTime = 0.0;
    return PMidiSocket::activate();
}

bool PMidiOutSocket::receive(PEvent* event)
{
    if (!event || !(event->getFlags() & PEvent::kMidiEvent))
        return false;
    event->clearFlag0800();
    PMidiEvent* midi = static_cast<PMidiEvent*>(event);
    // Controller 123 (all notes off) with a negative time first ends the pending notes and empties
    // the schedule, then goes out itself below. flushNotes takes the lock on its own, so it is
    // called before the lock here.
    if (midi->getTime() < 0.0 && midi->getCommand() == 0xB0 && midi->getData1() == 123)
        flushNotes();
    FScopedLock hold(scheduleLock);
    event->incRef();
    schedule(event);
    if (midi->getCommand() == 0x90 && midi->getTime() > 0.0 && !(event->getFlags() & PEvent::kNoAutoNoteOff)) {
        // A note on at 10.0 with end time 10.5 leaves two entries in the queue: its clone and a
        // note off at 10.5.
        if (PMidiEvent* off = static_cast<PMidiEvent*>(midi->clone())) {
            off->setCommand(0x80);
            off->setData2(midi->getOffVelocity());
            off->setTime(midi->getEndTime());
            scheduled.insertByTime(off);
            off->release();
        }
    }
    event->release();
    return true;
}

void PMidiOutSocket::schedule(PEvent* event)
{
    if (!event)
        return;
    if (event->getTime() < 0.0) {
        sendNow(event);
        flush();
        return;
    }
    if (PEvent* copy = static_cast<PEvent*>(event->clone())) {
        scheduled.insertByTime(copy);
        copy->release();
    }
}

double PMidiOutSocket::processDue(double now)
{
    if (scheduled.getCount() == 0)
        return kNothingDue;
    FScopedLock hold(scheduleLock);
    while (PEvent* first = scheduled.getFirst()) {
        // An event at exactly now waits: with events at 10.0 and 12.0 and now 12.0, the first is
        // sent and the answer is 10.0.
        if (first->getTime() >= now) {
            flush();
            return lastSentTime;
        }
        lastSentTime = first->getTime();
        PEvent* due = scheduled.takeFirst();
        sendNow(due);
        due->release();
    }
    flush();
    return kNothingDue;
}

void PMidiOutSocket::flushNotes()
{
    FScopedLock hold(scheduleLock);
    sendScheduledNoteOffs(lastSentTime + 0.1, true);
    flush();
    scheduled.removeAll();
}

void PMidiOutSocket::forwardThroughDevice(CmObject* source)
{
    FScopedLock hold(scheduleLock);
    takeScheduledOf(source, lastSentTime + 0.1);
    flush();
}

namespace midi_out_socket {

PMidiEvent* asMidi(PEvent* e) { return e && (e->getFlags() & PEvent::kMidiEvent) ? static_cast<PMidiEvent*>(e) : nullptr; }

} // namespace midi_out_socket

void PMidiOutSocket::sendScheduledNoteOffs(double time, bool dropUnstarted)
{
    PEvent* e = scheduled.getFirst();
    while (e) {
        // Read before the event can be unlinked, which would lose the way to the rest of the
        // queue.
        PEvent* next = static_cast<PEvent*>(e->getNext());
        PMidiEvent* midi = midi_out_socket::asMidi(e);
        if (midi && dropUnstarted && midi->getCommand() == 0x90) {
            // A note that has not started needs no note off.
            for (PEvent* later = next; later; later = static_cast<PEvent*>(later->getNext())) {
                PMidiEvent* off = midi_out_socket::asMidi(later);
                if (off && off->getCommand() == 0x80 && off->getChannel() == midi->getChannel() &&
                    off->getData1() == midi->getData1()) {
                    // With its status changed, the loop passes this event by when it gets there.
                    // Stopping at the first match leaves later note offs of the same key for their
                    // own note ons.
                    off->setCommand(0xFE);
                    break;
                }
            }
        } else if (midi && midi->getCommand() == 0x80) {
            midi->incRef();
            scheduled.unlink(midi);
            midi->setTime(time);
            sendNow(midi);
            midi->release();
        }
        e = next;
    }
}

void PMidiOutSocket::takeScheduledOf(CmObject* source, double noteOffTime)
{
    PEvent* e = scheduled.getFirst();
    while (e) {
        PEvent* next = static_cast<PEvent*>(e->getNext());
        if (!source || e->getSource() == source) {
            e->incRef();
            scheduled.unlink(e);
            PMidiEvent* midi = midi_out_socket::asMidi(e);
            // Only note offs are sent, so that sounding notes end; the source's other events are
            // dropped unsent.
            if (midi && midi->getCommand() == 0x80) {
                midi->setTime(noteOffTime);
                sendNow(midi);
            }
            e->release();
        }
        e = next;
    }
}
