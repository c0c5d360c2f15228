/*
 * Holds the growable pointer block under the object arrays and the iterator that walks it by
 * index. `size` is the capacity and `count` the used part; slots from `count` on are null.
 * Insertions go through `makeRoom` and then `placeAt`. Changes follow one order: the block and
 * count are made consistent, the running walks are told, and only then are elements counted in or
 * released, since a release may run code that looks at the array.
 */
#include "core/containers/CmSlotArray.h"

#include "core/containers/CmGrowth.h"
#include "core/containers/CmNodeSteps.h"

#include <atomic>
#include <cstdint>
#include <new>

namespace {
std::atomic<int64> slotMoves{0};
}

// Relaxed order is enough: the total is only a statistic and guards no other data.
void cmCountSlotMoves(int32 moves) { slotMoves.fetch_add(moves, std::memory_order_relaxed); }

int64 cmSlotMoves() { return slotMoves.load(std::memory_order_relaxed); }

CmObject** CmSlotArray::allocate(int32 capacity)
{
    if (capacity <= 0 || size_t(capacity) > SIZE_MAX / sizeof(CmObject*))
        return nullptr;
    return new (std::nothrow) CmObject*[capacity]();
}

void CmSlotArray::allocateBlock(int32 capacity)
{
    // Without a block `size` stays as it was, which is why `assignFrom` sets it to 0 beforehand.
    if (capacity > 0 && (data = allocate(capacity)) != nullptr)
        size = capacity;
}

CmSlotArray::CmSlotArray(int32 capacity, int32 step) : growBy(step), count(0), data(nullptr)
{
    walks.tell();
    allocateBlock(capacity);
}

CmSlotArray::CmSlotArray(const CmContainer& source) : growBy(0), count(0), data(nullptr)
{
    walks.tell();
    allocateBlock(source.getCount());
}

// Takes over the block size and growth step but no elements; the derived constructor fills the
// array with `copyFrom`.
CmSlotArray::CmSlotArray(const CmSlotArray& other) : CmContainer(other), growBy(other.growBy), count(0), data(nullptr)
{
    walks.tell();
    allocateBlock(other.size);
}

CmSlotArray::~CmSlotArray()
{
    // Must come before the block is freed, because `removeAll` reads the elements from it.
    removeAll();
    delete[] data;
}

void CmSlotArray::assignFrom(const CmSlotArray& other)
{
    // Without this test, assigning an array to itself would release the elements before they could
    // be copied.
    if (&other == this)
        return;
    removeAll();
    delete[] data;
    data = nullptr;
    size = 0;
    growBy = other.growBy;
    allocateBlock(other.size);
    copyFrom(other);
}

bool CmSlotArray::resize(int32 capacity)
{
    if (capacity <= 0) {
        removeAll();
        delete[] data;
        data = nullptr;
        size = 0;
        return true;
    }
    CmObject** block = allocate(capacity);
    if (!block)
        return false;
    CmObject** old = data;
    int32 oldCount = count;
    int32 kept = count < capacity ? count : capacity;
    for (int32 i = 0; i < kept; ++i)
        block[i] = old[i];
    data = block;
    size = capacity;
    count = kept;
    // Going from 5 elements to capacity 3, old slots 3 and 4 leave. The walks hear of all leaving
    // elements before the first release, which may destroy one; the old block is freed last
    // because both loops read it.
    for (int32 i = kept; i < oldCount; ++i)
        leftWalks(old[i]);
    for (int32 i = kept; i < oldCount; ++i)
        releaseElement(old[i]);
    delete[] old;
    return true;
}

bool CmSlotArray::makeRoom()
{
    if (count < size)
        return true;
    int32 grown = cmGrownCapacity(size, growBy);
    return grown > 0 && resize(grown);
}

// The caller must ensure 0 <= index <= count and a free slot; nothing is checked here. At index 1
// of 4 elements, three move up, starting from the last so that none is overwritten.
void CmSlotArray::placeAt(int32 index, CmObject* object)
{
    cmCountSlotMoves(count - index);
    for (int32 i = count; i > index; --i)
        data[i] = data[i - 1];
    data[index] = object;
    ++count;
    joinedWalks(object);
    retainElement(object);
}

bool CmSlotArray::removeAt(int32 index)
{
    if (index < 0 || index >= count)
        return false;
    CmObject* removed = data[index];
    cmCountSlotMoves(count - index - 1);
    for (int32 i = index + 1; i < count; ++i)
        data[i - 1] = data[i];
    data[--count] = nullptr;
    // The walks are told while the element is still held; after the release it may be gone.
    leftWalks(removed);
    releaseElement(removed);
    return true;
}

// Looks the element up by identity, not by the iterator's index; a miss gives -1, which `removeAt`
// refuses.
bool CmSlotArray::removeCurrent(CmIterator& iterator) { return removeAt(indexOfIdentical(iterator.current())); }

void CmSlotArray::removeAll()
{
    int32 n = count;
    // With the count at 0 first, code run by a release sees an empty array; `n` keeps the number
    // still to be released.
    count = 0;
    walks.cleared();
    for (int32 i = 0; i < n; ++i) {
        CmObject* object = data[i];
        data[i] = nullptr;
        releaseElement(object);
    }
}

int32 CmSlotArray::indexOfEqual(const CmObject* object) const
{
    if (object)
        for (int32 i = 0; i < count; ++i)
            if (data[i]->isEqual(object)) {
                // A match at index 2 counts 3 visits, a miss counts all elements, a null object
                // none.
                cmCountElementVisits(i + 1);
                return i;
            }
    cmCountElementVisits(object ? count : 0);
    return -1;
}

int32 CmSlotArray::indexOfIdentical(const CmObject* object) const
{
    if (!object)
        return -1;
    for (int32 i = 0; i < count; ++i)
        if (data[i] == object) {
            cmCountElementVisits(i + 1);
            return i;
        }
    cmCountElementVisits(count);
    return -1;
}

int32 CmSlotArray::occurrences(const CmObject* object) const
{
    int32 n = 0;
    if (object)
        for (int32 i = 0; i < count; ++i)
            if (data[i]->isEqual(object))
                ++n;
    return n;
}

CmIterator* CmSlotArray::newIterator() const { return new CmArrayIterator(this); }

CmObject* CmArrayIterator::next()
{
    if (done())
        return nullptr;
    // The element is read at the old index before the step; the `done` test keeps a finished
    // iterator from moving further.
    return container->at(index++);
}

CmObject* CmArrayIterator::previous()
{
    if (done())
        return nullptr;
    return container->at(index--);
}
