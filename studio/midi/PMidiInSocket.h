// A hardware MIDI input of an interface device: a source port of role "system" that opens its driver port
// only while it is active and connected, assembles system-exclusive messages from the driver's bytes and
// delivers every event at once, on the driver's thread, to the ports connected to it.
#pragma once

#include "studio/midi/PMidiOutput.h"
#include "studio/midi/PMidiSocket.h"

class PMidiInSocket : public PMidiSocket<PMidiOutput>
{
    CM_CLASS (PMidiInSocket, PMidiSocket<PMidiOutput>)
public:
    PMidiInSocket() : PMidiInSocket(nullptr, nullptr) {}
    PMidiInSocket(CmObject* device, const char* name);
    // A closed, inactive socket with the other's port state.
    PMidiInSocket(const PMidiInSocket& other);
    ~PMidiInSocket();

    // Makes the assembly buffer, marks it open.
    bool open() override;
    // Drops the message being assembled; marks it closed.
    bool close() override;

    // Slots after those of PMidiSocket.
    // Thru connections inside the driver; not supported here.
    virtual bool connectThru(PPort* /*output*/, int32 /*sourceChannel*/, int32 /*destinationChannel*/) { return false; }
    virtual bool disconnectThru(PPort* /*output*/, int32 /*sourceChannel*/, int32 /*destinationChannel*/)
    {
        return false;
    }

    // Driver bytes of system-exclusive messages: F0 starts a message (dropping an unfinished one), data bytes
    // below 0x80 are appended, F7 completes and delivers it as one PSysexEvent; other bytes are ignored.
    // The message's time is the given time of the bytes that held its F0. The bytes gather in a buffer of
    // kMaxSysexBytes made by open on the main thread: a message that would grow beyond it is dropped and
    // the bytes up to the next F0 are ignored. Without that buffer no message is assembled.
    void receiveSysex(double time, const uint8* bytes, uint32 count);

    bool isAssemblingSysex() const { return sysexState == kAssembling; }

    enum : uint32 { kMaxSysexBytes = 65536 };

protected:
    // Makes the assembly buffer when there is none (main thread; kept to the end of the socket).
    bool prepareSysex();
    // Drops the message being assembled.
    void releasePendingSysex();

private:
    enum : uint8 { kIdle, kAssembling, kOverflow };
    uint8* sysexBuffer;
    uint32 sysexFill;
    double sysexTime;
    uint8 sysexState;
};
