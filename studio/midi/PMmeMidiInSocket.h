// A Windows MIDI input port of the "Windows MIDI" device. Opened, it queues four 8192-byte buffers for
// system-exclusive data and starts input; the system's callback thread turns each short message into a
// pooled MIDI event stamped in seconds ((open time + driver stamp) / 1000, or the arrival time with the
// device's "useSystemTimestamp") and delivers it at once to the connected ports.
#pragma once

#include "core/FUID.h"
#include "studio/midi/PMidiInSocket.h"

#include <windows.h>
#include <mmsystem.h>

class PMmeMidiDevice;

class PMmeMidiInSocket : public PMidiInSocket
{
    CM_CLASS (PMmeMidiInSocket, PMidiInSocket)
public:
    enum { kBufferCount = 4, kBufferBytes = 8192 };

    PMmeMidiInSocket() : PMmeMidiInSocket(nullptr, nullptr, 0) {}
    PMmeMidiInSocket(PMmeMidiDevice* device, const char* name, uint32 deviceNumber);
    // A closed socket for the same system port.
    PMmeMidiInSocket(const PMmeMidiInSocket& other);
    ~PMmeMidiInSocket();

    // Opens the system port: false (and closed) when the system refuses it.
    bool open() override;
    // Stops input, takes the buffers back and closes the system port.
    bool close() override;
    bool getPortUID(FUID& out) const override;

    // Slots after those of PMidiInSocket.
    virtual bool isOffline() const { return false; }

    // On the system's callback thread. Active sensing (FE) and bytes that are no status byte make no event.
    void receiveShort(DWORD timeStamp, DWORD message);
    // False once the socket is closed (the buffer is then not queued again).
    bool receiveLong(DWORD timeStamp, const uint8* data, uint32 length);

    uint32 getDeviceNumber() const { return deviceNumber; }
    // Gives the system's callback thread of the port, when it was found at open, the MIDI thread priority.
    void applyPriority();

    // The function the system calls for the port's messages.
    static void CALLBACK inputCallback(HMIDIIN handle, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                                       DWORD_PTR param2);

private:
    void freeBuffers();

    uint32 deviceNumber;
    HMIDIIN handle;
    MIDIHDR* buffers[kBufferCount];
    DWORD startTime;
    FUID portUID;
    HANDLE callbackThread;
    PMmeMidiDevice* device;
};
