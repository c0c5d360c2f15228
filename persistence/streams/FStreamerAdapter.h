// Runs the typed binary operations over a stream that a component hands in as an FStreamInterface.
#pragma once

#include "persistence/streams/FStreamer.h"

class FStreamInterface;

class FStreamerAdapter : public FStreamer
{
public:
    // The target is neither owned nor counted.
    explicit FStreamerAdapter(FStreamInterface* target) : target(target) {}
    ~FStreamerAdapter() {}

    int64 read(void* buffer, int64 count) override;
    int64 write(const void* buffer, int64 count) override;
    int64 seek(int64 offset, int32 mode) override;
    int64 tell() override;

private:
    FStreamInterface* target;
};
