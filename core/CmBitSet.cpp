/*
 * Keeps a growable set of bits in 32-bit words, bit i at position i % 32 of word i / 32. Every
 * change of size goes through setBitCount, which keeps all bits past the count clear; growth,
 * comparison and the scans rely on that. clearFrom is a lower bound for the first clear bit, so
 * that repeated searches skip the full words. Loading and restoring fill the words directly and
 * then mask the last word and reset that bound.
 */
#include "core/CmBitSet.h"

#include "core/CmClassRecord.h"
#include "core/containers/CmGrowth.h"
#include "core/containers/CmNodeSteps.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FStream.h"

#include <cstring>
#include <vector>

CM_REGISTER_CLASS(CmBitSet, 0);

namespace {

// Rounds up in 64 bits, since adding 31 to a count near INT32_MAX would overflow: 32 bits need 1
// word, 33 need 2.
int32 cmBitSetWordsFor(int32 bits) { return int32((int64(bits) + 31) / 32); }

} // namespace

CmBitSet::CmBitSet(int32 n) : bitCount(0), wordCount(0), capacity(0), clearFrom(0), words(nullptr) { setBitCount(n); }

CmBitSet::CmBitSet(const CmBitSet& other)
    : CmObject(other), bitCount(0), wordCount(0), capacity(0), clearFrom(0), words(nullptr)
{
    *this = other;
}

CmBitSet::~CmBitSet() { delete[] words; }

CmBitSet& CmBitSet::operator=(const CmBitSet& other)
{
    if (&other == this)
        return *this;
    CmObject::operator=(other);
    // The block always ends up exactly as large as the other's word count, so the copy overwrites
    // all of it and no stale bits remain past the count.
    if (other.wordCount != capacity) {
        delete[] words;
        words = other.wordCount ? new uint32[other.wordCount] : nullptr;
        capacity = other.wordCount;
    }
    if (capacity)
        std::memcpy(words, other.words, size_t(capacity) * 4);
    wordCount = other.wordCount;
    bitCount = other.bitCount;
    clearFrom = other.clearFrom;
    return *this;
}

void CmBitSet::maskLastWord()
{
    // With 40 bits, used is 8 and the last word keeps its low 8 bits. When used is 0 the last word
    // is full and must not be masked.
    int32 used = bitCount % 32;
    if (wordCount && used)
        words[wordCount - 1] &= (uint32(1) << used) - 1;
}

void CmBitSet::reallocate(int32 size)
{
    // The new block is zeroed and only wordCount words are copied, so wordCount must still fit in
    // the new size: callers grow before raising it and shrink after lowering it.
    uint32* block = new uint32[size]();
    if (words) {
        cmCountBytesCopied(int64(wordCount) * 4);
        std::memcpy(block, words, size_t(wordCount) * 4);
    }
    delete[] words;
    words = block;
    capacity = size;
}

void CmBitSet::setBitCount(int32 n)
{
    // A negative count is ignored, so constructing with one gives an empty set.
    if (n < 0)
        return;
    if (n == 0) {
        delete[] words;
        words = nullptr;
        bitCount = wordCount = capacity = clearFrom = 0;
        return;
    }
    const int32 w = cmBitSetWordsFor(n);
    if (n > bitCount) {
        // The bits gained are clear: the words past the count are, and so are those above it in the last.
        if (w > capacity)
            reallocate(cmGrownSize<int32>(capacity, 4, w, INT32_MAX));
        // A shrink can leave the bound above the count; the bits gained here are clear, so it must
        // drop to the first of them.
        if (clearFrom > bitCount)
            clearFrom = bitCount;
        wordCount = w;
        bitCount = n;
        return;
    }
    // Words dropped from the count stay in the block, so they are zeroed for a later growth to
    // find clear. Going from 100 bits to 40 clears words 2 and 3, then masks word 1.
    if (w < wordCount)
        std::memset(words + w, 0, size_t(wordCount - w) * 4);
    wordCount = w;
    bitCount = n;
    maskLastWord();
    // A block far larger than the count is given back.
    if (capacity > 4 && w < capacity / 4)
        reallocate(w);
}

