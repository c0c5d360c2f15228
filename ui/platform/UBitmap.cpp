/*
 * Wraps a GDI bitmap and copies areas between it, a draw device and other bitmaps. The handle is
 * created when first needed, so the operations go through getHandle before they use it, and the
 * destructor deletes it, including one passed in by the caller. For a copy the bitmap is selected
 * into a short-lived memory context, and copyArea then chooses between a plain and a stretched
 * transfer. Grey drawing goes through a temporary 32-bit bitmap; alpha drawing uses the system
 * function if available and a routine of the draw device otherwise.
 */
#include "ui/platform/UBitmap.h"

#include "ui/platform/UDIBitmap.h"
#include "ui/platform/UPhysicalDrawDevice.h"
#include "ui/platform/URect.h"

#include <windows.h>

namespace {

typedef BOOL(WINAPI* AlphaBlendFunction)(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION);

// Handing out a reference to the static lets the same function serve for reading and for setting
// the switch.
bool& systemBlendAllowed()
{
    static bool allowed = true;
    return allowed;
}

// The library is looked up once, and a failure is remembered as well. The switch is tested on each
// call, so changing it takes effect even after the lookup. The library stays loaded, which keeps
// the pointer valid.
AlphaBlendFunction systemAlphaBlend()
{
    static AlphaBlendFunction function = nullptr;
    static bool looked = false;
    if (!looked) {
        looked = true;
        if (HMODULE library = LoadLibraryA("msimg32.dll"))
            function = reinterpret_cast<AlphaBlendFunction>(reinterpret_cast<void*>(GetProcAddress(library, "AlphaBlend")));
    }
    return systemBlendAllowed() ? function : nullptr;
}

// A memory context with the bitmap selected; undone when it goes.
class SelectedBitmap
{
public:
    SelectedBitmap(HDC compatible, HBITMAP bitmap) : dc(CreateCompatibleDC(compatible)), old(nullptr)
    {
        if (dc)
            old = SelectObject(dc, bitmap);
    }
    ~SelectedBitmap()
    {
        if (dc) {
            // The former object goes back in before the context is deleted, so that our bitmap is
            // free again: GDI allows a bitmap in only one context at a time.
            SelectObject(dc, old);
            DeleteDC(dc);
        }
    }
    HDC get() const { return dc; }

private:
    HDC dc;
    HGDIOBJ old;
};

void copyArea(HDC target, const URect& destination, HDC source, const URect& sourceRect)
{
    // Equal extents are copied pixel for pixel. A 10 by 10 source for a 20 by 10 destination takes
    // the stretching branch.
    if (destination.getWidth() == sourceRect.getWidth() && destination.getHeight() == sourceRect.getHeight())
        BitBlt(target, destination.left, destination.top, destination.getWidth(), destination.getHeight(), source,
               sourceRect.left, sourceRect.top, SRCCOPY);
    else
        StretchBlt(target, destination.left, destination.top, destination.getWidth(), destination.getHeight(), source,
                   sourceRect.left, sourceRect.top, sourceRect.getWidth(), sourceRect.getHeight(), SRCCOPY);
}

} // namespace

UBitmap::UBitmap(const UPoint& size) : size(size), handle(nullptr) {}

UBitmap::UBitmap(const UPoint& size, HBITMAP handle) : size(size), handle(handle) {}

UBitmap::~UBitmap()
{
    if (handle)
        DeleteObject(handle);
}

bool UBitmap::setSystemBlendAllowed(bool allowed)
{
    bool old = systemBlendAllowed();
    systemBlendAllowed() = allowed;
    return old;
}

HBITMAP UBitmap::createHandle()
{
    if (size.h <= 0 || size.v <= 0)
        return nullptr;
    // The screen context gives the bitmap the display's colour format; a fresh memory context
    // would yield a monochrome one.
    HDC screen = GetDC(nullptr);
    HBITMAP made = CreateCompatibleBitmap(screen, size.h, size.v);
    ReleaseDC(nullptr, screen);
    return made;
}

HBITMAP UBitmap::getHandle()
{
    // A failed creation leaves the handle null, so the next call tries again.
    if (!handle)
        handle = createHandle();
    return handle;
}

