// The data of a host preset: the attribute set into which a device node stores its state.
#pragma once

#include "persistence/attributes/FAttributes.h"

class FAttribPreset : public FAttributes
{
    CM_CLASS(FAttribPreset, FAttributes)
public:
    FAttribPreset() {}
    FAttribPreset(const FAttribPreset& other) : FAttributes(other) {}
    // Dependants hear change code 2 first.
    ~FAttribPreset()
    {
        signal(2);
        CmObject::removeDependent(nullptr);
    }
};
