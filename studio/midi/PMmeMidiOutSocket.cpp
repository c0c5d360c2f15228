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
      longLock("FLock"), currentLong(nullptr), longSent(0), device(owningDevice)
{
    memset(headers, 0, sizeof(headers));
    memset(headerDone, 0, sizeof(headerDone));
    if (device)
        device->lookUpPortUID("Output ", name, portUID);
}

PMmeMidiOutSocket::PMmeMidiOutSocket(const PMmeMidiOutSocket& other)
    : PMidiOutSocket(other), deviceNumber(other.deviceNumber), handle(nullptr), abort(nullptr), nextHeader(0),
      portUID(other.portUID), longLock("FLock"), currentLong(nullptr), longSent(0), device(other.device)
{
    memset(headers, 0, sizeof(headers));
    memset(headerDone, 0, sizeof(headerDone));
}

PMmeMidiOutSocket::~PMmeMidiOutSocket()
{
    close();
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
    abort = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    for (int32 i = 0; i < kHeaderCount; ++i) {
        MIDIHDR* header = static_cast<MIDIHDR*>(calloc(1, sizeof(MIDIHDR)));
        uint8* data = header ? static_cast<uint8*>(calloc(1, kHeaderBytes)) : nullptr;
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
    if (abort)
        SetEvent(abort);
}

void PMmeMidiOutSocket::discardLong()
{
    longQueue.removeAll();
    if (currentLong) {
        currentLong->release();
        currentLong = nullptr;
    }
    longSent = 0;
}

bool PMmeMidiOutSocket::close()
{
    if (!opened)
        return true;
    // Marked closed first, and any wait for a header ended, so that no piece is sent from here on.
    opened = false;
    abortWaits();
    FScopedLock hold(longLock);
    discardLong();
    PMmeMidiSystem* system = PMmeMidiSystem::get();
    if (handle) {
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
    const double time = event->getTime();
    PMidiOutSocket::receive(event);
    if (device)
        PMmeMidiDevice::wakeTimeBase(time);
    return true;
}

DWORD PMmeMidiOutSocket::pack(const PEvent* event)
{
    const PMidiEvent* midi = static_cast<const PMidiEvent*>(event);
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
    if (longQueue.getCount() == 0 && !currentLong) {
        if (midi->getCommand() != 0xF0) {
            sendShort(pack(midi));
            return;
        }
        FScopedLock hold(longLock);
        if (!currentLong && longQueue.getCount() == 0) {
            PSysexEvent* sysex = cmCast<PSysexEvent>(midi);
            if (!sysex)
                return;
            sysex->incRef();
            currentLong = sysex;
            longSent = 0;
            sendLongPiece(sysex);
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
        copy->release();
    }
}

// Called with longLock held; the reference to a sysex event is currentLong's.
void PMmeMidiOutSocket::sendLongPiece(PEvent* event)
{
    PSysexEvent* sysex = cmCast<PSysexEvent>(event);
    if (!sysex) {
        sendShort(pack(event));
        event->release();
        return;
    }
    const uint32 length = sysex->getByteCount();
    if (!opened || length == 0 || longSent >= length) {
        if (currentLong == sysex) {
            currentLong->release();
            currentLong = nullptr;
            longSent = 0;
        }
        return;
    }
    const int32 n = nextHeader;
    if (!headerDone[n] || !headers[n])
        return;
    HANDLE waits[2] = {headerDone[n], abort};
    if (WaitForMultipleObjects(abort ? 2 : 1, waits, FALSE, kHeaderWait) != WAIT_OBJECT_0)
        return;  // still busy, or the wait was ended: the next tick tries again
    ResetEvent(headerDone[n]);
    MIDIHDR* header = headers[n];
    header->dwBytesRecorded = 0;
    header->dwOffset = 0;
    header->dwUser = (DWORD_PTR)headerDone[n];
    uint32 piece = length - longSent;
    if (piece > kHeaderBytes)
        piece = kHeaderBytes;
    uint8* data = reinterpret_cast<uint8*>(header->lpData);
    if (longSent == 0 && sysex->byteAt(0) != 0xF0) {
        data[0] = 0xF0;
        memcpy(data + 1, sysex->getData(), piece - 1);
        longSent += piece - 1;
    } else {
        memcpy(data, sysex->getData() + longSent, piece);
        longSent += piece;
    }
    header->dwBufferLength = piece;
    sendLong(header);
    nextHeader = (n + 1) % kHeaderCount;
    if (longSent >= length && currentLong == sysex) {
        currentLong->release();
        currentLong = nullptr;
        longSent = 0;
    }
}

double PMmeMidiOutSocket::processDue(double now)
{
    {
        FScopedLock hold(longLock);
        if (currentLong) {
            sendLongPiece(currentLong);
        } else if (PEvent* waiting = longQueue.takeFirst()) {
            if (PSysexEvent* sysex = cmCast<PSysexEvent>(waiting)) {
                currentLong = sysex;
                longSent = 0;
            }
            sendLongPiece(waiting);
        }
    }
    return PMidiOutSocket::processDue(now);
}

void PMmeMidiOutSocket::flushNotes()
{
    FScopedLock hold(scheduleLock);
    {
        FScopedLock holdLong(longLock);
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
    if (header && header->dwUser)
        SetEvent(reinterpret_cast<HANDLE>(header->dwUser));
}
