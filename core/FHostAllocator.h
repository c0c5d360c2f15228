// The host's memory interface: memory that a component allocates through it belongs to the host, which
// frees it (a script engine's result texts, for instance). The process's own instance allocates with
// malloc; components reach it through the host class registry under its identifier.
#pragma once

#include "core/FInterface.h"

class FHostAllocator : public FInterface
{
public:
    // Null when the size cannot be had.
    virtual void* CM_COMCALL allocate(uint32 size) = 0;
    // Null is ignored.
    virtual void CM_COMCALL free(void* memory) = 0;

    static constexpr uint32 iidWords[4] = {0x6B1E2A40, 0x3C0D4F71, 0x9A52E8B3, 0x1D47C6F0};

    // The process-wide instance (static; reference counting does nothing).
    static FHostAllocator* instance();

protected:
    ~FHostAllocator() {}
};
