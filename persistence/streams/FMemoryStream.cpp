/*
 * Keeps a stream's content in one contiguous block that grows in 4096-byte granules as writes need
 * room. The block is either owned, from the malloc family, or lent by the caller; a lent one can
 * be overwritten up to its capacity but is neither grown nor freed here. The position moves
 * independently of the size and may lie beyond the end or below zero, so read and write check it
 * themselves. Once an allocation fails, write refuses further data while that flag is set. An
 * inner interface object shares the stream's reference count.
 */
#include "persistence/streams/FMemoryStream.h"

#include "core/CmByteBuffer.h"
#include "core/CmClassRecord.h"
#include "core/containers/CmGrowth.h"
#include "persistence/streams/FArchive.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

CM_REGISTER_CLASS(FMemoryStream, 0);
CM_DEFINE_IID(FMemoryStreamInterface, 0x0E7533ED, 0x80DA4E2B, 0x9DC36529, 0xC304A5DF);

namespace {

const int64 kMemoryStreamGranule = 4096;

} // namespace

FMemoryStream::FMemoryStream()
    : memoryPart(this), data(nullptr), capacity(0), size(0), ownsMemory(true), allocFailed(false), position(0)
{
}

FMemoryStream::FMemoryStream(void* block, int32 length) : FMemoryStream()
{
    // The caller keeps ownership of the block and must keep it alive while the stream uses it. A
    // null block or a length of 0 or less leaves an empty stream that allocates for itself.
    if (block && length > 0) {
        data = static_cast<uint8*>(block);
        capacity = size = length;
        ownsMemory = false;
    }
}

FMemoryStream::FMemoryStream(const FMemoryStream& other)
    : FStream(other), memoryPart(this), data(nullptr), capacity(0), size(0), ownsMemory(true),
      allocFailed(false), position(0)
{
    // Gives the copy memory of its own, even when the other block is lent. Going through write
    // leaves the position behind the copied bytes instead of at the other's position.
    if (other.data && other.size > 0)
        write(other.data, other.size);
}

FMemoryStream& FMemoryStream::operator=(const FMemoryStream& other)
{
    // Assigning to itself would free the very bytes that are to be copied.
    if (&other == this)
        return *this;
    freeBlock();
    // write refuses while this is set, so it has to be cleared before the copy below.
    allocFailed = false;
    byteOrder = other.byteOrder;
    if (other.data && other.size > 0)
        write(other.data, other.size);
    return *this;
}

FMemoryStream::~FMemoryStream() { freeBlock(); }

void FMemoryStream::freeBlock()
{
    if (ownsMemory)
        std::free(data);
    data = nullptr;
    capacity = size = position = 0;
    // An empty stream counts as owning, so one that held a lent block can allocate after this.
    ownsMemory = true;
}

tresult CM_COMCALL FMemoryStream::queryInterface(const FUIDBytes iid, void** obj)
{
    if (FUID::equal(iid, FMemoryStreamInterface::iid.bytes())) {
        // The pointer handed out lies inside this object, so the reference is counted on the whole
        // stream.
        incRef();
        *obj = static_cast<FMemoryStreamInterface*>(&memoryPart);
        return kResultOk;
    }
    return FStream::queryInterface(iid, obj);
}

FInterface* FMemoryStream::createHostInstance()
{
    FMemoryStream* stream = new FMemoryStream();
    return static_cast<FMemoryStreamInterface*>(&stream->memoryPart);
}

bool FMemoryStream::setSize(int64 newSize)
{
    if (readOnly)
        return false;
    if (newSize <= 0) {
        freeBlock();
        return true;
    }
    // Shrinking keeps the block, so growing back needs no allocation. Bytes that become part of
    // the content again keep their old values; write clears the gap itself where it needs zeros.
    if (newSize <= capacity) {
        size = newSize;
        return true;
    }
    const int64 limit = int64(SIZE_MAX) - kMemoryStreamGranule;
    if (newSize > limit) {
        allocFailed = true;
        return false;
    }
    if (data && !ownsMemory) {
        allocFailed = true; // a lent block cannot grow
        return false;
    }
    // Grown by the step on top of the capacity, then to whole granules; what is needed alone when that
    // larger block cannot be had.
    auto granules = [](int64 n) {
        // Rounds up by integer division: 5000 becomes 8192, and 4096 stays 4096.
        return (n + kMemoryStreamGranule - 1) / kMemoryStreamGranule * kMemoryStreamGranule;
    };
    const int64 needed = granules(newSize);
    int64 wanted = granules(cmGrownSize<int64>(capacity, kMemoryStreamGranule, newSize, limit));
    uint8* block = allocateGrown(wanted);
    if (!block && wanted > needed)
        block = allocateGrown(wanted = needed);
    if (!block) {
        allocFailed = true; // the old block and its data stay
        return false;
    }
    // The old address is stale after a successful growth, so it is replaced at once.
    data = block;
    ownsMemory = true;
    capacity = wanted;
    size = newSize;
    return true;
}

uint8* FMemoryStream::allocateGrown(int64 wanted)
{
    if (data)
        cmCountBytesCopied(capacity);
    // realloc acts as malloc for a null block, and on failure it leaves the old block intact. That
    // is why a fresh block can still be tried and filled from the old one. The copy takes capacity
    // bytes, so wanted must not be smaller than that.
    uint8* block = static_cast<uint8*>(std::realloc(data, size_t(wanted)));
    if (!block) {
        block = static_cast<uint8*>(std::malloc(size_t(wanted)));
        if (block && data) {
            std::memcpy(block, data, size_t(capacity));
            std::free(data);
        }
    }
    return block;
}

