// Array of objects kept in ascending order of their `compare`, elements that compare equal in the order
// of their insertion; lookups by binary search. Walked by `CmArrayIterator`.
#pragma once

#include "core/containers/CmContainer.h"

class CmOrderedArray : public CmContainer
{
    CM_CLASS(CmOrderedArray, CmContainer)
public:
    explicit CmOrderedArray(int32 capacity = 0, int32 growBy = 10);
    // `growBy` 0, a block of the container's count, then `copyFrom`.
    explicit CmOrderedArray(const CmContainer& source);
    CmOrderedArray(const CmOrderedArray& other);
    ~CmOrderedArray();

    static CmObject* create() { return new CmOrderedArray(0, 10); }

    int32 getSize() const override { return size; }
    int32 getCount() const override { return count; }
    bool isEmpty() const override { return count == 0; }
    // Sorted insertion after the elements equal to the object.
    bool add(CmObject* object) override;
    bool removeCurrent(CmIterator& iterator) override;
    // The first element from `findIndex` on whose own `isEqual` accepts the object.
    bool remove(const CmObject* object) override;
    bool removeAt(int32 index) override;
    void removeAll() override;
    CmObject* at(int32 index) const override;
    CmObject* find(const CmObject* object) const override;
    bool contains(const CmObject* object) const override;
    int32 occurrences(const CmObject* object) const override;
    CmIterator* newIterator() const override;

    CmOrderedArray& assign(const CmOrderedArray& other);
    bool resize(int32 capacity);
    // The first of the elements equal to the object: `isEqual` below three elements, `compare` from
    // three on; -1 when none.
    int32 findIndex(const CmObject* object) const;
    // -1 for null or a full array.
    int32 findInsertPosition(const CmObject* object) const;
    bool removeIdentical(const CmObject* object);
    int32 indexOfCurrent(const CmIterator& iterator) const;

    int32 getGrowBy() const { return growBy; }
    void setGrowBy(int32 step) { growBy = step; }

private:
    int32 growBy;
    int32 count;
    CmObject** data;
};
