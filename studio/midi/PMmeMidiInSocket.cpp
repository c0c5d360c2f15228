/*
 * Receives MIDI from a system port through a driver callback and passes it on as events or as
 * system-exclusive bytes. open lends the driver a set of buffers, and inputCallback hands a filled
 * one to receiveLong and then queues it again. The opened flag steers that cycle: open sets it
 * before input starts, and close clears it before the reset that brings the buffers back. Driver
 * stamps count from the start of input, so startTime is added to place them on the system's clock.
 */
#include "studio/midi/PMmeMidiInSocket.h"

#include "core/CmClassRecord.h"
#include "core/threads/FThreadList.h"
#include "studio/events/PMidiEvent.h"
#include "studio/midi/PMmeMidiDevice.h"
#include "studio/midi/PMmeMidiSystem.h"

#include <cstdlib>
#include <cstring>

CM_REGISTER_CLASS(PMmeMidiInSocket, 0);

PMmeMidiInSocket::PMmeMidiInSocket(PMmeMidiDevice* owningDevice, const char* name, uint32 number)
    : PMidiInSocket(owningDevice, name), deviceNumber(number), handle(nullptr), startTime(0),
      callbackThread(nullptr), device(owningDevice)
{
    // A null slot has no buffer, and both close and freeBuffers skip it.
    memset(buffers, 0, sizeof(buffers));
    if (device)
        device->lookUpPortUID("Input ", name, portUID);
}

// The identifier is copied, not looked up, so the copy stands for the same port. Handle and
// buffers start empty, because two sockets closing the same ones would free them twice.
PMmeMidiInSocket::PMmeMidiInSocket(const PMmeMidiInSocket& other)
    : PMidiInSocket(other), deviceNumber(other.deviceNumber), handle(nullptr), startTime(0), portUID(other.portUID),
      callbackThread(nullptr), device(other.device)
{
    memset(buffers, 0, sizeof(buffers));
}

PMmeMidiInSocket::~PMmeMidiInSocket() { close(); }

bool PMmeMidiInSocket::open()
{
    if (opened)
        return true;
    // Made here, on the main thread: the driver's thread only fills it.
    prepareSysex();
    PMmeMidiSystem* system = PMmeMidiSystem::get();
    FThreadList threads;
    // Taken before inOpen, so that collectNew can tell a thread added by the opening from those
    // already running.
    threads.snapshot();
    HMIDIIN opening = nullptr;
    if (system->inOpen(&opening, deviceNumber, (DWORD_PTR)&PMmeMidiInSocket::inputCallback, (DWORD_PTR)this,
                       CALLBACK_FUNCTION) != MMSYSERR_NOERROR) {
        handle = nullptr;
        return false;
    }
    handle = opening;
    for (int32 i = 0; i < kBufferCount; ++i) {
        MIDIHDR* header = static_cast<MIDIHDR*>(calloc(1, sizeof(MIDIHDR)));
        uint8* data = header ? static_cast<uint8*>(calloc(1, kBufferBytes)) : nullptr;
        // A failed allocation leaves its slot null, and the port runs with fewer buffers.
        if (!data) {
            free(header);
            continue;
        }
        header->lpData = reinterpret_cast<LPSTR>(data);
        header->dwBufferLength = kBufferBytes;
        buffers[i] = header;
        // The system accepts a buffer just after it has been prepared. One that fails here stays
        // in its slot and is freed with the rest.
        if (system->inPrepareHeader(handle, header, sizeof(MIDIHDR)) == MMSYSERR_NOERROR)
            system->inAddBuffer(handle, header, sizeof(MIDIHDR));
    }
    // Read right before inStart, where the driver's stamps begin at 0. A startTime of 50000 and a
    // stamp of 250 give 50.25 seconds.
    startTime = system->getTime();
    // Set before input starts, because receiveLong refuses data while it is false and the buffer
    // would then drop out of the queue.
    opened = true;
    system->inStart(handle);
    // The one thread that came with the port is the system's callback thread.
    threads.collectNew();
    // With no new thread or several, the driver's own can't be told apart, so callbackThread stays
    // null and no priority is changed.
    if (threads.getNewCount() == 1) {
        callbackThread = threads.openNew(0);
        applyPriority();
    }
    return true;
}

void PMmeMidiInSocket::applyPriority()
{
    if (callbackThread)
        SetThreadPriority(callbackThread, PMmeMidiDevice::getThreadPriority());
}

