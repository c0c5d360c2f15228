/*
 * Assembles system-exclusive events from driver bytes that may arrive in several runs. open
 * provides the buffer, receiveSysex fills it and delivers at F7, and close discards an unfinished
 * message. State, fill and time carry that message from one call to the next.
 */
#include "studio/midi/PMidiInSocket.h"

#include "core/CmClassRecord.h"
#include "studio/events/PSysexEvent.h"

#include <cstdlib>

CM_REGISTER_CLASS(PMidiInSocket, 0);

PMidiInSocket::PMidiInSocket(CmObject* device, const char* name)
    : PMidiSocket(device, name, "system"), sysexBuffer(nullptr),
      sysexFill(0), sysexTime(0.0), sysexState(kIdle)
{
    flags |= kPortNoPassThrough;
}

// The copy gets no buffer, since sharing the pointer would free it twice.
PMidiInSocket::PMidiInSocket(const PMidiInSocket& other)
    : PMidiSocket(other), sysexBuffer(nullptr), sysexFill(0),
      sysexTime(0.0), sysexState(kIdle)
{
}

PMidiInSocket::~PMidiInSocket() { free(sysexBuffer); }

bool PMidiInSocket::open()
{
    prepareSysex();
    opened = true;
    return true;
}

bool PMidiInSocket::prepareSysex()
{
    // Kept through close, so reopening does not allocate again.
    if (!sysexBuffer)
        sysexBuffer = static_cast<uint8*>(malloc(kMaxSysexBytes));
    return sysexBuffer != nullptr;
}

bool PMidiInSocket::close()
{
    releasePendingSysex();
    opened = false;
    return true;
}

void PMidiInSocket::releasePendingSysex()
{
    sysexState = kIdle;
    sysexFill = 0;
}

// For example, F0 7E in one call and 01 F7 in the next give one event of four bytes carrying the
// first call's time.
void PMidiInSocket::receiveSysex(double time, const uint8* bytes, uint32 count)
{
    if (!bytes || !sysexBuffer)
        return;
    for (uint32 i = 0; i < count; ++i) {
        const uint8 byte = bytes[i];
        if (byte == 0xF0) {
            sysexState = kAssembling;
            sysexTime = time;
            sysexBuffer[0] = byte;
            sysexFill = 1;
        } else if (sysexState != kAssembling) {
            continue;
        } else if (byte < 0x80 || byte == 0xF7) {
            // Other status bytes match no branch, so an F8 inside a message is left out without
            // breaking it. F7 needs room too: a message of exactly 65536 bytes fits, both ends
            // counted.
            if (sysexFill >= kMaxSysexBytes) {
                // Too long: dropped, and everything up to the next F0 with it.
                sysexState = kOverflow;
                sysexFill = 0;
                continue;
            }
            sysexBuffer[sysexFill++] = byte;
            if (byte == 0xF7) {
                PSysexEvent* done = new PSysexEvent();
                if (done && done->append(sysexBuffer, sysexFill)) {
                    done->setTime(sysexTime);
                    deliver(done);
                }
                if (done)
                    done->release();
                releasePendingSysex();
            }
        }
    }
}
