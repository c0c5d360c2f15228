// A MIDI event of the studio library: status byte, data bytes and a time. Every event lives in a block of
// the process-wide event pool, so that events made on MIDI threads and released on the audio thread reuse
// memory instead of calling the global allocator.
#pragma once

#include "studio/events/PEvent.h"

#include <cstddef>

class PMidiEvent : public PEvent
{
    CM_CLASS (PMidiEvent, PEvent)
public:
    PMidiEvent() : PMidiEvent(0, 0, 0) {}
    PMidiEvent(uint8 status, uint8 data1, uint8 data2);
    // The event part, flag 0x4 and all four bytes. The attachment belongs to the subclass that made it
    // (a plain copy would hold it without a reference), so the copy has none; subclasses share or copy it.
    PMidiEvent(const PMidiEvent& other);

    // From the pool; null when memory is exhausted (the construction is then skipped).
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);

    // The command (status without the channel bits), or the whole status from 0xF0 up.
    uint8 getCommand() const { return status < 0xF0 ? (uint8)(status & 0xF0) : status; }
    void setCommand(uint8 command);
    uint8 getChannel() const { return (uint8)(status & 0x0F); }
    void setChannel(uint8 channel);
    uint8 getStatus() const { return status; }
    uint8 getData1() const { return data1; }
    void setData1(uint8 value) { data1 = value; }
    uint8 getData2() const { return data2; }
    void setData2(uint8 value) { data2 = value; }
    uint8 getOffVelocity() const { return offVelocity; }
    // The subclass data (a system-exclusive chunk); null in a plain event.
    void* getAttachment() const { return attachment; }

protected:
    uint8 status;
    uint8 data1;
    uint8 data2;
    uint8 offVelocity;
    void* attachment;
};

// The event pool: blocks of kMidiEventBlockSize bytes, at most kMidiEventPoolLimit kept free.
inline constexpr size_t kMidiEventBlockSize = 120;
inline constexpr int32 kMidiEventPoolLimit = 2000;
void* allocateMidiEvent(size_t size);
void releaseMidiEvent(void* block);
int32 getMidiEventPoolFreeCount();
