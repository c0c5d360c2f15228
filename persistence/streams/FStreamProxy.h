// A window (start and length) of another stream shown as a stream of its own: positions count from the
// window's start and transfers end at the window's end. The proxy only points to its target; the
// target's owner keeps it alive while the proxy is in use.
#pragma once

#include "persistence/streams/FStream.h"

class FStreamProxy : public FStream
{
    CM_CLASS(FStreamProxy, FStream)
public:
    FStreamProxy() : target(nullptr), windowStart(0), current(0), windowSize(0), mode(0) {}
    // A size of 0 or less makes a window without end.
    FStreamProxy(FStream* target, int64 start, int64 size, int32 mode);
    FStreamProxy(const FStreamProxy& other);
    ~FStreamProxy() {}

    // -1 without a target and for transfers that start beyond the window's end.
    int64 read(void* buffer, int64 count) override;
    int64 write(const void* buffer, int64 count) override;
    int64 seek(int64 offset, int32 mode) override;
    int64 tell() override;
    void rewind() override { current = windowStart; }
    bool flush() override;

    FStream* getTarget() const { return target; }
    int64 getWindowStart() const { return windowStart; }
    int64 getWindowSize() const { return windowSize; }
    int32 getMode() const { return mode; }

private:
    FStreamProxy& operator=(const FStreamProxy&) = delete;

    // The count cut to the window, or -1 when the position lies beyond its end.
    int64 limit(int64 count) const;

    FStream* target;
    int64 windowStart;
    int64 current;
    int64 windowSize;
    int32 mode;
};
