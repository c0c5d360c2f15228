// A list member of objects: owning (each appended object's reference passes to the list) or referring.
#pragma once

#include "core/containers/CmArray.h"
#include "persistence/attributes/FAttrList.h"

class FObjectList : public FAttrList
{
    CM_CLASS_UNREGISTERED(FObjectList, FAttrList)
public:
    explicit FObjectList(bool owns = false);
    // An owning list holds clones of the other's objects, a referring one the same pointers.
    FObjectList(const FObjectList& other) : FAttrList(other), items(other.items) {}
    ~FObjectList() {}

    int32 getCount() const override { return items.getCount(); }
    bool ownsObjects() const { return items.getOwnership() == 1; }

    // An owning list takes over the caller's reference when the object was appended.
    bool append(CmObject* object) { return items.add(object); }
    CmObject* at(int32 index) const { return items.at(index); }
    const CmArray& getItems() const { return items; }

protected:
    const CmArray* objectItems() const override { return &items; }

private:
    CmArray items;
};
