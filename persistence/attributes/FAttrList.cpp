/*
 * Steps through a list by a position kept in the list itself, so two loops over one list share it
 * and disturb each other.
 */
#include "persistence/attributes/FAttrList.h"

#include "core/containers/CmArray.h"

bool FAttrList::hasNext()
{
    if (position >= 0 && position < getCount())
        return true;
    position = 0;
    return false;
}

bool FAttrList::nextItem(CmObject*& out)
{
    const CmArray* items = objectItems();
    if (!items || !hasNext())
        return false;
    out = items->at(position++);
    return true;
}

CmObject* FAttrList::nextObject()
{
    CmObject* object = nullptr;
    if (!nextItem(object) || !object)
        return nullptr;
    // A null item ends a caller's loop just as the end does, but the position then stands past it,
    // not at 0.
    object->incRef();
    return object;
}
