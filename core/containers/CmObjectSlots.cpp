/*
 * Manages a block of element pointers whose pointer, capacity and count belong to the caller and
 * are changed through references. Operations that take elements out first bring the block and
 * count into their final state and only then call the owner's `releaseElement`, because a release
 * may destroy an element whose code looks at the array. The searches are linear and read only the
 * first `count` slots, which must hold no null.
 */
#include "core/containers/CmObjectSlots.h"

#include "core/containers/CmContainer.h"

#include <cstdint>
#include <new>

CmObject** CmObjectSlots::allocate(int32 capacity)
{
    // The division keeps the byte size from overflowing; the parentheses after the new expression
    // set the slots to null.
    if (capacity <= 0 || size_t(capacity) > SIZE_MAX / sizeof(CmObject*))
        return nullptr;
    return new (std::nothrow) CmObject*[capacity]();
}

bool CmObjectSlots::resize(const CmContainer& owner, CmObject**& data, int32& capacity, int32& count,
                           int32 newCapacity)
{
    if (newCapacity <= 0) {
        releaseAll(owner, data, count);
        delete[] data;
        data = nullptr;
        capacity = 0;
        return true;
    }
    CmObject** block = allocate(newCapacity);
    // Nothing has been touched yet, so a failed allocation leaves the caller's array whole.
    if (!block)
        return false;
    CmObject** old = data;
    int32 oldCount = count;
    int32 kept = count < newCapacity ? count : newCapacity;
    for (int32 i = 0; i < kept; ++i)
        block[i] = old[i];
    data = block;
    capacity = newCapacity;
    count = kept;
    // Shrinking 5 elements to capacity 3 keeps slots 0 to 2 and releases old slots 3 and 4. The
    // old block must live until this loop has read them.
    for (int32 i = kept; i < oldCount; ++i)
        owner.releaseElement(old[i]);
    delete[] old;
    return true;
}

bool CmObjectSlots::removeAt(const CmContainer& owner, CmObject** data, int32& count, int32 index)
{
    if (index < 0 || index >= count)
        return false;
    CmObject* removed = data[index];
    for (int32 i = index + 1; i < count; ++i)
        data[i - 1] = data[i];
    // The last slot still repeats the element that moved down, so it is cleared as the count
    // drops.
    data[--count] = nullptr;
    owner.releaseElement(removed);
    return true;
}

void CmObjectSlots::releaseAll(const CmContainer& owner, CmObject** data, int32& count)
{
    int32 n = count;
    count = 0;
    // The count is kept in `n`, since the caller's own count is already 0 while elements are
    // released.
    for (int32 i = 0; i < n; ++i) {
        CmObject* object = data[i];
        data[i] = nullptr;
        owner.releaseElement(object);
    }
}

int32 CmObjectSlots::indexOfEqual(CmObject* const* data, int32 count, const CmObject* object)
{
    if (!object)
        return -1;
    for (int32 i = 0; i < count; ++i)
        if (data[i]->isEqual(object))
            return i;
    return -1;
}

int32 CmObjectSlots::indexOfIdentical(CmObject* const* data, int32 count, const CmObject* object)
{
    if (!object)
        return -1;
    for (int32 i = 0; i < count; ++i)
        if (data[i] == object)
            return i;
    return -1;
}

int32 CmObjectSlots::countEqual(CmObject* const* data, int32 count, const CmObject* object)
{
    if (!object)
        return 0;
    int32 n = 0;
    for (int32 i = 0; i < count; ++i)
        if (data[i]->isEqual(object))
            ++n;
    return n;
}
