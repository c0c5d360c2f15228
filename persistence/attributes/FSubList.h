// A list member of nested attribute containers; it owns them.
#pragma once

#include "core/containers/CmArray.h"
#include "persistence/attributes/FAttrList.h"

class FAttributes;

class FSubList : public FAttrList
{
    CM_CLASS_UNREGISTERED(FSubList, FAttrList)
public:
    FSubList();
    // Clones of the other's containers.
    FSubList(const FSubList& other) : FAttrList(other), items(other.items) {}
    ~FSubList() {}

    int32 getCount() const override { return items.getCount(); }

    // Takes over the caller's reference when the container was appended.
    bool append(FAttributes* attributes);
    FAttributes* at(int32 index) const;

protected:
    const CmArray* objectItems() const override { return &items; }

private:
    CmArray items;
};
