// A stream over a growable memory block: the working stream of archives, parsers and caches. It owns its
// block, or reads and writes a block lent by the caller until it must grow. When the block cannot grow
// the stream keeps its data, refuses further writes and reports itself invalid.
#pragma once

#include "persistence/streams/FStream.h"

// The bare interface through which components create memory streams; ask it for FStreamInterface.
class FMemoryStreamInterface : public FInterface
{
public:
    static const FUID iid;

protected:
    ~FMemoryStreamInterface() {}
};

class FMemoryStream : public FStream
{
    CM_CLASS(FMemoryStream, FStream)
public:
    FMemoryStream();
    // Lends the caller's block of length bytes; the stream never frees it.
    FMemoryStream(void* block, int32 length);
    // The same bytes in a block of its own, positioned at its end.
    FMemoryStream(const FMemoryStream& other);
    FMemoryStream& operator=(const FMemoryStream& other);
    ~FMemoryStream();

    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;

    int64 read(void* buffer, int64 count) override;
    int64 write(const void* buffer, int64 count) override;
    int64 seek(int64 offset, int32 mode) override;
    int64 tell() override { return position; }

    void rewind() override { position = 0; }
    bool isValid() override { return !allocFailed; }
    bool copyTo(FStream* destination) override;

    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;
    // The binary member "Data": the stream's bytes, referred to without a copy.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    uint8* getData() const { return data; }
    int64 getSize() const { return size; }
    int64 getCapacity() const { return capacity; }
    bool ownsBlock() const { return ownsMemory; }
    // A read-only stream refuses every write and change of size (a lent block the caller may not change).
    void setReadOnly(bool on) { readOnly = on; }
    bool isReadOnly() const { return readOnly; }

    // Sets the size, growing the block to whole granules of 4096 bytes, by at least a granule and by half
    // the capacity once that is larger; the capacity never shrinks here. False,
    // with the data kept and the stream marked failed, when the block cannot grow.
    bool setSize(int64 newSize);
    // Makes the capacity equal to the size; false for a lent block.
    bool compact();
    // Cuts the data at the position, then compacts.
    bool truncate();
    // Takes the other's block and state; the other becomes empty and owning.
    void take(FMemoryStream& other);

    // The creation function offered to components: a new empty memory stream's interface part.
    static FInterface* createHostInstance();

private:
    class MemoryPart : public FMemoryStreamInterface
    {
    public:
        explicit MemoryPart(FMemoryStream* owner) : owner(owner) {}
        tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
        uint32 CM_COMCALL addRef() override;
        uint32 CM_COMCALL release() override;

    private:
        FMemoryStream* owner;
    };

    void freeBlock();
    // The owned block moved to one of `wanted` bytes, its contents kept; null when it cannot be had (the
    // old block stays).
    uint8* allocateGrown(int64 wanted);

    MemoryPart memoryPart;
    uint8* data;
    int64 capacity;
    int64 size;
    bool ownsMemory;
    bool allocFailed;
    int64 position;
    bool readOnly = false;
};
