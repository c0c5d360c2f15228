// Streams that record how a filter uses them, and a progress notifier that keeps its values.
#pragma once

#include "persistence/streams/FMemoryStream.h"
#include "persistence/streams/UProgressNotifier.h"

#include <string>
#include <utility>
#include <vector>

namespace filtertest {

// A memory stream that logs each read as (position, count) and each write as (position, count).
class RecordingStream : public FMemoryStream
{
    CM_CLASS_UNREGISTERED(RecordingStream, FMemoryStream)
public:
    int64 read(void* buffer, int64 count) override
    {
        reads.emplace_back(tell(), count);
        return FMemoryStream::read(buffer, count);
    }
    int64 write(const void* buffer, int64 count) override
    {
        writes.emplace_back(tell(), count);
        return FMemoryStream::write(buffer, count);
    }
    int64 seek(int64 offset, int32 mode) override
    {
        ++seeks;
        return FMemoryStream::seek(offset, mode);
    }
    std::vector<std::pair<int64, int64>> reads;
    std::vector<std::pair<int64, int64>> writes;
    int seeks = 0;
};

// A stream that cannot tell where its end is.
class EndlessStream : public FMemoryStream
{
    CM_CLASS_UNREGISTERED(EndlessStream, FMemoryStream)
public:
    int64 seek(int64 offset, int32 mode) override { return mode == 2 ? -1 : FMemoryStream::seek(offset, mode); }
};

inline std::string counting(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s.push_back(char(i));
    return s;
}

// Keeps progress, text, range and nesting as they are set.
class RecordingNotifier : public UProgressNotifier
{
public:
    void setText(const char* t) override { text = t ? t : ""; }
    void setMinimum(int32 v) override { minimum = v; }
    void setMaximum(int32 v) override { maximum = v; }
    void setProgress(int32 v) override
    {
        value = v;
        ++progressCalls;
    }
    int32 getProgress() override { return value; }
    int32 getNesting() const { return nesting; }
    std::string text;
    int32 minimum = -1;
    int32 maximum = -1;
    int32 value = 0;
    int progressCalls = 0;
};

} // namespace filtertest