// Reports what GDI says about the real bitmap, not the size member. Asking may therefore create
// the bitmap, and 0 means there is none.
int32 UBitmap::getWidth()
{
    BITMAP info = {};
    return getHandle() && GetObjectA(handle, sizeof(info), &info) ? info.bmWidth : 0;
}

int32 UBitmap::getHeight()
{
    BITMAP info = {};
    return getHandle() && GetObjectA(handle, sizeof(info), &info) ? info.bmHeight : 0;
}

int32 UBitmap::getDepth()
{
    BITMAP info = {};
    return getHandle() && GetObjectA(handle, sizeof(info), &info) ? info.bmBitsPixel : 0;
}

void UBitmap::blit(UPhysicalDrawDevice* device, const URect& source, const URect& destination, int32)
{
    if (!device || !device->getDC() || !getHandle())
        return;
    SelectedBitmap memory(device->getDC(), handle);
    copyArea(device->getDC(), destination, memory.get(), source);
}

void UBitmap::draw(UPhysicalDrawDevice* device, const URect& source, const URect& destination, int32 mode)
{
    if (mode != kGrayMode && mode != kGrayMode2) {
        blit(device, source, destination, mode);
        return;
    }
    // The grey rendering: the source area's luminance, drawn like a blit.
    int32 w = source.getWidth(), h = source.getHeight();
    if (w <= 0 || h <= 0)
        return;
    UDIBitmap grey(UPoint(w, h), 32);
    URect whole(0, 0, w, h);
    grey.copyFromBitmap(this, source, whole, 4);
    if (!grey.getBits())
        return;
    for (int32 y = 0; y < h; ++y) {
        uint8* p = grey.getRowFromTop(y);
        for (int32 x = 0; x < w; ++x, p += 4) {
            // The weights add up to 100, so the result stays within a byte. The bytes lie in the
            // order blue, green, red: pure red gives 255 * 30 / 100 = 76. The fourth byte is left
            // as it was.
            uint8 l = uint8((p[2] * 30 + p[1] * 59 + p[0] * 11) / 100);
            p[0] = p[1] = p[2] = l;
        }
    }
    // Calls blit and not draw, because draw with this mode would enter the grey branch again.
    grey.blit(device, whole, destination, mode);
}

void UBitmap::copyFromDevice(UPhysicalDrawDevice* device, const URect& source, const URect& destination, int32)
{
    if (!device || !device->getDC() || !getHandle())
        return;
    SelectedBitmap memory(device->getDC(), handle);
    copyArea(memory.get(), destination, device->getDC(), source);
}

void UBitmap::copyFromBitmap(UBitmap* bitmap, const URect& source, const URect& destination, int32)
{
    if (!bitmap || !bitmap->getHandle() || !getHandle())
        return;
    SelectedBitmap target(nullptr, handle);
    SelectedBitmap from(nullptr, bitmap->getHandle());
    copyArea(target.get(), destination, from.get(), source);
}

bool UBitmap::drawAlpha(UPhysicalDrawDevice* device, const URect& source, const URect& destination, int32 alpha,
                        int32)
{
    // Fully transparent counts as drawn, even without a device or handle.
    if (alpha <= 0)
        return true;
    if (!device || !device->getDC() || !getHandle())
        return false;
    if (AlphaBlendFunction blend = systemAlphaBlend()) {
        SelectedBitmap memory(device->getDC(), handle);
        // Alpha is capped before the cast, since 300 would otherwise wrap to 44. At 32 bits the
        // pixels' own alpha applies on top of this constant, and GDI then expects colours already
        // multiplied by it.
        BLENDFUNCTION function = {AC_SRC_OVER, 0, BYTE(alpha > 255 ? 255 : alpha),
                                  BYTE(getDepth() == 32 ? AC_SRC_ALPHA : 0)};
        return blend(device->getDC(), destination.left, destination.top, destination.getWidth(),
                     destination.getHeight(), memory.get(), source.left, source.top, source.getWidth(),
                     source.getHeight(), function) != FALSE;
    }
    // Reached only if the system function is missing or switched off; a system blend that fails
    // returns false above. Alpha is between 1 and 255 here.
    return UPhysicalDrawDevice::blendBitmap(device, destination, this, source, alpha > 255 ? 255 : alpha);
}
