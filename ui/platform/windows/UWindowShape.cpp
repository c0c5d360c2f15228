/*
 * Gives shapes their shared reference counting and interface lookup: the creator starts with the
 * one reference, queryInterface adds one for each pointer it hands out, and the last release
 * deletes the object.
 */
#include "ui/platform/windows/UWindowShape.h"

#include "core/CmAtomic.h"
#include "core/FUID.h"

CM_DEFINE_IID(UWindowShape, 0x526C5A2B, 0x7B754B24, 0x9095C654, 0x7CA89757);

UWindowShapeObject::UWindowShapeObject() : refCount(1) { incrementObjectCount(); }

UWindowShapeObject::~UWindowShapeObject() { decrementObjectCount(); }

tresult CM_COMCALL UWindowShapeObject::queryInterface(const FUIDBytes iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (FUID::equal(iid, UWindowShape::iid.bytes()) || FUID::equal(iid, FInterface::iid.bytes())) {
        addRef();
        *obj = static_cast<UWindowShape*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 CM_COMCALL UWindowShapeObject::addRef() { return uint32(++refCount); }

uint32 CM_COMCALL UWindowShapeObject::release()
{
    // The new count is kept in a local because the member is gone once the object has deleted
    // itself.
    int32 left = --refCount;
    if (left == 0)
        delete this;
    return uint32(left);
}
