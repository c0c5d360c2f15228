// A 32-bit index as a dictionary value.
#pragma once

#include "core/CmObject.h"

class FIndex : public CmObject
{
    CM_CLASS(FIndex, CmObject)
public:
    explicit FIndex(int32 index = 0) : index(index) {}
    FIndex(const FIndex& other) : CmObject(other), index(other.index) {}
    ~FIndex() {}

    static CmObject* create() { return new FIndex(); }

    int32 index;
};
