/*
 * Keeps the elements ascending by `compare`, so that places can be found by binary search. Single
 * additions make room, find a place and shift the tail up; batches are sorted and merged in one
 * pass. Loading reads into a temporary CmArray first and then merges its elements here together
 * with their references. The order holds only while the elements' `compare` results stay as they
 * were at insertion.
 */
#include "core/containers/CmOrderedArray.h"

#include "core/CmClassRecord.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmGrowth.h"

#include <algorithm>
#include <vector>

CM_REGISTER_CLASS(CmOrderedArray, 0);

CmOrderedArray::CmOrderedArray(int32 capacity, int32 step) : CmSlotArray(capacity, step) {}

CmOrderedArray::CmOrderedArray(const CmContainer& source) : CmSlotArray(source) { copyFrom(source); }

CmOrderedArray::CmOrderedArray(const CmOrderedArray& other) : CmSlotArray(other) { copyFrom(other); }

CmOrderedArray::~CmOrderedArray() { removeAll(); }

CmOrderedArray& CmOrderedArray::assign(const CmOrderedArray& other)
{
    assignFrom(other);
    return *this;
}

bool CmOrderedArray::add(CmObject* object)
{
    // Room must be made before the search, because `findInsertPosition` answers -1 for a full
    // array.
    if (!object || !makeRoom())
        return false;
    int32 p = findInsertPosition(object);
    if (p < 0)
        return false;
    placeAt(p, object);
    return true;
}

bool CmOrderedArray::addBatch(CmObject* const* objects, int32 n)
{
    std::vector<CmObject*> batch;
    for (int32 i = 0; i < n; ++i)
        if (objects[i])
            batch.push_back(objects[i]);
    if (batch.empty())
        return true;
    const int32 added = int32(batch.size());
    // Compared by subtraction, since `count + added` could overflow before it was tested.
    if (added > INT32_MAX - count)
        return false;
    if (count + added > size) {
        // A `growBy` of 0 or less means a fixed block: a batch that does not fit is refused before
        // anything is moved.
        const int32 grown = growBy > 0 ? cmGrownSize<int32>(size, growBy, count + added, INT32_MAX) : 0;
        if (grown <= 0 || !resize(grown))
            return false;
    }
    std::stable_sort(batch.begin(), batch.end(),
                     [](const CmObject* a, const CmObject* b) { return a->compare(b) < 0; });
    // From the end: an element of the array moves up past the new ones below it; a new one goes after
    // the elements equal to it.
    int32 from = count - 1;
    int32 to = count + added - 1;
    int32 moved = 0;
    // Merging 3 and a new 5 into 2, 5: the new 5 takes slot 3, the old 5 moves to slot 2, then 3
    // takes slot 1. The loop ends with the batch, as the array elements left over already stand in
    // their places.
    for (int32 k = added - 1; k >= 0; --to) {
        if (from >= 0 && batch[k]->compare(data[from]) < 0) {
            data[to] = data[from--];
            ++moved;
        } else {
            data[to] = batch[k--];
        }
    }
    cmCountSlotMoves(moved);
    count += added;
    for (CmObject* object : batch)
        joinedWalks(object);
    // Elements are counted in only after all of them are placed and the walks have been told.
    for (CmObject* object : batch)
        retainElement(object);
    return true;
}

bool CmOrderedArray::load(FArchive& archive)
{
    CmArray staging(0, 10);
    bool loaded = staging.loadElements(archive, "CmObject");
    // Runs whatever the read answered, so the elements `staging` holds after a failed read go in
    // too.
    takeRead(staging);
    return loaded;
}

bool CmOrderedArray::restoreAttributes(FAttributes& attributes)
{
    CmArray staging(0, 10);
    bool restored = staging.restoreElements(attributes, "CmObject");
    takeRead(staging);
    return restored;
}

void CmOrderedArray::takeRead(CmContainer& staging)
{
    // The reader's references pass to this array, as they do when it inserts into it directly.
    const int16 mode = staging.getOwnership();
    // The pointers are copied out first, because `staging` is emptied before they are inserted.
    std::vector<CmObject*> read;
    read.reserve(size_t(staging.getCount()));
    for (int32 i = 0; i < staging.getCount(); ++i)
        read.push_back(staging.at(i));
    // In this mode emptying `staging` does not give up the references, and the insertion below
    // does not count the elements a second time. The reader's mode is set again at the end, when
    // the array holds them.
    staging.setOwnership(kReferOnly);
    staging.removeAll();
    setOwnership(kReferOnly);
    // Nothing was inserted, so the references taken over have no holder and are dropped here, in
    // the modes that count them.
    if (!addBatch(read.data(), int32(read.size())))
        for (CmObject* object : read)
            if (mode == kOwnsElements || mode == kSharesElements)
                object->decRef();
    setOwnership(mode);
}

int32 CmOrderedArray::findIndex(const CmObject* object) const
{
    if (count == 0 || !object)
        return -1;
    if (count < 3) {
        for (int32 i = 0; i < count; ++i)
            if (data[i]->isEqual(object))
                return i;
        return -1;
    }
    // The first element not below the object.
    int32 lo = 0, hi = count;
    // Searching 3 in 1, 3, 3, 5 narrows `hi` to 2 and 1, then `lo` moves to 1, the first 3. When
    // all elements are below the object `lo` ends at `count`, hence the range test after the loop.
    while (lo < hi) {
        int32 mid = lo + (hi - lo) / 2;
        if (data[mid]->compare(object) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < count && data[lo]->compare(object) == 0 ? lo : -1;
}

int32 CmOrderedArray::findInsertPosition(const CmObject* object) const
{
    if (!object || count >= size)
        return -1;
    if (count == 0)
        return 0;
    if (object->compare(data[0]) < 0)
        return 0;
    if (object->compare(data[count - 1]) >= 0)
        return count;
    // The first element above the object.
    int32 lo = 1, hi = count - 1;
    // The object is not below the first element and is below the last, so the answer lies in
    // 1..count-1. For 3 in 1, 3, 3, 5 the middle is 2, `lo` becomes 3, and the new 3 goes after
    // the old ones.
    while (lo < hi) {
        int32 mid = lo + (hi - lo) / 2;
        if (object->compare(data[mid]) >= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

bool CmOrderedArray::remove(const CmObject* object)
{
    int32 i = findIndex(object);
    if (i < 0)
        return false;
    // `findIndex` may have matched by `compare` alone, so each element from there on is asked by
    // `isEqual` before it is removed.
    for (; i < count; ++i)
        if (data[i]->isEqual(object))
            return removeAt(i);
    return false;
}

bool CmOrderedArray::removeIdentical(const CmObject* object)
{
    int32 i = findIndex(object);
    if (i < 0)
        return false;
    // Several elements may compare equal; the walk passes over the others until it meets this very
    // object.
    for (; i < count; ++i)
        if (data[i] == object)
            return removeAt(i);
    return false;
}

CmObject* CmOrderedArray::find(const CmObject* object) const
{
    int32 i = findIndex(object);
    return i >= 0 ? data[i] : nullptr;
}
