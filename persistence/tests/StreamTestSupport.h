// Small streams and an archive for the stream tests.
#pragma once

#include "core/CmRef.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FMemoryStream.h"

#include <string>

namespace streamtest {

// The least archive that hands objects their stream.
class PlainArchive : public FArchive
{
public:
    PlainArchive(FStream* stream, bool writing) : FArchive(stream, writing) {}
    bool writeObjectData(CmObject*, bool) override { return false; }
    CmObject* readObjectData(const char*, bool) override { return nullptr; }
    bool writeClassHeader(const CmClassRecord*) override { return false; }
    const CmClassRecord* readClassHeader() override { return nullptr; }
};

// A memory stream that cannot seek (like a network or compression stream) and may deliver its bytes a
// few at a time.
class UnseekableStream : public FMemoryStream
{
    CM_CLASS_UNREGISTERED(UnseekableStream, FMemoryStream)
public:
    explicit UnseekableStream(int64 chunk = 0) : chunk(chunk) {}
    int64 seek(int64, int32) override { return -1; }
    int64 read(void* buffer, int64 count) override
    {
        ++reads;
        return FMemoryStream::read(buffer, chunk > 0 && count > chunk ? chunk : count);
    }
    int64 chunk;
    int reads = 0;
};

// A memory stream that counts every read and seek; when it cannot tell its size (as a network or
// compression stream) it cannot seek either.
class CountedStream : public FMemoryStream
{
    CM_CLASS_UNREGISTERED(CountedStream, FMemoryStream)
public:
    explicit CountedStream(bool tellsSize) : tellsSize(tellsSize) {}
    int64 read(void* buffer, int64 count) override
    {
        ++calls;
        return FMemoryStream::read(buffer, count);
    }
    int64 seek(int64 offset, int32 mode) override
    {
        ++calls;
        return tellsSize ? FMemoryStream::seek(offset, mode) : -1;
    }
    bool tellsSize;
    int64 calls = 0;
};

// A stream whose reads are refused (as a file stream does when its progress notifier was aborted).
class RefusingStream : public FMemoryStream
{
    CM_CLASS_UNREGISTERED(RefusingStream, FMemoryStream)
public:
    int64 read(void*, int64) override { return -1; }
};

// A memory stream that accepts at most `limit` bytes in all (a full disk).
class LimitedStream : public FMemoryStream
{
    CM_CLASS_UNREGISTERED(LimitedStream, FMemoryStream)
public:
    explicit LimitedStream(int64 limit) : limit(limit) {}
    int64 write(const void* buffer, int64 count) override
    {
        int64 room = limit - getSize();
        if (room <= 0)
            return 0;
        return FMemoryStream::write(buffer, count < room ? count : room);
    }
    int64 limit;
};

inline std::string contentsOf(FMemoryStream& stream)
{
    if (!stream.getData())
        return std::string();
    return std::string(reinterpret_cast<const char*>(stream.getData()), size_t(stream.getSize()));
}

inline void fill(FMemoryStream& stream, const std::string& bytes)
{
    stream.setSize(0);
    stream.write(bytes.data(), int64(bytes.size()));
    stream.rewind();
}

// A new memory stream that reads back the given bytes from the start.
inline CmRef<FMemoryStream> streamOf(const std::string& bytes)
{
    auto stream = cmNew<FMemoryStream>();
    fill(*stream, bytes);
    return stream;
}

} // namespace streamtest
