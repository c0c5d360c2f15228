// The COM-style interface through which an outside component saves its state into attributes and
// restores it from them.
#pragma once

#include "core/FInterface.h"

class FAttributesInterface;

class FPersistentInterface : public FInterface
{
public:
    // The component's 16-byte class identifier.
    virtual tresult CM_COMCALL getClassID(char* cid16) = 0;
    virtual tresult CM_COMCALL storeState(FAttributesInterface* attributes) = 0;
    virtual tresult CM_COMCALL restoreState(FAttributesInterface* attributes) = 0;

    static const FUID iid;

protected:
    ~FPersistentInterface() {}
};
