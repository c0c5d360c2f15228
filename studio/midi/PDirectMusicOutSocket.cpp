/*
 * Sends events to one DirectMusic port by stamping them with reference times and packing them into
 * a buffer that flush() plays. Short messages collect in the buffer, while a system-exclusive
 * message goes out piece by piece through longMessage, with later events held in longQueue until
 * it is done. sendNow() and processDue() choose what is next and writeEvent() packs it. sendLock
 * covers the choice and the writing, and is taken again by nested calls on the same thread;
 * queueLock is taken inside it, not the other way round.
 */
#include "studio/midi/PDirectMusicOutSocket.h"

#include "core/CmClassRecord.h"
#include "studio/events/PSysexEvent.h"
#include "studio/midi/PDirectMusicDevice.h"
#include "studio/midi/PDirectMusicPorts.h"

#include <windows.h>
#include <dmusicc.h>

#include <cstring>

CM_REGISTER_CLASS(PDirectMusicOutSocket, 0);

namespace direct_music_out {

bool isSysex(PEvent* event)
{
    // The flag is tested before the cast, since only MIDI events have a status.
    return event && (event->getFlags() & PEvent::kMidiEvent) && static_cast<PMidiEvent*>(event)->getStatus() == 0xF0;
}

// Status, first and second data byte from the low byte up.
uint32 packShort(PMidiEvent* event)
{
    // For example 0x90, 0x3C, 0x64 packs to 0x00643C90.
    return (uint32)event->getStatus() | ((uint32)event->getData1() << 8) | ((uint32)event->getData2() << 16);
}

} // namespace direct_music_out

PDirectMusicOutSocket::PDirectMusicOutSocket(PDirectMusicDevice* owningDevice, const char* name, const FUID* uid)
    : PMidiOutSocket(owningDevice, name), port(nullptr), buffer(nullptr), queueLock("FLock"), asapStamp(kFirstStamp),
      scheduledStamp(kFirstStamp), sendLock("FLock"), device(owningDevice)
{
    if (uid)
        portUID = *uid;
}

PDirectMusicOutSocket::PDirectMusicOutSocket(const PDirectMusicOutSocket& other)
    : PMidiOutSocket(other), portUID(other.portUID), port(nullptr), buffer(nullptr), queueLock("FLock"),
      asapStamp(kFirstStamp), scheduledStamp(kFirstStamp), sendLock("FLock"), device(other.device)
{
}

PDirectMusicOutSocket::~PDirectMusicOutSocket()
{
    // close() returns early for a socket that is not open, so the queue and the message are
    // emptied here in either case.
    close();
    longQueue.removeAll();
    longMessage.drop();
}

bool PDirectMusicOutSocket::getPortUID(FUID& out) const
{
    out = portUID;
    return true;
}

bool PDirectMusicOutSocket::open()
{
    if (opened)
        return true;
    if (!device || !device->getMusic())
        return false;
    if (!isOffline()) {
        FScopedLock hold(device->getOutputLock());
        port = createDirectMusicPort(device->getMusic(), portUID);
        if (!port)
            return false;
        buffer = createDirectMusicBuffer(device->getMusic(), kBufferBytes);
        if (!buffer) {
            port->Activate(FALSE);
            port->Release();
            port = nullptr;
            return false;
        }
    }
    // Stamps start over with each opening; writeEvent() only moves them forward.
    asapStamp = scheduledStamp = kFirstStamp;
    FScopedLock hold(sendLock);
    longMessage.drop();
    opened = true;
    return true;
}

