/*
 * Gives a MIDI event its system-exclusive bytes by forwarding to a counted PSysexChunk in the
 * inherited attachment pointer. Since copies count the same chunk instead of cloning it, bytes
 * appended through one event show up in the others that share it.
 */
#include "studio/events/PSysexEvent.h"

#include "core/CmClassRecord.h"
#include "studio/events/PSysexChunk.h"

CM_REGISTER_CLASS(PSysexEvent, 0);

static_assert(sizeof(PSysexEvent) <= kMidiEventBlockSize, "a pooled event must fit its block");

namespace sysex_event {
const uint8 kEmpty[2] = {0xF0, 0xF7};
} // namespace sysex_event

PSysexEvent::PSysexEvent() : PMidiEvent(0xF0, 0, 0) {}

PSysexEvent::PSysexEvent(const PSysexEvent& other) : PMidiEvent(other)
{
    // The base copy constructor leaves the attachment null, so the pointer is taken over here and
    // then counted.
    attachment = other.attachment;
    if (PSysexChunk* shared = chunk())
        shared->incRef();
}

PSysexEvent::~PSysexEvent()
{
    if (PSysexChunk* owned = chunk())
        owned->decRef();
    attachment = nullptr;
}

bool PSysexEvent::makeChunk()
{
    if (!attachment)
        attachment = new PSysexChunk();
    return attachment != nullptr;
}

bool PSysexEvent::append(uint8 byte) { return makeChunk() && chunk()->appendByte(byte); }

bool PSysexEvent::append(const uint8* bytes, uint32 count) { return makeChunk() && chunk()->appendBytes(bytes, count); }

uint32 PSysexEvent::getByteCount() const { return chunk() ? chunk()->getByteCount() : 0; }

const uint8* PSysexEvent::getData() const
{
    // Callers must take the length from getByteCount: without a chunk it is 0, although two bytes
    // can be read here.
    return chunk() && chunk()->getData() ? chunk()->getData() : sysex_event::kEmpty;
}

uint8 PSysexEvent::byteAt(uint32 index) const { return chunk() ? chunk()->byteAt(index) : 0; }

bool PSysexEvent::isComplete() const { return chunk() && chunk()->isComplete(); }
