// A system-exclusive MIDI event: status F0, the message bytes in a shared chunk that is made on the first
// append. Copies share the chunk.
#pragma once

#include "studio/events/PMidiEvent.h"

class PSysexChunk;

class PSysexEvent : public PMidiEvent
{
    CM_CLASS (PSysexEvent, PMidiEvent)
public:
    PSysexEvent();
    // Shares the other's chunk.
    PSysexEvent(const PSysexEvent& other);
    ~PSysexEvent();

    // False only when no chunk could be made.
    bool append(uint8 byte);
    bool append(const uint8* bytes, uint32 count);
    uint32 getByteCount() const;
    // Without a chunk the constant F0 F7 (with length 0).
    const uint8* getData() const;
    // 0 without chunk or at or beyond the length.
    uint8 byteAt(uint32 index) const;
    // The last byte is F7.
    bool isComplete() const;

private:
    PSysexChunk* chunk() const { return static_cast<PSysexChunk*>(attachment); }
    bool makeChunk();
};