bool PDirectMusicOutSocket::close()
{
    if (!opened)
        return true;
    FLock* outputLock = device ? &device->getOutputLock() : nullptr;
    if (outputLock)
        outputLock->lock();
    // Has to run while opened is still true, because sendNow() and writeEvent() do nothing
    // afterwards.
    flushNotes();
    opened = false;
    {
        FScopedLock hold(scheduleLock);
        scheduled.removeAll();
        FScopedLock queued(queueLock);
        longQueue.removeAll();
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
    {
        FScopedLock hold(sendLock);
        longMessage.drop();
    }
    if (outputLock)
        outputLock->unlock();
    return true;
}

// While a long message is under way, a new event is queued and the message's next piece is written
// instead. With events waiting, the new one joins them by time and the earliest goes out, so it
// cannot overtake them. Otherwise the event is written directly. A null event just moves the
// waiting work on.
void PDirectMusicOutSocket::sendNow(PEvent* event)
{
    if (!opened)
        return;
    FScopedLock hold(sendLock);
    PEvent* toWrite = nullptr;
    PEvent* taken = nullptr;
    {
        FScopedLock queued(queueLock);
        if (longMessage.isSending()) {
            if (event && event != longMessage.getMessage())
                longQueue.insertByTime(event);
            toWrite = longMessage.getMessage();
        } else if (longQueue.getCount() > 0) {
            if (event)
                longQueue.insertByTime(event);
            taken = longQueue.takeFirst();
            // Without a new event a waiting system-exclusive message is dropped (the queue is being emptied).
            if (!event && direct_music_out::isSysex(taken)) {
                taken->release();
                return;
            }
            toWrite = taken;
        } else {
            toWrite = event;
        }
    }
    if (toWrite)
        writeEvent(toWrite);
    // Only an event taken from the queue is released; the caller's event and the long message are
    // not.
    if (taken)
        taken->release();
}

void PDirectMusicOutSocket::writeEvent(PEvent* event)
{
    if (!opened || !event || !(event->getFlags() & PEvent::kMidiEvent))
        return;
    FScopedLock hold(sendLock);
    // Three ways to a stamp: a generated reset goes one step after the last scheduled stamp
    // without moving it, a negative time means as soon as possible and uses its own counter, and
    // other times are converted from seconds.
    int64 rt;
    if (event->getFlags() & PEvent::kGeneratedReset) {
        rt = scheduledStamp + kStampStep;
    } else if (event->getTime() < 0.0) {
        asapStamp += kStampStep;
        rt = asapStamp;
    } else {
        const double offset = device ? device->getClockOffset() : 0.0;
        // Reverses the input side's conversion: time 4.0 with offset 1.5 gives 25000000. A second
        // event for the same time is raised to 25000000 + kStampStep, which keeps the order of
        // events and of the pieces of one message.
        rt = (int64)((event->getTime() - offset) * 10000000.0);
        scheduledStamp += kStampStep;
        if (rt < scheduledStamp)
            rt = scheduledStamp;
        scheduledStamp = rt;
    }
    PMidiEvent* midi = static_cast<PMidiEvent*>(event);
    if (midi->getStatus() != 0xF0) {
        // Short messages stay in the buffer until it holds more than kPlayAbove bytes or something
        // else calls flush().
        if (packStructured(rt, 0, direct_music_out::packShort(midi)) == S_OK && getUsedBytes() > kPlayAbove)
            flush();
        return;
    }
    // Plays the short messages packed earlier, so they keep their place and the piece gets an
    // empty buffer.
    if (getUsedBytes() > 0)
        flush();
    if (!longMessage.isSending() && !longMessage.start(cmCast<PSysexEvent>(event)))
        return;
    uint8 piece[kPieceBytes];
    // One call sends one piece of at most kPieceBytes; while isSending() holds, later calls of
    // sendNow() or processDue() bring the next.
    const uint32 length = longMessage.takeNext(piece, kPieceBytes);
    if (packUnstructured(rt, 0, length, piece) != S_OK) {
        // A piece that could not be packed fails the message: the rest is not sent after the gap.
        longMessage.drop();
        return;
    }
    flush();
}

void PDirectMusicOutSocket::flush()
{
    if (!opened || !port || !buffer || isOffline())
        return;
    FScopedLock hold(sendLock);
    if (getUsedBytes() <= 0)
        return;
    port->PlayBuffer(buffer);
    buffer->Flush();
}

// A failed query counts as empty, so flush() then plays nothing.
int32 PDirectMusicOutSocket::getUsedBytes()
{
    DWORD used = 0;
    if (!buffer || buffer->GetUsedBytes(&used) != S_OK)
        return 0;
    return (int32)used;
}

int32 PDirectMusicOutSocket::packStructured(int64 referenceTime, uint32 channelGroup, uint32 message)
{
    return buffer ? buffer->PackStructured(referenceTime, channelGroup, message) : S_FALSE;
}

int32 PDirectMusicOutSocket::packUnstructured(int64 referenceTime, uint32 channelGroup, uint32 count,
                                              const uint8* bytes)
{
    return buffer ? buffer->PackUnstructured(referenceTime, channelGroup, count, const_cast<uint8*>(bytes))
                  : S_FALSE;
}

double PDirectMusicOutSocket::processDue(double now)
{
    if (longMessage.isSending()) {
        // Does not wait for a thread that is already sending. The state is tested again under the
        // lock, since that thread may have finished the message meanwhile.
        if (sendLock.tryLock()) {
            if (longMessage.isSending())
                sendNow(longMessage.getMessage());
            sendLock.unlock();
        }
        return 0.0;
    }
    if (longQueue.getCount() == 0)
        return PMidiOutSocket::processDue(now);
    FScopedLock hold(sendLock);
    // Another thread may have started a long message before the lock was obtained; the queued
    // event then has to wait.
    if (longMessage.isSending())
        return 0.0;
    PEvent* next;
    {
        FScopedLock queued(queueLock);
        next = longQueue.takeFirst();
    }
    if (!next)
        return 0.0;
    const double time = next->getTime();
    writeEvent(next);
    next->release();
    return time;
}

void PDirectMusicOutSocket::flushNotes()
{
    // Each pass writes a piece of the current message or takes one event from the queue: short
    // messages are sent, waiting system-exclusive ones dropped by sendNow().
    while (longQueue.getCount() > 0 && opened)
        sendNow(nullptr);
    PMidiOutSocket::flushNotes();
}

bool PDirectMusicOutSocket::isIdle() const { return longQueue.getCount() == 0 && !longMessage.isSending(); }
