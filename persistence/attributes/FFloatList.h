// A list member of doubles.
#pragma once

#include "core/containers/CmTArray.h"
#include "persistence/attributes/FAttrList.h"

class FFloatList : public FAttrList
{
    CM_CLASS_UNREGISTERED(FFloatList, FAttrList)
public:
    FFloatList() : items(0, 10) {}
    FFloatList(const FFloatList& other);
    ~FFloatList() {}

    int32 getCount() const override { return items.getCount(); }
    bool append(double value) { return items.add(value); }
    double at(int32 index) const { return *items.at(index); }
    CmTArray<double>& getItems() { return items; }

    // The next item; false at the end, which rewinds the list.
    bool nextValue(double& out);

private:
    CmTArray<double> items;
};
