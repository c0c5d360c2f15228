/*
 * Reads integers in sequence. The narrower reads go through the 64-bit one, so the position has
 * already moved when the range check is made.
 */
#include "persistence/attributes/FIntList.h"

#include "core/CmNumberRange.h"

FIntList::FIntList(const FIntList& other) : FAttrList(other), items(0, 10)
{
    items.setCapacity(other.items.getCount());
    for (int32 i = 0; i < other.items.getCount(); ++i)
        items.add(*other.items.at(i));
}

bool FIntList::nextValue(int64& out)
{
    if (!hasNext())
        return false;
    out = *items.at(position++);
    return true;
}

bool FIntList::nextValue32(int32& out)
{
    int64 value = 0;
    if (!nextValue(value))
        return false;
    // For example, 3000000000 exceeds 2147483647, so out stays untouched and the next read starts
    // at item 0.
    if (!cmFitsIn<int32>(value)) {
        position = 0; // refused as the end is
        return false;
    }
    out = int32(value);
    return true;
}

bool FIntList::nextValue16(int16& out)
{
    int64 value = 0;
    if (!nextValue(value))
        return false;
    // Here 40000 is refused, as int16 ends at 32767.
    if (!cmFitsIn<int16>(value)) {
        position = 0; // refused as the end is
        return false;
    }
    out = int16(value);
    return true;
}
