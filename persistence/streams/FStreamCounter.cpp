/*
 * Moves a position and a high mark without touching any data; writes and seeks can raise the mark
 * but not lower it.
 */
#include "persistence/streams/FStreamCounter.h"

#include "core/CmClassRecord.h"

CM_REGISTER_CLASS(FStreamCounter, 0);

int64 FStreamCounter::read(void*, int64) { return 0; }

int64 FStreamCounter::write(const void*, int64 n)
{
    if (n <= 0)
        return 0;
    position += n;
    if (position > count)
        count = position;
    return n;
}

int64 FStreamCounter::seek(int64 offset, int32 mode)
{
    int64 next;
    switch (mode) {
    case 0: next = offset; break;
    case 1: next = position + offset; break;
    case 2: next = count - offset; break;
    default: return -1;
    }
    position = next < 0 ? 0 : next;
    // A seek beyond the count raises it, so skipped bytes are counted as well.
    if (count < position)
        count = position;
    return position;
}
