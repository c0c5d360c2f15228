/*
 * Offers a DIB bitmap to loadable components through an interface part embedded in a counted
 * object. Two class ids lead to one getter, which creates the object and returns its part. A
 * successful load fills the held bitmap that the other calls read; before that they answer zeros,
 * null or kResultFalse.
 */
#include "ui/platform/bitmaps/UHostBitmap.h"

#include "platform/components/FHostClassRegistry.h"
#include "platform/files/FNPath.h"
#include "platform/files/FPathInterface.h"
#include "ui/platform/bitmaps/UDIBitmap.h"

#include <cstring>

const FUID UHostBitmapInterface::iid(0x09DBE9EC, 0x892B4721, 0x908E53D0, 0x941493DF);

namespace {

const FUID kSecondHostClass(0x69D88FB6, 0xBF9E4275, 0xBDEDF5FC, 0x15555752);

FHostClassRegistrar gHostBitmapClasses([] {
    registerHostClass(UHostBitmapInterface::iid.bytes(), &UHostBitmap::createHostInstance);
    registerHostClass(kSecondHostClass.bytes(), &UHostBitmap::createHostInstance);
});

} // namespace

UHostBitmap::UHostBitmap() : part(this), bitmap(nullptr) {}

UHostBitmap::~UHostBitmap()
{
    if (bitmap)
        bitmap->decRef();
}

FInterface* UHostBitmap::createHostInstance() { return (new UHostBitmap())->getInterface(); }

tresult CM_COMCALL UHostBitmap::queryInterface(const FUIDBytes iidBytes, void** obj)
{
    // Only the interface id is answered here; the second host class id names a class, not an
    // interface, and goes to the base like the rest.
    if (obj && FUID::equal(iidBytes, UHostBitmapInterface::iid.bytes())) {
        addRef();
        *obj = &part;
        return kResultOk;
    }
    return CmObject::queryInterface(iidBytes, obj);
}

tresult CM_COMCALL UHostBitmap::Part::load(FPathInterface* source, int32 options)
{
    if (!source)
        return kInvalidArgument;
    char text[1024 + 1];
    memset(text, 0, sizeof text);
    if (source->getFullPath(text) != kResultOk || !text[0])
        return kResultFalse;
    // Ends the text even when a path fills all 1,024 bytes.
    text[1024] = 0;
    // The component's path object answers the framework's full path text.
    auto path = new FNPath(FPath::kFile);
    path->setFullPath(text, FPath::kFile);
    auto loaded = new UDIBitmap(static_cast<FPath*>(path), options);
    path->decRef();
    // The constructor cannot return a failure, so missing pixels are the sign of one. The held
    // bitmap is still untouched here, so a failed load keeps the former picture.
    if (!loaded->getBits()) {
        loaded->decRef();
        return kResultFalse;
    }
    // Row and pixel pointers handed out earlier belong to the old bitmap; a component that needs
    // them after another load must hold a reference from getBitmap.
    if (owner->bitmap)
        owner->bitmap->decRef();
    owner->bitmap = loaded;
    return kResultOk;
}

tresult CM_COMCALL UHostBitmap::Part::getInfo(UHostBitmapInfo* out)
{
    if (!out)
        return kInvalidArgument;
    // Cleared first, so without a bitmap the call still succeeds and the caller recognises the
    // case by the zeros.
    memset(out, 0, sizeof *out);
    if (UDIBitmap* held = owner->bitmap) {
        out->width = held->getWidth();
        out->height = held->getHeight();
        out->depth = int16(held->getDepth());
        out->handle = held->getHandle();
        out->pixels = held->getBits();
        out->rowBytes = held->getRowBytes();
    }
    return kResultOk;
}

void* CM_COMCALL UHostBitmap::Part::getRowAddress(int32 y)
{
    return owner->bitmap ? owner->bitmap->getRowFromTop(y) : nullptr;
}

tresult CM_COMCALL UHostBitmap::Part::getBitmap(UDIBitmap** out)
{
    if (!out)
        return kInvalidArgument;
    *out = owner->bitmap;
    if (!owner->bitmap)
        return kResultFalse;
    owner->bitmap->incRef();
    return kResultOk;
}
