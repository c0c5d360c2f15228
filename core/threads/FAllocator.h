// The allocator classes of the object model (16-byte aligned blocks), and the allocator interface that
// the host offers to loaded components.
#pragma once

#include "core/CmObject.h"

class FAllocator : public CmObject
{
    CM_CLASS(FAllocator, CmObject)
public:
    static void* allocate(uint32 size);               // 16-byte aligned; null when the heap has no memory
    static void* reallocate(void* block, uint32 size); // not offered: null
    static bool free(void* block);                     // null frees nothing; true

    static FAllocator& instance();
};

class FSharedAllocator : public FAllocator
{
    CM_CLASS(FSharedAllocator, FAllocator)
public:
    static FSharedAllocator& instance();
};

class FLockedAllocator : public FAllocator
{
    CM_CLASS(FLockedAllocator, FAllocator)
public:
    static void* allocate(uint32 size);                // null
    static void* reallocate(void* block, uint32 size); // null
    static bool free(void* block);                     // false, nothing freed

    static FLockedAllocator& instance();
};

// The COM-style allocator interface of the host. One process-wide instance, never counted.
class FAllocatorInterface : public FInterface
{
public:
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    uint32 CM_COMCALL addRef() override;
    uint32 CM_COMCALL release() override;
    virtual void* CM_COMCALL allocate(uint32 size);
    virtual void* CM_COMCALL reallocate(void* block, uint32 size);
    virtual void CM_COMCALL free(void* block);

    static const FUID iid;
};

// The process-wide instance, for the host-class registration (getter without arguments).
FAllocatorInterface* getAllocatorInterface();