void CmBitSet::setBit(int32 i)
{
    // The largest index is refused because i + 1 would overflow.
    if (i < 0 || i == 0x7FFFFFFF)
        return;
    if (i >= bitCount)
        setBitCount(i + 1);
    words[i / 32] |= uint32(1) << (i % 32);
}

void CmBitSet::clearBit(int32 i)
{
    if (i < 0 || i == 0x7FFFFFFF)
        return;
    // Clearing a bit past the end still extends the set to include it.
    if (i >= bitCount)
        setBitCount(i + 1);
    words[i / 32] &= ~(uint32(1) << (i % 32));
    // Only clearing can put a clear bit below the bound; setting bits leaves it valid.
    if (i < clearFrom)
        clearFrom = i;
}

void CmBitSet::toggleBit(int32 i)
{
    if (isSet(i))
        clearBit(i);
    else
        setBit(i);
}

bool CmBitSet::isSet(int32 i) const
{
    if (i < 0 || i >= bitCount)
        return false;
    return (words[i / 32] >> (i % 32)) & 1;
}

void CmBitSet::setAll()
{
    for (int32 k = 0; k < wordCount; ++k)
        words[k] = 0xFFFFFFFFu;
    maskLastWord();
}

void CmBitSet::clearAll()
{
    for (int32 k = 0; k < wordCount; ++k)
        words[k] = 0;
    clearFrom = 0;
}

bool CmBitSet::isEmpty() const
{
    for (int32 k = 0; k < wordCount; ++k)
        if (words[k])
            return false;
    return true;
}

int32 CmBitSet::countSet(int32 n) const
{
    // A negative or too large n counts the whole set.
    int32 limit = (n < 0 || n > bitCount) ? bitCount : n;
    int32 count = 0;
    for (int32 i = 0; i < limit; ++i)
        if (isSet(i))
            ++count;
    return count;
}

int32 CmBitSet::firstSet() const
{
    // Tests for set bits, not for a zero count: a sized set with all bits clear also answers -2.
    if (isEmpty())
        return -2;
    for (int32 i = 0; i < bitCount; ++i)
        if (isSet(i))
            return i;
    return -2;
}

int32 CmBitSet::lastSet() const
{
    if (isEmpty())
        return -2;
    for (int32 i = bitCount - 1; i >= 0; --i)
        if (isSet(i))
            return i;
    return -2;
}

// Answers -2 for a set of no bits and -1 when all its bits are set.
int32 CmBitSet::firstClear() const
{
    if (bitCount == 0)
        return -2;
    int32 visited = 0;
    int32 found = -1;
    for (int32 k = clearFrom / 32; k < wordCount; ++k) {
        ++visited;
        uint32 word = words[k];
        // Bits below the bound are known to be set, so they are filled in to keep the scan from
        // stopping at them.
        if (k == clearFrom / 32)
            word |= (uint32(1) << (clearFrom % 32)) - 1;
        if (word != 0xFFFFFFFFu) {
            int32 i = k * 32;
            while (word & 1) {
                word >>= 1;
                ++i;
            }
            // The clear padding past the count can end the scan too: with 40 bits all set, i stops
            // at 40 and nothing is found.
            if (i < bitCount)
                found = i;
            break;
        }
    }
    cmCountElementVisits(visited);
    // A full set moves the bound to its end, so the next search costs little until a bit is
    // cleared or the set grows.
    clearFrom = found < 0 ? bitCount : found;
    return found;
}

bool CmBitSet::operator==(const CmBitSet& other) const
{
    if (bitCount != other.bitCount)
        return false;
    // Whole words can be compared because the padding bits are always clear; capacity plays no
    // part.
    return wordCount == 0 || std::memcmp(words, other.words, size_t(wordCount) * 4) == 0;
}

