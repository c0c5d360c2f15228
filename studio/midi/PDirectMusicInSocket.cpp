/*
 * Receives MIDI from one DirectMusic port and turns it into events for the connected ports. open()
 * hands the socket to the device, whose input thread runs openPort(); after that the notification
 * event in the device's wait list leads to readInput(), which drains the port through the buffer
 * and passes each message to receiveBufferEvent(). The device's input lock guards setting up and
 * releasing the port, buffer and handles. thru() bypasses this path by linking channels inside
 * DirectMusic.
 */
#include "studio/midi/PDirectMusicInSocket.h"

#include "core/CmClassRecord.h"
#include "core/threads/FThreadList.h"
#include "studio/events/PMidiEvent.h"
#include "studio/midi/PDirectMusicDevice.h"
#include "studio/midi/PDirectMusicOutSocket.h"
#include "studio/midi/PDirectMusicPorts.h"

#include <windows.h>
#include <dmusicc.h>
#include <mmsystem.h>

#include <cstring>

CM_REGISTER_CLASS(PDirectMusicInSocket, 0);

namespace direct_music_in {

// The interface id thru() asks the port for; the pointer that comes back is used as
// IDirectMusicThru.
const GUID kDirectMusicThru8 = {0xCED153E7, 0x3606, 0x11D2, {0xB9, 0xF9, 0x00, 0x00, 0xF8, 0x75, 0xAC, 0x12}};

} // namespace direct_music_in

PDirectMusicInSocket::PDirectMusicInSocket(PDirectMusicDevice* owningDevice, const char* name, const FUID* uid)
    : PMidiInSocket(owningDevice, name), notifyEvent(nullptr), port(nullptr), buffer(nullptr), portThread(nullptr),
      device(owningDevice)
{
    if (uid)
        portUID = *uid;
}

// Port, buffer and handles start null instead of being copied, because each is released by the
// socket that opened it.
PDirectMusicInSocket::PDirectMusicInSocket(const PDirectMusicInSocket& other)
    : PMidiInSocket(other), portUID(other.portUID), notifyEvent(nullptr), port(nullptr), buffer(nullptr),
      portThread(nullptr), device(other.device)
{
}

// Closing an open socket takes the device's input lock, so the device must still exist here.
PDirectMusicInSocket::~PDirectMusicInSocket() { close(); }

bool PDirectMusicInSocket::getPortUID(FUID& out) const
{
    out = portUID;
    return true;
}

bool PDirectMusicInSocket::open()
{
    if (opened)
        return true;
    // Made here, on the main thread: the input thread only fills it.
    prepareSysex();
    // requestOpen() is false when the input thread is not running; opened, set by openPort() on
    // that thread, confirms the outcome.
    return device && device->requestOpen(this) && opened;
}

bool PDirectMusicInSocket::openPort()
{
    if (opened)
        return true;
    if (!device || !device->getMusic())
        return false;
    // Held to the end: addWaitEntry() requires it, and the input thread reads under the same lock,
    // so it cannot meet a half-built socket.
    FScopedLock hold(device->getInputLock());
    // An offline socket gets a wait entry but neither port nor buffer.
    if (isOffline()) {
        notifyEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        if (!notifyEvent || !device->addWaitEntry(notifyEvent, this)) {
            releasePort();
            return false;
        }
        opened = true;
        return true;
    }
    // The snapshot has to precede the port's creation, so that collectNew() finds just the threads
    // started since. If their number is not one, the port's thread cannot be told apart;
    // portThread stays null and applyPriority() does nothing.
    FThreadList threads;
    threads.snapshot();
    port = createDirectMusicPort(device->getMusic(), portUID);
    if (!port)
        return false;
    // The one thread that came with the port is DirectMusic's thread for it.
    threads.collectNew();
    if (threads.getNewCount() == 1) {
        portThread = threads.openNew(0);
        applyPriority();
    }
    buffer = createDirectMusicBuffer(device->getMusic(), kBufferBytes);
    if (!buffer) {
        releasePort();
        return false;
    }
    // Auto-reset and initially unsignalled: the wait that sees the event also clears it.
    notifyEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    // One wait takes at most 64 handles: a port beyond them stays closed.
    if (!notifyEvent || !device->addWaitEntry(notifyEvent, this)) {
        releasePort();
        return false;
    }
    // Comes last, so that a notification finds the buffer and the wait entry in place.
    port->SetReadNotificationHandle(notifyEvent);
    opened = true;
    return true;
}

void PDirectMusicInSocket::applyPriority()
{
    if (portThread && device)
        SetThreadPriority(portThread, device->getThreadPriority());
}

// Also cleans up after an openPort() that failed halfway, hence the null test for each part. The
// port lets go of the event before its handle is closed and is deactivated before the buffer and
// the port itself are released.
void PDirectMusicInSocket::releasePort()
{
    if (port)
        port->SetReadNotificationHandle(nullptr);
    if (notifyEvent) {
        CloseHandle(notifyEvent);
        notifyEvent = nullptr;
    }
    if (portThread) {
        CloseHandle(portThread);
        portThread = nullptr;
    }
    if (port)
        port->Activate(FALSE);
    if (buffer) {
        buffer->Release();
        buffer = nullptr;
    }
    if (port) {
        port->Release();
        port = nullptr;
    }
}

bool PDirectMusicInSocket::close()
{
    if (!opened)
        return true;
    if (device) {
        // The lock is taken twice because refreshInputWait() must be called without it: the input
        // thread needs the chance to start its new wait.
        bool left;
        {
            FScopedLock hold(device->getInputLock());
            left = device->removeWaitEntry(notifyEvent);
        }
        // The thread starts a new wait without the handle before it is closed.
        if (left)
            device->refreshInputWait();
        FScopedLock hold(device->getInputLock());
        releasePort();
        opened = false;
    } else {
        releasePort();
        opened = false;
    }
    return PMidiInSocket::close();
}

