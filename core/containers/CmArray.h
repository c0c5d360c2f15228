// Growable array of objects with index access, linear growth, sorting by `compare` and sorted insertion and
// merging by binary search. Walked by `CmArrayIterator`.
#pragma once

#include "core/containers/CmSlotArray.h"

class CmArray : public CmSlotArray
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

    bool add(CmObject* object) override;
    bool remove(const CmObject* object) override;
    CmObject* find(const CmObject* object) const override;
    bool contains(const CmObject* object) const override { return findIndex(object) >= 0; }
    bool containsIdentical(const CmObject* object) const override { return findIdentical(object) >= 0; }

    // The growth step (int32), then the container's binary form.
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;

    CmArray& assign(const CmArray& other);
    bool insertAt(int32 index, CmObject* object);
    bool replaceAt(int32 index, CmObject* object);
    int32 findIndex(const CmObject* object) const { return indexOfEqual(object); }
    int32 findIdentical(const CmObject* object) const { return indexOfIdentical(object); }
    bool swap(int32 index1, int32 index2);
    // Ascending by `compare`; the order of equal elements is not kept.
    void sort();
    // For an array sorted ascending: where the object goes, after the elements equal to it (before the
    // first element when it is not above that one). `to` -1 searches to the end.
    int32 findInsertPosition(const CmObject* object, int32 from = 0, int32 to = -1) const;
    bool addSorted(CmObject* object);
    // Merges a container sorted by `compare` into this sorted array.
    bool mergeSorted(const CmContainer& source);

};
