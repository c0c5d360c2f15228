/*
 * Sends MIDI events to a system output port, short ones packed into one word and system-exclusive
 * data in pieces. sendNow writes straight to the driver or, while a long message is under way,
 * puts a copy in longQueue. processDue, run by the time base, moves the long message on and then
 * works off that queue. A header's done event tells whether the driver is finished with it:
 * sendLongPiece clears the event and outputCallback sets it. longLock guards the long message and
 * its queue, and flushNotes, which also needs scheduleLock, takes that one first.
 */
#include "studio/midi/PMmeMidiOutSocket.h"

#include "core/CmClassRecord.h"
#include "studio/events/PSysexEvent.h"
#include "studio/midi/PMmeMidiDevice.h"
#include "studio/midi/PMmeMidiSystem.h"

#include <cstdlib>
#include <cstring>

CM_REGISTER_CLASS(PMmeMidiOutSocket, 0);

PMmeMidiOutSocket::PMmeMidiOutSocket(PMmeMidiDevice* owningDevice, const char* name, uint32 number)
    : PMidiOutSocket(owningDevice, name), deviceNumber(number), handle(nullptr), abort(nullptr), nextHeader(0),
      longLock("FLock"), device(owningDevice)
{
    memset(headers, 0, sizeof(headers));
    memset(headerDone, 0, sizeof(headerDone));
    if (device)
        device->lookUpPortUID("Output ", name, portUID);
}

// Takes over the port number and identifier, but neither the waiting messages nor a long message
// under way.
PMmeMidiOutSocket::PMmeMidiOutSocket(const PMmeMidiOutSocket& other)
    : PMidiOutSocket(other), deviceNumber(other.deviceNumber), handle(nullptr), abort(nullptr), nextHeader(0),
      portUID(other.portUID), longLock("FLock"), device(other.device)
{
    memset(headers, 0, sizeof(headers));
    memset(headerDone, 0, sizeof(headerDone));
}

PMmeMidiOutSocket::~PMmeMidiOutSocket()
{
    close();
    // close returns early on a socket that is not open, so the queue is emptied here as well.
    longQueue.removeAll();
}

bool PMmeMidiOutSocket::getPortUID(FUID& out) const
{
    out = portUID;
    return true;
}

bool PMmeMidiOutSocket::open()
{
    if (opened)
        return true;
    PMmeMidiSystem* system = PMmeMidiSystem::get();
    HMIDIOUT opening = nullptr;
    if (system->outOpen(&opening, deviceNumber, (DWORD_PTR)&PMmeMidiOutSocket::outputCallback, (DWORD_PTR)this,
                        CALLBACK_FUNCTION) != MMSYSERR_NOERROR) {
        handle = nullptr;
        return false;
    }
    handle = opening;
    // Manual reset: once set it stays set and keeps cutting waits short until close discards it.
    abort = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    for (int32 i = 0; i < kHeaderCount; ++i) {
        MIDIHDR* header = static_cast<MIDIHDR*>(calloc(1, sizeof(MIDIHDR)));
        uint8* data = header ? static_cast<uint8*>(calloc(1, kHeaderBytes)) : nullptr;
        // Starts signalled, because an unused header is free. With manual reset, waiting for it
        // does not mark it busy; sendLongPiece does that itself once it has a piece to send.
        HANDLE done = data ? CreateEventA(nullptr, TRUE, TRUE, nullptr) : nullptr;
        if (!done) {
            free(data);
            free(header);
            continue;
        }
        header->lpData = reinterpret_cast<LPSTR>(data);
        header->dwBufferLength = kHeaderBytes;
        system->outPrepareHeader(handle, header, sizeof(MIDIHDR));
        headers[i] = header;
        headerDone[i] = done;
    }
    nextHeader = 0;
    opened = true;
    return true;
}

void PMmeMidiOutSocket::abortWaits()
{
    // Takes no lock, since the thread whose wait is to end is holding longLock.
    if (abort)
        SetEvent(abort);
}

