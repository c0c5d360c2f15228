// A small COM-style object that holds one string and lets an outside party set its text.
#pragma once

#include "core/CmStringBuffer.h"
#include "core/FInterface.h"

class FStringHolderInterface : public FInterface
{
public:
    virtual tresult CM_COMCALL setText(const char* text) = 0;

    static const FUID iid;
};

class CmStringHolder : public FStringHolderInterface
{
public:
    CmStringHolder();

    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    uint32 CM_COMCALL addRef() override;
    uint32 CM_COMCALL release() override;
    tresult CM_COMCALL setText(const char* text) override;

    const CmStringBuffer& getString() const { return string; }

private:
    ~CmStringHolder();

    volatile int32 refCount;
    CmStringBuffer string;
};