bool FMemoryStream::compact()
{
    if (!ownsMemory)
        return false;
    // Freed explicitly, since the result of realloc with size 0 depends on the library.
    if (size <= 0) {
        freeBlock();
        return true;
    }
    if (capacity != size) {
        uint8* block = static_cast<uint8*>(std::realloc(data, size_t(size)));
        // A failed shrink is harmless: the larger block stays in use and the result is still true.
        if (block) {
            data = block;
            capacity = size;
        }
    }
    return true;
}

bool FMemoryStream::truncate()
{
    // Cuts the content at the position: size 10000 at position 3000 becomes 3000. A position
    // beyond the end changes nothing here. For a lent block the size is cut too, but compact then
    // answers false.
    if (position < size)
        size = position < 0 ? 0 : position;
    return compact();
}

void FMemoryStream::take(FMemoryStream& other)
{
    if (&other == this)
        return;
    freeBlock();
    data = other.data;
    capacity = other.capacity;
    ownsMemory = other.ownsMemory;
    size = other.size;
    position = other.position;
    byteOrder = other.byteOrder;
    readOnly = other.readOnly;
    // The other stream forgets the block, otherwise both destructors would free it. It is left
    // empty and writable.
    other.data = nullptr;
    other.capacity = other.size = other.position = 0;
    other.ownsMemory = true;
    other.readOnly = false;
}

int64 FMemoryStream::write(const void* buffer, int64 count)
{
    if (readOnly || allocFailed || !buffer || count <= 0 || position < 0)
        return 0;
    // Tested by subtraction because position + count itself could overflow.
    if (count > INT64_MAX - position)
        return 0;
    // Saved before setSize changes it, since the gap is measured from the old end. With size 10
    // and position 16, writing 4 bytes clears bytes 10 to 15 and makes the size 20.
    int64 oldSize = size;
    int64 end = position + count;
    if (end > size) {
        if (end > capacity) {
            if (!setSize(end))
                return 0;
        } else {
            size = end;
        }
    }
    if (!data || end > capacity)
        return 0;
    if (position > oldSize)
        std::memset(data + oldSize, 0, size_t(position - oldSize)); // the gap before a write beyond the end
    // The source must not lie in this stream's own block: growth may have moved that block, and
    // memcpy does not allow overlap.
    std::memcpy(data + position, buffer, size_t(count));
    position = end;
    return count;
}

int64 FMemoryStream::read(void* buffer, int64 count)
{
    if (!data || position < 0 || !buffer || count <= 0)
        return 0;
    // Against the bytes left: position + count may not fit in 64 bits.
    if (position >= size) {
        // Pulls a position beyond the end back to it, so a write after such a read appends without
        // a gap.
        position = size;
        return 0;
    }
    if (count > size - position)
        count = size - position;
    std::memcpy(buffer, data + position, size_t(count));
    position += count;
    return count;
}

int64 FMemoryStream::seek(int64 offset, int32 mode)
{
    switch (mode) {
    case 0:
        // Not limited here: a position beyond the end is legal and is filled with zeros by the
        // next write, and with a negative one read and write return 0.
        position = offset;
        break;
    case 1:
        position += offset;
        break;
    case 2:
        position = size + offset;
        // Only this mode is held to the end: an offset of 10 lands on size, and -10 lands ten
        // bytes before it.
        if (position > size)
            position = size;
        break;
    default:
        break;
    }
    return position;
}

bool FMemoryStream::copyTo(FStream* destination)
{
    if (!destination)
        return false;
    // The whole content is written whatever the position was, and the position is left at the
    // start.
    if (position != 0)
        rewind();
    if (!data || size == 0)
        return true;
    return destination->write(data, size) == size;
}

bool FMemoryStream::save(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    // The count goes first, as 32 bits, because load needs it to know how many bytes follow.
    uint32 count = data ? uint32(size) : 0;
    if (!stream->writeUInt32(count))
        return false;
    if (count == 0)
        return true;
    if (stream->write(data, count) == int64(count))
        return true;
    stream->noteFailedTransfer();
    return false;
}

bool FMemoryStream::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    uint32 count = 0;
    if (!stream->readUInt32(&count))
        return false;
    if (count == 0)
        return true;
    // The stored count is outside input: the bytes are read first, into a block that grows only as they
    // arrive, and the stream takes them only when all of them are there.
    CmByteBuffer block;
    if (!stream->readBlock(block, count)) {
        stream->noteFailedTransfer();
        return false;
    }
    // Fails for a read-only stream or a lent block that is too small. It has to be checked before
    // the copy, which relies on room for count bytes.
    if (!setSize(count) || size != int64(count))
        return false;
    std::memcpy(data, block.data, count);
    // Lets the next read begin with the first loaded byte.
    rewind();
    return true;
}

tresult CM_COMCALL FMemoryStream::MemoryPart::queryInterface(const FUIDBytes iid, void** obj)
{
    // Forwards to the stream, so both pointers give the same answers about interfaces. With the
    // two calls below, a reference held on this part keeps the whole stream alive.
    return owner->queryInterface(iid, obj);
}

uint32 CM_COMCALL FMemoryStream::MemoryPart::addRef() { return owner->addRef(); }
uint32 CM_COMCALL FMemoryStream::MemoryPart::release() { return owner->release(); }

