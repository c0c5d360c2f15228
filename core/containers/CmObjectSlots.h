// The block of element pointers behind the arrays: allocation, resizing, removal and linear searches,
// shared by CmArray and CmOrderedArray. Elements are counted in and out by the owning container's mode.
#pragma once

#include "core/CmObject.h"

class CmContainer;

struct CmObjectSlots
{
    // A zeroed block, or null for a capacity below 1, too large to address, or exhausted memory.
    static CmObject** allocate(int32 capacity);

    // Moves the elements into a block of the new capacity; those that no longer fit are released after the
    // array is consistent again. A capacity below 1 releases everything and frees the block. False (and
    // nothing changed) when the new block cannot be had.
    static bool resize(const CmContainer& owner, CmObject**& data, int32& capacity, int32& count,
                       int32 newCapacity);

    // Takes the element at the index out, closing the gap, and releases it; false outside 0..count-1.
    static bool removeAt(const CmContainer& owner, CmObject** data, int32& count, int32 index);

    // Empties the slots first, then releases the elements (their destruction may look at the array).
    static void releaseAll(const CmContainer& owner, CmObject** data, int32& count);

    // Searches by the elements' own `isEqual`, and by identity; -1 or 0 for a null object.
    static int32 indexOfEqual(CmObject* const* data, int32 count, const CmObject* object);
    static int32 indexOfIdentical(CmObject* const* data, int32 count, const CmObject* object);
    static int32 countEqual(CmObject* const* data, int32 count, const CmObject* object);
};