bool PMmeMidiInSocket::getPortUID(FUID& out) const
{
    out = portUID;
    return true;
}

bool PMmeMidiInSocket::close()
{
    if (!opened)
        return true;
    // Closed first, so that the buffers the reset hands back are not queued again.
    opened = false;
    if (callbackThread) {
        CloseHandle(callbackThread);
        callbackThread = nullptr;
    }
    PMmeMidiSystem* system = PMmeMidiSystem::get();
    if (handle) {
        // The reset must come before unpreparing, which the system refuses for a buffer still
        // queued. The memory is freed after the port has closed.
        system->inReset(handle);
        for (int32 i = 0; i < kBufferCount; ++i)
            if (buffers[i])
                system->inUnprepareHeader(handle, buffers[i], sizeof(MIDIHDR));
        system->inClose(handle);
        handle = nullptr;
    }
    freeBuffers();
    return PMidiInSocket::close();
}

void PMmeMidiInSocket::freeBuffers()
{
    for (int32 i = 0; i < kBufferCount; ++i) {
        if (buffers[i]) {
            free(buffers[i]->lpData);
            free(buffers[i]);
            buffers[i] = nullptr;
        }
    }
}

void PMmeMidiInSocket::receiveShort(DWORD timeStamp, DWORD message)
{
    // The bytes are packed from the low end: 0x00643C90 is status 90 with data 3C and 64, a note
    // on for note 60 at velocity 100.
    const uint8 status = (uint8)(message & 0xFF);
    // Active sensing, and a first byte that is not a status byte (no message to build).
    if (status == 0xFE || status < 0x80)
        return;
    PMidiEvent* event = new PMidiEvent(status, (uint8)((message >> 8) & 0xFF), (uint8)((message >> 16) & 0xFF));
    if (!event)
        return;
    event->addFlags(PEvent::kFromInput);
    PMmeMidiSystem* system = PMmeMidiSystem::get();
    if (device && device->getUseSystemTimestamp())
        event->setTime((double)(DWORD)system->getTime() / 1000.0);
    else
        event->setTime((double)(DWORD)(startTime + timeStamp) / 1000.0);
    deliver(event);
    event->release();
}

bool PMmeMidiInSocket::receiveLong(DWORD timeStamp, const uint8* data, uint32 length)
{
    if (!data)
        return true;
    // Tested before the length, since the reset in close can hand back empty buffers, and
    // answering true would queue them again.
    if (!opened)
        return false;
    if (length == 0)
        return true;
    // Long data takes the driver's stamp whatever the device's timestamp setting.
    receiveSysex((double)(DWORD)(startTime + timeStamp) / 1000.0, data, length);
    return true;
}

void CALLBACK PMmeMidiInSocket::inputCallback(HMIDIIN handle, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                                              DWORD_PTR param2)
{
    PMmeMidiInSocket* socket = reinterpret_cast<PMmeMidiInSocket*>(instance);
    // Meaningful for the two long-message cases; for MIM_DATA the same parameter holds the packed
    // bytes and must not be followed as a pointer.
    MIDIHDR* header = reinterpret_cast<MIDIHDR*>(param1);
    switch (message) {
    case MIM_DATA:
        if (socket)
            socket->receiveShort((DWORD)param2, (DWORD)param1);
        break;
    case MIM_LONGDATA:
        if (!header)
            break;
        if (!socket) {
            PMmeMidiSystem::get()->inAddBuffer(handle, header, sizeof(MIDIHDR));
        } else {
            // Never more than the buffer holds, whatever the driver reports.
            const uint32 length = header->dwBytesRecorded < header->dwBufferLength ? header->dwBytesRecorded
                                                                                     : header->dwBufferLength;
            if (!socket->receiveLong((DWORD)param2, reinterpret_cast<const uint8*>(header->lpData), length))
                break;
            header->dwBytesRecorded = 0;
            PMmeMidiSystem::get()->inAddBuffer(handle, header, sizeof(MIDIHDR));
        }
        break;
    // A damaged long message is dropped, but its buffer still goes back. Otherwise four such
    // errors would leave the driver with none.
    case MIM_LONGERROR:
        if (socket && header && socket->opened) {
            header->dwBytesRecorded = 0;
            PMmeMidiSystem::get()->inAddBuffer(handle, header, sizeof(MIDIHDR));
        }
        break;
    default:
        break;
    }
}
