// A Windows MIDI output port of the "Windows MIDI" device. Short messages go out at once; a
// system-exclusive message leaves in pieces of at most 128 bytes through ten headers, one piece per tick of
// the time base, and the messages sent meanwhile wait behind it (system real-time messages overtake it).
// Every wait for a header can be cut short: closing the socket, or stopping the time base, ends it.
#pragma once

#include "core/FUID.h"
#include "studio/midi/PMidiOutSocket.h"
#include "studio/midi/PSysexPieces.h"

#include <windows.h>
#include <mmsystem.h>

class PMmeMidiDevice;

class PMmeMidiOutSocket : public PMidiOutSocket
{
    CM_CLASS (PMmeMidiOutSocket, PMidiOutSocket)
public:
    enum { kHeaderCount = 10, kHeaderBytes = 128 };
    // How long a piece waits for its header before the next tick tries again.
    static constexpr DWORD kHeaderWait = 3000;

    PMmeMidiOutSocket() : PMmeMidiOutSocket(nullptr, nullptr, 0) {}
    PMmeMidiOutSocket(PMmeMidiDevice* device, const char* name, uint32 deviceNumber);
    // A closed socket for the same system port.
    PMmeMidiOutSocket(const PMmeMidiOutSocket& other);
    ~PMmeMidiOutSocket();

    // Opens the system port and prepares the headers: false (and closed) when the system refuses it.
    bool open() override;
    // Drops the waiting and the current long message, resets the port, takes the headers back, closes.
    bool close() override;
    // Schedules through the base and wakes the time base for the event's time.
    bool receive(PEvent* event) override;
    void sendNow(PEvent* event) override;
    // The next piece of the long message (or the next waiting message), then the base's due sending.
    double processDue(double now) override;
    // Drops the waiting messages, sends every scheduled note off at once, empties the schedule.
    void flushNotes() override;
    void forwardThroughDevice(CmObject* source) override;
    bool getPortUID(FUID& out) const override;

    // Slots after those of PMidiOutSocket.
    virtual bool isOffline() const { return false; }
    virtual void sendLong(MIDIHDR* header);
    virtual void sendShort(DWORD message);

    // Ends a wait for a header at once (the piece is tried again later); the time base's stop calls it.
    void abortWaits();
    uint32 getDeviceNumber() const { return deviceNumber; }
    int32 getWaitingCount() const { return longQueue.getCount(); }
    bool isSendingLong() const { return longMessage.isSending(); }

    // The function the system calls for the port's messages.
    static void CALLBACK outputCallback(HMIDIOUT handle, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                                        DWORD_PTR param2);

private:
    // With longLock held: the next piece of the long message, once a header is free.
    void sendLongPiece();
    void discardLong();
    void freeHeaders();
    static DWORD pack(const PEvent* event);

    uint32 deviceNumber;
    HMIDIOUT handle;
    MIDIHDR* headers[kHeaderCount];
    HANDLE headerDone[kHeaderCount];
    HANDLE abort;
    int32 nextHeader;
    FUID portUID;
    PEventQueue longQueue;
    FLock longLock;
    PSysexPieces longMessage;
    PMmeMidiDevice* device;
};
