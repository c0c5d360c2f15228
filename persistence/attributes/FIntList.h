// A list member of 64-bit integers.
#pragma once

#include "core/containers/CmTArray.h"
#include "persistence/attributes/FAttrList.h"

class FIntList : public FAttrList
{
    CM_CLASS_UNREGISTERED(FIntList, FAttrList)
public:
    FIntList() : items(0, 10) {}
    FIntList(const FIntList& other);
    ~FIntList() {}

    int32 getCount() const override { return items.getCount(); }
    // False, with the items kept, when the array cannot grow.
    bool append(int64 value) { return items.add(value); }
    int64 at(int32 index) const { return *items.at(index); }
    CmTArray<int64>& getItems() { return items; }

    // The next item; false at the end, which rewinds the list. The narrower reads refuse an item their
    // width cannot hold as they refuse the end: false, and the list rewinds.
    bool nextValue(int64& out);
    bool nextValue32(int32& out);
    bool nextValue16(int16& out);

private:
    CmTArray<int64> items;
};
