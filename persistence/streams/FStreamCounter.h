// A stream that stores nothing and only counts: the highest position written is the number of bytes a
// writer produced. Packers measure their output with it.
#pragma once

#include "persistence/streams/FStream.h"

class FStreamCounter : public FStream
{
    CM_CLASS(FStreamCounter, FStream)
public:
    FStreamCounter() : count(0), position(0) {}
    FStreamCounter(const FStreamCounter& other) : FStream(other), count(other.count), position(other.position) {}
    ~FStreamCounter() {}

    // Delivers nothing.
    int64 read(void* buffer, int64 count) override;
    int64 write(const void* buffer, int64 count) override;
    // Mode 2 counts the offset back from the count; a negative position becomes 0.
    int64 seek(int64 offset, int32 mode) override;
    int64 tell() override { return position; }
    void rewind() override { count = position = 0; }

    int64 getCount() const { return count; }

private:
    int64 count;
    int64 position;
};
