// The UI test program's heap seam: every operator new and delete of the program goes through the process
// heap. While a watch lives, each block that its thread frees is filled with kFreedFill and kept aside
// instead of being given back, so a freed object can be neither reused nor touched unseen: a call through
// its table of virtual operations or a pointer read from it faults at once, and a write to it is found
// when the watch checks the fill.
#pragma once

#include "core/CmTypes.h"

class FreedMemoryWatch
{
public:
    enum : uint8 { kFreedFill = 0xDD };

    FreedMemoryWatch();  // starts keeping the blocks its thread frees
    ~FreedMemoryWatch(); // gives them back
    FreedMemoryWatch(const FreedMemoryWatch&) = delete;
    FreedMemoryWatch& operator=(const FreedMemoryWatch&) = delete;

    // Blocks freed (and kept) since the watch began.
    int32 freedBlocks() const;
    // Kept blocks whose fill was changed after they were freed.
    int32 writtenAfterFree() const;
    // True while the address lies in a block freed since the watch began.
    bool wasFreed(const void* address) const;
};