void PMmeMidiOutSocket::discardLong()
{
    longQueue.removeAll();
    longMessage.drop();
}

bool PMmeMidiOutSocket::close()
{
    if (!opened)
        return true;
    // Marked closed first, and any wait for a header ended, so that no piece is sent from here on.
    opened = false;
    // Must come before the lock is requested: sendLongPiece waits with longLock held, and close
    // could otherwise be stuck behind it for up to 3000 ms.
    abortWaits();
    FScopedLock hold(longLock);
    discardLong();
    PMmeMidiSystem* system = PMmeMidiSystem::get();
    if (handle) {
        // The reset makes the driver return its pending headers through outputCallback, which
        // signals their done events. Those events are therefore closed later, in freeHeaders,
        // after the port is closed.
        system->outReset(handle);
        for (int32 i = 0; i < kHeaderCount; ++i)
            if (headers[i])
                system->outUnprepareHeader(handle, headers[i], sizeof(MIDIHDR));
        system->outClose(handle);
        handle = nullptr;
    }
    freeHeaders();
    if (abort) {
        CloseHandle(abort);
        abort = nullptr;
    }
    return true;
}

void PMmeMidiOutSocket::freeHeaders()
{
    for (int32 i = 0; i < kHeaderCount; ++i) {
        if (headers[i]) {
            free(headers[i]->lpData);
            free(headers[i]);
            headers[i] = nullptr;
        }
        if (headerDone[i]) {
            CloseHandle(headerDone[i]);
            headerDone[i] = nullptr;
        }
    }
}

bool PMmeMidiOutSocket::receive(PEvent* event)
{
    if (!event || !(event->getFlags() & PEvent::kMidiEvent))
        return false;
    event->clearFlag0800();
    // Read before the event is handed on, so the wake-up does not depend on what the base does
    // with it.
    const double time = event->getTime();
    PMidiOutSocket::receive(event);
    if (device)
        PMmeMidiDevice::wakeTimeBase(time);
    return true;
}

DWORD PMmeMidiOutSocket::pack(const PEvent* event)
{
    const PMidiEvent* midi = static_cast<const PMidiEvent*>(event);
    // Below F0 the low four bits are the channel; from F0 up they belong to the message type, so
    // the status is kept whole. Command 90 on channel value 2 with data 3C and 64 packs to
    // 0x00643C92.
    const uint8 status = midi->getStatus() < 0xF0 ? (uint8)(midi->getCommand() | midi->getChannel()) : midi->getStatus();
    return (DWORD)status | ((DWORD)midi->getData1() << 8) | ((DWORD)midi->getData2() << 16);
}

void PMmeMidiOutSocket::sendShort(DWORD message)
{
    if (handle)
        PMmeMidiSystem::get()->outShortMsg(handle, message);
}

void PMmeMidiOutSocket::sendLong(MIDIHDR* header)
{
    if (handle)
        PMmeMidiSystem::get()->outLongMsg(handle, header, sizeof(MIDIHDR));
}

void PMmeMidiOutSocket::sendNow(PEvent* event)
{
    if (!event || !(event->getFlags() & PEvent::kMidiEvent))
        return;
    if ((!opened || !handle) && !isOffline())
        return;
    PMidiEvent* midi = static_cast<PMidiEvent*>(event);
    if (longQueue.getCount() == 0 && !longMessage.isSending()) {
        if (midi->getCommand() != 0xF0) {
            sendShort(pack(midi));
            return;
        }
        FScopedLock hold(longLock);
        // Asked again under the lock, because another thread may have started a long message since
        // the first test. In that case the lock is released and the event joins the queue below.
        if (!longMessage.isSending() && longQueue.getCount() == 0) {
            if (longMessage.start(cmCast<PSysexEvent>(midi)))
                sendLongPiece();
            return;
        }
    } else if (midi->getStatus() >= 0xF8) {
        // System real-time messages overtake the long message.
        sendShort(pack(midi));
        return;
    }
    // Waits behind the long message: a copy, since the event may be linked elsewhere.
    if (PEvent* copy = static_cast<PEvent*>(midi->clone())) {
        copy->setTime(-1.0);
        FScopedLock hold(longLock);
        longQueue.append(copy);
        // Gives up the reference from clone; the queue's own is released by processDue.
        copy->release();
    }
}

