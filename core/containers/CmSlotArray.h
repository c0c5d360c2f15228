// The block of element pointers behind CmArray and CmOrderedArray: capacity (the container's size), count
// and growth step, allocation, resizing, removal and the searches that need no order; and the iterator that
// walks any array-like container by index. Elements are counted in and out by the container's mode. The
// class declares no virtual function of its own, so the arrays keep the slots of CmContainer.
#pragma once

#include "core/containers/CmContainer.h"

#include <vector>

// Element pointers that arrays have moved within their blocks to open or close a gap (an insertion or a
// removal inside the array), process-wide; growing into a new block is not counted here. A loop that
// inserts or removes inside a long array one element at a time shows here as work that grows with the
// square of the array; tests read the count to find such loops.
void cmCountSlotMoves(int32 moves);
int64 cmSlotMoves();

class CmSlotArray : public CmContainer
{
public:
    int32 getSize() const override { return size; }
    int32 getCount() const override { return count; }
    bool isEmpty() const override { return count == 0; }
    // The element the iterator stands on, found by identity.
    bool removeCurrent(CmIterator& iterator) override;
    // Takes the element at the index out, closing the gap, and releases it; false outside 0..count-1.
    bool removeAt(int32 index) override;
    // Empties the slots first, then releases the elements (their destruction may look at the array).
    void removeAll() override;
    CmObject* at(int32 index) const override { return index >= 0 && index < count ? data[index] : nullptr; }
    int32 occurrences(const CmObject* object) const override;
    CmIterator* newIterator() const override;

    // 0 empties the array and frees the block; a smaller capacity releases the elements beyond it by the
    // mode, after the array is consistent again. False, with nothing changed, when the block cannot be had.
    bool resize(int32 capacity);
    int32 indexOfCurrent(const CmIterator& iterator) const { return indexOfIdentical(iterator.current()); }

    // Takes out, in one pass, the elements the test accepts (asked front to back), each other element
    // moving at most once; the array is consistent again before the removed ones are released by the
    // mode. The number taken out.
    template <class Test> int32 removeWhere(Test test);

    int32 getGrowBy() const { return growBy; }
    void setGrowBy(int32 step) { growBy = step; }

protected:
    // A block of `capacity` slots when capacity > 0 (none when it cannot be had); `growBy` 0 never grows.
    CmSlotArray(int32 capacity, int32 growBy);
    // `growBy` 0 and a block of the source's count; the array then copies the elements.
    explicit CmSlotArray(const CmContainer& source);
    // The other's step and capacity; the array then copies the elements.
    CmSlotArray(const CmSlotArray& other);
    ~CmSlotArray();

    // Drops everything, takes the other's step and capacity, then `copyFrom`; nothing when given itself.
    void assignFrom(const CmSlotArray& other);
    // Room for one more element: grows a full array (see cmGrownCapacity); false when it cannot.
    bool makeRoom();
    // Stores the object at the index (0..count, with room made), moving the elements from there up one
    // slot, and counts it in by the mode.
    void placeAt(int32 index, CmObject* object);
    // Searches by the elements' own `isEqual`, and by identity; -1 for a null object.
    int32 indexOfEqual(const CmObject* object) const;
    int32 indexOfIdentical(const CmObject* object) const;

    int32 growBy;
    int32 count;
    CmObject** data;

private:
    // A zeroed block, or null for a capacity below 1, too large to address, or exhausted memory.
    static CmObject** allocate(int32 capacity);
    void allocateBlock(int32 capacity);
};

template <class Test> int32 CmSlotArray::removeWhere(Test test)
{
    std::vector<CmObject*> removed;
    int32 kept = 0;
    int32 moved = 0;
    for (int32 i = 0; i < count; ++i) {
        CmObject* element = data[i];
        if (test(element)) {
            removed.push_back(element);
            continue;
        }
        if (kept != i) {
            data[kept] = element;
            ++moved;
        }
        ++kept;
    }
    for (int32 i = kept; i < count; ++i)
        data[i] = nullptr;
    count = kept;
    cmCountSlotMoves(moved);
    for (CmObject* element : removed)
        leftWalks(element);
    for (CmObject* element : removed)
        releaseElement(element);
    return int32(removed.size());
}

// Walks any container by index through `getCount` and `at` (the arrays and the ordered array).
class CmArrayIterator : public CmIterator
{
public:
    explicit CmArrayIterator(const CmContainer* container) : container(container), index(0) {}

    bool done() const override { return index < 0 || index >= container->getCount(); }
    CmObject* next() override;
    CmObject* previous() override;
    CmObject* current() const override { return container->at(index); }
    void first() override { index = 0; }
    void last() override { index = container->getCount() - 1; }

    int32 getIndex() const { return index; }

private:
    const CmContainer* container;
    int32 index;
};
