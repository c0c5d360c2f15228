/*
 * Translates positions and lengths between a window and its target. The current position is kept
 * in the target's terms, and seek and tell convert it from and to the window's start. A transfer
 * is first cut by limit, then moves the target to the current position, runs there and takes the
 * new position back, so the target's own position changes with it.
 */
#include "persistence/streams/FStreamProxy.h"

#include "core/CmClassRecord.h"

CM_REGISTER_CLASS(FStreamProxy, 0);

FStreamProxy::FStreamProxy(FStream* target, int64 start, int64 size, int32 mode)
    : target(target), windowStart(start), current(start), windowSize(size), mode(mode)
{
    if (target) {
        setFileType(target->getFileType());
        byteOrder = target->byteOrder;
    }
}

FStreamProxy::FStreamProxy(const FStreamProxy& other)
    : FStream(other), target(other.target), windowStart(other.windowStart), current(other.current),
      windowSize(other.windowSize), mode(other.mode)
{
}

int64 FStreamProxy::limit(int64 count) const
{
    if (windowSize <= 0)
        return count;
    int64 end = windowStart + windowSize;
    if (current > end)
        return -1;
    // With a window from 100 of size 50 and current at 130, a request for 40 is cut to 20.
    return count < end - current ? count : end - current;
}

int64 FStreamProxy::read(void* buffer, int64 count)
{
    if (!target)
        return -1;
    int64 n = limit(count);
    if (n <= 0)
        return n;
    // Other users of the target may have moved it since the last transfer.
    target->seek(current, 0);
    int64 got = target->read(buffer, n);
    int64 now = target->tell();
    if (now >= 0)
        current = now;
    return got;
}

int64 FStreamProxy::write(const void* buffer, int64 count)
{
    if (!target)
        return -1;
    int64 n = limit(count);
    if (n <= 0)
        return n;
    target->seek(current, 0);
    int64 put = target->write(buffer, n);
    int64 now = target->tell();
    if (now >= 0)
        current = now;
    return put;
}

int64 FStreamProxy::seek(int64 offset, int32 seekMode)
{
    if (!target)
        return -1;
    int64 next;
    switch (seekMode) {
    case 0:
        next = windowStart + offset;
        break;
    case 1:
        next = current + offset;
        break;
    case 2:
        if (windowSize <= 0) {
            // A window without end takes its end from the target, whose answer is already a target
            // position.
            next = target->seek(offset, 2);
            if (next < 0)
                return -1;
        } else {
            next = windowStart + windowSize + offset;
        }
        break;
    default:
        next = windowStart;
        break;
    }
    if (next < windowStart)
        next = windowStart;
    if (windowSize > 0 && next > windowStart + windowSize)
        next = windowStart + windowSize;
    current = next;
    return tell();
}

int64 FStreamProxy::tell() { return target ? current - windowStart : -1; }

bool FStreamProxy::flush() { return !target || target->flush(); }
