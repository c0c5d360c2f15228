#include "studio/midi/PMidiInSocket.h"

#include "core/CmClassRecord.h"
#include "studio/events/PSysexEvent.h"

CM_REGISTER_CLASS(PMidiInSocket, 0);

PMidiInSocket::PMidiInSocket(CmObject* device, const char* name)
    : PMidiOutput(device, name, "system"), opened(false), active(false), pendingSysex(nullptr), deliveryLock("FLock")
{
    flags |= kPortNoPassThrough;
}

PMidiInSocket::PMidiInSocket(const PMidiInSocket& other)
    : PMidiOutput(other), opened(false), active(false), pendingSysex(nullptr), deliveryLock("FLock")
{
}

PMidiInSocket::~PMidiInSocket() { releasePendingSysex(); }

bool PMidiInSocket::activate()
{
    if (!active) {
        if (getConnectionCount() > 0)
            open();
        active = true;
    }
    return true;
}

bool PMidiInSocket::deactivate()
{
    if (active) {
        if (opened)
            close();
        active = false;
    }
    return true;
}

bool PMidiInSocket::addConnection(PPort* other)
{
    bool added;
    {
        FScopedLock hold(deliveryLock);
        added = PMidiOutput::addConnection(other);
    }
    if (getConnectionCount() > 0 && !opened && active)
        open();
    return added;
}

bool PMidiInSocket::removeConnection(PPort* other)
{
    bool removed;
    {
        FScopedLock hold(deliveryLock);
        removed = PMidiOutput::removeConnection(other);
    }
    // Closed outside the lock: closing waits for the driver's thread, which may be delivering.
    if (getConnectionCount() == 0 && opened)
        close();
    return removed;
}

void PMidiInSocket::deliver(PEvent* event)
{
    FScopedLock hold(deliveryLock);
    PMidiOutput::deliver(event);
}

bool PMidiInSocket::open()
{
    opened = true;
    return true;
}

bool PMidiInSocket::close()
{
    releasePendingSysex();
    opened = false;
    return true;
}

void PMidiInSocket::releasePendingSysex()
{
    if (pendingSysex) {
        pendingSysex->release();
        pendingSysex = nullptr;
    }
}

void PMidiInSocket::receiveSysex(double time, const uint8* bytes, uint32 count)
{
    if (!bytes)
        return;
    for (uint32 i = 0; i < count; ++i) {
        const uint8 byte = bytes[i];
        if (byte == 0xF0) {
            releasePendingSysex();
            pendingSysex = new PSysexEvent();
            if (pendingSysex) {
                pendingSysex->setTime(time);
                pendingSysex->append(byte);
            }
        } else if (byte < 0x80) {
            if (pendingSysex)
                pendingSysex->append(byte);
        } else if (byte == 0xF7) {
            if (pendingSysex) {
                pendingSysex->append(byte);
                PSysexEvent* done = pendingSysex;
                pendingSysex = nullptr;
                deliver(done);
                done->release();
            }
        }
    }
}
