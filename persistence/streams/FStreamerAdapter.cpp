/*
 * Forwards reads, writes, seeks and position queries to the wrapped stream and turns its result
 * codes and out parameters into the plain counts and positions that callers receive.
 */
#include "persistence/streams/FStreamerAdapter.h"

#include "persistence/streams/FStreamInterface.h"

int64 FStreamerAdapter::read(void* buffer, int64 count)
{
    int32 done = 0;
    if (!target || count <= 0 || target->read(buffer, int32(count), &done) != kResultOk)
        return 0;
    // The reported count is held within 0 and count: 12 reported for a request of 8 gives 8.
    return done < 0 ? 0 : done > count ? count : done;
}

int64 FStreamerAdapter::write(const void* buffer, int64 count)
{
    int32 done = 0;
    if (!target || count <= 0 || target->write(buffer, int32(count), &done) != kResultOk)
        return 0;
    return done < 0 ? 0 : done > count ? count : done;
}

int64 FStreamerAdapter::seek(int64 offset, int32 mode)
{
    int64 position = -1;
    if (!target)
        return -1;
    // The result code is not looked at; a target that stores no position leaves the -1.
    target->seek(offset, mode, &position);
    return position;
}

int64 FStreamerAdapter::tell()
{
    int64 position = 0;
    if (target)
        target->tell(&position);
    return position;
}
