// The threads of this process, and those that appeared since a snapshot (the studio's MIDI inputs find
// the system's MIDI thread with it).
#pragma once

#include "core/CmTypes.h"

class FThreadList
{
public:
    FThreadList() { reset(); }

    void reset();                 // both counts 0
    bool snapshot();              // true when the process's threads could be listed
    int32 collectNew();           // lists again; appends ids not in the snapshot; answers the number listed now
    void* openNew(int32 index);   // a handle (right to set thread information) to a new thread, or 0

    int32 getCount() const { return count; }
    uint32 getId(int32 index) const { return index >= 0 && index < count ? ids[index] : 0; }
    int32 getNewCount() const { return newCount; }
    uint32 getNewId(int32 index) const { return index >= 0 && index < newCount ? newIds[index] : 0; }

private:
    uint32 ids[256];
    int32 count;    // -1 when the snapshot failed
    uint32 newIds[32];
    int32 newCount;
};

// Fills ids (room for 256) with the ids of this process's threads; their number, -1 when the system's
// thread listing cannot start.
int32 listProcessThreads(uint32* ids);
