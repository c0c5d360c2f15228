// A standard MIDI file meta event: its type (0x2F, end of track, by default) and the bytes it owns. Not
// pooled; its length is always 0.
#pragma once

#include "studio/events/PEvent.h"

class PSmfEvent : public PEvent
{
    CM_CLASS (PSmfEvent, PEvent)
public:
    PSmfEvent() : type(0x2F), dataLength(0), word(0), data(nullptr) {}
    // Copies the bytes when the other has any.
    PSmfEvent(const PSmfEvent& other);
    ~PSmfEvent();

    double getLength() const override { return 0.0; }

    uint8 getType() const { return type; }
    void setType(uint8 value) { type = value; }
    uint32 getDataLength() const { return data ? dataLength : 0; }
    const uint8* getData() const { return data; }
    // Copies the bytes; false when they could not be stored (the event then has none).
    bool setData(const uint8* bytes, uint32 count);

private:
    uint8 type;
    uint32 dataLength;
    uint32 word;
    uint8* data;
};