bool CmBitSet::save(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    stream->writeInt32(bitCount);
    if (bitCount >= 1) {
        // The words are written with byteOrder 0 whatever the stream uses, while the count before
        // them follows the stream's own order; load does the same.
        uint16 order = stream->byteOrder;
        stream->byteOrder = 0;
        stream->writeUInt32Array(words, wordCount);
        stream->byteOrder = order;
    }
    return archive.getStatus() == kArchiveOk;
}

// The stored bit count is read from outside: the words are read in bounded steps into a scratch block
// before the set changes, so a count beyond the data fails without allocating for it and leaves the set
// as it was.
bool CmBitSet::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    int32 n = 0;
    if (!stream->readInt32(&n))
        return false;
    // A negative count reads no words and leaves the set unchanged.
    if (n < 0)
        return archive.getStatus() == kArchiveOk;
    const int32 w = cmBitSetWordsFor(n);
    int64 remaining = stream->getRemaining();
    // A negative remaining size skips this check; the stepwise read below then limits the
    // allocation to one step of 4096 words beyond what was read.
    if (remaining >= 0 && remaining < int64(w) * 4) {
        archive.setStatus(kArchiveReadFailed);
        return false;
    }
    std::vector<uint32> scratch;
    const int32 step = 4096;
    uint16 order = stream->byteOrder;
    stream->byteOrder = 0;
    bool ok = true;
    for (int32 done = 0; ok && done < w; done += step) {
        int32 chunk = w - done < step ? w - done : step;
        scratch.resize(size_t(done + chunk));
        ok = stream->readUInt32Array(scratch.data() + done, chunk);
    }
    stream->byteOrder = order;
    if (!ok) {
        archive.setStatus(kArchiveReadFailed);
        return false;
    }
    setBitCount(n);
    if (w)
        std::memcpy(words, scratch.data(), size_t(w) * 4);
    // The stored last word may carry bits past the count.
    maskLastWord();
    clearFrom = 0;
    return archive.getStatus() == kArchiveOk;
}

bool CmBitSet::storeAttributes(FAttributes& attributes)
{
    // An empty set stores nothing; restoreAttributes takes the missing size as 0 and empties the
    // set.
    if (bitCount == 0)
        return true;
    std::vector<uint8> bytes(size_t(wordCount) * 4);
    for (int32 k = 0; k < wordCount; ++k)
        for (int32 b = 0; b < 4; ++b)
            bytes[size_t(k) * 4 + size_t(b)] = uint8(words[k] >> (8 * b));
    // The bytes go out lowest first on any machine, so bit 9 is bit 1 of byte 1.
    attributes.setInt("Bitsize", bitCount);
    attributes.setBinary("Bits", bytes.data(), uint32(bytes.size()), true);
    return true;
}

// The stored size is outside input: it is bounded by the bytes stored for the bits (those missing count as
// 0 only within the last word), so that no size a file names alone is allocated; a set refused or a copy
// that fails leaves the set as it was.
bool CmBitSet::restoreAttributes(FAttributes& attributes)
{
    int32 n = 0;
    if (!attributes.getInt32("Bitsize", n))
        n = 0;
    if (n < 1) {
        // Zero empties the set, but a negative size leaves it as it was and still succeeds.
        setBitCount(n);
        return true;
    }
    const uint32 size = attributes.getBinarySize("Bits");
    const int32 w = cmBitSetWordsFor(n);
    // For 40 bits two words are needed: 5 bytes round up to 2 and pass, 4 bytes make 1 and are
    // refused.
    if (size == 0 || (int64(size) + 3) / 4 < int64(w))
        return false;
    std::vector<uint8> bytes(size);
    if (!attributes.copyBinary("Bits", bytes.data(), size))
        return false;
    setBitCount(n);
    for (int32 k = 0; k < wordCount; ++k) {
        uint32 word = 0;
        for (int32 b = 0; b < 4; ++b) {
            size_t at = size_t(k) * 4 + size_t(b);
            if (at < bytes.size())
                word |= uint32(bytes[at]) << (8 * b);
        }
        words[k] = word;
    }
    maskLastWord();
    clearFrom = 0;
    return true;
}
