/*
 * Holds a picture as a GDI bitmap and draws it plain, colour-keyed, alpha-blended or greyed, with
 * helpers that tile it or fit it into an area. The GDI handle is made on demand: getHandle creates
 * it from the stored size, and the methods that need pixels ask for it first. Transparency comes
 * from a key colour, drawn by TransparentBlt when MSIMG32 offers it and otherwise through a
 * one-bit mask. Methods that alter pixels, size or transparency finish with noteChanged. Scope
 * objects hold the memory contexts, so a bitmap is deselected before it is deleted or selected
 * elsewhere.
 */
#include "ui/platform/bitmaps/UBitmap.h"

#include "platform/startup/FPreInitializer.h"
#include "platform/startup/FTerminator.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/drawing/UColorSpace.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/bitmaps/UDIBitmap.h"
#include "ui/platform/drawing/UDrawDevice.h"
#include "ui/platform/drawing/UOffscreen.h"
#include "ui/platform/drawing/UPhysicalDrawDevice.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/windows/UWindow.h"

#include <windows.h>

namespace {

typedef BOOL(WINAPI* AlphaBlendFunction)(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION);
typedef BOOL(WINAPI* TransparentBltFunction)(HDC, int, int, int, int, HDC, int, int, int, int, UINT);

// The library and its entry points. loaded means that loading was tried, not that it worked, so a
// missing library is not searched for on every draw; hidden makes the capability queries answer no
// while the pointers stay in place.
struct Msimg32
{
    HMODULE module = nullptr;
    AlphaBlendFunction alphaBlend = nullptr;
    TransparentBltFunction transparentBlt = nullptr;
    FARPROC gradientFill = nullptr;
    bool loaded = false;
    bool hidden = false;
};

// A function-local static is constructed on the first call, so the start-up hooks find a valid
// binding whatever the order in which static objects of different files are constructed.
Msimg32& msimg32Raw()
{
    static Msimg32 binding;
    return binding;
}

// The binding, made on first use when the start-up hook has not run.
Msimg32& msimg32()
{
    // Loading and releasing use msimg32Raw instead of this function; through here they would start
    // another load before loaded is set, without end.
    Msimg32& binding = msimg32Raw();
    if (!binding.loaded)
        UBitmap::loadMsimg32();
    return binding;
}

bool loadMsimg32Hook() { return UBitmap::loadMsimg32(); }
bool releaseMsimg32Hook() { return UBitmap::releaseMsimg32(); }

FPreInitializer gMsimg32Loader(&loadMsimg32Hook, "UBitmap", 0);
FTerminator gMsimg32Release(&releaseMsimg32Hook, "UBitmap");

// The window whose context pictures are made compatible with: the controller's client window, else the
// display.
HWND referenceWindow()
{
    UController* controller = UController::getInstance();
    return controller ? controller->getClientWindow() : nullptr;
}

// A memory context with a bitmap selected; undone when it goes.
class SelectedBitmap
{
public:
    // With a null compatible context the memory context matches the screen. old stays null when
    // the bitmap cannot be selected, for instance because another context still holds it.
    SelectedBitmap(HDC compatible, HBITMAP bitmap) : dc(CreateCompatibleDC(compatible)), old(nullptr)
    {
        if (dc && bitmap)
            old = SelectObject(dc, bitmap);
    }
    ~SelectedBitmap()
    {
        if (dc) {
            // Puts the former bitmap back so that the picture's owner can delete it or select it
            // into another context.
            if (old)
                SelectObject(dc, old);
            DeleteDC(dc);
        }
    }
    HDC get() const { return dc; }

private:
    // A copy would delete the same context twice.
    SelectedBitmap(const SelectedBitmap&) = delete;
    SelectedBitmap& operator=(const SelectedBitmap&) = delete;
    HDC dc;
    HGDIOBJ old;
};

// The application palette selected and realized in a context while a palette display is in use.
class SelectedPalette
{
public:
    explicit SelectedPalette(HDC dc) : dc(dc), old(nullptr)
    {
        UColorSpace* space = UColorSpace::getCurrent();
        if (dc && UColorSpace::isPaletteDisplay() && space->getPaletteHandle()) {
            old = SelectPalette(dc, space->getPaletteHandle(), FALSE);
            RealizePalette(dc);
        }
    }
    ~SelectedPalette()
    {
        // old is null when no palette was selected, and then there is nothing to put back.
        if (old)
            SelectPalette(dc, old, FALSE);
    }

private:
    SelectedPalette(const SelectedPalette&) = delete;
    SelectedPalette& operator=(const SelectedPalette&) = delete;
    HDC dc;
    HPALETTE old;
};

// Same sizes copy; different sizes stretch with HALFTONE.
void copyArea(HDC target, const URect& destination, HDC source, const URect& sourceRect)
{
    if (destination.getWidth() == sourceRect.getWidth() && destination.getHeight() == sourceRect.getHeight()) {
        BitBlt(target, destination.left, destination.top, destination.getWidth(), destination.getHeight(), source,
               sourceRect.left, sourceRect.top, SRCCOPY);
    } else {
        SetStretchBltMode(target, HALFTONE);
        // Win32 asks for the brush origin to be set after HALFTONE is chosen; otherwise brushes
        // can come out misaligned.
        SetBrushOrgEx(target, 0, 0, nullptr);
        StretchBlt(target, destination.left, destination.top, destination.getWidth(), destination.getHeight(), source,
                   sourceRect.left, sourceRect.top, sourceRect.getWidth(), sourceRect.getHeight(), SRCCOPY);
    }
}

// Swaps the byte order: getRGB has red in the highest of its three bytes, COLORREF in the lowest,
// so 0x112233 becomes 0x332211.
COLORREF colorRefOf(const UColor& color)
{
    uint32 rgb = color.getRGB();
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

} // namespace

bool UBitmap::loadMsimg32()
{
    // Releasing first lets a repeated load start from cleared pointers without keeping an extra
    // reference to the module.
    releaseMsimg32();
    Msimg32& b = msimg32Raw();
    b.loaded = true;
    b.module = LoadLibraryA("MSIMG32");
    if (b.module) {
        b.alphaBlend = reinterpret_cast<AlphaBlendFunction>(reinterpret_cast<void*>(GetProcAddress(b.module, "AlphaBlend")));
        b.transparentBlt =
            reinterpret_cast<TransparentBltFunction>(reinterpret_cast<void*>(GetProcAddress(b.module, "TransparentBlt")));
        b.gradientFill = GetProcAddress(b.module, "GradientFill");
    }
    return true;
}

bool UBitmap::releaseMsimg32()
{
    Msimg32& b = msimg32Raw();
    if (b.module)
        FreeLibrary(b.module);
    // The hidden switch is a setting, not part of the loaded state, so it outlives the reset.
    // Everything else returns to its default, loaded included, so the next use through msimg32
    // loads the library again.
    bool hidden = b.hidden;
    b = Msimg32();
    b.hidden = hidden;
    return true;
}

// Returns the former setting so that the caller can put it back.
bool UBitmap::setMsimg32Hidden(bool hidden)
{
    bool old = msimg32Raw().hidden;
    msimg32Raw().hidden = hidden;
    return old;
}

bool UBitmap::hasAlphaBlend()
{
    Msimg32& b = msimg32();
    return !b.hidden && b.alphaBlend;
}

bool UBitmap::hasTransparentBlt()
{
    Msimg32& b = msimg32();
    return !b.hidden && b.transparentBlt;
}

UColor UBitmap::getSchemeTransparentColor() { return UColor(UColor::kWhite); }

UBitmap::UBitmap() : size(0, 0), keyColor(nullptr), handle(nullptr), mask(nullptr), changedFlag(true) {}

UBitmap::UBitmap(const UPoint& size) : size(size), keyColor(nullptr), handle(nullptr), mask(nullptr), changedFlag(true)
{
}

// The object owns the passed handle from here on, and releaseHandles deletes it. A null handle
// leaves the size at 0, 0.
UBitmap::UBitmap(HBITMAP picture) : size(0, 0), keyColor(nullptr), handle(picture), mask(nullptr), changedFlag(true)
{
    BITMAP info = {};
    if (picture && GetObjectA(picture, sizeof(info), &info))
        size.set(info.bmWidth, info.bmHeight);
}

// A deep copy: the new object gets a GDI bitmap and a key colour of its own, so either object can
// release its resources without touching the other's.
UBitmap::UBitmap(const UBitmap& other)
    : CmObject(other), size(other.size), keyColor(nullptr), handle(nullptr), mask(nullptr), changedFlag(true)
{
    // Asking for the width may create the source's handle, which a const object does not allow.
    UBitmap& from = const_cast<UBitmap&>(other);
    int32 w = from.getWidth(), h = from.getHeight();
    size.set(w, h);
    handle = newCompatiblePicture(w, h);
    if (handle) {
        URect whole(0, 0, w, h);
        copyFromBitmap(&from, whole, whole, 0);
    }
    if (from.keyColor)
        keyColor = new UColor(*from.keyColor);
}

UBitmap::~UBitmap() { releaseHandles(); }

void UBitmap::noteChanged()
{
    changedFlag = true;
    signal(1);
}

// Sets the fields to null after the release, so it can run again without harm. The key colour is
// reference counted and therefore released, not deleted.
void UBitmap::releaseHandles()
{
    if (mask)
        DeleteObject(mask);
    if (handle)
        DeleteObject(handle);
    if (keyColor)
        keyColor->decRef();
    mask = nullptr;
    handle = nullptr;
    keyColor = nullptr;
    noteChanged();
}

// The reference is a window or screen context, not a new memory context: that one starts with a
// one-bit bitmap selected, and a bitmap compatible with it would be monochrome. An empty size
// gives null.
HBITMAP UBitmap::newCompatiblePicture(int32 width, int32 height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    HWND window = referenceWindow();
    HDC reference = GetDC(window);
    HBITMAP made = reference ? CreateCompatibleBitmap(reference, width, height) : nullptr;
    if (reference)
        ReleaseDC(window, reference);
    return made;
}

bool UBitmap::createHandle()
{
    if (!handle)
        handle = newCompatiblePicture(size.h, size.v);
    // True does not mean that a bitmap exists; callers that need one test the handle.
    return true;
}

// Null means that the size is empty or GDI failed; the next call tries again.
HBITMAP UBitmap::getHandle()
{
    if (!handle)
        createHandle();
    return handle;
}

void UBitmap::getBounds(URect& out)
{
    if (getHandle())
        out.set(0, 0, size.h, size.v);
    else
        out.set(0, 0, 0, 0);
}

// Asking for a dimension creates the bitmap if need be. Without a bitmap the answer is 0, whatever
// size holds.
int32 UBitmap::getWidth() { return getHandle() ? size.h : 0; }

int32 UBitmap::getHeight() { return getHandle() ? size.v : 0; }

int32 UBitmap::getDepth()
{
    BITMAP info = {};
    return getHandle() && GetObjectA(handle, sizeof(info), &info) ? info.bmBitsPixel : 0;
}

void UBitmap::createMask(UBitmap* source, const UColor& key)
{
    if (mask)
        DeleteObject(mask);
    // Pixels of the source in the key colour become the transparent part of the mask; a null
    // source just removes the mask. While a mask is present, blit draws through it and does not
    // look at the key colour.
    mask = source ? createKeyColorMask(nullptr, source->getHandle(), colorRefOf(key)) : nullptr;
    noteChanged();
}

void UBitmap::setTransparentColor(const UColor& key)
{
    // The held colour object is overwritten in place, so a pointer handed out by
    // getTransparentColor stays valid and shows the new colour.
    if (keyColor)
        *keyColor = key;
    else
        keyColor = new UColor(key);
    noteChanged();
}

void UBitmap::clearTransparentColor()
{
    if (keyColor)
        keyColor->decRef();
    keyColor = nullptr;
    if (mask)
        DeleteObject(mask);
    mask = nullptr;
    noteChanged();
}

bool UBitmap::hasTransparentColor() { return keyColor != nullptr; }

UColor* UBitmap::getTransparentColor() { return keyColor; }

bool UBitmap::copyFromBitmap(UBitmap* from, const URect& source, const URect& destination, int32)
{
    // A missing bitmap on either side is not reported as an error: nothing is copied, no change is
    // signalled, and the answer is still true.
    if (!getHandle() || !from || !from->getHandle())
        return true;
    SelectedBitmap fromContext(nullptr, from->getHandle());
    SelectedBitmap ownContext(nullptr, handle);
    if (fromContext.get() && ownContext.get())
        copyArea(ownContext.get(), destination, fromContext.get(), source);
    noteChanged();
    return true;
}

bool UBitmap::copyFromDevice(UPhysicalDrawDevice* device, const URect& source, const URect& destination, int32)
{
    if (!getHandle() || !device || !device->getDC())
        return true;
    SelectedBitmap ownContext(device->getDC(), handle);
    if (ownContext.get()) {
        // While a window paints, only the pixels of its update region are copied.
        if (HRGN update = UWindow::getPaintUpdateRegion()) {
            // OffsetRgn changes its region in place, so it is given a copy and the window's own
            // region stays as it is.
            HRGN clip = CreateRectRgn(0, 0, 0, 0);
            CombineRgn(clip, update, nullptr, RGN_COPY);
            // Moves the region from device positions to positions in this bitmap. With a source
            // left of 100 and a destination left of 0, a region from 120 to 150 becomes 20 to 50.
            OffsetRgn(clip, destination.left - source.left, destination.top - source.top);
            SelectClipRgn(ownContext.get(), clip);
            // SelectClipRgn works with a copy of the region, so this one can go at once.
            DeleteObject(clip);
        }
        copyArea(ownContext.get(), destination, device->getDC(), source);
    }
    noteChanged();
    return true;
}

void UBitmap::fill(const UColor& color)
{
    URect bounds;
    getBounds(bounds);
    {
        // The inner block ends the offscreen device before the change is signalled.
        UOffscreen offscreen(this);
        offscreen.setBrush(UBrush(color));
        offscreen.fillRect(bounds);
    }
    noteChanged();
}

bool UBitmap::setSize(const UPoint& newSize)
{
    HBITMAP old = getHandle();
    // Without a bitmap only the size is noted; the next getHandle creates one with these
    // dimensions.
    if (!old) {
        size = newSize;
        noteChanged();
        return true;
    }
    HBITMAP made = newCompatiblePicture(newSize.h, newSize.v);
    if (made) {
        // The old picture is scaled to the new size, not cropped. Both contexts end with this
        // block, which has to come before the old handle is deleted, because GDI does not delete a
        // bitmap that is still selected.
        SelectedBitmap from(nullptr, old);
        SelectedBitmap to(nullptr, made);
        SetStretchBltMode(to.get(), HALFTONE);
        SetBrushOrgEx(to.get(), 0, 0, nullptr);
        StretchBlt(to.get(), 0, 0, newSize.h, newSize.v, from.get(), 0, 0, size.h, size.v, SRCCOPY);
    }
    size = newSize;
    handle = made;
    DeleteObject(old);
    // The mask has the old dimensions and no longer fits the picture.
    if (mask)
        DeleteObject(mask);
    mask = nullptr;
    noteChanged();
    return true;
}

UBitmap* UBitmap::copyRect(const URect& rect)
{
    if (rect.isEmpty() || !getHandle())
        return nullptr;
    int32 w = rect.getWidth(), h = rect.getHeight();
    // The caller receives the creation reference and has to release the copy.
    auto copy = new UBitmap(UPoint(w, h));
    if (!copy->createHandle() || !copy->getHandle()) {
        copy->decRef();
        return nullptr;
    }
    copy->copyFromBitmap(this, rect, URect(0, 0, w, h), 0);
    if (keyColor)
        copy->setTransparentColor(*keyColor);
    return copy;
}

// The two grey modes differ only when no key colour is set: kGrayMode then greys every pixel,
// while kGrayMode2 treats the scheme's transparent colour, white, as the key.
bool UBitmap::draw(UPhysicalDrawDevice* device, const URect& source, const URect& destination, int32 mode)
{
    if (mode == kGrayMode)
        return drawGrayed(device, source, destination, false);
    if (mode == kGrayMode2)
        return drawGrayed(device, source, destination, true);
    return blit(device, source, destination, mode);
}

// Chooses between three routes. A mask that is already there is used directly. Without mask, key
// colour or transparent mode the pixels are simply copied. Otherwise the key colour, or white when
// none is set, goes to TransparentBlt, or into a new mask if that function is not available.
bool UBitmap::blit(UPhysicalDrawDevice* device, const URect& source, const URect& destination, int32 mode)
{
    if (!device)
        return false;
    if (!getHandle()) {
        // A picture without a bitmap shows as a black frame and counts as drawn.
        device->setPenColor(UColor::kBlack);
        device->frameRect(destination);
        return true;
    }
    HDC target = device->getDC();
    if (!target)
        return false;
    if (!mask) {
        if (!keyColor && mode != kTransparentMode) {
            SelectedBitmap memory(target, handle);
            if (!memory.get())
                return false;
            copyArea(target, destination, memory.get(), source);
            return true;
        }
        COLORREF key = keyColor ? colorRefOf(*keyColor) : colorRefOf(getSchemeTransparentColor());
        if (hasTransparentBlt()) {
            SelectedBitmap memory(target, handle);
            if (!memory.get())
                return false;
            msimg32().transparentBlt(target, destination.left, destination.top, destination.getWidth(),
                                     destination.getHeight(), memory.get(), source.left, source.top,
                                     source.getWidth(), source.getHeight(), key);
            return true;
        }
        // Without TransparentBlt the mask is made once and kept for later draws.
        mask = createKeyColorMask(target, handle, key);
        if (!mask)
            return false;
    }
    drawTransparentBitmap(target, handle, mask, destination, source);
    return true;
}

bool UBitmap::drawAlpha(UPhysicalDrawDevice* device, const URect& source, const URect& destination, int32 alpha,
                        int32)
{
    // Zero or less is fully transparent, so drawing nothing is already the right result. Larger
    // values are capped because the blend function holds alpha in one byte, where 256 would wrap
    // to 0.
    if (alpha <= 0)
        return true;
    if (alpha > 255)
        alpha = 255;
    if (!hasAlphaBlend())
        return UPhysicalDrawDevice::blendBitmap(device, destination, this, source, alpha);
    if (!device || !device->getDC() || !getHandle())
        return false;
    SelectedBitmap memory(device->getDC(), handle);
    if (!memory.get())
        return false;
    // AC_SRC_ALPHA makes the blend use each pixel's own alpha on top of the constant one and
    // expects colours already multiplied by it. At other depths than 32 only the constant alpha
    // counts.
    BLENDFUNCTION function = {AC_SRC_OVER, 0, BYTE(alpha), BYTE(getDepth() == 32 ? AC_SRC_ALPHA : 0)};
    msimg32().alphaBlend(device->getDC(), destination.left, destination.top, destination.getWidth(),
                         destination.getHeight(), memory.get(), source.left, source.top, source.getWidth(),
                         source.getHeight(), function);
    return true;
}

// Greys and fades a 32-bit copy of the source area, so the bitmap's own pixels stay unchanged. The
// copy is then drawn with a constant alpha of 255, which leaves the fading to the alpha stored in
// each pixel.
bool UBitmap::drawGrayed(UPhysicalDrawDevice* device, const URect& source, const URect& destination, bool keyed)
{
    int32 w = source.getWidth(), h = source.getHeight();
    if (w <= 0 || h <= 0)
        return false;
    auto buffer = new UDIBitmap(UPoint(w, h), 32);
    if (!buffer->getBits()) {
        buffer->decRef();
        return false;
    }
    URect whole(0, 0, w, h);
    buffer->copyFromBitmap(this, source, whole, 4);
    bool deep = getDepth() == 32;
    // A 32-bit picture without alpha (every alpha byte 0, as display bitmaps are) is opaque.
    if (deep && !buffer->hasAlphaValues())
        buffer->setAlphaChannel(255);
    bool useKey = keyColor || keyed;
    uint32 key = (keyColor ? *keyColor : getSchemeTransparentColor()).getRGB();
    // The buffer stores a pixel as blue, green, red, alpha; the key is split into bytes so that it
    // can be compared in that order.
    uint8 keyRed = uint8(key >> 16), keyGreen = uint8(key >> 8), keyBlue = uint8(key);
    for (int32 y = 0; y < h; ++y) {
        uint8* p = buffer->getRowFromTop(y);
        for (int32 x = 0; x < w; ++x, p += 4) {
            // A key-coloured pixel becomes fully transparent and skips the greying, which would
            // otherwise give it a visible alpha again.
            if (useKey && p[0] == keyBlue && p[1] == keyGreen && p[2] == keyRed) {
                p[3] = 0;
                continue;
            }
            int32 sum = p[0] + p[1] + p[2];
            // A white pixel has the sum 765: a 32-bit picture drawn without a key gets 765 / 11 =
            // 69, any other case 69 / 3 = 23.
            uint8 grey = uint8(deep && !useKey ? sum / 11 : (sum / 11) / 3);
            p[0] = p[1] = p[2] = grey;
            // A 32-bit picture keeps a quarter of its alpha, so 255 becomes 63; other depths get a
            // fixed 80 of 255, about 31 percent.
            p[3] = deep ? uint8(p[3] / 4) : uint8(0x50);
        }
    }
    // Blending with per-pixel alpha takes colours already multiplied by it. This also turns keyed
    // pixels black, so that with alpha 0 they add nothing to the target.
    if (!deep || useKey)
        buffer->premultiplyAlpha();
    bool result = buffer->drawAlpha(device, whole, destination, 255, 6);
    buffer->decRef();
    return result;
}

// The caller owns the returned one-bit bitmap and has to delete it; null means that the picture is
// missing or a GDI call failed. The reference may be null, as createMask passes it.
HBITMAP createKeyColorMask(HDC reference, HBITMAP picture, uint32 key)
{
    BITMAP info = {};
    if (!picture || !GetObjectA(picture, sizeof(info), &info))
        return nullptr;
    SelectedBitmap colour(reference, picture);
    if (!colour.get())
        return nullptr;
    SelectedPalette palette(colour.get());
    POINT extent = {info.bmWidth, info.bmHeight};
    DPtoLP(colour.get(), &extent, 1);
    HBITMAP made = CreateBitmap(extent.x, extent.y, 1, 1, nullptr);
    if (!made)
        return nullptr;
    {
        // The block deselects the mask before it is returned, so that the caller can select it
        // into a context of its own.
        SelectedBitmap mono(colour.get(), made);
        if (reference)
            SetMapMode(colour.get(), GetMapMode(reference));
        // A blit from colour to monochrome writes 1 where a pixel equals the source context's
        // background colour and 0 elsewhere. With the key as background colour, 1 therefore marks
        // the transparent pixels.
        COLORREF oldBack = SetBkColor(colour.get(), key);
        BitBlt(mono.get(), 0, 0, extent.x, extent.y, colour.get(), 0, 0, SRCCOPY);
        SetBkColor(colour.get(), oldBack);
    }
    return made;
}

// Combines background and picture in two off-screen bitmaps and writes to the destination only in
// the last blit, so no intermediate step shows. Where the mask is 1, the background survives the
// AND and is combined with black, which leaves it as it was; where it is 0, the background turns
// black and the OR puts the picture's pixel there.
void drawTransparentBitmap(HDC destination, HBITMAP picture, HBITMAP mask, const URect& destinationRect,
                           const URect& sourceRect)
{
    URect src(sourceRect), dst(destinationRect);
    BITMAP info = {};
    if (!destination || !picture || !mask || !GetObjectA(picture, sizeof(info), &info))
        return;
    // An empty source stands for the whole picture, and an empty destination keeps its left and
    // top and takes the source's size, so the source has to be settled first. A 32 by 16 picture
    // placed at 10, 20 this way covers 10, 20 to 42, 36.
    if (src.isEmpty())
        src.set(0, 0, info.bmWidth, info.bmHeight);
    if (dst.isEmpty())
        dst.set(dst.left, dst.top, dst.left + src.getWidth(), dst.top + src.getHeight());
    int32 w = dst.getWidth(), h = dst.getHeight();
    SelectedBitmap pictureContext(destination, picture);
    SelectedBitmap maskContext(destination, mask);
    HDC work = CreateCompatibleDC(destination);
    HDC source = CreateCompatibleDC(destination);
    HBITMAP workBitmap = CreateCompatibleBitmap(destination, w, h);
    HBITMAP sourceBitmap = CreateCompatibleBitmap(destination, w, h);
    if (pictureContext.get() && maskContext.get() && work && source && workBitmap && sourceBitmap) {
        SelectedPalette palette(pictureContext.get());
        HGDIOBJ oldWork = SelectObject(work, workBitmap);
        HGDIOBJ oldSource = SelectObject(source, sourceBitmap);
        // Monochrome sources map 1 to the background colour and 0 to the text colour of the target.
        SetBkColor(work, RGB(255, 255, 255));
        SetTextColor(work, RGB(0, 0, 0));
        SetBkColor(source, RGB(255, 255, 255));
        SetTextColor(source, RGB(0, 0, 0));
        // COLORONCOLOR drops pixels instead of averaging them; averaging would mix key-coloured
        // pixels into the picture's edges.
        SetStretchBltMode(work, COLORONCOLOR);
        SetStretchBltMode(source, COLORONCOLOR);
        // The background, kept only where the picture is transparent.
        BitBlt(work, 0, 0, w, h, destination, dst.left, dst.top, SRCCOPY);
        StretchBlt(work, 0, 0, w, h, maskContext.get(), src.left, src.top, src.getWidth(), src.getHeight(), SRCAND);
        // The picture at the destination's size, black where it is transparent (source AND NOT mask).
        StretchBlt(source, 0, 0, w, h, pictureContext.get(), src.left, src.top, src.getWidth(), src.getHeight(),
                   SRCCOPY);
        StretchBlt(source, 0, 0, w, h, maskContext.get(), src.left, src.top, src.getWidth(), src.getHeight(),
                   0x00220326);
        BitBlt(work, 0, 0, w, h, source, 0, 0, SRCPAINT);
        BitBlt(destination, dst.left, dst.top, w, h, work, 0, 0, SRCCOPY);
        // The work bitmaps are deleted below, which GDI refuses while they are selected.
        SelectObject(work, oldWork);
        SelectObject(source, oldSource);
    }
    // Each object is tested by itself, outside the block above, so that whatever was created is
    // freed even when another creation failed.
    if (workBitmap)
        DeleteObject(workBitmap);
    if (sourceBitmap)
        DeleteObject(sourceBitmap);
    if (work)
        DeleteDC(work);
    if (source)
        DeleteDC(source);
}

// Draws whole tiles while they fit and then a narrower remainder: a row from 0 to 100 with a
// bitmap 32 wide gets tiles at 0, 32 and 64 and a strip of 4 at 96. clip only saves work by
// leaving out tiles beyond it; a tile that crosses its edge is not cut.
void tileBitmapHorizontally(UDrawDevice* device, UBitmap* bitmap, const URect& row, const URect& clip)
{
    int32 w = bitmap ? bitmap->getWidth() : 0;
    // A width of 0, as for a picture without a bitmap, has to leave here because the loop would
    // never advance.
    if (!device || w <= 0)
        return;
    int32 x = row.left;
    for (; x <= row.right - w; x += w)
        if (x <= clip.right && x + w >= clip.left)
            device->drawBitmap(bitmap, UPoint(x, row.top), 4);
    if (x < row.right && x <= clip.right)
        device->drawBitmapRect(bitmap, URect(0, 0, row.right - x, row.getHeight()),
                               URect(x, row.top, row.right, row.bottom), 4);
}

// Works like tileBitmapHorizontally with the axes exchanged, including the early exit for a height
// of 0.
void tileBitmapVertically(UDrawDevice* device, UBitmap* bitmap, const URect& column, const URect& clip)
{
    int32 h = bitmap ? bitmap->getHeight() : 0;
    if (!device || h <= 0)
        return;
    int32 y = column.top;
    for (; y <= column.bottom - h; y += h)
        if (y <= clip.bottom && y + h >= clip.top)
            device->drawBitmap(bitmap, UPoint(column.left, y), 4);
    if (y < column.bottom && y <= clip.bottom)
        device->drawBitmapRect(bitmap, URect(0, 0, column.getWidth(), column.bottom - y),
                               URect(column.left, y, column.right, column.bottom), 4);
}

// Steps through the rows and leaves the columns to tileBitmapHorizontally, which also checks the
// width. Rows above or below clip are skipped before any work on their columns.
void tileBitmap(UDrawDevice* device, UBitmap* bitmap, const URect& area, const URect& clip)
{
    int32 h = bitmap ? bitmap->getHeight() : 0;
    if (!device || h <= 0)
        return;
    int32 y = area.top;
    for (; y <= area.bottom - h; y += h)
        if (y <= clip.bottom && y + h >= clip.top)
            tileBitmapHorizontally(device, bitmap, URect(area.left, y, area.right, y + h), clip);
    if (y < area.bottom && y <= clip.bottom)
        tileBitmapHorizontally(device, bitmap, URect(area.left, y, area.right, area.bottom), clip);
}

// Centres a picture that fits at its own size, unless alwaysScale is set. Otherwise it is scaled
// with its proportions kept, so that it fills the area in one direction and is centred in the
// other.
void drawBitmapFitted(UDrawDevice* device, UBitmap* bitmap, const URect& area, bool alwaysScale)
{
    if (!device || !bitmap)
        return;
    URect bounds;
    bitmap->getBounds(bounds);
    int32 bw = bounds.getWidth(), bh = bounds.getHeight();
    if (bw <= 0 || bh <= 0)
        return;
    int32 aw = area.getWidth(), ah = area.getHeight();
    if (!alwaysScale && bw <= aw && bh <= ah) {
        URect placed(bounds);
        placed.offset(area.left + (aw - bw) / 2, area.top + (ah - bh) / 2);
        device->drawBitmap(bitmap, UPoint(placed.left, placed.top), UBitmap::kTransparentMode);
        return;
    }
    URect target;
    // Tries the full width first. In a 100 by 100 area, a 200 by 100 picture gets the height 50
    // and moves down by 25; a 100 by 200 picture would need the height 200, so it gets the full
    // height, the width 50 and moves right by 25.
    int32 scaledHeight = aw * bh / bw;
    if (scaledHeight > ah) {
        int32 scaledWidth = ah * bw / bh;
        target.set(area.left, area.top, area.left + scaledWidth, area.bottom);
        target.offset((aw - scaledWidth) / 2, 0);
    } else {
        target.set(area.left, area.top, area.right, area.top + scaledHeight);
        target.offset(0, (ah - scaledHeight) / 2);
    }
    device->drawBitmapRect(bitmap, bounds, target, 4);
}
