// Array of objects kept in ascending order of their `compare`, elements that compare equal in the order
// of their insertion; lookups by binary search. Walked by `CmArrayIterator`.
#pragma once

#include "core/containers/CmSlotArray.h"

class CmOrderedArray : public CmSlotArray
{
    CM_CLASS(CmOrderedArray, CmContainer)
public:
    explicit CmOrderedArray(int32 capacity = 0, int32 growBy = 10);
    // `growBy` 0, a block of the container's count, then `copyFrom`.
    explicit CmOrderedArray(const CmContainer& source);
    CmOrderedArray(const CmOrderedArray& other);
    ~CmOrderedArray();

    static CmObject* create() { return new CmOrderedArray(0, 10); }

    // Sorted insertion after the elements equal to the object.
    bool add(CmObject* object) override;
    // Adds the objects as adding each in turn with `add` would (nulls are skipped): among themselves in
    // a stable order, each after the elements equal to it. One sort and one merge from the end, so n
    // objects cost n log n comparisons and each element of the array moves at most once. False, with
    // nothing added, when the array cannot hold them all.
    [[nodiscard]] bool addBatch(CmObject* const* objects, int32 n);
    // The first element from `findIndex` on whose own `isEqual` accepts the object.
    bool remove(const CmObject* object) override;
    CmObject* find(const CmObject* object) const override;
    bool contains(const CmObject* object) const override { return findIndex(object) >= 0; }

    // The stored forms of CmContainer; the elements read go in as one `addBatch`.
    bool load(FArchive& archive) override;
    bool restoreAttributes(FAttributes& attributes) override;

    CmOrderedArray& assign(const CmOrderedArray& other);
    // The first of the elements equal to the object: `isEqual` below three elements, `compare` from
    // three on; -1 when none.
    int32 findIndex(const CmObject* object) const;
    // -1 for null or a full array.
    int32 findInsertPosition(const CmObject* object) const;
    bool removeIdentical(const CmObject* object);

private:
    // Takes over the elements a reader put into `staging` (in its mode), which is left empty.
    void takeRead(CmContainer& staging);
};
