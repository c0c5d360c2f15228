/*
 * Recycles the memory of MIDI events and edits their status bytes. The class's operator new and
 * delete go through allocateMidiEvent and releaseMidiEvent, so the block of a deleted event
 * becomes the head of a locked free list and serves the next new event. An empty list falls back
 * to malloc, and a full one hands blocks to free.
 */
#include "studio/events/PMidiEvent.h"

#include "core/CmClassRecord.h"
#include "core/threads/FLock.h"

#include <cstdlib>

CM_REGISTER_CLASS(PMidiEvent, 0);

static_assert(sizeof(PMidiEvent) <= kMidiEventBlockSize, "a pooled event must fit its block");

namespace midi_event_pool {

struct FreeBlock {
    // The link lies in the free block itself, over the dead event's bytes, so the list needs no
    // memory of its own.
    FreeBlock* next;
};

// The process-wide pool, made on first use and kept to the end of the process (events may be released
// by late threads).
struct Pool {
    FLock lock{"FLock"};
    FreeBlock* volatile head = nullptr;
    volatile int32 freeCount = 0;
};

Pool& pool()
{
    static Pool* instance = new Pool();
    return *instance;
}

} // namespace midi_event_pool

// The size is ignored because blocks have one fixed size; a pooled subclass therefore needs the
// static_assert on its own size.
void* allocateMidiEvent(size_t)
{
    midi_event_pool::Pool& p = midi_event_pool::pool();
    if (p.head) {
        FScopedLock hold(p.lock);
        // The head is read again under the lock, since another thread may have taken the last
        // block after the first look.
        if (midi_event_pool::FreeBlock* block = p.head) {
            p.head = block->next;
            --p.freeCount;
            return block;
        }
    }
    return malloc(kMidiEventBlockSize);
}

void releaseMidiEvent(void* block)
{
    if (!block)
        return;
    midi_event_pool::Pool& p = midi_event_pool::pool();
    if (p.freeCount < kMidiEventPoolLimit) {
        FScopedLock hold(p.lock);
        midi_event_pool::FreeBlock* free = static_cast<midi_event_pool::FreeBlock*>(block);
        free->next = p.head;
        p.head = free;
        ++p.freeCount;
        return;
    }
    ::free(block);
}

int32 getMidiEventPoolFreeCount() { return midi_event_pool::pool().freeCount; }

void* PMidiEvent::operator new(size_t size) noexcept { return allocateMidiEvent(size); }

void PMidiEvent::operator delete(void* block) { releaseMidiEvent(block); }

PMidiEvent::PMidiEvent(uint8 s, uint8 d1, uint8 d2)
    : status(s), data1(d1), data2(d2), offVelocity(0), attachment(nullptr)
{
    flags |= kMidiEvent;
}

PMidiEvent::PMidiEvent(const PMidiEvent& other)
    : PEvent(other), status(other.status), data1(other.data1), data2(other.data2), offVelocity(other.offVelocity),
      attachment(nullptr)
{
    flags |= kMidiEvent;
}

void PMidiEvent::setCommand(uint8 command)
{
    // Status 0x93 with command 0x80 becomes 0x83. The low four bits of a command below 0xF0 must
    // be clear, or they mix into the channel.
    status = command >= 0xF0 ? command : (uint8)((status & 0x0F) | command);
}

void PMidiEvent::setChannel(uint8 channel)
{
    // From 0xF0 up the low bits are part of the message type, so the status stays as it is.
    if (status < 0xF0)
        status = (uint8)((status & 0xF0) | (channel & 0x0F));
}
