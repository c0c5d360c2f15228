// Growable array of objects with index access, linear growth, sorting by `compare` and sorted insertion and
// merging by binary search; and the iterator that walks any array-like container by index.
#pragma once

#include "core/containers/CmContainer.h"

class CmArray : public CmContainer
{
    CM_CLASS(CmArray, CmContainer)
public:
    // A block of `capacity` slots when capacity > 0 (none when it cannot be had); `growBy` 0 never grows.
    explicit CmArray(int32 capacity = 0, int32 growBy = 10);
    // `growBy` 0, a block of the container's count, then `copyFrom`.
    explicit CmArray(const CmContainer& source);
    // The other's step and capacity, then `copyFrom`.
    CmArray(const CmArray& other);
    ~CmArray();

    static CmObject* create() { return new CmArray(0, 10); }

    int32 getSize() const override { return size; }
    int32 getCount() const override { return count; }
    bool isEmpty() const override { return count == 0; }
    bool add(CmObject* object) override;
    bool removeCurrent(CmIterator& iterator) override;
    bool remove(const CmObject* object) override;
    bool removeAt(int32 index) override;
    void removeAll() override;
    CmObject* at(int32 index) const override;
    CmObject* find(const CmObject* object) const override;
    bool contains(const CmObject* object) const override;
    bool containsIdentical(const CmObject* object) const override;
    int32 occurrences(const CmObject* object) const override;
    CmIterator* newIterator() const override;

    // The growth step (int32), then the container's binary form.
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;

    CmArray& assign(const CmArray& other);
    // 0 empties the array and frees the block; a smaller capacity releases the elements beyond it by the
    // mode. False, with nothing changed, when the block cannot be had.
    bool resize(int32 capacity);
    bool insertAt(int32 index, CmObject* object);
    bool replaceAt(int32 index, CmObject* object);
    int32 findIndex(const CmObject* object) const;
    int32 findIdentical(const CmObject* object) const;
    int32 indexOfCurrent(const CmIterator& iterator) const;
    bool swap(int32 index1, int32 index2);
    // Ascending by `compare`; the order of equal elements is not kept.
    void sort();
    // For an array sorted ascending: where the object goes, after the elements equal to it (before the
    // first element when it is not above that one). `to` -1 searches to the end.
    int32 findInsertPosition(const CmObject* object, int32 from = 0, int32 to = -1) const;
    bool addSorted(CmObject* object);
    // Merges a container sorted by `compare` into this sorted array.
    bool mergeSorted(const CmContainer& source);

    int32 getGrowBy() const { return growBy; }
    void setGrowBy(int32 step) { growBy = step; }

protected:
    bool makeRoom();

    int32 growBy;
    int32 count;
    CmObject** data;
};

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
