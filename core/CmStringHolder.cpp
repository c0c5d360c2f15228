/*
 * Implements a string object shared by reference count: the creator holds the first reference,
 * queryInterface adds one for each pointer it hands out, and the release that brings the count to
 * zero deletes the object.
 */
#include "core/CmStringHolder.h"

#include "core/CmAtomic.h"

CM_DEFINE_IID(FStringHolderInterface, 0x550798BC, 0x872049DB, 0x84920A15, 0x3B50B7A8);

CmStringHolder::CmStringHolder() : refCount(1) { incrementObjectCount(); }

CmStringHolder::~CmStringHolder() { decrementObjectCount(); }

tresult CM_COMCALL CmStringHolder::queryInterface(const FUIDBytes iidBytes, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (FUID::equal(iidBytes, FInterface::iid.bytes()) || FUID::equal(iidBytes, FStringHolderInterface::iid.bytes())) {
        addRef();
        *obj = static_cast<FStringHolderInterface*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

// The atomic helper answers the count before the change, hence the + 1.
uint32 CM_COMCALL CmStringHolder::addRef() { return uint32(atomicIncrement(refCount) + 1); }

uint32 CM_COMCALL CmStringHolder::release()
{
    // Only the local copy is read from here on, since another thread may delete the object.
    int32 left = atomicDecrement(refCount) - 1;
    if (left == 0) {
        delete this;
        return 0;
    }
    return uint32(left);
}

tresult CM_COMCALL CmStringHolder::setText(const char* text)
{
    string.assign(text, -1);
    return kResultOk;
}
