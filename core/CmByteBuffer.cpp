/*
 * Manages one malloc block together with its size and a fill mark that the methods keep at or
 * below the size. Reallocation goes through setSize, so a failed request leaves the old block in
 * place. Appending writes at the fill, prepending first shifts the whole block through
 * growAtFront, and take and detach pass the block on without copying.
 */
#include "core/CmByteBuffer.h"

#include "core/CmStringBuffer.h"
#include "core/containers/CmGrowth.h"

#include <cstdlib>
#include <cstring>

namespace {

uint8 gByteBufferScratch = 0;

// Size 0 gives null, so an empty buffer has no block at all.
uint8* allocateBlock(uint32 size) { return size ? static_cast<uint8*>(std::malloc(size)) : nullptr; }

} // namespace

CmByteBuffer::CmByteBuffer() : data(nullptr), size(0), fill(0), growBy(kDefaultGrowBy) {}

// The member data is declared before size and so is initialized first; a failed allocation
// therefore shows as size 0.
CmByteBuffer::CmByteBuffer(uint32 n) : data(allocateBlock(n)), size(data ? n : 0), fill(0), growBy(kDefaultGrowBy)
{
}

CmByteBuffer::CmByteBuffer(uint32 n, uint8 byte) : CmByteBuffer(n)
{
    if (data)
        std::memset(data, byte, size);
}

// Null bytes give an empty buffer. The fill stays 0, so a later append writes from the start of
// the block.
CmByteBuffer::CmByteBuffer(const void* bytes, uint32 length) : CmByteBuffer(bytes ? length : 0)
{
    if (data)
        std::memcpy(data, bytes, size);
}

CmByteBuffer::CmByteBuffer(const CmByteBuffer& other) : CmByteBuffer(other.size)
{
    if (data) {
        std::memcpy(data, other.data, size);
        fill = other.fill;
    }
    growBy = other.growBy;
}

CmByteBuffer::~CmByteBuffer() { std::free(data); }

bool CmByteBuffer::setSize(uint32 n)
{
    if (n == size)
        return true;
    if (n == 0) {
        std::free(data);
        data = nullptr;
        size = 0;
        fill = 0;
        return true;
    }
    uint8* block;
    if (!data) {
        block = allocateBlock(n);
    } else {
        cmCountBytesCopied(size < n ? size : n);
        block = static_cast<uint8*>(std::realloc(data, n));
        // A failed realloc leaves the old block valid, so a fresh block with a manual copy is
        // tried before giving up.
        if (!block) {
            block = allocateBlock(n);
            if (block) {
                std::memcpy(block, data, size < n ? size : n);
                std::free(data);
            }
        }
    }
    if (!block)
        return false; // the old block, its size and its fill stay as they were
    data = block;
    size = n;
    // Shrinking from 10 filled bytes to a size of 6 also lowers the fill to 6.
    if (fill > size)
        fill = size;
    return true;
}

bool CmByteBuffer::reserve(uint32 n) { return n > size ? setSize(n) : true; }

bool CmByteBuffer::setSizeAndFill(uint32 n, uint8 byte, bool all)
{
    // Taken before the resize to find the added bytes: growing from 8 to 12 sets bytes 8 to 11
    // unless all is true.
    uint32 oldSize = size;
    if (!setSize(n))
        return false;
    if (all)
        fillWith(byte);
    else if (size > oldSize)
        std::memset(data + oldSize, byte, size - oldSize);
    return true;
}

bool CmByteBuffer::setFill(uint32 n)
{
    if (n > size)
        return false;
    fill = n;
    return true;
}

void CmByteBuffer::fillWith(uint8 byte)
{
    if (data)
        std::memset(data, byte, size);
}

void CmByteBuffer::fillUnused(uint8 byte)
{
    if (data && fill < size)
        std::memset(data + fill, byte, size - fill);
}

uint8* CmByteBuffer::at(uint32 index)
{
    if (data && index < size)
        return data + index;
    gByteBufferScratch = 0;
    return &gByteBufferScratch;
}

