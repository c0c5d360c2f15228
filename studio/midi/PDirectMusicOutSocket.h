// A DirectMusic output port of the "DirectMusic" device. Events are packed into the port's buffer with
// reference-time stamps (timed events at least 10 us apart, events without a time after the last such one)
// and played; DirectMusic plays them at their stamps. A system-exclusive message leaves in pieces of at
// most 256 bytes (an F0 put in front of a message without one counted), one per call, while the events sent meanwhile wait behind it in time order.
#pragma once

#include "core/FUID.h"
#include "core/threads/FLock.h"
#include "studio/midi/PMidiOutSocket.h"
#include "studio/midi/PSysexPieces.h"

struct IDirectMusicBuffer;
struct IDirectMusicPort;
class PDirectMusicDevice;

class PDirectMusicOutSocket : public PMidiOutSocket
{
    CM_CLASS (PDirectMusicOutSocket, PMidiOutSocket)
public:
    enum { kBufferBytes = 8192, kPlayAbove = 8172, kPieceBytes = 256 };
    // Reference-time stamps: the start of both stamp counters, and the distance of successive stamps.
    static constexpr int64 kFirstStamp = 10000000;
    static constexpr int64 kStampStep = 100;

    PDirectMusicOutSocket() : PDirectMusicOutSocket(nullptr, nullptr, nullptr) {}
    PDirectMusicOutSocket(PDirectMusicDevice* device, const char* name, const FUID* portUID);
    // A closed socket for the same port.
    PDirectMusicOutSocket(const PDirectMusicOutSocket& other);
    ~PDirectMusicOutSocket();

    // Creates and activates the port and its buffer; false (closed) on a failure.
    bool open() override;
    // Sends the waiting events, drops the schedule, releases the port.
    bool close() override;
    // The message in progress goes on; another event given meanwhile waits in the long queue.
    void sendNow(PEvent* event) override;
    // Plays the buffer when it holds bytes.
    void flush() override;
    // The next piece of the message in progress, or the next waiting event, or the base's due sending.
    double processDue(double now) override;
    // The waiting events (a waiting system-exclusive message is dropped), then the base's.
    void flushNotes() override;
    bool isIdle() const override;
    bool getPortUID(FUID& out) const override;

    // Slots after those of PMidiOutSocket.
    virtual int32 packStructured(int64 referenceTime, uint32 channelGroup, uint32 message);
    virtual int32 packUnstructured(int64 referenceTime, uint32 channelGroup, uint32 count, const uint8* bytes);
    virtual bool isOffline() const { return false; }

    // Under the send lock: stamps and packs one event (one piece of a system-exclusive message).
    void writeEvent(PEvent* event);
    int32 getUsedBytes();
    int32 getWaitingCount() const { return longQueue.getCount(); }
    bool isSendingLong() const { return longMessage.isSending(); }
    IDirectMusicPort* getPort() const { return port; }

private:
    FUID portUID;
    IDirectMusicPort* port;
    IDirectMusicBuffer* buffer;
    FLock queueLock;
    PEventQueue longQueue;
    int64 asapStamp;
    int64 scheduledStamp;
    FLock sendLock;
    PSysexPieces longMessage;
    PDirectMusicDevice* device;
};
