// The system-exclusive message an output is sending in pieces: the message (one reference) and how far it
// has gone. What leaves are the message's bytes, with an F0 in front when its first byte is not F0; a piece
// takes at most the room it is given, the inserted F0 counted, so every message of at least one byte ends.
#pragma once

#include "core/CmRef.h"
#include "core/CmTypes.h"
#include "studio/events/PSysexEvent.h"

class PSysexPieces
{
public:
    // Takes the message (a reference of its own) in place of any other; false, and nothing held, for a
    // message without bytes.
    bool start(PSysexEvent* message);
    // Releases the message: nothing is being sent afterwards.
    void drop();
    bool isSending() const { return message != nullptr; }
    PSysexEvent* getMessage() const { return message.get(); }
    // Copies the next piece into `out` (at most `room` bytes) and answers its length, 0 when nothing is
    // being sent or room is 0; the message is released after its last piece.
    uint32 takeNext(uint8* out, uint32 room);

private:
    CmRef<PSysexEvent> message;
    uint32 position = 0;  // bytes that have left, an inserted F0 counted
};
