// The base of the list members of attribute containers: a read position for the next-item reads, which
// answer the items in order, report the end once and then start again at the first item.
#pragma once

#include "core/CmObject.h"

class CmArray;

class FAttrList : public CmObject
{
    CM_CLASS_UNREGISTERED(FAttrList, CmObject)
public:
    virtual int32 getCount() const = 0;

    int32 getPosition() const { return position; }
    void setPosition(int32 index) { position = index; }

    // The next object of an object list or a list of containers, no reference added; false at the end.
    bool nextItem(CmObject*& out);
    // The same with a new reference for the caller; null at the end.
    CmObject* nextObject();

protected:
    FAttrList() : position(0) {}
    FAttrList(const FAttrList& other) : CmObject(other), position(other.position) {}
    ~FAttrList() {}

    // The objects of the lists that hold objects; null for the number and text lists.
    virtual const CmArray* objectItems() const { return nullptr; }
    // Answers whether an item stands at the position; at the end the position returns to 0.
    bool hasNext();

    int32 position;
};