void PMmeMidiOutSocket::sendLongPiece()
{
    // close clears opened before it gets longLock, so a piece can still be attempted in between
    // and must stop here.
    if (!opened) {
        longMessage.drop();
        return;
    }
    // The headers are used in a ring, so the next one is the one sent longest ago and the
    // likeliest to be free.
    const int32 n = nextHeader;
    if (!headerDone[n] || !headers[n])
        return;
    HANDLE waits[2] = {headerDone[n], abort};
    // If both events are set, the lower index wins, so a free header is still used after
    // abortWaits.
    if (WaitForMultipleObjects(abort ? 2 : 1, waits, FALSE, kHeaderWait) != WAIT_OBJECT_0)
        return;  // still busy, or the wait was ended: the next tick tries again
    MIDIHDR* header = headers[n];
    // Taken after the wait has succeeded, so a failed wait loses no bytes. At 128 bytes a piece, a
    // 300-byte message needs at least three calls.
    const uint32 piece = longMessage.takeNext(reinterpret_cast<uint8*>(header->lpData), kHeaderBytes);
    if (piece == 0)
        return;
    // Cleared before sending, because the driver may report the piece done before sendLong
    // returns. Clearing it afterwards could erase that signal and leave the header looking busy.
    ResetEvent(headerDone[n]);
    header->dwBytesRecorded = 0;
    header->dwOffset = 0;
    header->dwUser = (DWORD_PTR)headerDone[n];
    header->dwBufferLength = piece;
    sendLong(header);
    nextHeader = (n + 1) % kHeaderCount;
}

double PMmeMidiOutSocket::processDue(double now)
{
    {
        // One step per call, a piece or a waiting message, so three queued short messages take
        // three ticks. The lock ends with this block, before the base's sending.
        FScopedLock hold(longLock);
        if (longMessage.isSending()) {
            sendLongPiece();
        } else if (PEvent* waiting = longQueue.takeFirst()) {
            // The queue's reference ends here; a long message keeps one of its own while it is sent.
            if (PSysexEvent* sysex = cmCast<PSysexEvent>(waiting)) {
                if (longMessage.start(sysex))
                    sendLongPiece();
            } else {
                sendShort(pack(waiting));
            }
            waiting->release();
        }
    }
    return PMidiOutSocket::processDue(now);
}

void PMmeMidiOutSocket::flushNotes()
{
    FScopedLock hold(scheduleLock);
    {
        FScopedLock holdLong(longLock);
        // Emptied before the note offs go out: those that reach sendNow during a long message are
        // queued here, and clearing later would drop them. The long message under way is left to
        // finish.
        longQueue.removeAll();
    }
    sendScheduledNoteOffs(lastSentTime + 0.1, false);
    scheduled.removeAll();
}

void PMmeMidiOutSocket::forwardThroughDevice(CmObject* source)
{
    FScopedLock hold(scheduleLock);
    takeScheduledOf(source, -1.0);
}

void CALLBACK PMmeMidiOutSocket::outputCallback(HMIDIOUT, UINT message, DWORD_PTR, DWORD_PTR param1, DWORD_PTR)
{
    if (message != MOM_DONE)
        return;
    MIDIHDR* header = reinterpret_cast<MIDIHDR*>(param1);
    // Holds the done event stored by sendLongPiece, or 0 from calloc in a header not yet sent. No
    // lock is taken, so this can run while close holds longLock during its reset.
    if (header && header->dwUser)
        SetEvent(reinterpret_cast<HANDLE>(header->dwUser));
}
