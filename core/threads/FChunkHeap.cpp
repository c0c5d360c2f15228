#include "core/threads/FChunkHeap.h"

#include <cstdlib>

namespace {

struct FChunkHeader
{
    uint32 size; // usable bytes behind the header; 0: the untouched rest of the chunk
    uint8 used;
    uint8 pad[3];
};
static_assert(sizeof(FChunkHeader) == 8, "the heap's arithmetic counts 8 bytes a header");

const uint32 kFChunkHeaderSize = 8;

} // namespace

FChunkHeap::FChunkHeap(uint32 size) : chunks(0, 10), chunkSize(size), lock("FLock") {}

FChunkHeap::~FChunkHeap()
{
    for (int32 i = 0; i < chunks.getCount(); ++i)
        std::free(chunks.at(i)->chunk);
    chunks.removeAll();
}

void* FChunkHeap::allocate(uint32 request)
{
    FScopedLock guard(lock);
    // A zero-byte block would read as the untouched rest of its chunk and be handed out twice.
    if (request == 0)
        request = 1;
    const uint64 need = uint64(request) + kFChunkHeaderSize;

    FChunkHeader* taken = nullptr;
    for (int32 c = 0; c < chunks.getCount() && !taken; ++c) {
        uint8* p = static_cast<uint8*>(chunks.at(c)->chunk);
        uint64 remaining = chunks.at(c)->size;
        FChunkHeader* previousFree = nullptr;
        while (remaining >= need) {
            FChunkHeader* h = reinterpret_cast<FChunkHeader*>(p);
            if (h->size == 0) {
                h->size = request;
                taken = h;
                break;
            }
            if (h->used) {
                previousFree = nullptr;
            } else if (h->size >= request) {
                // Split only when the rest can hold a block of its own; a rest header of size 0 would
                // end the chunk early.
                if (uint64(h->size) > 2 * uint64(request) && uint64(h->size) > need) {
                    FChunkHeader* rest = reinterpret_cast<FChunkHeader*>(p + need);
                    rest->size = h->size - uint32(need);
                    rest->used = 0;
                    h->size = request;
                }
                taken = h;
                break;
            } else if (previousFree && uint64(previousFree->size) + h->size + kFChunkHeaderSize >= request) {
                previousFree->size += h->size + kFChunkHeaderSize;
                taken = previousFree;
                break;
            } else {
                previousFree = h;
            }
            uint64 step = uint64(h->size) + kFChunkHeaderSize;
            remaining -= step;
            p += step;
        }
    }

    if (!taken) {
        // A chunk holds at least one header and the block (a size below 16 could not).
        uint64 size = chunkSize < 16 ? 16 : chunkSize;
        while (uint64(request) * 2 > size)
            size *= 2;
        if (size > 0xFFFFFFFFull)
            return nullptr;
        void* chunk = std::calloc(1, size_t(size));
        if (!chunk)
            return nullptr;
        if (!chunks.add(FChunkRecord{uint32(size), chunk})) {
            std::free(chunk);
            return nullptr;
        }
        chunkSize = uint32(size);
        taken = static_cast<FChunkHeader*>(chunk);
        taken->size = request;
    }
    taken->used = 1;
    return reinterpret_cast<uint8*>(taken) + kFChunkHeaderSize;
}

void FChunkHeap::release(void* block)
{
    if (!block)
        return;
    FScopedLock guard(lock);
    reinterpret_cast<FChunkHeader*>(static_cast<uint8*>(block) - kFChunkHeaderSize)->used = 0;
}
