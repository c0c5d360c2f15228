// A DirectMusic input port of the "DirectMusic" device. Its port is opened and read on the device's input
// thread: the port's buffer events become pooled MIDI events stamped in seconds (the reference time plus
// the device's clock offset, or the arrival time with "useSystemTimestamp"), delivered at once to the
// connected ports; system-exclusive bytes gather into one event.
#pragma once

#include "core/FUID.h"
#include "studio/midi/PMidiInSocket.h"

#include <windows.h>

struct IDirectMusicBuffer;
struct IDirectMusicPort;
class PDirectMusicDevice;

class PDirectMusicInSocket : public PMidiInSocket
{
    CM_CLASS (PDirectMusicInSocket, PMidiInSocket)
public:
    enum { kBufferBytes = 8192 };

    PDirectMusicInSocket() : PDirectMusicInSocket(nullptr, nullptr, nullptr) {}
    PDirectMusicInSocket(PDirectMusicDevice* device, const char* name, const FUID* portUID);
    // A closed socket for the same port.
    PDirectMusicInSocket(const PDirectMusicInSocket& other);
    ~PDirectMusicInSocket();

    // Asks the device's input thread to open the port and waits for it; answers whether it is open.
    bool open() override;
    // Leaves the wait list, then releases the port; true.
    bool close() override;
    // DirectMusic thru from this port to an output socket's port: every source channel for -1.
    bool connectThru(PPort* output, int32 sourceChannel, int32 destinationChannel) override;
    bool disconnectThru(PPort* output, int32 sourceChannel, int32 destinationChannel) override;
    bool getPortUID(FUID& out) const override;

    // Slots after those of PMidiInSocket.
    // The port reads its pending data into the buffer; 1 (S_FALSE) without port.
    virtual int32 readBuffer();
    virtual int32 getUsedBytes(int32& count);
    virtual int32 getNextBufferEvent(int64& referenceTime, uint8*& data, int32& length);
    virtual void flushBuffer();
    virtual bool isOffline() const { return false; }

    // On the input thread: creates and activates the port, makes its buffer and read notification and
    // joins the device's wait list (false when it is full).
    bool openPort();
    // On the input thread with the device's input lock held: reads and delivers everything the port has.
    void readInput();
    void resetReadPointer();
    // Gives the port's DirectMusic thread, when it was found at open, the device's priority.
    void applyPriority();
    HANDLE getNotifyEvent() const { return notifyEvent; }

private:
    bool thru(PPort* output, int32 sourceChannel, int32 destinationChannel, bool connect);
    void receiveBufferEvent(int64 referenceTime, const uint8* data, int32 length);
    // Releases the port, its buffer and its thread handle.
    void releasePort();

    FUID portUID;
    HANDLE notifyEvent;
    IDirectMusicPort* port;
    IDirectMusicBuffer* buffer;
    HANDLE portThread;
    PDirectMusicDevice* device;
};
