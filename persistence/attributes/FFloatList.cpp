/*
 * Copies a list of doubles item by item and reads it in sequence, moving the position inherited
 * from FAttrList.
 */
#include "persistence/attributes/FFloatList.h"

FFloatList::FFloatList(const FFloatList& other) : FAttrList(other), items(0, 10)
{
    items.setCapacity(other.items.getCount());
    for (int32 i = 0; i < other.items.getCount(); ++i)
        items.add(*other.items.at(i));
}

bool FFloatList::nextValue(double& out)
{
    if (!hasNext())
        return false;
    out = *items.at(position++);
    return true;
}
