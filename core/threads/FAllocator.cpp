/*
 * Gives out memory in two separate ways. The static functions of the allocator classes return
 * aligned blocks that remember where their heap block starts, while the interface object passes
 * plain heap blocks through. A block must go back the way it came, because an aligned block's
 * address is not the one the heap gave out. The shared objects are built on first request and are
 * not deleted here.
 */
#include "core/threads/FAllocator.h"

#include "core/CmClassRecord.h"

#include <cstdlib>
#include <new>

CM_REGISTER_CLASS(FAllocator, 0);
CM_REGISTER_CLASS(FSharedAllocator, 0);
CM_REGISTER_CLASS(FLockedAllocator, 0);

CM_DEFINE_IID(FAllocatorInterface, 0x306627A6, 0x94D04879, 0x828E0215, 0x647EA9A3);

// The heap block starts 17 to 32 bytes below the aligned block; its address is kept in the word before.
void* FAllocator::allocate(uint32 size)
{
    // Without this test the sum could wrap in a 32-bit size_t: 0xFFFFFFF0 + 32 would ask for only
    // 16 bytes.
    if (size > 0xFFFFFFFFu - 32)
        return nullptr;
    void* raw = std::malloc(size_t(size) + 32);
    if (!raw)
        return nullptr;
    // Adding before rounding down leaves room for the stored address: raw 0x1008 gives 0x1028,
    // rounded to 0x1020, 24 bytes up.
    uintptr_t aligned = (reinterpret_cast<uintptr_t>(raw) + 32) & ~uintptr_t(15);
    reinterpret_cast<void**>(aligned)[-1] = raw;
    return reinterpret_cast<void*>(aligned);
}

void* FAllocator::reallocate(void*, uint32) { return nullptr; }

bool FAllocator::free(void* block)
{
    if (block)
        std::free(static_cast<void**>(block)[-1]);
    return true;
}

FAllocator& FAllocator::instance()
{
    static FAllocator* shared = new FAllocator();
    return *shared;
}

FSharedAllocator& FSharedAllocator::instance()
{
    static FSharedAllocator* shared = new FSharedAllocator();
    return *shared;
}

void* FLockedAllocator::allocate(uint32) { return nullptr; }
void* FLockedAllocator::reallocate(void*, uint32) { return nullptr; }
bool FLockedAllocator::free(void*) { return false; }

FLockedAllocator& FLockedAllocator::instance()
{
    static FLockedAllocator* shared = new FLockedAllocator();
    return *shared;
}

tresult CM_COMCALL FAllocatorInterface::queryInterface(const FUIDBytes queried, void** obj)
{
    if (FUID::equal(queried, FInterface::iid.bytes()) || FUID::equal(queried, FAllocatorInterface::iid.bytes())) {
        addRef();
        *obj = this;
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

// The count is constant, so a caller's release never destroys the shared instance.
uint32 CM_COMCALL FAllocatorInterface::addRef() { return 1; }
uint32 CM_COMCALL FAllocatorInterface::release() { return 1; }

void* CM_COMCALL FAllocatorInterface::allocate(uint32 size)
{
    // malloc(0) may answer null, which would be mistaken here for an exhausted heap.
    void* block = std::malloc(size ? size : 1);
    if (!block)
        throw std::bad_alloc();
    return block;
}

// Unlike allocate, a failure here answers null without throwing, and the old block stays valid.
void* CM_COMCALL FAllocatorInterface::reallocate(void* block, uint32 size) { return std::realloc(block, size); }

void CM_COMCALL FAllocatorInterface::free(void* block)
{
    if (block)
        std::free(block);
}

FAllocatorInterface* getAllocatorInterface()
{
    static FAllocatorInterface* shared = new FAllocatorInterface();
    return shared;
}