void PDirectMusicInSocket::resetReadPointer()
{
    if (buffer)
        buffer->ResetReadPtr();
}

int32 PDirectMusicInSocket::readBuffer()
{
    // S_FALSE is not S_OK, so it ends the loop in readInput().
    if (!port || !buffer || isOffline())
        return S_FALSE;
    return port->Read(buffer);
}

int32 PDirectMusicInSocket::getUsedBytes(int32& count)
{
    count = 0;
    if (!buffer || isOffline())
        return S_FALSE;
    DWORD used = 0;
    const HRESULT result = buffer->GetUsedBytes(&used);
    count = (int32)used;
    return result;
}

// The data pointer leads into the DirectMusic buffer, so the bytes must be used before
// flushBuffer() or the next read.
int32 PDirectMusicInSocket::getNextBufferEvent(int64& referenceTime, uint8*& data, int32& length)
{
    if (!buffer)
        return S_FALSE;
    REFERENCE_TIME time = 0;
    DWORD group = 0, count = 0;
    BYTE* bytes = nullptr;
    const HRESULT result = buffer->GetNextEvent(&time, &group, &count, &bytes);
    referenceTime = time;
    data = bytes;
    length = (int32)count;
    return result;
}

void PDirectMusicInSocket::flushBuffer()
{
    if (buffer)
        buffer->Flush();
}

// Each round fills the buffer, delivers its events, then empties and rewinds it for the next read,
// so more pending data than kBufferBytes is taken in several rounds.
void PDirectMusicInSocket::readInput()
{
    resetReadPointer();
    while (readBuffer() == S_OK) {
        int64 time = 0;
        uint8* data = nullptr;
        int32 length = 0;
        bool any = false;
        while (getNextBufferEvent(time, data, length) == S_OK) {
            any = true;
            if (data && length > 0)
                receiveBufferEvent(time, data, length);
        }
        flushBuffer();
        resetReadPointer();
        // A read that gave nothing ends the pass, whatever the port answered.
        if (!any)
            break;
    }
}

void PDirectMusicInSocket::receiveBufferEvent(int64 referenceTime, const uint8* data, int32 length)
{
    // Reference times count 100 ns units: 25000000 with a clock offset of 1.5 gives 2.5 + 1.5 =
    // 4.0 seconds. timeGetTime() counts milliseconds, so 12345 becomes 12.345.
    double time;
    if (device && device->getUseSystemTimestamp())
        time = (double)(DWORD)timeGetTime() / 1000.0;
    else
        time = (double)referenceTime / 10000000.0 + (device ? device->getClockOffset() : 0.0);
    const uint8 status = data[0];
    // System-exclusive bytes: a message starts with F0, continues with data bytes and ends with F7.
    if (status == 0xF0 || status < 0x80 || status == 0xF7) {
        receiveSysex(time, data, (uint32)length);
        return;
    }
    // Data bytes missing from a short message count as 0. Channel messages 0xC0 to 0xDF carry one
    // data byte, the other channel messages two. A status that matches no case, such as 0xFE,
    // leaves event null and is dropped.
    PMidiEvent* event = nullptr;
    const uint8 first = length > 1 ? data[1] : 0;
    const uint8 second = length > 2 ? data[2] : 0;
    if ((status >= 0x80 && status <= 0xBF) || (status >= 0xE0 && status <= 0xEF))
        event = new PMidiEvent(status, first, second);
    else if ((status >= 0xC0 && status <= 0xDF) || status == 0xF1 || status == 0xF3 || status == 0xF5)
        event = new PMidiEvent(status, first, 0);
    else if (status == 0xF8 || status == 0xFA || status == 0xFB || status == 0xFC)
        event = new PMidiEvent(status, 0, 0);
    if (!event)
        return;
    event->addFlags(PEvent::kFromInput);
    event->setTime(time);
    deliver(event);
    // Gives up the reference held since the event was made above.
    event->release();
}

bool PDirectMusicInSocket::thru(PPort* output, int32 sourceChannel, int32 destinationChannel, bool connect)
{
    if (!port || isOffline() || !output || !output->isTypeOf("PDirectMusicOutSocket"))
        return false;
    // The cast relies on the type test above.
    PDirectMusicOutSocket* target = static_cast<PDirectMusicOutSocket*>(output);
    void* found = nullptr;
    if (port->QueryInterface(direct_music_in::kDirectMusicThru8, &found) != S_OK || !found)
        return false;
    IDirectMusicThru* thruPart = static_cast<IDirectMusicThru*>(found);
    // A null destination ends the thru connection of a channel, so disconnecting takes the same
    // path as connecting.
    IDirectMusicPort* destination = connect ? target->getPort() : nullptr;
    HRESULT result = S_OK;
    // With -1 all 16 source channels go to the same destination channel: destinationChannel 3
    // merges them on channel 3.
    if (sourceChannel == -1) {
        for (DWORD channel = 0; channel < 16; ++channel)
            result = thruPart->ThruChannel(1, channel, 1, (DWORD)destinationChannel, destination);
    } else {
        result = thruPart->ThruChannel(1, (DWORD)sourceChannel, 1, (DWORD)destinationChannel, destination);
    }
    thruPart->Release();
    return result == S_OK;
}

bool PDirectMusicInSocket::connectThru(PPort* output, int32 sourceChannel, int32 destinationChannel)
{
    return thru(output, sourceChannel, destinationChannel, true);
}

bool PDirectMusicInSocket::disconnectThru(PPort* output, int32 sourceChannel, int32 destinationChannel)
{
    return thru(output, sourceChannel, destinationChannel, false);
}