bool CmByteBuffer::append(const void* bytes, uint32 length)
{
    if (!bytes)
        return false;
    if (length > 0xFFFFFFFFu - fill)
        return false; // the fill would wrap
    uint32 needed = fill + length;
    if (needed > size) {
        // The growth step on top of what is needed; what is needed alone when the sum wraps.
        const uint32 step = cmGrowthStep<uint32>(size, growBy);
        // With size 4096, fill 4000, a step of 4096 and 200 bytes to add, needed is 4200 and grown
        // becomes 8392. If that much memory cannot be had, needed alone is tried.
        uint32 grown = needed;
        if (step <= 0xFFFFFFFFu - size && length <= 0xFFFFFFFFu - size - step)
            grown = size + step + length; // never less than needed: size >= fill
        if (!setSize(grown) && !setSize(needed))
            return false;
    }
    // Reached without a block when zero bytes are appended to an empty buffer; that counts as
    // failure.
    if (!data)
        return false;
    std::memcpy(data + fill, bytes, length);
    fill += length;
    return true;
}

bool CmByteBuffer::appendByte(uint8 byte)
{
    if (fill >= size) {
        // A growBy of 0 is raised to 1 so that the block can still grow; a result of 0 is treated
        // as no possible growth.
        uint32 grown = cmGrownSize<uint32>(size, growBy ? growBy : 1, size + 1, 0xFFFFFFFFu);
        if (!grown || !setSize(grown))
            return false;
    }
    data[fill++] = byte;
    return true;
}

bool CmByteBuffer::appendText(const char* text)
{
    if (!text)
        return false;
    return append(text, uint32(std::strlen(text)));
}

bool CmByteBuffer::appendString(const CmStringBuffer& text)
{
    // The added 1 includes the terminating zero, which appendText leaves out: "ab" takes 3 bytes
    // here and 2 there.
    const char* characters = text.getText();
    return append(characters, uint32(std::strlen(characters)) + 1);
}

bool CmByteBuffer::growAtFront(uint32 count)
{
    uint32 oldSize = size;
    if (count > 0xFFFFFFFFu - oldSize || !setSize(oldSize + count))
        return false;
    // The ranges may overlap, hence memmove. Unused bytes move too: size 8 and fill 3, grown by 2,
    // become size 10 and fill 5.
    std::memmove(data + count, data, oldSize);
    fill += count;
    return true;
}

bool CmByteBuffer::prependByte(uint8 byte)
{
    if (!growAtFront(1))
        return false;
    data[0] = byte;
    return true;
}

bool CmByteBuffer::prependText(const char* text)
{
    uint32 n = text ? uint32(std::strlen(text)) : 0;
    if (n == 0 || !growAtFront(n))
        return false;
    std::memcpy(data, text, n);
    return true;
}

bool CmByteBuffer::insertSpace(uint32 count, bool clear)
{
    if (count == 0)
        return true;
    if (!growAtFront(count))
        return false;
    if (clear)
        std::memset(data, 0, count);
    return true;
}

bool CmByteBuffer::copyWithin(uint32 from, uint32 to, uint32 count)
{
    // Subtracting avoids a wrapping sum: in a block of 10 bytes, from 6 allows a count of 4 but
    // not 5. The fill is not changed, even when the copy enlarges the block.
    if (count == 0 || from > size || count > size - from)
        return false;
    if (to > 0xFFFFFFFFu - count)
        return false;
    if (to + count > size && !setSize(to + count))
        return false;
    // memmove copes with overlapping ranges in either direction.
    std::memmove(data + to, data + from, count);
    return true;
}

void CmByteBuffer::take(CmByteBuffer& other)
{
    // Without this test, taking from itself would free the very block to be kept. Each record
    // keeps its own growBy.
    if (&other == this)
        return;
    std::free(data);
    data = other.data;
    size = other.size;
    fill = other.fill;
    other.data = nullptr;
    other.size = 0;
    other.fill = 0;
}

uint8* CmByteBuffer::detach()
{
    uint8* block = data;
    // Clearing the pointer keeps the destructor from freeing a block the caller now owns.
    data = nullptr;
    size = 0;
    fill = 0;
    return block;
}

bool CmByteBuffer::assign(const CmByteBuffer& other)
{
    if (&other == this)
        return true;
    if (!setSize(other.size))
        return false;
    if (size)
        std::memcpy(data, other.data, size);
    fill = other.fill;
    growBy = other.growBy;
    return true;
}

bool CmByteBuffer::isEqual(const CmByteBuffer& other) const
{
    if (&other == this)
        return true;
    if (size != other.size)
        return false;
    // Whole blocks are compared, including bytes past the fill; the fills themselves do not count.
    // The size test keeps null pointers away from memcmp.
    return size == 0 || std::memcmp(data, other.data, size) == 0;
}
