/*
 * Manages the malloc buffer that a meta event owns; pointer and length change together, so null
 * data goes with length 0.
 */
#include "studio/events/PSmfEvent.h"

#include "core/CmClassRecord.h"

#include <cstdlib>
#include <cstring>

CM_REGISTER_CLASS(PSmfEvent, 0);

// The pointer has to start as null because setData frees the old buffer first.
PSmfEvent::PSmfEvent(const PSmfEvent& other)
    : PEvent(other), type(other.type), dataLength(0), word(other.word), data(nullptr)
{
    if (other.data && other.dataLength)
        setData(other.data, other.dataLength);
}

PSmfEvent::~PSmfEvent() { free(data); }

bool PSmfEvent::setData(const uint8* bytes, uint32 count)
{
    free(data);
    data = nullptr;
    dataLength = 0;
    if (!bytes || count == 0)
        return true;
    data = static_cast<uint8*>(malloc(count));
    if (!data)
        return false;
    memcpy(data, bytes, count);
    dataLength = count;
    return true;
}
