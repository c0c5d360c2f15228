/*
 * Cuts one held message into buffer-sized pieces, with position carrying the progress from call to
 * call until the last piece releases it.
 */
#include "studio/midi/PSysexPieces.h"

bool PSysexPieces::start(PSysexEvent* next)
{
    position = 0;
    message.reset(next && next->getByteCount() > 0 ? next : nullptr);
    return isSending();
}

void PSysexPieces::drop()
{
    message.reset();
    position = 0;
}

uint32 PSysexPieces::takeNext(uint8* out, uint32 room)
{
    if (!message || !out || room == 0)
        return 0;
    const uint8* data = message->getData();
    const uint32 count = message->getByteCount();
    const uint32 inserted = count > 0 && data[0] != 0xF0 ? 1 : 0;
    const uint32 total = count + inserted;
    uint32 piece = 0;
    // With data 43 10 F7 and room 2, total is 4: the calls give F0 43, then 10 F7.
    for (; piece < room && position < total; ++piece, ++position)
        out[piece] = position < inserted ? (uint8)0xF0 : data[position - inserted];
    if (position >= total)
        drop();
    return piece;
}
