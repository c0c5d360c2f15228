// A first-fit heap of variable-size blocks inside chunks that it keeps until it is destroyed. Each block
// follows an 8-byte header (usable size, used flag); a size of 0 marks the untouched rest of a chunk.
// Safe on any thread.
#pragma once

#include "core/containers/CmTArray.h"
#include "core/threads/FLock.h"

struct FChunkRecord
{
    uint32 size;
    void* chunk;
    bool operator==(const FChunkRecord& o) const { return size == o.size && chunk == o.chunk; }
    bool operator<(const FChunkRecord& o) const { return chunk < o.chunk; }
};

class FChunkHeap
{
public:
    explicit FChunkHeap(uint32 chunkSize);
    ~FChunkHeap();
    FChunkHeap(const FChunkHeap&) = delete;
    FChunkHeap& operator=(const FChunkHeap&) = delete;

    void* allocate(uint32 size); // null when a new chunk cannot be had
    void release(void* block);   // the memory stays in its chunk

    int32 getChunkCount() const { return chunks.getCount(); }
    uint32 getChunkSize(int32 index) const { return chunks.at(index)->size; }
    uint32 getNextChunkSize() const { return chunkSize; }

private:
    CmTArray<FChunkRecord> chunks;
    uint32 chunkSize;
    FLock lock;
};
