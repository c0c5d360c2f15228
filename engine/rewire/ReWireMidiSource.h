// Where the ReWire slave takes the live MIDI of hybrid slave mode from: the engine's MIDI glue drains
// the events due since the previous block into an event block.
#pragma once

#include "core/CmTypes.h"

struct ZolEventBlock;

class ReWireMidiSource
{
public:
    // Fills the block from its first event with at most `maxEvents` events; answers the count.
    virtual int32 drainEvents(ZolEventBlock* block, int32 maxEvents) = 0;

protected:
    ~ReWireMidiSource() {}
};
