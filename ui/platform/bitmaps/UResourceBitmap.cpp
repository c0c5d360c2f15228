/*
 * Gets bitmap handles from module resources and from BMP files. A resource bitmap loads lazily:
 * drawing goes through getHandle, which tries the palette route on palette displays and then falls
 * back to the system loader. A file bitmap loads in its constructor or on load, and both kinds
 * take their size from the finished handle.
 */
#include "ui/platform/bitmaps/UResourceBitmap.h"

#include "platform/files/FNPath.h"
#include "ui/platform/drawing/UColorSpace.h"
#include "ui/platform/input/UController.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

void sizeFromPicture(HBITMAP picture, UPoint& size)
{
    BITMAP info = {};
    if (picture && GetObjectA(picture, sizeof(info), &info))
        size.set(info.bmWidth, info.bmHeight);
}

} // namespace

UBitmapResource::UBitmapResource(int32 id, HINSTANCE__* module)
    : resource(UResourceRef::kNone, id, module), loadTried(false)
{
}

UBitmapResource::UBitmapResource(const UBitmapResource& other)
    : UBitmap(other), resource(other.resource), loadTried(other.loadTried)
{
}

UBitmapResource::~UBitmapResource() {}

HBITMAP UBitmapResource::loadThroughPalette(HINSTANCE__* module)
{
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(resource.getId() & 0xFFFF), MAKEINTRESOURCEA(2));
    if (!found)
        return nullptr;
    HGLOBAL loaded = LoadResource(module, found);
    const void* block = loaded ? LockResource(loaded) : nullptr;
    uint32 blockSize = SizeofResource(module, found);
    if (!block || blockSize < sizeof(BITMAPINFOHEADER))
        return nullptr;
    BITMAPINFOHEADER header;
    memcpy(&header, block, sizeof(header));
    if (header.biBitCount != 8)
        return nullptr;
    void* remapped = UColorSpace::getCurrent()->remap8BitDib(block, blockSize);
    if (!remapped)
        return nullptr;
    HBITMAP picture = nullptr;
    HDC screen = GetDC(nullptr);
    if (screen) {
        // DIB_PAL_COLORS entries are indexes into the palette selected in the DC, so the
        // application palette must be in place before the bitmap is created and filled.
        HPALETTE old = SelectPalette(screen, UColorSpace::getCurrent()->getPaletteHandle(), FALSE);
        RealizePalette(screen);
        const BITMAPINFO* info = static_cast<const BITMAPINFO*>(remapped);
        const uint8* pixels =
            static_cast<const uint8*>(remapped) + info->bmiHeader.biSize + info->bmiHeader.biClrUsed * 4;
        void* bits = nullptr;
        picture = CreateDIBSection(screen, info, DIB_PAL_COLORS, &bits, nullptr, 0);
        // SetDIBits wants a count of lines, while a top-down DIB has a negative height: -32 gives
        // 32.
        if (picture)
            SetDIBits(screen, picture, 0, uint32(std::abs(int(info->bmiHeader.biHeight))), pixels, info,
                      DIB_PAL_COLORS);
        SelectPalette(screen, old, FALSE);
        RealizePalette(screen);
        ReleaseDC(nullptr, screen);
    }
    free(remapped);
    return picture;
}

HBITMAP UBitmapResource::getHandle()
{
    if (handle || loadTried)
        return handle;
    // Set before loading, so a failed attempt also counts and later calls return null at once.
    loadTried = true;
    HINSTANCE module = resource.getModule() ? resource.getModule() : UController::getInstanceHandle();
    if (!module)
        module = GetModuleHandleA(nullptr);
    if (UColorSpace::isPaletteDisplay())
        handle = loadThroughPalette(module);
    // Also reached when the palette route gave nothing, for example for a 24-bit resource.
    if (!handle)
        handle = LoadBitmapA(module, MAKEINTRESOURCEA(resource.getId() & 0xFFFF));
    if (handle) {
        sizeFromPicture(handle, size);
        noteChanged();
    }
    return handle;
}

bool UBitmapResource::draw(UPhysicalDrawDevice* device, const URect& source, const URect& destination, int32 mode)
{
    getHandle();
    UBitmap::draw(device, source, destination, mode);
    return true;
}

// A file that does not load leaves the bitmap without picture and of size 0, as its users check.
UBitmapFile::UBitmapFile(FPath* file) { (void)load(file); }

bool UBitmapFile::load(FPath* file)
{
    // The old picture goes before the path is checked, so a refused path leaves the bitmap empty.
    releaseHandles();
    size.set(0, 0);
    if (!file || !file->isTypeOf("FNPath"))
        return false;
    char native[MAX_PATH + 1] = {};
    static_cast<FNPath*>(file)->getNativePath(native);
    if (!*native)
        return false;
    handle = static_cast<HBITMAP>(LoadImageA(nullptr, native, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    // A null handle leaves the size at the 0, 0 set above.
    sizeFromPicture(handle, size);
    noteChanged();
    return handle != nullptr;
}
